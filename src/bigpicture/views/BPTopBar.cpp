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

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quelm {

namespace {

constexpr int kSpacing = 18;
constexpr int kPad = 3; // around the chips and tabs, where the focus ring goes
constexpr double kFocusEase = 0.12; // the focus moves between the bar's items with an ease-out
constexpr int kItemHeight = 42;
constexpr int kTabSpacing = 8;
constexpr int kMinFlexible = 10;

// "LB" and "RB": heavy 12-point text on a faint capsule, 26 high.
class ShoulderLabel final : public QWidget {
public:
    ShoulderLabel(const QString& text, QWidget* parent)
        : QWidget(parent),
          text_(text) {
        setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(text);
        const double w = preparedText(font(), text).size.width() + 16;
        setFixedSize(int(std::ceil(w)), 26);
    }
    static QFont font() { return Fonts::system(12, QFont::Black); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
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
        std::optional<Console> console = filter ? Console::find(*filter) : std::nullopt;
        text_ = console ? console->name : localized(QStringLiteral("All consoles"));
        setAccessibleName(text_);
        setToolTip(localized(QStringLiteral("Show the games of…")));
        const double w = 16 + 16 + 10 + preparedText(font(), text_).size.width() + 10 + 12 + 10 + 24 + 8;
        setFixedSize(int(std::ceil(w)) + 2 * kPad, kItemHeight + 2 * kPad);
        update();
    }
    const QString& text() const { return text_; }
    static QFont font() { return Fonts::system(16, QFont::DemiBold); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool filtered = model_.state().consoleFilter.has_value();
        kept_.draw(painter, *this, text_ + QLatin1Char(filtered ? 'f' : '-') + QLatin1Char(hover() ? 'h' : '-'),
                   [this, filtered](QPainter& p) { paintChip(p, filtered); });
    }

private:
    void paintChip(QPainter& p, bool filtered) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
        fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, filtered ? 0.18f : (hover() ? 0.12f : 0.08f)));
        strokeCapsuleInside(p, r, QColor::fromRgbF(1, 1, 1, 0.18f), 1);
        double x = r.left() + 16;
        drawSymbol(p, QStringLiteral("square.grid.2x2.fill"), QRectF(x, r.top(), 16, r.height()), 16,
                   Palette::nearWhite());
        x += 16 + 10;
        const PreparedText text = preparedText(font(), text_);
        drawPreparedText(p, QRectF(x, r.top(), text.size.width(), r.height()), Qt::AlignLeft, font(),
                         Palette::nearWhite(), text);
        x += text.size.width() + 10;
        drawSymbol(p, QStringLiteral("chevron.down"), QRectF(x, r.top(), 12, r.height()), 12, Palette::nearWhite());
        x += 12 + 10;
        const QRectF badge(x, r.center().y() - 12, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(buttonColor(QStringLiteral("Y")).value_or(Palette::amber()));
        p.drawEllipse(badge);
        drawPreparedText(p, badge, Qt::AlignHCenter, Fonts::rounded(12, QFont::Black), QColor::fromRgbF(0, 0, 0, 0.8f),
                         QStringLiteral("Y"));
    }

    BigPictureModel& model_;
    QString text_;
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
    bool symbolOnly(bool compact) const { return compact && !current() && !focusedTab(); }

    static QFont titleFont(bool bold) { return Fonts::system(17, bold ? QFont::Bold : QFont::Medium); }
    // The width of the tab with its padding.
    int widthFor(bool compact) const {
        if (symbolOnly(compact)) return kItemHeight + 2 * kPad;
        double w = 18 + 22 + 8 + preparedText(titleFont(current()), localized(sectionTitleText(section_))).size.width();
        if (section_ == BPSection::social) w += 8 + 16;
        return int(std::ceil(w + 18)) + 2 * kPad;
    }
    void setCompact(bool compact) {
        compact_ = compact;
        setFixedSize(widthFor(compact), kItemHeight + 2 * kPad);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int look = int(current()) | int(hover()) << 1 | int(symbolOnly(compact_)) << 2;
        kept_.draw(painter, *this, QString::number(look), [this](QPainter& p) { paintTab(p); });
    }

private:
    void paintTab(QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
        const bool isCurrent = current();
        const bool social = section_ == BPSection::social;
        QColor fill =
            isCurrent ? (social ? Palette::gold() : QColor(Qt::white)) : (social ? Palette::gold() : QColor(Qt::white));
        if (!isCurrent) fill.setAlphaF(social ? 0.14 : (hover() ? 0.12 : 0.06));
        fillCapsule(p, r, fill);
        const QColor fg = isCurrent ? Palette::nearBlack() : (social ? Palette::gold() : Palette::grey());
        if (symbolOnly(compact_)) {
            drawSymbol(p, sectionIcon(section_), r, 17, fg);
            return;
        }
        double x = r.left() + 18;
        drawSymbol(p, sectionIcon(section_), QRectF(x, r.top(), 22, r.height()), 17, fg);
        x += 22 + 8;
        const QFont font = titleFont(isCurrent);
        const PreparedText title = preparedText(font, localized(sectionTitleText(section_)));
        drawPreparedText(p, QRectF(x, r.top(), title.size.width(), r.height()), Qt::AlignLeft, font, fg, title);
        x += title.size.width() + 8;
        if (social) {
            const QRectF heart(x, r.top(), 16, r.height());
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
        setAccessibleName(name ? *name + QStringLiteral(", ") + dpadText() : dpadText());
        setFixedSize(widthFor(form), kItemHeight);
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
        const qint64 minute = qint64(std::floor(now().secondsSinceReference / 60));
        if (minute == minute_ && !text_.isEmpty()) return;
        minute_ = minute;
        const QString text = BigPictureModel::clockText();
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text_);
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
    setFixedHeight(kHeight);
    logo_ = new Logo(this);
    lb_ = new ShoulderLabel(QStringLiteral("LB"), this);
    for (BPSection section : kAllSections) {
        auto* tab = new BPSectionTab(model, section, this);
        tabs_.append(tab);
        tabRings_.append(new FocusRing(tab, true));
        tabRings_.last()->setEaseSeconds(kFocusEase);
    }
    rb_ = new ShoulderLabel(QStringLiteral("RB"), this);
    filter_ = new FilterChip(model, this);
    auto* exitChip = new ExitBigPictureChip([this] { model_.exitAction(); }, this);
    exitChip->setFixedSize(exitChip->sizeHint() + QSize(2 * kPad, 2 * kPad));
    exit_ = exitChip;
    auto* power = new PowerChip([this] { model_.powerAction(); }, this);
    power->setFixedSize(40 + 2 * kPad, 40 + 2 * kPad);
    power_ = power;
    filterRing_ = new FocusRing(filter_, true);
    exitRing_ = new FocusRing(exit_, true);
    powerRing_ = new FocusRing(power_, true);
    for (FocusRing* ring : {filterRing_, exitRing_, powerRing_}) ring->setEaseSeconds(kFocusEase);
    status_ = new Status(model, this);
    clock_ = new Clock(this);
    connect(&model_, &BigPictureModel::clockTick, this, [this] {
        clock_->refresh();
        relayout();
    });
    for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    refresh();
}

void BPTopBar::refresh() {
    const BigPictureState& s = model_.state();
    for (int i = 0; i < tabs_.size(); ++i) {
        tabRings_[i]->setFocused(s.topFocus == BPTopItem::tab(tabs_[i]->section()));
        setAccessibleSelected(tabs_[i], tabs_[i]->current());
    }
    static_cast<FilterChip*>(filter_)->refresh();
    filter_->setVisible(s.section == BPSection::games);
    filterRing_->setFocused(s.topFocus == BPTopItem::picker());
    exitRing_->setFocused(s.topFocus == BPTopItem::exit());
    powerRing_->setFocused(s.topFocus == BPTopItem::power());
    clock_->refresh();
    relayout();
}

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

void BPTopBar::resizeEvent(QResizeEvent*) { relayout(); }

void BPTopBar::relayout() {
    const bool games = model_.state().section == BPSection::games;
    auto stripWidth = [this](bool compact) {
        int w = 0;
        for (BPSectionTab* tab : tabs_) w += tab->widthFor(compact);
        return w + kTabSpacing * (int(tabs_.size()) - 1);
    };
    auto trailing = [&](int form) {
        int w = kMinFlexible + kSpacing + exit_->width() + kSpacing + power_->width();
        if (games) w += filter_->width() + kSpacing;
        const int status = status_->widthFor(form);
        if (status > 0) w += kSpacing + status;
        return w + kSpacing + clock_->width();
    };
    const int lead = logo_->width() + kSpacing + lb_->width() + kSpacing;
    const int afterStrip = kSpacing + rb_->width() + kSpacing;
    compact_ = true;
    statusForm_ = 2;
    bool placed = false;
    for (bool compact : {false, true}) {
        for (int form : {0, 1, 2}) {
            if (lead + stripWidth(compact) + afterStrip + trailing(form) <= width()) {
                compact_ = compact;
                statusForm_ = form;
                placed = true;
                break;
            }
        }
        if (placed) break;
    }
    status_->setForm(statusForm_);
    for (BPSectionTab* tab : tabs_) tab->setCompact(compact_);

    auto centreY = [this](QWidget* w) { return (height() - w->height()) / 2; };
    int x = 0;
    logo_->move(x, centreY(logo_));
    x += logo_->width() + kSpacing;
    lb_->move(x, centreY(lb_));
    x += lb_->width() + kSpacing;
    for (BPSectionTab* tab : tabs_) {
        tab->move(x, centreY(tab));
        x += tab->width() + kTabSpacing;
    }
    x += kSpacing - kTabSpacing;
    rb_->move(x, centreY(rb_));

    int right = width();
    clock_->move(right - clock_->width(), centreY(clock_));
    right -= clock_->width() + kSpacing;
    if (statusForm_ != 2) {
        status_->move(right - status_->width(), centreY(status_));
        right -= status_->width() + kSpacing;
    }
    power_->move(right - power_->width(), centreY(power_));
    right -= power_->width() + kSpacing;
    exit_->move(right - exit_->width(), centreY(exit_));
    right -= exit_->width() + kSpacing;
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
    setFont(Fonts::style(TextStyle::callout));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::grey());
    setPalette(pal);
}

void BPHintsRow::followInput(ControllerInput* controller) {
    if (!controller) return;
    connect(controller, &ControllerInput::keyboardLastChanged, this, [this, controller] {
        if (keys_ == controller->keyboardLast()) return;
        keys_ = controller->keyboardLast();
        rebuild();
    });
    keys_ = controller->keyboardLast();
    if (!hints_.isEmpty()) rebuild();
}

void BPHintsRow::setHints(const QList<BPHint>& leading, const BPHint& trailing) {
    if (leading == leading_ && trailing == trailing_ && !hints_.isEmpty()) return;
    leading_ = leading;
    trailing_ = trailing;
    rebuild();
}

void BPHintsRow::rebuild() {
    qDeleteAll(hints_);
    hints_.clear();
    const auto button = [this](const QString& b) { return keys_ ? hintButtonWithKeys(b) : b; };
    for (const BPHint& hint : leading_) hints_.append(new Hint(button(hint.button), hint.text, this));
    hints_.append(new Hint(button(trailing_.button), trailing_.text, this));
    QStringList names;
    for (QWidget* hint : hints_) {
        hint->setFocusPolicy(Qt::NoFocus);
        hint->show();
        names << hint->accessibleName();
    }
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
    const int count = int(hints_.size()) - 1;
    const auto widthOf = [&](int shown, int spacing) {
        int w = last->width();
        for (int i = 0; i < shown; ++i) w += hints_[i]->width() + spacing;
        return w;
    };
    int shown = count;
    int spacing = kHintSpacing;
    if (widthOf(shown, spacing) > width()) spacing = kTightSpacing;
    while (shown > 0 && widthOf(shown, spacing) > width()) --shown;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        QWidget* hint = hints_[i];
        hint->setVisible(i < shown);
        hint->move(x, (height() - hint->height()) / 2);
        if (i < shown) x += hint->width() + spacing;
    }
    last->move(std::max(x, width() - last->width()), (height() - last->height()) / 2);
}

} // namespace quelm
