/*
 * Builds the Big Picture top bar and its hints row. On the left sit the logo, LB, one tab for each
 * section and RB. On the right sit the filter chip (games section only), the exit and power chips,
 * the controller status and the clock. refresh reads the model's state to set the focus rings and
 * the selection, then calls relayout. relayout tries ever tighter Forms in a fixed order and keeps
 * the first that fits the width, or a last squeezed one. It pushes that form into each item and
 * then positions the two groups. Each item paints through KeptPainting with a key string that
 * encodes how it looks. The hints row rebuilds its hint widgets when the hints or the input mode
 * change, and drops leading hints from the end on a narrow screen.
 */
#include "bigpicture/views/BPTopBar.h"

#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BPPowerConfirm.h"
#include "guide/views/ExitBigPictureChip.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/Scheduler.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/FocusRing.h"
#include "ui/views/HoverButton.h"
#include "ui/views/KeptPainting.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

namespace quelm {

namespace {

constexpr int kSpacing = 18;
constexpr int kTightSpacing = 10; // where the bar runs out of room
constexpr int kPad = 3; // around the chips and tabs, where the focus ring goes
constexpr double kBPTopBarFocusEase = 0.12; // the focus moves between the bar's items with an ease-out
// Chips and tabs are this tall plus kPad above and below for their focus ring.
constexpr int kItemHeight = 42;
constexpr int kTabSpacing = 8;
constexpr int kTightTabSpacing = 4;
// The least gap widthOf keeps between the left and right groups for a layout to count as fitting.
constexpr int kMinFlexible = 10;

// "LB" and "RB": heavy 12-point text on a faint capsule, 26 high.
class ShoulderLabel final : public QWidget {
public:
    ShoulderLabel(const QString& text, QWidget* parent)
        : QWidget(parent),
          text_(text) {
        setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(text);
        // Text width plus 8 on each side, rounded up; the height is fixed at 26.
        const double w = preparedText(font(), text).size.width() + 16;
        setFixedSize(int(std::ceil(w)), 26);
    }
    static QFont font() { return Fonts::system(12, QFont::Black); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The key is empty because only the constructor sets the text, and nothing else changes
        // the look.
        kept_.draw(painter, *this, QString(), [this](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            fillCapsule(p, QRectF(rect()), QColor::fromRgbF(1, 1, 1, 0.14f));
            drawPreparedText(p, QRectF(rect()), Qt::AlignHCenter, font(), Palette::nearWhite(), text_);
        });
    }

private:
    QString text_;
    KeptPainting kept_;
};

class Logo final : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent) {
        setAccessibleRole(this, QAccessible::Graphic);
        setAccessibleName(QStringLiteral("Quelm"));
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kept_.draw(painter, *this, QString(), [this](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            drawNamedImage(p, QStringLiteral("Logo"), QRectF(rect()));
        });
    }

private:
    KeptPainting kept_;
};

// The console filter's chip: the grid symbol, "All consoles" or the console's name, a chevron and the
// "Y" badge, on a capsule that is brighter while a filter is set. Never compressed by the bar.
class FilterChip final : public HoverButton {
public:
    FilterChip(BigPictureModel& model, QWidget* parent)
        : HoverButton(parent),
          model_(model) {
        setObjectName(QStringLiteral("filterChip"));
        connect(this, &QAbstractButton::clicked, this, [this] { model_.sections().openPicker(); });
        refresh();
    }
    void refresh() {
        const std::optional<QString>& filter = model_.state().consoleFilter;
        // With no filter, or a name Console::find doesn't know, the chip shows "All consoles".
        std::optional<Console> console = filter ? Console::find(*filter) : std::nullopt;
        text_ = console ? console->shownName() : localized(QStringLiteral("All consoles"));
        setAccessibleName(text_);
        setToolTip(localized(QStringLiteral("Show the games of…")));
        // Applies the last room again, so a new name is cut to the same room; room_ starts
        // infinite, which shows the whole text.
        setTextRoom(room_);
    }
    const QString& text() const { return text_; }
    static QFont font() { return Fonts::system(16, QFont::DemiBold); }
    double naturalTextWidth() const { return preparedText(font(), text_).size.width(); }
    // The chip's width with `room` for its text: the whole text when there is room for it, else cut
    // with "…"; none at all (0) leaves the symbols and the badge.
    // Less than none (negative) leaves out the chevron too: the symbol and the badge alone.
    int widthFor(double room) const {
        const double text = std::min(room, naturalTextWidth());
        // 16 padding, 16 symbol, 10 gap, the text and 10, the chevron 12 and 10, the 24 badge and
        // 8 padding, plus kPad each side. With a 100 text and room enough this gives 212; room 0
        // gives 102; a negative room gives 80.
        const double w = 16 + 16 + 10 + (text > 0 ? text + 10 : 0) + (room < 0 ? 0 : 12 + 10) + 24 + 8;
        return int(std::ceil(w)) + 2 * kPad;
    }
    void setTextRoom(double room) {
        room_ = room;
        const double natural = naturalTextWidth();
        // Room 0 or less shows no text, room at least the natural width shows it whole, and
        // anything between cuts it to the floor of the room.
        shown_ = room <= 0         ? QString()
                 : room >= natural ? text_
                                   : QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, std::floor(room));
        setFixedSize(widthFor(room), kItemHeight + 2 * kPad);
        update();
    }
    // The text as it shows (cut or left out on a narrow bar).
    const QString& shownText() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool filtered = model_.state().consoleFilter.has_value();
        // The key adds flags for filtered, hover and no chevron to the shown text, so a change in
        // any of them gives a new look.
        kept_.draw(painter, *this,
                   shown_ + QLatin1Char(filtered ? 'f' : '-') + QLatin1Char(hover() ? 'h' : '-') +
                       QLatin1Char(room_ < 0 ? 'm' : '-'),
                   [this, filtered](QPainter& p) { paintChip(p, filtered); });
    }

private:
    void paintChip(QPainter& p, bool filtered) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
        // Fill alpha is 0.18 while a filter is set, else 0.12 on hover and 0.08 at rest.
        fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, filtered ? 0.18f : (hover() ? 0.12f : 0.08f)));
        strokeCapsuleInside(p, r, QColor::fromRgbF(1, 1, 1, 0.18f), 1);
        // The x steps match widthFor term for term, so the content fills the chip exactly.
        double x = r.left() + 16;
        drawSymbol(p, QStringLiteral("square.grid.2x2.fill"), QRectF(x, r.top(), 16, r.height()), 16,
                   Palette::nearWhite());
        x += 16 + 10;
        if (!shown_.isEmpty()) {
            const PreparedText text = preparedText(font(), shown_);
            drawPreparedText(p, QRectF(x, r.top(), text.size.width(), r.height()), Qt::AlignLeft, font(),
                             Palette::nearWhite(), text);
            x += text.size.width() + 10;
        }
        if (room_ >= 0) {
            drawSymbol(p, QStringLiteral("chevron.down"), QRectF(x, r.top(), 12, r.height()), 12, Palette::nearWhite());
            x += 12 + 10;
        }
        const QRectF badge(x, r.center().y() - 12, 24, 24);
        p.setPen(Qt::NoPen);
        // The badge takes the Y button's colour, or amber when buttonColor has none.
        p.setBrush(buttonColor(QStringLiteral("Y")).value_or(Palette::amber()));
        p.drawEllipse(badge);
        drawPreparedText(p, badge, Qt::AlignHCenter, Fonts::rounded(12, QFont::Black), QColor::fromRgbF(0, 0, 0, 0.8f),
                         QStringLiteral("Y"));
    }

    BigPictureModel& model_;
    QString text_;
    QString shown_;
    double room_ = std::numeric_limits<double>::infinity();
    KeptPainting kept_;
};

} // namespace

// One section tab: symbol only (compact, neither current nor focused) or symbol and title.
class BPSectionTab final : public HoverButton {
public:
    BPSectionTab(BigPictureModel& model, BPSection section, QWidget* parent)
        : HoverButton(parent),
          model_(model),
          section_(section) {
        setObjectName(QStringLiteral("tab.") + sectionName(section));
        setAccessibleRole(this, QAccessible::PageTab);
        const QString title = localized(sectionTitleText(section));
        setAccessibleName(title);
        setToolTip(title);
        connect(this, &QAbstractButton::clicked, this, [this] { model_.tapTab(section_); });
    }

    BPSection section() const { return section_; }
    bool current() const { return model_.state().section == section_; }
    bool focusedTab() const { return model_.state().topFocus == BPTopItem::tab(section_); }
    // Even on a compact bar, the current tab and the focused tab keep their titles.
    bool symbolOnly(bool compact) const { return compact && !current() && !focusedTab(); }

    static QFont titleFont(bool bold) { return Fonts::system(17, bold ? QFont::Bold : QFont::Medium); }
    QString title() const { return localized(sectionTitleText(section_)); }
    // Measured in the bold font while the tab is current, so the tab's width changes when it
    // becomes current.
    double naturalTitleWidth() const { return preparedText(titleFont(current()), title()).size.width(); }
    // The width of the tab with its padding, its title given at most `titleRoom`.
    int widthFor(bool compact, double titleRoom = std::numeric_limits<double>::infinity()) const {
        // A symbol-only tab is square: kItemHeight wide, plus the ring padding.
        if (symbolOnly(compact)) return kItemHeight + 2 * kPad;
        // 18 padding, a 22 symbol, an 8 gap and the title, capped at titleRoom; the social tab
        // adds 8 and a 16 heart. A non-social 80 title gives 146 and then 152 with padding.
        double w = 18 + 22 + 8 + std::min(titleRoom, naturalTitleWidth());
        if (section_ == BPSection::social) w += 8 + 16;
        return int(std::ceil(w + 18)) + 2 * kPad;
    }
    // `titleRoom`: where even the symbols leave the bar too little room, the title is cut with "…".
    void setCompact(bool compact, double titleRoom = std::numeric_limits<double>::infinity()) {
        compact_ = compact;
        titleRoom_ = titleRoom;
        setFixedSize(widthFor(compact, titleRoom), kItemHeight + 2 * kPad);
        update();
    }
    // The title as it shows: whole, cut with "…", or none (the symbol alone).
    QString shownTitle() const {
        if (symbolOnly(compact_)) return {};
        // The default infinite room always shows the whole title.
        if (titleRoom_ >= naturalTitleWidth()) return title();
        return QFontMetricsF(titleFont(current())).elidedText(title(), Qt::ElideRight, std::floor(titleRoom_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Packs current, hover and symbol-only into bits 0, 1 and 2; with the shown title, these
        // make up the paint key.
        const int look = int(current()) | int(hover()) << 1 | int(symbolOnly(compact_)) << 2;
        kept_.draw(painter, *this, QString::number(look) + shownTitle(), [this](QPainter& p) { paintTab(p); });
    }

private:
    void paintTab(QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
        const bool isCurrent = current();
        const bool social = section_ == BPSection::social;
        // The current tab gets solid gold (social) or white; other tabs get the same colour made
        // faint just below.
        QColor fill =
            isCurrent ? (social ? Palette::gold() : QColor(Qt::white)) : (social ? Palette::gold() : QColor(Qt::white));
        // Social stays at 0.14; others are 0.12 on hover and 0.06 at rest.
        if (!isCurrent) fill.setAlphaF(social ? 0.14 : (hover() ? 0.12 : 0.06));
        fillCapsule(p, r, fill);
        // Dark text on the solid current fill; otherwise gold for social and grey for the rest.
        const QColor fg = isCurrent ? Palette::nearBlack() : (social ? Palette::gold() : Palette::grey());
        if (symbolOnly(compact_)) {
            drawSymbol(p, sectionIcon(section_), r, 17, fg);
            return;
        }
        double x = r.left() + 18;
        drawSymbol(p, sectionIcon(section_), QRectF(x, r.top(), 22, r.height()), 17, fg);
        x += 22 + 8;
        const QFont font = titleFont(isCurrent);
        const PreparedText title = preparedText(font, shownTitle());
        drawPreparedText(p, QRectF(x, r.top(), title.size.width(), r.height()), Qt::AlignLeft, font, fg, title);
        x += title.size.width() + 8;
        if (social) {
            const QRectF heart(x, r.top(), 16, r.height());
            // Off the current tab, the social heart gets a blurred gold halo, drawn before the
            // heart itself.
            if (!isCurrent) {
                QColor glow = Palette::gold();
                glow.setAlphaF(0.8);
                paintBlurredShape(p, heart, glow, 5, QStringLiteral("BPSectionTab.heartGlow"),
                                  [](QPainter& painter, const QRectF& box) {
                                      drawSymbol(painter, QStringLiteral("heart.fill"), box, 13, Qt::black);
                                  });
            }
            drawSymbol(p, QStringLiteral("heart.fill"), heart, 13, fg);
        }
    }

    BigPictureModel& model_;
    BPSection section_;
    bool compact_ = false;
    double titleRoom_ = std::numeric_limits<double>::infinity();
    KeptPainting kept_;
};

// The controller status: the controller's name and "Move with the D-pad", else the symbol, else nothing.
class BPTopBar::Status final : public QWidget {
public:
    explicit Status(BigPictureModel& model, QWidget* parent)
        : QWidget(parent),
          model_(model) {
        setObjectName(QStringLiteral("controllerStatus"));
        setAccessibleRole(this, QAccessible::StaticText);
    }
    static QFont nameFont() { return Fonts::style(TextStyle::callout); }
    static QFont lineFont() { return Fonts::style(TextStyle::caption); }
    QString dpadText() const { return localized(QStringLiteral("Move with the D-pad")); }
    // Form 0 is full, 1 is the 24-wide symbol and 2 is hidden at width 0. The full width is the
    // wider of the D-pad line plus 20 and the controller name plus 22.
    int widthFor(int form) const {
        if (form == 2) return 0;
        if (form == 1) return 24;
        double w = 20 + preparedText(lineFont(), dpadText()).size.width();
        if (const std::optional<QString> name = model_.controllerLine())
            w = std::max(w, 22 + preparedText(nameFont(), *name).size.width());
        return int(std::ceil(w));
    }
    void setForm(int form) {
        form_ = form;
        const std::optional<QString> name = model_.controllerLine();
        // The accessible name holds the controller's name only while controllerLine gives one.
        setAccessibleName(name ? *name + QStringLiteral(", ") + dpadText() : dpadText());
        setFixedSize(widthFor(form), kItemHeight);
        // Form 2 hides the widget, and relayout then gives it no room.
        setVisible(form != 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const std::optional<QString> name = model_.controllerLine();
        kept_.draw(painter, *this, QString::number(form_) + (name ? QLatin1Char('|') + *name : QString()),
                   [this, &name](QPainter& p) { paintStatus(p, name); });
    }

private:
    void paintStatus(QPainter& p, const std::optional<QString>& name) {
        p.setRenderHint(QPainter::Antialiasing);
        const QColor grey = Palette::grey();
        if (form_ == 1) {
            drawSymbol(p, QStringLiteral("gamecontroller.fill"), QRectF(rect()), 18, grey);
            return;
        }
        const PreparedText line = preparedText(lineFont(), dpadText());
        double total = line.size.height();
        PreparedText nameText;
        if (name) {
            nameText = preparedText(nameFont(), *name);
            total += 3 + nameText.size.height();
        }
        // The lines are right-aligned and centred vertically as a block, with each symbol just to
        // the left of its line.
        double y = (height() - total) / 2;
        const double right = width();
        if (name) {
            drawPreparedText(p, QRectF(right - nameText.size.width(), y, nameText.size.width(), nameText.size.height()),
                             Qt::AlignLeft, nameFont(), grey, nameText);
            drawSymbol(p, QStringLiteral("gamecontroller.fill"),
                       QRectF(right - nameText.size.width() - 20, y, 18, nameText.size.height()), 13, grey);
            y += nameText.size.height() + 3;
        }
        drawPreparedText(p, QRectF(right - line.size.width(), y, line.size.width(), line.size.height()), Qt::AlignLeft,
                         lineFont(), grey, line);
        drawSymbol(p, QStringLiteral("dpad.fill"), QRectF(right - line.size.width() - 18, y, 16, line.size.height()),
                   11, grey);
    }

    BigPictureModel& model_;
    int form_ = 0;
    KeptPainting kept_;
};

// The clock: the short time in the interface language's locale, 20-point semibold rounded.
class BPTopBar::Clock final : public QWidget {
public:
    explicit Clock(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("clock"));
        setAccessibleRole(this, QAccessible::StaticText);
        refresh();
    }
    static QFont font() { return Fonts::rounded(20, QFont::DemiBold); }
    // Reads the time again; the text is made anew only when the minute changed.
    void refresh() {
        // A whole-minute count from now(). The text is rebuilt only when this changes, or when no
        // text exists yet (the first call).
        const qint64 minute = qint64(std::floor(now().secondsSinceReference / 60));
        if (minute == minute_ && !text_.isEmpty()) return;
        minute_ = minute;
        const QString text = BigPictureModel::clockText();
        // The size and the repaint follow only when the text itself differs.
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text_);
        // Exactly as wide as the text, so relayout sees the clock's real width.
        setFixedSize(int(std::ceil(preparedText(font(), text_).size.width())), kItemHeight);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kept_.draw(painter, *this, text_, [this](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            drawPreparedText(p, QRectF(rect()), Qt::AlignLeft, font(), Palette::nearWhite(), text_);
        });
    }

private:
    QString text_;
    qint64 minute_ = 0;
    KeptPainting kept_;
};

BPTopBar::BPTopBar(BigPictureModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model) {
    setObjectName(QStringLiteral("BPTopBar"));
    setAccessibleRole(this, QAccessible::ToolBar);
    setAccessibleName(localized(QStringLiteral("Big Picture")));
    // The items' height plus kRoom above and below, the room for their focus rings.
    setFixedHeight(kHeight + 2 * kRoom);
    logo_ = new Logo(this);
    lb_ = new ShoulderLabel(QStringLiteral("LB"), this);
    for (BPSection section : kAllSections) {
        auto* tab = new BPSectionTab(model, section, this);
        tabs_.append(tab);
        // Every tab gets its own focus ring, moving with the shared 0.12 ease.
        tabRings_.append(new FocusRing(tab, true));
        tabRings_.last()->setEaseSeconds(kBPTopBarFocusEase);
    }
    rb_ = new ShoulderLabel(QStringLiteral("RB"), this);
    filter_ = new FilterChip(model, this);
    auto* exitChip = new ExitBigPictureChip([this] { model_.exitAction(); }, this);
    // The exit chip's natural size plus kPad each side, as for the other chips.
    exitChip->setFixedSize(exitChip->sizeHint() + QSize(2 * kPad, 2 * kPad));
    exit_ = exitChip;
    auto* power = new PowerChip([this] { model_.powerAction(); }, this);
    power->setFixedSize(40 + 2 * kPad, 40 + 2 * kPad);
    power_ = power;
    filterRing_ = new FocusRing(filter_, true);
    exitRing_ = new FocusRing(exit_, true);
    powerRing_ = new FocusRing(power_, true);
    for (FocusRing* ring : {filterRing_, exitRing_, powerRing_}) ring->setEaseSeconds(kBPTopBarFocusEase);
    status_ = new Status(model, this);
    clock_ = new Clock(this);
    // Each tick may change the clock's text and width, so the bar is laid out again.
    connect(&model_, &BigPictureModel::clockTick, this, [this] {
        clock_->refresh();
        relayout();
    });
    // No child takes keyboard focus; the focus lives in the model's topFocus and shows only
    // through the rings.
    for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    // Runs once after every item exists, because refresh and relayout reach all of them.
    refresh();
}

void BPTopBar::refresh() {
    const BigPictureState& s = model_.state();
    for (int i = 0; i < tabs_.size(); ++i) {
        // Only the ring on the tab that matches topFocus is lit.
        tabRings_[i]->setFocused(s.topFocus == BPTopItem::tab(tabs_[i]->section()));
        setAccessibleSelected(tabs_[i], tabs_[i]->current());
    }
    static_cast<FilterChip*>(filter_)->refresh();
    // The filter only shows in the games section; relayout counts it only there too.
    filter_->setVisible(s.section == BPSection::games);
    filterRing_->setFocused(s.topFocus == BPTopItem::picker());
    exitRing_->setFocused(s.topFocus == BPTopItem::exit());
    powerRing_->setFocused(s.topFocus == BPTopItem::power());
    clock_->refresh();
    relayout();
}

// Maps a top-bar item to its widget; a tab section with no matching tab gives nullptr.
QWidget* BPTopBar::itemWidget(const BPTopItem& item) const {
    switch (item.kind) {
    case BPTopItem::Kind::tab:
        for (BPSectionTab* tab : tabs_)
            if (tab->section() == item.section) return tab;
        return nullptr;
    case BPTopItem::Kind::picker: return filter_;
    case BPTopItem::Kind::exit: return exit_;
    case BPTopItem::Kind::power: return power_;
    }
    return nullptr;
}

QString BPTopBar::shownTabTitle(BPSection section) const {
    for (BPSectionTab* tab : tabs_)
        if (tab->section() == section) return tab->shownTitle();
    return {};
}

void BPTopBar::resizeEvent(QResizeEvent*) { relayout(); }

void BPTopBar::relayout() {
    const bool games = model_.state().section == BPSection::games;
    auto* filter = static_cast<FilterChip*>(filter_);
    auto* exitChip = static_cast<ExitBigPictureChip*>(exit_);
    constexpr double kWhole = std::numeric_limits<double>::infinity();
    // How the bar gives way on a narrow screen or in a long language, step by step: the tabs turn into
    // symbols and the controller status shrinks; then the items close up; then the console filter's
    // name is cut short and the exit chip keeps only its symbols; then the filter shows no name, the tabs
    // close up, the filter loses its chevron and the clock goes; last, the titles still shown (the
    // current and the focused tab) are cut with "…". Nothing ever overlaps.
    struct Form {
        bool compactTabs = false;
        int status = 0;
        int spacing = kSpacing;
        bool compactExit = false;
        double filterRoom = kWhole;
        int tabSpacing = kTabSpacing;
        bool clock = true;
        double titleRoom = kWhole;
    };
    // Sums every item's width for a form with its spacing, plus kMinFlexible between the groups.
    // The exit chip is measured through sizeFor because the form hasn't been applied yet. The
    // logo, LB, RB, power and clock use their current widths.
    const auto widthOf = [&](const Form& f) {
        int strip = f.tabSpacing * (int(tabs_.size()) - 1);
        for (BPSectionTab* tab : tabs_) strip += tab->widthFor(f.compactTabs, f.titleRoom);
        int w = logo_->width() + f.spacing + lb_->width() + f.spacing + strip + f.spacing + rb_->width();
        w += f.spacing + kMinFlexible;
        if (games) w += f.spacing + filter->widthFor(f.filterRoom);
        w += f.spacing + exitChip->sizeFor(f.compactExit).width() + 2 * kPad;
        w += f.spacing + power_->width();
        if (const int status = status_->widthFor(f.status); status > 0) w += f.spacing + status;
        return f.clock ? w + f.spacing + clock_->width() : w;
    };
    // Leaves kRoom at each end for the focus rings.
    const int barWidth = width() - 2 * kRoom; // the items' width, within the room for their rings
    const auto fits = [&](const Form& f) { return widthOf(f) <= barWidth; };
    // The filter's name cut to the room the rest leaves it, when that is enough to read a little.
    constexpr double kLeastFilterText = 48;
    // Measures the bar with a nameless filter, then gives the name what is left less its 10 gap.
    // With 1200 of bar and 1100 used, the name gets 90; under 48 the step is skipped.
    const auto withCutFilter = [&](Form f) -> std::optional<Form> {
        f.filterRoom = 0;
        const double room = barWidth - widthOf(f) - 10;
        if (room < kLeastFilterText) return std::nullopt;
        f.filterRoom = room;
        return f;
    };

    std::optional<Form> chosen;
    // Tries wide tabs with status forms 0, 1 and 2, then compact tabs with the same forms, keeping
    // the first that fits. Form{compact, form} sets only the first two fields.
    for (bool compact : {false, true})
        for (int form : {0, 1, 2})
            if (!chosen && fits(Form{.compactTabs = compact, .status = form})) chosen = Form{compact, form};
    // Compact tabs, hidden status and 10 spacing.
    const Form tight{.compactTabs = true, .status = 2, .spacing = kTightSpacing};
    if (!chosen && fits(tight)) chosen = tight;
    // Only in the games section, since elsewhere the filter isn't shown; nullopt leaves chosen
    // empty for the next step.
    if (!chosen && games) chosen = withCutFilter(tight);
    Form symbolsExit = tight;
    symbolsExit.compactExit = true;
    if (!chosen && fits(symbolsExit)) chosen = symbolsExit;
    if (!chosen && games) chosen = withCutFilter(symbolsExit);
    // This last form is always taken, even if it still doesn't fit.
    if (!chosen) {
        // The filter without its name, then the tabs closer together and the filter without its chevron;
        // only then are titles cut.
        Form last = symbolsExit;
        last.filterRoom = 0;
        if (!fits(last)) last.tabSpacing = kTightTabSpacing;
        if (!fits(last) && games) last.filterRoom = -1;
        // The clock tells nothing the player acts on: it gives its room to the tabs' titles.
        if (!fits(last)) last.clock = false;
        if (!fits(last)) {
            // The titles shown give up the last of the room they need, down to their first letters.
            double longest = 0;
            for (BPSectionTab* tab : tabs_)
                if (!tab->symbolOnly(true)) longest = std::max(longest, tab->naturalTitleWidth());
            last.titleRoom = std::floor(longest);
            while (last.titleRoom > 24 && !fits(last)) last.titleRoom -= 2;
        }
        chosen = last;
    }
    // 2 when the exit chip keeps only its symbols, 1 when the filter's room is limited (cut,
    // nameless or chevronless), else 0.
    form_ = chosen->compactExit ? 2 : chosen->filterRoom < kWhole ? 1 : 0;
    compact_ = chosen->compactTabs;
    statusForm_ = chosen->status;
    const int spacing = chosen->spacing;
    status_->setForm(statusForm_);
    for (BPSectionTab* tab : tabs_) tab->setCompact(compact_, chosen->titleRoom);
    filter->setTextRoom(chosen->filterRoom);
    exitChip->setCompact(chosen->compactExit);
    // The exit size is set after setCompact, from the compact or full size.
    exitChip->setFixedSize(exitChip->sizeFor(chosen->compactExit) + QSize(2 * kPad, 2 * kPad));

    auto centreY = [this](QWidget* w) { return (height() - w->height()) / 2; };
    // The left group starts at kRoom; items step right by their width and the spacing.
    int x = kRoom;
    logo_->move(x, centreY(logo_));
    x += logo_->width() + spacing;
    lb_->move(x, centreY(lb_));
    x += lb_->width() + spacing;
    for (BPSectionTab* tab : tabs_) {
        tab->move(x, centreY(tab));
        x += tab->width() + chosen->tabSpacing;
    }
    // Takes back the last tab's tabSpacing and puts the group spacing before RB.
    x += spacing - chosen->tabSpacing;
    rb_->move(x, centreY(rb_));

    // The right group is laid from the right edge inwards: clock, status, power, exit, then
    // filter. The gap left in the middle is the flexible one.
    int right = width() - kRoom;
    clock_->setVisible(chosen->clock);
    if (chosen->clock) {
        clock_->move(right - clock_->width(), centreY(clock_));
        right -= clock_->width() + spacing;
    }
    if (statusForm_ != 2) {
        status_->move(right - status_->width(), centreY(status_));
        right -= status_->width() + spacing;
    }
    power_->move(right - power_->width(), centreY(power_));
    right -= power_->width() + spacing;
    exit_->move(right - exit_->width(), centreY(exit_));
    right -= exit_->width() + spacing;
    // The filter isn't moved outside the games section, where it is hidden.
    if (games) filter_->move(right - filter_->width(), centreY(filter_));
}

// =====================================================================================================
// The hints row
// =====================================================================================================

BPHintsRow::BPHintsRow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BPHintsRow"));
    // Named by the hints it shows ("A Open, B Back"), set with them.
    setAccessibleRole(this, QAccessible::Grouping);
    setFixedHeight(kHeight);
    // Qt passes this font and grey text colour on to child hints that set none of their own.
    setFont(Fonts::style(TextStyle::callout));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::grey());
    setPalette(pal);
}

void BPHintsRow::followInput(ControllerInput* controller) {
    // A null controller is ignored, and keys_ keeps its value.
    if (!controller) return;
    connect(controller, &ControllerInput::keyboardLastChanged, this, [this, controller] {
        // Signals that don't change the input mode are ignored.
        if (keys_ == controller->keyboardLast()) return;
        keys_ = controller->keyboardLast();
        rebuild();
    });
    keys_ = controller->keyboardLast();
    // Rebuilds only when hints already exist; otherwise the first setHints builds them.
    if (!hints_.isEmpty()) rebuild();
}

void BPHintsRow::setHints(const QList<BPHint>& leading, const BPHint& trailing) {
    // Skips equal hints only once built, so the first call always builds, even with hints equal to
    // the defaults.
    if (leading == leading_ && trailing == trailing_ && !hints_.isEmpty()) return;
    leading_ = leading;
    trailing_ = trailing;
    rebuild();
}

void BPHintsRow::rebuild() {
    // Every rebuild deletes the old hint widgets and creates new ones.
    qDeleteAll(hints_);
    hints_.clear();
    // While the keyboard was used last, each button label goes through hintButtonWithKeys.
    const auto button = [this](const QString& b) { return keys_ ? hintButtonWithKeys(b) : b; };
    for (const BPHint& hint : leading_) hints_.append(new Hint(button(hint.button), hint.text, this));
    // The trailing hint is always the last entry in hints_.
    hints_.append(new Hint(button(trailing_.button), trailing_.text, this));
    QStringList names;
    for (QWidget* hint : hints_) {
        hint->setFocusPolicy(Qt::NoFocus);
        hint->show();
        names << hint->accessibleName();
    }
    // The row is named by its hints joined with commas, for example "A Open, B Back".
    setAccessibleName(names.join(QStringLiteral(", ")));
    relayout();
}

void BPHintsRow::resizeEvent(QResizeEvent*) { relayout(); }

void BPHintsRow::relayout() {
    if (hints_.isEmpty()) return;
    constexpr int kHintSpacing = 26;
    constexpr int kTightSpacing = 14;
    for (QWidget* hint : hints_) hint->resize(hint->sizeHint());
    // A narrow screen or a long language: the hints close up, then the last of the leading ones go
    // (the first say what matters most); the trailing one (the way back) always stays.
    QWidget* last = hints_.last();
    // The number of leading hints; the trailing one is counted in widthOf separately.
    const int count = int(hints_.size()) - 1;
    const auto widthOf = [&](int shown, int spacing) {
        int w = last->width();
        for (int i = 0; i < shown; ++i) w += hints_[i]->width() + spacing;
        return w;
    };
    int shown = count;
    int spacing = kHintSpacing;
    // Example: width 600, trailing 120, three leading of 200. At 26 spacing the total is 798 and
    // at 14 it is 762; dropping to two hints gives 548, which fits.
    if (widthOf(shown, spacing) > width()) spacing = kTightSpacing;
    while (shown > 0 && widthOf(shown, spacing) > width()) --shown;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        QWidget* hint = hints_[i];
        // Hidden hints are still moved but don't advance x.
        hint->setVisible(i < shown);
        hint->move(x, (height() - hint->height()) / 2);
        if (i < shown) x += hint->width() + spacing;
    }
    // The trailing hint goes at the right edge, or just after the shown hints when they reach
    // further; on a row narrower than it, it stays at 0.
    last->move(std::max(x, width() - last->width()), (height() - last->height()) / 2);
}

} // namespace quelm
