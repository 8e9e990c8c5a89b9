/*
 * StandInPanel paints a rounded card with a dashed outline, centred in the widget, with its name
 * as a bold title above the card's middle and its line in grey below it. It can also paint a full
 * backdrop behind the card. StandInSheet lays out a title, a wrapping grey text, an open vertical
 * layout for extra controls and a Close button that closes the sheet holding it.
 */
#include "ui/views/StandIn.h"

#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quelm {

StandInPanel::StandInPanel(const QString& name, const QString& line, QWidget* parent)
    : QWidget(parent),
      name_(name),
      line_(line) {
    setObjectName(name);
    // Where the panel is not covering, only the card is painted, so the parent shows around it.
    setAttribute(Qt::WA_TranslucentBackground);
}

void StandInPanel::setCovering(bool covering, const QColor& backdrop) {
    covering_ = covering;
    backdrop_ = backdrop;
    update();
}

void StandInPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (covering_ && backdrop_.isValid()) p.fillRect(rect(), backdrop_);
    const QFont title = Fonts::rounded(18, QFont::Bold);
    const QFont body = Fonts::system(13, QFont::Normal);
    const QFontMetrics tm(title);
    const QFontMetrics bm(body);
    // The card is as wide as the wider text plus 56, capped at the widget less 20 each side; e.g.
    // a 300-wide widget with a 100-wide name and a 200-wide line gives min(260, 256) = 256.
    const int w = qMin(width() - 40, qMax(tm.horizontalAdvance(name_), bm.horizontalAdvance(line_)) + 56);
    const int h = qMin(height() - 20, 96);
    // In a widget 40 or fewer wide, or 20 or fewer high, no card is drawn, though a covering
    // backdrop still is.
    if (w <= 0 || h <= 0) return;
    const QRectF card((width() - w) / 2.0, (height() - h) / 2.0, w, h);
    QPainterPath path;
    path.addRoundedRect(card, 18, 18);
    if (covering_) p.fillPath(path, sRGBColor(0.07, 0.075, 0.1)); // what lies below does not show through the card
    // When covering, this faint white lies over the opaque fill; otherwise it lies over whatever
    // is below.
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.05f));
    QPen dash(QColor::fromRgbF(1, 1, 1, 0.18f), 1.2, Qt::DashLine);
    p.setPen(dash);
    p.drawPath(path);
    p.setFont(title);
    p.setPen(Palette::nearWhite());
    // The title's box ends at the card's middle and is bottom-aligned. The line's box starts 4
    // below the middle, so the two texts meet around the centre.
    p.drawText(card.adjusted(20, 16, -20, -h / 2.0), Qt::AlignHCenter | Qt::AlignBottom, name_);
    p.setFont(body);
    p.setPen(Palette::grey());
    // Only the line is elided, to the card width less the 20-point insets; the title is not.
    p.drawText(card.adjusted(20, h / 2.0 + 4, -20, -12), Qt::AlignHCenter | Qt::AlignTop,
               bm.elidedText(line_, Qt::ElideRight, w - 40));
}

} // namespace quelm

#include "l10n/Localization.h"
#include "ui/views/Pill.h"
#include "ui/views/SectionTitle.h"
#include "ui/views/Sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

StandInSheet::StandInSheet(const QString& name, const QString& line, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(10);
    auto* title = new SectionTitle(name, this);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    title->setPalette(pal);
    layout->addWidget(title);
    auto* text = new QLabel(line, this);
    text->setWordWrap(true);
    text->setFont(Fonts::system(13));
    pal = text->palette();
    pal.setColor(QPalette::WindowText, Palette::grey());
    text->setPalette(pal);
    layout->addWidget(text);
    // The body layout sits between the text and the stretch, so added controls stay under the text
    // and the Close button is pushed to the bottom.
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    layout->addLayout(body_);
    layout->addStretch(1);
    auto* close = new QPushButton(localized(QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("closeSheet"));
    PillButtonStyle::apply(close, true);
    // dismiss walks up the parents to the nearest SheetPanel. Outside a sheet, the button does
    // nothing.
    QObject::connect(close, &QPushButton::clicked, this, [this] { SheetPanel::dismiss(this); });
    layout->addWidget(close, 0, Qt::AlignRight);
}

} // namespace quelm
