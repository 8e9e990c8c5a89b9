/*
 * Builds the anonymous-statistics settings block: a switch stored as the inverse of the "statsOff"
 * default, a disclosure button, and a fixed-height scrolling card that shows the readable text of
 * the statistics payload. The disclosure's toggled signal drives setShowSent, which rebuilds the
 * text only when the card opens. While the card is open, each change to the library's games
 * rebuilds the text so it follows the current library. sentText returns whatever the label last
 * showed.
 */
#include "feedback/views/StatsSettings.h"

#include "feedback/QuelmStats.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/HoverButton.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace quelm {

namespace {

// "See what's sent" with a chevron that points down while the block is unfolded.
class DisclosureButton : public HoverButton {
public:
    // The checked state is the unfolded state, and the accessible expanded flag follows it through
    // toggled.
    explicit DisclosureButton(const QString& title, QWidget* parent)
        : HoverButton(parent),
          title_(title) {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
        setAccessibleExpanded(this, false);
        connect(this, &QAbstractButton::toggled, this, [this](bool open) { setAccessibleExpanded(this, open); });
        setCursor(Qt::PointingHandCursor);
        const QFontMetricsF metrics(Fonts::style(TextStyle::callout));
        // Width is the title's advance rounded up, plus 20 for the chevron column. Example: a
        // title 100.3 wide gives 101 + 20 = 121 by 22.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(title_))) + 20, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The chevron takes the leftmost 12 pixels; the title starts at 18.
        drawSymbol(p, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                   QRectF(0, 0, 12, height()), 10, Palette::grey());
        p.setFont(Fonts::style(TextStyle::callout));
        p.setPen(Palette::grey());
        p.drawText(QRectF(18, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
        // With TabFocus the button gains focus only from the keyboard, so the ring does not appear
        // after a click.
        if (hasFocus()) paintKeyboardFocus(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
    }

private:
    QString title_;
};

} // namespace

StatsSettings::StatsSettings(LibraryStore* library, QWidget* parent)
    : QWidget(parent),
      library_(library) {
    setObjectName(QStringLiteral("StatsSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const QString title = localized(QStringLiteral("Share anonymous statistics"));
    // The stored key is the opposite of the switch, so the switch shows on while statsOff is
    // false.
    auto* toggle = new SwitchToggle(!UserDefaults::standard().boolValue(QStringLiteral("statsOff")), title);
    toggle->setObjectName(QStringLiteral("shareStatistics"));
    connect(toggle, &QAbstractButton::toggled, this,
            [](bool on) { UserDefaults::standard().set(QStringLiteral("statsOff"), !on); });
    column->addWidget(new SettingsRow(
        title,
        localized(QStringLiteral(
            "Once a day: Quelm's version, your Mac, how much each console is played and which games are played the "
            "most, with a random ID of this installation (the same one a problem report carries, so the two can be "
            "matched), to know what to improve. Never your name, email or files.")),
        toggle, this));

    auto* disclosure = new DisclosureButton(localized(QStringLiteral("See what's sent")), this);
    disclosure->setObjectName(QStringLiteral("seeWhatsSent"));
    disclosure_ = disclosure;
    connect(disclosure, &QAbstractButton::toggled, this, &StatsSettings::setShowSent);
    column->addWidget(disclosure, 0, Qt::AlignLeft);

    auto* box = new RoundedCard(10, QColor::fromRgbF(1, 1, 1, 0.04), std::nullopt, this);
    box->setObjectName(QStringLiteral("sentBox"));
    box->setFixedHeight(220);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(box);
    // The scroll bars always show, inside a card fixed at 220 pixels high.
    setUpScrollArea(*scroll, Qt::ScrollBarAlwaysOn);
    {
        // The box's own tint shows through the scroll area.
        QPalette clear = scroll->palette();
        // Both the scroll area and its viewport are cleared, since either one would otherwise
        // paint over the card.
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) clear.setColor(role, Qt::transparent);
        scroll->setPalette(clear);
        scroll->viewport()->setPalette(clear);
    }
    text_ = new QLabel(scroll);
    text_->setObjectName(QStringLiteral("sentText"));
    // Plain text keeps the payload's characters from being read as rich-text markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setContentsMargins(10, 10, 10, 10);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(11);
    mono.setPixelSize(11);
    text_->setFont(mono);
    QPalette pal = text_->palette();
    pal.setColor(QPalette::WindowText, Palette::grey());
    text_->setPalette(pal);
    text_->setAutoFillBackground(false);
    scroll->setWidget(text_);
    boxLayout->addWidget(scroll);
    box->hide();
    box_ = box;
    column->addWidget(box);

    // While the card is hidden, changes are skipped; the next opening rebuilds the text anyway.
    if (library_)
        connect(library_, &LibraryStore::gamesChanged, this, [this] {
            if (showSent_) rebuildText();
        });
}

void StatsSettings::setShowSent(bool on) {
    // A direct call with a state the button lacks only sets the button, and its toggled signal
    // re-enters here with matching state. Example: setShowSent(true) while folded leads to
    // setChecked(true), then toggled(true), then setShowSent(true), which passes both guards and
    // does the work once.
    if (disclosure_->isChecked() != on) {
        disclosure_->setChecked(on);
        return; // the toggle comes back here
    }
    if (showSent_ == on) return;
    showSent_ = on;
    // Rebuilt before the card is shown, so it never appears with old text.
    if (on) rebuildText();
    box_->setVisible(on);
}

QString StatsSettings::sentText() const { return text_->text(); }

void StatsSettings::rebuildText() {
    // With no library the payload is built from an empty game list.
    const QList<GameEntry> games = library_ ? library_->games() : QList<GameEntry>();
    text_->setText(QuelmStats::readableText(QuelmStats::payload(games)));
}

} // namespace quelm
