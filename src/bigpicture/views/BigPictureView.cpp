#include "bigpicture/views/BigPictureView.h"

#include "bigpicture/BigPictureSwitch.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace quelm {

BigPictureView::BigPictureView(const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      stores_(stores) {
    setObjectName(QStringLiteral("BigPictureView"));
    setFocusPolicy(Qt::StrongFocus);
    auto* back = new QPushButton(localized(QStringLiteral("Exit")), this);
    back->setObjectName(QStringLiteral("leaveBigPicture"));
    PillButtonStyle::apply(back, true);
    connect(back, &QPushButton::clicked, this, &BigPictureView::leave);
    back_ = back;
    if (stores_.controller) {
        QPointer<BigPictureView> self(this);
        stores_.controller->onEvent = [self](PadEvent event) {
            if (self && (event == PadEvent::back || event == PadEvent::menu)) self->leave();
        };
    }
}

BigPictureView::~BigPictureView() {
    if (stores_.controller && stores_.appState) stores_.controller->onEvent = menuOpensBigPicture(*stores_.appState);
}

void BigPictureView::leave() {
    if (bigPictureSwitchPending() || !stores_.appState) return;
    applyBigPicture(*stores_.appState, false);
}

void BigPictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Palette::nearBlack());
    paintGlow(p, rect(), QPointF(width() * 0.5, 0), width() * 0.7, Palette::purple(), 0.35);
    p.setFont(Fonts::rounded(40, QFont::Black));
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(0, height() / 2.0 - 80, width(), 56), Qt::AlignCenter, localized(QStringLiteral("Big Picture")));
    p.setFont(Fonts::system(15));
    p.setPen(Palette::grey());
    const int games = stores_.library ? int(stores_.library->games().size()) : 0;
    p.drawText(QRectF(0, height() / 2.0 - 20, width(), 30), Qt::AlignCenter,
               QStringLiteral("BigPictureView — %1 games").arg(games));
}

void BigPictureView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BigPictureView::resizeEvent(QResizeEvent*) {
    const QSize s = back_->sizeHint();
    back_->setGeometry((width() - s.width()) / 2, height() / 2 + 30, s.width(), s.height());
}

} // namespace quelm
