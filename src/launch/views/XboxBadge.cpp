#include "launch/views/XboxBadge.h"

#include "l10n/Localization.h"
#include "launch/ConsoleGuide.h"
#include "platform/Browser.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quelm {

namespace {
constexpr int kHeight = 38;
constexpr int kImageWidth = 34;
const char* kControllerPage = "https://www.xbox.com/accessories/controllers/xbox-wireless-controller";

QString captionTop() { return localized(QStringLiteral("PLAYS BEST WITH")); }
QString captionBottom() { return localized(QStringLiteral("Xbox Controller")); }
} // namespace

XboxBadge::XboxBadge(bool compact, QWidget* parent)
    : HoverButton(parent),
      compact_(compact) {
    setObjectName(QStringLiteral("XboxBadge"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(localized(QStringLiteral("Get an Xbox Wireless Controller on Microsoft's website")));
    connect(this, &QAbstractButton::clicked, this,
            [] { Browser::shared().openURL(QUrl(QString::fromLatin1(kControllerPage))); });
}

void XboxBadge::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
    update();
}

QSize XboxBadge::sizeHint() const {
    int w = 10 + kImageWidth + 10;
    if (!compact_) {
        const int top = QFontMetrics(Fonts::system(8, QFont::Bold)).horizontalAdvance(captionTop());
        const int bottom = QFontMetrics(Fonts::system(12, QFont::Bold)).horizontalAdvance(captionBottom());
        w += 8 + qMax(top, bottom) + 4;
    }
    return {w, kHeight};
}

void XboxBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    QColor fill = Palette::green();
    fill.setAlphaF(hover() ? 0.16f : 0.10f);
    fillCapsule(p, r, fill);
    QColor edge = Palette::green();
    edge.setAlphaF(0.35f);
    strokeCapsuleInside(p, r, edge);
    drawNamedImage(p, QStringLiteral("XboxController"), QRectF(10, 7, kImageWidth, kHeight - 14));
    if (compact_) return;
    const double x = 10 + kImageWidth + 8;
    p.setPen(Palette::grey());
    p.setFont(Fonts::system(8, QFont::Bold));
    p.drawText(QRectF(x, 5, width() - x, 13), Qt::AlignLeft | Qt::AlignVCenter, captionTop());
    p.setPen(Palette::nearWhite());
    p.setFont(Fonts::system(12, QFont::Bold));
    p.drawText(QRectF(x, 17, width() - x, 16), Qt::AlignLeft | Qt::AlignVCenter, captionBottom());
}

WhyXboxButton::WhyXboxButton(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("WhyXboxButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(34, 34);
    setToolTip(localized(QStringLiteral("Why an Xbox controller?")));
    connect(this, &QAbstractButton::clicked, this, &WhyXboxButton::openSheet);
}

void WhyXboxButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, underMouse() ? 0.12 : 0.07));
    p.drawEllipse(QRectF(rect()));
    drawSymbol(p, QStringLiteral("questionmark"), QRectF(rect()), 15, Palette::grey());
}

void WhyXboxButton::openSheet() {
    if (open_) return;
    open_ = true;
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFixedWidth(420);
    QPalette pal = popup->palette();
    pal.setColor(QPalette::Window, sRGBColor(0.10, 0.11, 0.15));
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    popup->setPalette(pal);
    popup->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto* title = new QLabel(localized(QStringLiteral("Why an Xbox controller?")), popup);
    title->setFont(Fonts::rounded(20, QFont::ExtraBold));
    column->addWidget(title);
    for (const WhyXboxRow& row : whyXboxRows()) {
        auto* heading = new QLabel(row.title, popup);
        heading->setFont(Fonts::system(13, QFont::Bold));
        column->addWidget(heading);
        auto* text = new QLabel(row.text, popup);
        text->setWordWrap(true);
        text->setFont(Fonts::system(12));
        QPalette grey = text->palette();
        grey.setColor(QPalette::WindowText, Palette::grey());
        text->setPalette(grey);
        column->addWidget(text);
    }
    connect(popup, &QObject::destroyed, this, [this] { open_ = false; });
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(width() / 2 - popup->width() / 2, height() + 6)));
    popup->show();
}

} // namespace quelm
