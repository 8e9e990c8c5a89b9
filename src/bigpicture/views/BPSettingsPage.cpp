/*
 * Lays out, paints and hit-tests the eight settings rows, whose symbols, titles and subtitles come
 * from a fixed table and whose values come from the sections model. layoutRows must run, on resize
 * or refresh, before rowRect, listRect and optionRect return anything, because rows_ stays empty
 * until then. Paint and click handling read the model's state afresh each time: the focused index,
 * the open list and its highlighted option. For assistive tools, a factory installed with the
 * first page builds a list interface with one row interface per row, and each row asks the page
 * for its text, state and frame.
 */
#include "bigpicture/views/BPSettingsPage.h"

#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BPColors.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleControl.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace quelm {

namespace {
using bp::alpha;
using bp::whiteAt;

// The fixed look of one row: a symbol name for drawSymbol and English title and subtitle keys,
// which callers pass through localized before drawing or reading them.
struct RowLook {
    const char* symbol;
    const char* title;
    const char* subtitle; // empty: none
};

// Each enum value has its own case; the trailing return only serves a value outside the enum and
// gives empty strings.
RowLook rowLook(BPSettingRow row) {
    switch (row) {
    case BPSettingRow::language: return {"globe", "Language", ""};
    case BPSettingRow::tileSize:
        return {"square.grid.3x3.fill", "Cover size", "How big the covers are in the games grid"};
    case BPSettingRow::quality: return {"sparkles", "Default quality", "For games whose quality you never changed"};
    case BPSettingRow::fps60: return {"speedometer", "60 FPS by default", "When a 60 FPS patch exists for the game"};
    case BPSettingRow::intro: return {"film.fill", "Quelm logo animation", ""};
    case BPSettingRow::banner: return {"gamecontroller.fill", "Xbox controller banner", ""};
    case BPSettingRow::guide: return {"book.fill", "Guide", "Every feature of Quelm, explained"};
    case BPSettingRow::more:
        return {"slider.horizontal.3", "All settings", "Folder, permissions, storage… (opens Quelm's window)"};
    }
    return {"", "", ""};
}

// What sits at a row's right end: multi is a pill that opens an option list, toggle an On/Off
// pill, and guide and more only a symbol with no value text for assistive tools.
enum class ValueKind { multi, toggle, guide, more };
ValueKind valueKind(BPSettingRow row) {
    switch (row) {
    case BPSettingRow::language:
    case BPSettingRow::tileSize:
    case BPSettingRow::quality: return ValueKind::multi;
    case BPSettingRow::fps60:
    case BPSettingRow::intro:
    case BPSettingRow::banner: return ValueKind::toggle;
    case BPSettingRow::guide: return ValueKind::guide;
    case BPSettingRow::more: return ValueKind::more;
    }
    return ValueKind::guide;
}

// Shared by rowHeight and paintRow, so the height measured for a row is the height its text is
// drawn in.
QFont rowTitleFont() { return Fonts::style(TextStyle::title3, QFont::Bold); }
QFont rowSubtitleFont() { return Fonts::style(TextStyle::callout); }
// Used by listRect, optionRect and the scroll estimate in layoutRows; each option is spaced 4
// below the previous one.
constexpr double kListWidth = 280;
constexpr double kOptionHeight = 44;

} // namespace

namespace {

// One painted settings row as assistive tools see it: a list item named by its title, with its value.
class SettingsRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds the page through a QPointer plus a row index and caches nothing, so every answer
    // reflects the page's current layout and model.
    SettingsRowAccessible(BPSettingsPage* page, int row)
        : page_(page),
          row_(row) {}
    // Turns false once the page is destroyed; every other method checks page_ for the same reason.
    bool isValid() const override { return page_; }
    // The row is only painted, so it has no QObject of its own.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return page_ ? page_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return page_ ? QAccessible::queryAccessibleInterface(page_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override { return page_ ? page_->rowText(row_, kind) : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // The page-local row frame already includes the scroll offset; only its corner is mapped, to
    // give screen coordinates.
    QRect rect() const override {
        if (!page_) return {};
        const QRect local = page_->rowRect(row_).toAlignedRect();
        return QRect(page_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // Selected marks the controller's row, focused the accessible focus; a switch counts as
    // checked when its value text equals the localized "On" that rowText produces for switch rows.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        if (page_ && page_->focusedRow() == row_) state.selected = true;
        if (hasAccessibleFocus(this)) state.focused = true;
        if (page_ && page_->isSwitchRow(row_)) {
            state.checkable = true;
            state.checked = page_->rowText(row_, QAccessible::Value) == localized(QStringLiteral("On"));
        }
        if (page_ && page_->isMenuRow(row_)) {
            state.hasPopup = true;
            state.expanded = page_->menuOpen(row_);
        }
        if (page_ && !page_->isVisible()) state.invisible = true;
        if (page_ && isAccessiblyCovered(page_)) state.offscreen = true;
        return state;
    }
    // Only the action interface is offered, so tools can press a row but not edit its text.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // Press does what a click or A does: a switch turns, a choice opens its list, a link opens.
    QStringList actionNames() const override { return {pressAction()}; }
    // Any action other than Press is ignored; the pointer and index are captured by value for the
    // deferred run.
    void doAction(const QString& action) override {
        if (action != pressAction() || !page_) return;
        runAccessibleAction(page_, [page = page_, row = row_] { page->pressRow(row); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<BPSettingsPage> page_;
    int row_;
};

// The page: a list of its eight rows.
class SettingsPageAccessible : public QAccessibleWidget {
public:
    // Each row interface is registered to get an Id, which the destructor uses to delete it, so
    // rows_ and ids_ stay paired index by index.
    explicit SettingsPageAccessible(BPSettingsPage* page)
        : QAccessibleWidget(page, QAccessible::List) {
        for (int i = 0; i < kSettingRowCount; ++i) {
            auto* row = new SettingsRowAccessible(page, i);
            ids_.append(QAccessible::registerAccessibleInterface(row));
            rows_.append(row);
        }
    }
    ~SettingsPageAccessible() override {
        for (const QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(rows_.size()); }
    // value() gives nullptr for an index out of range instead of failing.
    QAccessibleInterface* child(int index) const override { return rows_.value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(rows_.indexOf(const_cast<QAccessibleInterface*>(child)));
    }
    // The coordinates are on screen, matching each row's rect(); the first row containing the
    // point wins.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QAccessibleInterface* row : rows_)
            if (row->rect().contains(x, y)) return row;
        return nullptr;
    }
    // Null while the top bar holds the focus, since focusedRow then returns -1.
    QAccessibleInterface* focusChild() const override {
        const int row = static_cast<BPSettingsPage*>(widget())->focusedRow();
        return row >= 0 ? rows_.value(row) : nullptr;
    }

private:
    QList<QAccessibleInterface*> rows_;
    QList<QAccessible::Id> ids_;
};

// Returns nullptr for any other class name or object so Qt falls back to its other factories.
QAccessibleInterface* settingsPageFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(BPSettingsPage::staticMetaObject.className())) return nullptr;
    auto* page = qobject_cast<BPSettingsPage*>(object);
    return page ? new SettingsPageAccessible(page) : nullptr;
}

} // namespace

BPSettingsPage::BPSettingsPage(BigPictureModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model) {
    // A function-local static, so the factory is installed once, on the first page built, however
    // many pages follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(settingsPageFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("BigPictureView.settingsPage"));
    setAccessibleName(localized(QStringLiteral("Settings")));
}

// Positions outside the eight rows give empty text for every kind.
QString BPSettingsPage::rowText(int position, QAccessible::Text kind) const {
    if (position < 0 || position >= kSettingRowCount) return {};
    const BPSettingRow row = BPSettingRow(position);
    const RowLook look = rowLook(row);
    switch (kind) {
    case QAccessible::Name: {
        // The value is read with the name ("Language, English"; "Show FPS, On"): screen readers read no
        // value of a list item.
        const QString name = localized(QString::fromUtf8(look.title));
        // Rows of the guide and more kinds have no value, so their name is the title alone; a
        // cover size row reads "Cover size, " followed by the model's label.
        const QString value = rowText(position, QAccessible::Value);
        return value.isEmpty() ? name : name + QStringLiteral(", ") + value;
    }
    case QAccessible::Description: return *look.subtitle ? localized(QString::fromUtf8(look.subtitle)) : QString();
    case QAccessible::Value:
        switch (valueKind(row)) {
        // Choice rows take the model's label; switch rows read the static switch state; guide and
        // more rows give nothing.
        case ValueKind::multi: return model_.sections().settingValueLabel(row);
        case ValueKind::toggle:
            return localized(BPSectionsModel::settingSwitchOn(row) ? QStringLiteral("On") : QStringLiteral("Off"));
        default: return {};
        }
    default: return {};
    }
}

// The index is clamped into 0–7, so an out-of-range index in the state still names a row.
int BPSettingsPage::focusedRow() const {
    const BigPictureState& s = model_.state();
    if (s.topFocus) return -1;
    return std::clamp(s.settingsIndex, 0, kSettingRowCount - 1);
}

// Symbol 40, gap 8, title line, gap 8, subtitle line, gap 10: the same steps paintHeader advances
// through, so both must change together.
double BPSettingsPage::headerHeight() const {
    return 40 + 8 + QFontMetricsF(Fonts::rounded(44, QFont::Black)).height() + 8 +
           QFontMetricsF(Fonts::style(TextStyle::title3)).height() + 10;
}

// 14 of padding above and below the taller of the 48-point disc and the text; a title-only row
// whose text is under 48 is 76 tall.
double BPSettingsPage::rowHeight(int position) const {
    const RowLook look = rowLook(BPSettingRow(position));
    double text = QFontMetricsF(rowTitleFont()).height();
    if (*look.subtitle) text += 4 + QFontMetricsF(rowSubtitleFont()).height();
    return 14 + std::max(48.0, text) + 14;
}

// Builds rows_ without the scroll, then computes offset_; both rowRect and paint rely on this
// having run after the last size or focus change.
void BPSettingsPage::layoutRows() {
    rows_.clear();
    // At most 900 wide, and 16 narrower than the page, so 8 is left on each side of a narrow page.
    const double width = std::min(kMaxWidth, double(this->width()) - 16);
    double total = headerHeight() + 22;
    for (int i = 0; i < kSettingRowCount; ++i) total += rowHeight(i) + (i ? kRowSpacing : 0);
    // The block is centred; when it is taller than the page it moves up to keep the focused row (and an
    // open option list) in sight.
    double y = std::max(0.0, (height() - total) / 2);
    // Recorded before the 22 gap below the header, so paintHeader starts at the block's top.
    headerTop_ = y;
    y += headerHeight() + 22;
    for (int i = 0; i < kSettingRowCount; ++i) {
        rows_.append(QRectF((this->width() - width) / 2, y, width, rowHeight(i)));
        y += rowHeight(i) + kRowSpacing;
    }
    // The offset only moves from zero when the block is taller than the page; a block that fits is
    // just centred.
    offset_ = 0;
    if (total > height()) {
        const BigPictureState& s = model_.state();
        // Clamps settingsIndex directly, so even while the top bar has focus the block follows the
        // last settings row.
        const int focus = std::clamp(s.settingsIndex, 0, kSettingRowCount - 1);
        // The lowest point to keep in sight: the focused row's bottom plus a 12 margin.
        double bottom = rows_[focus].bottom() + 12;
        if (s.settingsMenu) {
            const std::optional<BPSectionsModel::SettingOptions> options =
                model_.sections().settingOptions(*s.settingsMenu);
            // The open list starts 64 below its row's top; this estimate runs 4 past the bottom
            // listRect gives, so with three options listRect ends 220 below the row's top and this
            // is 224.
            if (options)
                bottom = std::max(bottom, rows_[int(*s.settingsMenu)].top() + 64 + 16 +
                                              options->labels.size() * (kOptionHeight + 4));
        }
        // Clamped so the block never moves past its end: with total 800 and height 600, a bottom
        // of 700 gives 100 and a bottom of 900 gives 200.
        offset_ = std::clamp(bottom - height(), 0.0, total - height());
    }
}

// Empty before the first layout or for a position out of range; otherwise the stored frame moved
// up by the scroll.
QRectF BPSettingsPage::rowRect(int position) const {
    if (position < 0 || position >= rows_.size()) return {};
    return rows_[position].translated(0, -offset_);
}

// Right-aligned 16 inside the row's right edge and 64 below its top, with 8 of padding above and
// below the options; three options make it 16 + 132 + 8 = 156 tall.
QRectF BPSettingsPage::listRect() const {
    const BigPictureState& s = model_.state();
    if (!s.settingsMenu) return {};
    const std::optional<BPSectionsModel::SettingOptions> options = model_.sections().settingOptions(*s.settingsMenu);
    if (!options) return {};
    const QRectF row = rowRect(int(*s.settingsMenu));
    const double height = 16 + options->labels.size() * kOptionHeight + (options->labels.size() - 1) * 4;
    return {row.right() - 16 - kListWidth, row.top() + 64, kListWidth, height};
}

// Option k sits 8 inside the list and 48 below option k−1; with no open list the rect is empty, so
// hit tests miss.
QRectF BPSettingsPage::optionRect(int option) const {
    const QRectF list = listRect();
    if (list.isEmpty()) return {};
    return {list.left() + 8, list.top() + 8 + option * (kOptionHeight + 4), list.width() - 16, kOptionHeight};
}

// The scroll depends on the focused row and the open list, so a state change needs a new layout
// before the repaint.
void BPSettingsPage::refresh() {
    layoutRows();
    update();
}

bool BPSettingsPage::isSwitchRow(int position) const {
    return position >= 0 && position < kSettingRowCount && valueKind(BPSettingRow(position)) == ValueKind::toggle;
}

bool BPSettingsPage::isMenuRow(int position) const {
    return position >= 0 && position < kSettingRowCount && valueKind(BPSettingRow(position)) == ValueKind::multi;
}

bool BPSettingsPage::menuOpen(int position) const {
    const std::optional<BPSettingRow> open = model_.state().settingsMenu;
    return open && int(*open) == position;
}

// Same path as a click on the row, without the check that the row is fully shown.
void BPSettingsPage::pressRow(int position) {
    if (position >= 0 && position < kSettingRowCount) model_.sections().tapSettingsRow(position);
}

// Goes through the page's interface so the same registered row object is returned each time; an
// index past the end gives nullptr from value().
QAccessibleInterface* BPSettingsPage::accessibleRow(int position) {
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(this);
    return page && position >= 0 ? page->child(position) : nullptr;
}

void BPSettingsPage::resizeEvent(QResizeEvent*) { layoutRows(); }

// Paint order matters: header, then the closed rows, then the open row and its list on top.
void BPSettingsPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // On a page too short for the whole block the rows scroll with the focus; what the page cuts is not
    // drawn (the header and rows come back whole as the focus moves to them).
    const auto shown = [this](int position) { return QRectF(rect()).contains(rowRect(position)); };
    // Header.
    double y = headerTop_ - offset_;
    // The header is skipped once its top has scrolled above the page, rather than drawn cut.
    if (y >= 0) paintHeader(p, y);
    const BigPictureState& s = model_.state();
    // The row with the open list is skipped here and drawn last; rows the page cuts are not drawn
    // at all.
    for (int i = 0; i < kSettingRowCount; ++i)
        if ((!s.settingsMenu || int(*s.settingsMenu) != i) && shown(i)) paintRow(p, i);
    // The row with the open list is drawn above its neighbours, and its list above everything.
    if (s.settingsMenu) {
        // Drawn without the fully-shown check, so the row with the open list appears even when the
        // page cuts it.
        paintRow(p, int(*s.settingsMenu));
        paintList(p);
    }
}

// Advances y by the same steps headerHeight adds up; changing one spacing here needs the same
// change there.
void BPSettingsPage::paintHeader(QPainter& p, double y) {
    drawSymbol(p, QStringLiteral("gearshape.fill"), QRectF(0, y, width(), 40), 40, Palette::blue());
    y += 48;
    const QFont titleFont = Fonts::rounded(44, QFont::Black);
    const double titleHeight = QFontMetricsF(titleFont).height();
    drawPreparedText(p, QRectF(0, y, width(), titleHeight), Qt::AlignHCenter, titleFont, Palette::nearWhite(),
                     localized(QStringLiteral("Settings")));
    y += titleHeight + 8;
    const QFont subFont = Fonts::style(TextStyle::title3);
    drawPreparedText(p, QRectF(0, y, width(), QFontMetricsF(subFont).height()), Qt::AlignHCenter, subFont,
                     Palette::grey(), localized(QStringLiteral("Everything here is set with the controller.")));
}

// Highlighted marks the controller's row; ringed adds the 2% scale and white outline only while no
// list is open, so the open list draws attention instead.
void BPSettingsPage::paintRow(QPainter& p, int position) {
    const BigPictureState& s = model_.state();
    const BPSettingRow row = BPSettingRow(position);
    const RowLook look = rowLook(row);
    const bool highlighted = !s.topFocus && s.settingsIndex == position;
    const bool ringed = highlighted && !s.settingsMenu;
    QRectF r = rowRect(position);
    // The save and restore keep the ringed row's scale from reaching the next row or the list.
    p.save();
    if (ringed) {
        p.translate(r.center());
        p.scale(1.02, 1.02);
        p.translate(-r.center());
    }
    p.fillPath(continuousRoundedRect(r, 22), whiteAt(highlighted ? 0.13 : 0.05));
    if (ringed) strokeContinuousRoundedRectInside(p, r, 22, QPen(Qt::white, 3));
    // The 14 of vertical padding matches rowHeight, so the 48-point disc always fits inside.
    const QRectF inner = r.adjusted(22, 14, -22, -14);
    const QRectF disc(inner.left(), inner.center().y() - 24, 48, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Palette::blue(), highlighted ? 0.35 : 0.15));
    p.drawEllipse(disc);
    drawSymbol(p, QString::fromLatin1(look.symbol), disc, 20, highlighted ? QColor(Qt::white) : Palette::blue());

    // The value at the right end.
    double valueWidth = 0;
    const ValueKind kind = valueKind(row);
    // The pill is at least 180 wide, else 16 + label + 10 + 14 chevron + 16: a 100-wide label
    // gives 156, so 180; a 200-wide label gives 256.
    if (kind == ValueKind::multi) {
        const QFont font = Fonts::system(17, QFont::Bold);
        const QString label = model_.sections().settingValueLabel(row);
        valueWidth = std::max(180.0, 16 + preparedText(font, label).size.width() + 10 + 14 + 16);
        const QRectF pill(inner.right() - valueWidth, inner.center().y() - 20, valueWidth, 40);
        fillCapsule(p, pill, whiteAt(0.1));
        strokeCapsuleInside(p, pill, whiteAt(0.2), 1);
        // The label area stops 40 short of the pill's right end, leaving room for the chevron.
        drawPreparedText(p, pill.adjusted(16, 0, -16 - 24, 0), Qt::AlignLeft, font, Palette::nearWhite(), label);
        drawSymbol(p, QStringLiteral("chevron.up.chevron.down"), QRectF(pill.right() - 16 - 14, pill.top(), 14, 40), 13,
                   Palette::nearWhite());
    } else if (kind == ValueKind::toggle) {
        // The pill is 28 wider than its text and green only when the switch is on.
        const bool on = BPSectionsModel::settingSwitchOn(row);
        const QFont font = Fonts::system(15, QFont::Black);
        const QString text = localized(on ? QStringLiteral("On") : QStringLiteral("Off"));
        valueWidth = 28 + preparedText(font, text).size.width();
        const QRectF pill(inner.right() - valueWidth, inner.center().y() - 16, valueWidth, 32);
        fillCapsule(p, pill, on ? Palette::green() : whiteAt(0.1));
        drawPreparedText(p, pill, Qt::AlignHCenter, font, on ? alpha(Qt::black, 0.85) : Palette::grey(), text);
    } else {
        // A fixed 30-wide column, so the title width below never depends on a measured value.
        valueWidth = 30;
        // The symbol at the title-2 size (the style's fonts are sized in pixels: a font's point size
        // would be none).
        drawSymbol(p,
                   kind == ValueKind::guide ? QStringLiteral("chevron.right") : QStringLiteral("arrow.up.forward.app"),
                   QRectF(inner.right() - valueWidth, inner.top(), valueWidth, inner.height()),
                   textStyleMetrics(TextStyle::title2).points, Palette::nearWhite());
    }

    // The title and subtitle.
    const double left = disc.right() + 18;
    // The text runs from 18 right of the disc to 18 left of the value, and both lines are elided
    // at the right to that width.
    const double textWidth = inner.right() - valueWidth - 18 - left;
    const QFont titleFont = rowTitleFont();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const bool hasSubtitle = *look.subtitle;
    const double subHeight = hasSubtitle ? 4 + QFontMetricsF(rowSubtitleFont()).height() : 0;
    // Title and subtitle are centred as one block on the row's middle, the subtitle 4 below the
    // title.
    double y = inner.center().y() - (titleHeight + subHeight) / 2;
    drawPreparedText(
        p, QRectF(left, y, textWidth, titleHeight), Qt::AlignLeft, titleFont, Palette::nearWhite(),
        QFontMetrics(titleFont).elidedText(localized(QString::fromUtf8(look.title)), Qt::ElideRight, int(textWidth)));
    if (hasSubtitle) {
        const QFont subFont = rowSubtitleFont();
        drawPreparedText(p, QRectF(left, y + titleHeight + 4, textWidth, subHeight - 4), Qt::AlignLeft, subFont,
                         Palette::grey(),
                         QFontMetrics(subFont).elidedText(localized(QString::fromUtf8(look.subtitle)), Qt::ElideRight,
                                                          int(textWidth)));
    }
    p.restore();
}

// Called only while a list is open, since it reads settingsMenu without checking it.
void BPSettingsPage::paintList(QPainter& p) {
    const BigPictureState& s = model_.state();
    const std::optional<BPSectionsModel::SettingOptions> options = model_.sections().settingOptions(*s.settingsMenu);
    if (!options) return;
    const QRectF list = listRect();
    // The shadow is the list's shape blurred 24 and moved 10 down, keyed by the list's width and
    // height.
    paintBlurredShape(p, list.translated(0, 10), alpha(Qt::black, 0.6), 24,
                      QStringLiteral("bpOptionList|%1|%2").arg(list.width()).arg(list.height()),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(r, 18), Qt::black);
                      });
    p.fillPath(continuousRoundedRect(list, 18), QColor::fromRgbF(0.13f, 0.13f, 0.13f));
    strokeContinuousRoundedRectInside(p, list, 18, QPen(whiteAt(0.25), 1));
    for (int k = 0; k < options->labels.size(); ++k) {
        const QRectF r = optionRect(k);
        // The fill follows the controller's highlighted option; the checkmark marks the option
        // currently in effect, and the two can differ.
        const bool highlighted = k == s.settingsMenuIndex;
        if (highlighted) p.fillPath(continuousRoundedRect(r, 12), Qt::white);
        const QColor colour = highlighted ? Palette::nearBlack() : Palette::nearWhite();
        if (k == options->current)
            drawSymbol(p, QStringLiteral("checkmark"), QRectF(r.left() + 16, r.top(), 16, r.height()), 15, colour);
        drawPreparedText(p, QRectF(r.left() + 16 + 16 + 12, r.top(), r.width() - 60, r.height()), Qt::AlignLeft,
                         Fonts::system(17, highlighted ? QFont::Bold : QFont::Medium), colour, options->labels[k]);
    }
}

// With a list open, an option hit picks that option and stops; a click elsewhere falls through to
// the rows.
void BPSettingsPage::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const BigPictureState& s = model_.state();
    if (s.settingsMenu) {
        if (const std::optional<BPSectionsModel::SettingOptions> options =
                model_.sections().settingOptions(*s.settingsMenu))
            for (int k = 0; k < options->labels.size(); ++k)
                if (optionRect(k).contains(at)) return model_.sections().pickSettingOption(*s.settingsMenu, k);
    }
    // A row only takes a click when the page shows it whole, matching paint, which skips cut rows.
    for (int i = 0; i < kSettingRowCount; ++i)
        if (rowRect(i).contains(at) && QRectF(rect()).contains(rowRect(i))) return model_.sections().tapSettingsRow(i);
}

} // namespace quelm
