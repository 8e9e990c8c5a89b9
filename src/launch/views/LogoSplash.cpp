#include "launch/views/LogoSplash.h"

#include "platform/Scheduler.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace quelm {

LogoSplash::LogoSplash(std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      done_(std::move(done)) {
    setObjectName(QStringLiteral("LogoSplash"));
    setFocusPolicy(Qt::StrongFocus);
}

void LogoSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
    if (scheduled_) return;
    scheduled_ = true;
    QPointer<LogoSplash> self(this);
    Scheduler::shared().after(kHold, [self] {
        if (self) self->beginClose();
    });
}

void LogoSplash::beginClose() {
    if (closing_) return;
    closing_ = true;
    if (Motion::enabled()) {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(int(kZoomOut * 1000));
        animation->setEasingCurve(Motion::easeInOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            zoom_ = v.toDouble();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        zoom_ = 1;
        update();
    }
    QPointer<LogoSplash> self(this);
    Scheduler::shared().after(kDoneAfterClose, [self] {
        if (self && self->done_) self->done_();
    });
}

void LogoSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(1.0 - zoom_);
    p.fillRect(rect(), Palette::nearBlack());
    paintGlow(p, rect(), QPointF(width() / 2.0, height() / 2.0), qMax(width(), height()) * 0.5, Palette::blue(), 0.35);
    const double side = 168 * (1.0 + 0.6 * zoom_);
    drawNamedImage(p, QStringLiteral("Logo"),
                   QRectF(width() / 2.0 - side / 2, height() / 2.0 - side / 2 - 20, side, side));
    p.setFont(Fonts::rounded(34, QFont::Black));
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(0, height() / 2.0 + side / 2 - 4, width(), 50), Qt::AlignCenter, QStringLiteral("Quelm"));
}

void LogoSplash::mousePressEvent(QMouseEvent*) { beginClose(); }
void LogoSplash::keyPressEvent(QKeyEvent*) { beginClose(); }

} // namespace quelm
