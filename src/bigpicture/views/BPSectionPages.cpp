/*
 * Implements the painted pages and overlays of Big Picture's sections: the console-filter picker,
 * the settings page with its accessibility interfaces, the social column, the donation thanks
 * banner and the update offer overlay. Each view reads BigPictureModel's state() and sections()
 * when it lays out or paints, and turns clicks into calls back on sections(), such as
 * pickConsoleFilter or tapSettingsRow. Geometry helpers like cellRect, rowRect and optionRect are
 * shared by painting and by the mouse handlers, so a click lands on what was drawn. Layout that
 * depends on focus, such as the settings offset or the picker's first row, is recomputed on
 * refresh, resize or paint.
 */
#include "bigpicture/views/BPSectionPages.h"

#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/views/ConsoleArtwork.h"
#include "platform/TextFormat.h"
#include "settings/SocialModel.h"
#include "settings/SupportersStore.h"
#include "settings/views/CommunityRows.h"
#include "settings/views/DonationCard.h"
#include "settings/views/DonationThanksBanner.h"
#include "settings/views/SocialHero.h"
#include "settings/views/SocialView.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleControl.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/Theme.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>

namespace quelm {

namespace {

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// White at the given opacity, used for the translucent fills of cells, rows and option pills.
QColor whiteAt(double a) { return alpha(Qt::white, a); }

// Text wrapped into `width`: its lines' height.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    // The 10000-high box leaves the height unbounded, so only the width limits the wrapping, and
    // the height returned is that of every wrapped line.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

} // namespace

// =====================================================================================================
// Console-filter picker
// =====================================================================================================

namespace {
constexpr double kPictureHeight = 110;
constexpr double kCellPadding = 14;
constexpr double kHeaderHeight = 44;
// The picker's header title font; its height does not size the header, which stays kHeaderHeight.
QFont pickerTitleFont() { return Fonts::rounded(34, QFont::Black); }
QFont cellTitleFont() { return Fonts::system(16, QFont::Bold); }
QFont cellCountFont() { return Fonts::style(TextStyle::caption); }
} // namespace

// The picker reads its entries and focus from the model on each paint; it holds no copy of the
// selection itself.
BPConsolePicker::BPConsolePicker(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      model_(model),
      artwork_(artwork) {
    setObjectName(QStringLiteral("consolePicker"));
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(localized(QStringLiteral("Show the games of…")));
    // Console logos arrive asynchronously from the ArtworkStore; repainting when they change
    // replaces each placeholder with its logo.
    if (artwork_) connect(artwork_, &ArtworkStore::consoleImagesChanged, this, qOverload<>(&QWidget::update));
}

double BPConsolePicker::cellHeight() const {
    // The cell stacks: padding, the 110 picture, 10, the 22 title row, 10, the count line, and
    // padding. These are the same steps paintEvent uses to place a cell's contents.
    return 2 * kCellPadding + kPictureHeight + 10 + 22 + 10 + QFontMetricsF(cellCountFont()).height();
}

int BPConsolePicker::visibleRows() const {
    // The number of grid rows is the entry count rounded up to whole rows of kColumns, never below
    // one, so an empty list still gets a panel.
    const int rows = std::max(1, int((model_.sections().pickerEntriesWithCounts().size() + kColumns - 1) / kColumns));
    // The room left for the grid is the height minus 40 of margin above and below, the panel's
    // padding, the header and its 22 gap.
    const double room = height() - 2 * 40 - 2 * kPadding - kHeaderHeight - 22;
    // Adding one spacing to both sides counts n cells with only n − 1 gaps between them. The
    // picker shows the smaller of the rows that exist and the rows that fit, at least one.
    const int fit = std::max(1, int((room + kSpacing) / (cellHeight() + kSpacing)));
    return std::min(rows, fit);
}

QRectF BPConsolePicker::panelRect() const {
    // The panel is at most kMaxWidth wide and keeps 40 clear on each side on narrow windows. It is
    // as tall as the visible rows need, and centred.
    const double width = std::min(kMaxWidth, double(this->width()) - 80);
    const int rows = visibleRows();
    const double height = 2 * kPadding + kHeaderHeight + 22 + rows * cellHeight() + (rows - 1) * kSpacing;
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

QRectF BPConsolePicker::gridRect() const {
    const QRectF panel = panelRect();
    // The grid starts below the header and the 22 gap under it.
    return panel.adjusted(kPadding, kPadding + kHeaderHeight + 22, -kPadding, -kPadding);
}

QRectF BPConsolePicker::cellRect(int index) const {
    const QRectF grid = gridRect();
    const double width = (grid.width() - (kColumns - 1) * kSpacing) / kColumns;
    // Rows are counted from firstRow_, so the cells of rows scrolled above the window get negative
    // rows and land above the grid.
    const int row = index / kColumns - firstRow_, col = index % kColumns;
    return {grid.left() + col * (width + kSpacing), grid.top() + row * (cellHeight() + kSpacing), width, cellHeight()};
}

void BPConsolePicker::follow(int count) {
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    const int visible = visibleRows();
    // The highlighted index is clamped into the entry range before its row is taken, so a stale
    // pickerIndex still yields a valid row.
    const int row = std::clamp(model_.state().pickerIndex, 0, std::max(count - 1, 0)) / kColumns;
    if (row < firstRow_) firstRow_ = row;
    // The window scrolls just far enough to hold the highlighted row. With 2 visible rows,
    // firstRow_ 0 and the highlight on row 3, firstRow_ becomes 2.
    if (row >= firstRow_ + visible) firstRow_ = row - visible + 1;
    // The last clamp keeps the window from running past the last row, for example after the entry
    // count shrinks.
    firstRow_ = std::clamp(firstRow_, 0, std::max(0, rows - visible));
}

void BPConsolePicker::paintEvent(QPaintEvent*) {
    // Entries are re-read and the window is moved to follow the highlight on every paint.
    // mousePressEvent relies on the firstRow_ left here by the last paint.
    entries_ = model_.sections().pickerEntriesWithCounts();
    follow(int(entries_.size()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dims the whole screen behind the panel.
    p.fillRect(rect(), alpha(Qt::black, 0.72));
    const QRectF panel = panelRect();
    p.fillPath(continuousRoundedRect(panel, 30), alpha(Palette::nearBlack(), 0.97));
    strokeContinuousRoundedRectInside(p, panel, 30, QPen(whiteAt(0.12), 1));

    // Header: the title and the "B" Close hint at the trailing edge.
    const QRectF header(panel.left() + kPadding, panel.top() + kPadding, panel.width() - 2 * kPadding, kHeaderHeight);
    const QFont hintFont = Fonts::style(TextStyle::body);
    const QString close = localized(QStringLiteral("Close"));
    // hintsShowKeys decides whether the hint shows the pad's B or its keyboard key.
    const QString closeButton = hintButtonShown(QStringLiteral("B"), hintsShowKeys(this));
    const QSizeF hint = hintSize(closeButton, close, hintFont);
    paintHint(p, QPointF(header.right() - hint.width(), header.center().y() - hint.height() / 2), closeButton, close,
              hintFont, Palette::nearWhite());
    const QFont titleFont = pickerTitleFont();
    // The title is cut with an ellipsis so it never runs under the Close hint and its 20-point
    // gap.
    drawPreparedText(p, header.adjusted(0, 0, -hint.width() - 20, 0), Qt::AlignLeft, titleFont, Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(localized(QStringLiteral("Show the games of…")), Qt::ElideRight,
                                                        int(header.width() - hint.width() - 20)));

    const BigPictureState& s = model_.state();
    const QRectF grid = gridRect();
    // The save/restore bracket limits the clip to the grid's cells; the header drawn above is
    // unaffected.
    p.save();
    p.setClipRect(grid.adjusted(-4, -4, 4, 4));
    const int visible = visibleRows();
    // Only the entries of the visible rows are drawn, from firstRow_ × kColumns up to the end of
    // the window or of the list.
    for (int i = firstRow_ * kColumns; i < std::min<qsizetype>(entries_.size(), (firstRow_ + visible) * kColumns);
         ++i) {
        const PickerEntry& entry = entries_[i];
        const QRectF cell = cellRect(i);
        // "highlighted" is the controller's cursor, while "current" is the filter already in
        // force; a cell can be either, both or neither.
        const bool highlighted = i == s.pickerIndex;
        const bool current = entry.console == s.consoleFilter;
        p.fillPath(continuousRoundedRect(cell, 20), whiteAt(highlighted ? 0.14 : 0.05));
        if (highlighted) strokeContinuousRoundedRectInside(p, cell, 20, QPen(Qt::white, 3));
        const QRectF inner = cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
        const QRectF picture(inner.left(), inner.top(), inner.width(), kPictureHeight);
        QString name;
        // An entry with no console stands for the "All consoles" choice.
        if (!entry.console) {
            name = localized(QStringLiteral("All consoles"));
            drawSymbol(p, QStringLiteral("square.grid.3x3.fill"), picture, 44, Palette::nearWhite());
        } else if (const std::optional<Console> console = Console::find(*entry.console)) {
            name = console->name;
            const QImage logo = artwork_ ? artwork_->consoleImages().value(console->id) : QImage();
            // A logo is requested only if none is loaded, none was tried before and none is being
            // looked up. This keeps each repaint from starting another lookup; the
            // consoleImagesChanged connection repaints once the logo comes.
            if (artwork_ && logo.isNull() && !artwork_->hasTriedLogo(console->id) &&
                !artwork_->isLookingUpLogo(console->id))
                artwork_->loadConsoleImage(*console);
            // The artwork is at most 1.6 times as wide as the picture is tall, which is 176 for
            // the 110 picture, and is centred horizontally.
            const double side = std::min(picture.width(), picture.height() * 1.6);
            ConsoleArtwork::paint(p, QRectF(picture.center().x() - side / 2, picture.top(), side, picture.height()),
                                  *console, 14, logo);
        } else {
            // A console id that Console::find does not know is shown under its raw id, with no
            // picture.
            name = *entry.console;
        }
        // Title row: the check mark of the current filter, then the name.
        const QFont font = cellTitleFont();
        // The 22 points kept for the check mark are also left out of the elision width, so a
        // checked name never overflows the cell.
        const double check = current ? 22 : 0;
        const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, int(inner.width() - check));
        const double textWidth = preparedText(font, shown).size.width();
        // The check mark and the name are centred together as one row.
        const double rowLeft = inner.center().x() - (check + textWidth) / 2;
        const QRectF titleRow(rowLeft, picture.bottom() + 10, check + textWidth, 22);
        if (current)
            drawSymbol(p, QStringLiteral("checkmark.circle.fill"), QRectF(titleRow.left(), titleRow.top(), 16, 22), 16,
                       Palette::green());
        drawPreparedText(p, titleRow.adjusted(check, 0, 0, 0), Qt::AlignLeft, font, Palette::nearWhite(), shown);
        drawPreparedText(p, QRectF(inner.left(), titleRow.bottom() + 10, inner.width(), 16), Qt::AlignHCenter,
                         cellCountFont(), Palette::grey(),
                         format(localized(QStringLiteral("%ld games")), qint64(entry.count)));
    }
    p.restore();
}

void BPConsolePicker::mousePressEvent(QMouseEvent* event) {
    // The entries are fetched again here rather than read from entries_, so a click matches the
    // model's current list.
    const QList<PickerEntry> entries = model_.sections().pickerEntriesWithCounts();
    const QPointF at = event->position();
    const int visible = visibleRows();
    for (int i = firstRow_ * kColumns; i < std::min<qsizetype>(entries.size(), (firstRow_ + visible) * kColumns); ++i)
        if (cellRect(i).contains(at)) return model_.sections().pickConsoleFilter(entries[i].console);
    // A click outside the panel closes the picker; a click inside the panel that misses every cell
    // does nothing.
    if (!panelRect().contains(at)) model_.sections().closePicker();
}

// =====================================================================================================
// Settings page
// =====================================================================================================

namespace {

struct RowLook {
    const char* symbol;
    const char* title;
    const char* subtitle; // empty: none
};

// The titles and subtitles are untranslated keys, localized where they are drawn or read aloud.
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
    // Reached only for a value outside the enum; the empty strings give a row with no symbol or
    // text.
    return {"", "", ""};
}

// multi rows open an option list, toggle rows show On/Off, and guide and more rows show a chevron
// or an arrow instead of a value.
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
    // Reached only for a value outside the enum; guide shows just a chevron and has no value text.
    return ValueKind::guide;
}

QFont rowTitleFont() { return Fonts::style(TextStyle::title3, QFont::Bold); }
QFont rowSubtitleFont() { return Fonts::style(TextStyle::callout); }
// The option list's width. Each option is kOptionHeight tall, with 4 between options.
constexpr double kListWidth = 280;
constexpr double kOptionHeight = 44;

} // namespace

namespace {

// One painted settings row as assistive tools see it: a list item named by its title, with its value.
class SettingsRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SettingsRowAccessible(BPSettingsPage* page, int row)
        : page_(page),
          row_(row) {}
    // The interface is valid while the page exists, because the QPointer turns null once the page
    // is destroyed.
    bool isValid() const override { return page_; }
    // A painted row has no QObject behind it.
    QObject* object() const override { return nullptr; }
    // A row belongs to the native window of the page's top-level widget.
    QWindow* window() const override { return page_ ? page_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return page_ ? QAccessible::queryAccessibleInterface(page_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Every text is delegated to the page, so the row reads the model's current values each time
    // it is asked.
    QString text(QAccessible::Text kind) const override { return page_ ? page_->rowText(row_, kind) : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!page_) return {};
        // rowRect is in page coordinates and already takes off the scroll offset; the top-left is
        // mapped to the screen, as accessibility tools expect.
        const QRect local = page_->rowRect(row_).toAlignedRect();
        return QRect(page_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        // "selected" follows the model's focused row, while "focused" follows the accessibility
        // focus.
        if (page_ && page_->focusedRow() == row_) state.selected = true;
        if (hasAccessibleFocus(this)) state.focused = true;
        if (page_ && page_->isSwitchRow(row_)) {
            state.checkable = true;
            // A switch counts as checked when its value text is the localized "On", which is the
            // same text rowText returns for an on switch.
            state.checked = page_->rowText(row_, QAccessible::Value) == localized(QStringLiteral("On"));
        }
        if (page_ && page_->isMenuRow(row_)) {
            state.hasPopup = true;
            // A choice row reports a popup, expanded while its option list is the one open.
            state.expanded = page_->menuOpen(row_);
        }
        if (page_ && !page_->isVisible()) state.invisible = true;
        // "offscreen" is set when isAccessiblyCovered reports the page as covered.
        if (page_ && isAccessiblyCovered(page_)) state.offscreen = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered, through the cast to that base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // Press does what a click or A does: a switch turns, a choice opens its list, a link opens.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction() || !page_) return;
        // The lambda keeps its own QPointer copy and row number, and runs pressRow through
        // runAccessibleAction.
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
    explicit SettingsPageAccessible(BPSettingsPage* page)
        : QAccessibleWidget(page, QAccessible::List) {
        for (int i = 0; i < kSettingRowCount; ++i) {
            auto* row = new SettingsRowAccessible(page, i);
            // Each row interface is registered with QAccessible to get an id; the destructor
            // deletes the interfaces by those ids.
            ids_.append(QAccessible::registerAccessibleInterface(row));
            rows_.append(row);
        }
    }
    ~SettingsPageAccessible() override {
        for (const QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(rows_.size()); }
    // value() gives null for an index outside the list.
    QAccessibleInterface* child(int index) const override { return rows_.value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // QList::indexOf needs a pointer of the element type, hence the const_cast; an unknown
        // interface yields −1.
        return int(rows_.indexOf(const_cast<QAccessibleInterface*>(child)));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // childAt gets screen coordinates, and each row's rect() is already in screen coordinates.
        for (QAccessibleInterface* row : rows_)
            if (row->rect().contains(x, y)) return row;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int row = static_cast<BPSettingsPage*>(widget())->focusedRow();
        // focusedRow is −1 while the state's topFocus is set; no row is reported as focused then.
        return row >= 0 ? rows_.value(row) : nullptr;
    }

private:
    QList<QAccessibleInterface*> rows_;
    QList<QAccessible::Id> ids_;
};

QAccessibleInterface* settingsPageFactory(const QString& className, QObject* object) {
    // The factory answers only for BPSettingsPage. Returning null for any other class lets the
    // accessibility framework fall back to its default interfaces.
    if (className != QLatin1String(BPSettingsPage::staticMetaObject.className())) return nullptr;
    auto* page = qobject_cast<BPSettingsPage*>(object);
    return page ? new SettingsPageAccessible(page) : nullptr;
}

} // namespace

BPSettingsPage::BPSettingsPage(BigPictureModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model) {
    // The function-local static runs the lambda once, so the factory is installed the first time a
    // page is built, however many pages follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(settingsPageFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("BigPictureView.settingsPage"));
    setAccessibleName(localized(QStringLiteral("Settings")));
}

QString BPSettingsPage::rowText(int position, QAccessible::Text kind) const {
    // Positions outside the rows give an empty text rather than a cast to an invalid BPSettingRow.
    if (position < 0 || position >= kSettingRowCount) return {};
    const BPSettingRow row = BPSettingRow(position);
    const RowLook look = rowLook(row);
    switch (kind) {
    case QAccessible::Name: {
        // The value is read with the name ("Language, English"; "Show FPS, On"): screen readers read no
        // value of a list item.
        const QString name = localized(QString::fromUtf8(look.title));
        const QString value = rowText(position, QAccessible::Value);
        return value.isEmpty() ? name : name + QStringLiteral(", ") + value;
    }
    // A subtitle whose first character is the terminator counts as none, and no description is
    // given.
    case QAccessible::Description: return *look.subtitle ? localized(QString::fromUtf8(look.subtitle)) : QString();
    case QAccessible::Value:
        switch (valueKind(row)) {
        case ValueKind::multi: return model_.sections().settingValueLabel(row);
        case ValueKind::toggle:
            // Switch values come from a static BPSectionsModel query, not from the model instance.
            return localized(BPSectionsModel::settingSwitchOn(row) ? QStringLiteral("On") : QStringLiteral("Off"));
        // Guide and "All settings" rows carry no value.
        default: return {};
        }
    default: return {};
    }
}

int BPSettingsPage::focusedRow() const {
    const BigPictureState& s = model_.state();
    // While topFocus is set no row has focus, and −1 is returned.
    if (s.topFocus) return -1;
    return std::clamp(s.settingsIndex, 0, kSettingRowCount - 1);
}

double BPSettingsPage::headerHeight() const {
    // The header's symbol is 40 high, followed by 8, the title, 8, the subtitle and 10;
    // paintHeader steps through the same amounts, except the final 10.
    return 40 + 8 + QFontMetricsF(Fonts::rounded(44, QFont::Black)).height() + 8 +
           QFontMetricsF(Fonts::style(TextStyle::title3)).height() + 10;
}

double BPSettingsPage::rowHeight(int position) const {
    const RowLook look = rowLook(BPSettingRow(position));
    double text = QFontMetricsF(rowTitleFont()).height();
    if (*look.subtitle) text += 4 + QFontMetricsF(rowSubtitleFont()).height();
    return 14 + std::max(48.0, text) + 14;
}

void BPSettingsPage::layoutRows() {
    rows_.clear();
    // The rows are kMaxWidth wide, or 16 narrower than the page when the page is narrower.
    const double width = std::min(kMaxWidth, double(this->width()) - 16);
    double total = headerHeight() + 22;
    // The block's full height is the header, the 22 under it, every row and the kRowSpacing
    // between rows, with none before the first row.
    for (int i = 0; i < kSettingRowCount; ++i) total += rowHeight(i) + (i ? kRowSpacing : 0);
    // The block is centred; when it is taller than the page it moves up to keep the focused row (and an
    // open option list) in sight.
    double y = std::max(0.0, (height() - total) / 2);
    // headerTop_ is stored unscrolled, and paintEvent takes offset_ off it.
    headerTop_ = y;
    y += headerHeight() + 22;
    for (int i = 0; i < kSettingRowCount; ++i) {
        rows_.append(QRectF((this->width() - width) / 2, y, width, rowHeight(i)));
        y += rowHeight(i) + kRowSpacing;
    }
    // offset_ stays 0 whenever the whole block fits, where it is simply centred.
    offset_ = 0;
    if (total > height()) {
        const BigPictureState& s = model_.state();
        const int focus = std::clamp(s.settingsIndex, 0, kSettingRowCount - 1);
        // The scroll has to show the focused row's bottom plus a 12 margin.
        double bottom = rows_[focus].bottom() + 12;
        if (s.settingsMenu) {
            const std::optional<BPSectionsModel::SettingOptions> options =
                model_.sections().settingOptions(*s.settingsMenu);
            if (options)
                bottom = std::max(bottom, rows_[int(*s.settingsMenu)].top() + 64 + 16 +
                                              options->labels.size() * (kOptionHeight + 4));
        }
        // The offset scrolls just enough to show that bottom, clamped so the block never scrolls
        // past its end. With a page 700 high, a block 900 high and a focused row ending at 780,
        // the target is 792 and offset_ is 92.
        offset_ = std::clamp(bottom - height(), 0.0, total - height());
    }
}

QRectF BPSettingsPage::rowRect(int position) const {
    // Before the first layout rows_ is empty, so every position yields an empty rectangle.
    if (position < 0 || position >= rows_.size()) return {};
    return rows_[position].translated(0, -offset_);
}

QRectF BPSettingsPage::listRect() const {
    const BigPictureState& s = model_.state();
    if (!s.settingsMenu) return {};
    const std::optional<BPSectionsModel::SettingOptions> options = model_.sections().settingOptions(*s.settingsMenu);
    if (!options) return {};
    const QRectF row = rowRect(int(*s.settingsMenu));
    // The list is 8 of padding above and below plus its options with 4 between them. Three options
    // make 16 + 132 + 8 = 156.
    const double height = 16 + options->labels.size() * kOptionHeight + (options->labels.size() - 1) * 4;
    // The list sits 16 in from its row's right edge and 64 below the row's top, so it drops over
    // the rows below.
    return {row.right() - 16 - kListWidth, row.top() + 64, kListWidth, height};
}

QRectF BPSettingsPage::optionRect(int option) const {
    const QRectF list = listRect();
    if (list.isEmpty()) return {};
    // Options are inset 8 inside the list, each option 4 below the last; an empty listRect (no
    // open menu) gives empty options.
    return {list.left() + 8, list.top() + 8 + option * (kOptionHeight + 4), list.width() - 16, kOptionHeight};
}

void BPSettingsPage::refresh() {
    // layoutRows depends on the focus and on the open menu through offset_, so refresh has to run
    // after those change, not only on resize.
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

void BPSettingsPage::pressRow(int position) {
    // An accessibility press goes through the same tapSettingsRow call as a click.
    if (position >= 0 && position < kSettingRowCount) model_.sections().tapSettingsRow(position);
}

QAccessibleInterface* BPSettingsPage::accessibleRow(int position) {
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(this);
    // The row comes from the page's interface, which SettingsPageAccessible supplies; a position
    // past the rows gives null through rows_.value.
    return page && position >= 0 ? page->child(position) : nullptr;
}

void BPSettingsPage::resizeEvent(QResizeEvent*) { layoutRows(); }

void BPSettingsPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // On a page too short for the whole block the rows scroll with the focus; what the page cuts is not
    // drawn (the header and rows come back whole as the focus moves to them).
    const auto shown = [this](int position) { return QRectF(rect()).contains(rowRect(position)); };
    // Header.
    double y = headerTop_ - offset_;
    // The header is skipped once the scroll moves its top above the page; it comes back whole when
    // the focus returns near it.
    if (y >= 0) paintHeader(p, y);
    const BigPictureState& s = model_.state();
    for (int i = 0; i < kSettingRowCount; ++i)
        if ((!s.settingsMenu || int(*s.settingsMenu) != i) && shown(i)) paintRow(p, i);
    // The row with the open list is drawn above its neighbours, and its list above everything.
    if (s.settingsMenu) {
        paintRow(p, int(*s.settingsMenu));
        paintList(p);
    }
}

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

void BPSettingsPage::paintRow(QPainter& p, int position) {
    const BigPictureState& s = model_.state();
    const BPSettingRow row = BPSettingRow(position);
    const RowLook look = rowLook(row);
    const bool highlighted = !s.topFocus && s.settingsIndex == position;
    // The white ring and the 2% growth appear only while no option list is open; an open list has
    // the highlight itself.
    const bool ringed = highlighted && !s.settingsMenu;
    QRectF r = rowRect(position);
    p.save();
    if (ringed) {
        // Scaling about the row's centre makes it grow in place; save/restore keeps the transform
        // from reaching the next row.
        p.translate(r.center());
        p.scale(1.02, 1.02);
        p.translate(-r.center());
    }
    p.fillPath(continuousRoundedRect(r, 22), whiteAt(highlighted ? 0.13 : 0.05));
    if (ringed) strokeContinuousRoundedRectInside(p, r, 22, QPen(Qt::white, 3));
    const QRectF inner = r.adjusted(22, 14, -22, -14);
    // The 48 disc is centred vertically, which matches rowHeight's minimum.
    const QRectF disc(inner.left(), inner.center().y() - 24, 48, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Palette::blue(), highlighted ? 0.35 : 0.15));
    p.drawEllipse(disc);
    drawSymbol(p, QString::fromLatin1(look.symbol), disc, 20, highlighted ? QColor(Qt::white) : Palette::blue());

    // The value at the right end.
    double valueWidth = 0;
    const ValueKind kind = valueKind(row);
    if (kind == ValueKind::multi) {
        const QFont font = Fonts::system(17, QFont::Bold);
        const QString label = model_.sections().settingValueLabel(row);
        // The pill holds 16, the label, 10, the 14 chevron and 16, and is never narrower than 180,
        // so the short values line up.
        valueWidth = std::max(180.0, 16 + preparedText(font, label).size.width() + 10 + 14 + 16);
        const QRectF pill(inner.right() - valueWidth, inner.center().y() - 20, valueWidth, 40);
        fillCapsule(p, pill, whiteAt(0.1));
        strokeCapsuleInside(p, pill, whiteAt(0.2), 1);
        // The label keeps 16 on the left and 40 on the right clear of the chevron.
        drawPreparedText(p, pill.adjusted(16, 0, -16 - 24, 0), Qt::AlignLeft, font, Palette::nearWhite(), label);
        drawSymbol(p, QStringLiteral("chevron.up.chevron.down"), QRectF(pill.right() - 16 - 14, pill.top(), 14, 40), 13,
                   Palette::nearWhite());
    } else if (kind == ValueKind::toggle) {
        const bool on = BPSectionsModel::settingSwitchOn(row);
        const QFont font = Fonts::system(15, QFont::Black);
        const QString text = localized(on ? QStringLiteral("On") : QStringLiteral("Off"));
        // The switch pill is the word plus 14 of padding on each side.
        valueWidth = 28 + preparedText(font, text).size.width();
        const QRectF pill(inner.right() - valueWidth, inner.center().y() - 16, valueWidth, 32);
        fillCapsule(p, pill, on ? Palette::green() : whiteAt(0.1));
        drawPreparedText(p, pill, Qt::AlignHCenter, font, on ? alpha(Qt::black, 0.85) : Palette::grey(), text);
    } else {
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
    // The text takes what lies between the disc and the value, keeping 18 from each; titles and
    // subtitles are elided to that width.
    const double textWidth = inner.right() - valueWidth - 18 - left;
    const QFont titleFont = rowTitleFont();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const bool hasSubtitle = *look.subtitle;
    const double subHeight = hasSubtitle ? 4 + QFontMetricsF(rowSubtitleFont()).height() : 0;
    // The title and the subtitle, 4 apart, are centred as one block on the row's middle.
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

void BPSettingsPage::paintList(QPainter& p) {
    const BigPictureState& s = model_.state();
    const std::optional<BPSectionsModel::SettingOptions> options = model_.sections().settingOptions(*s.settingsMenu);
    if (!options) return;
    const QRectF list = listRect();
    // The shadow is drawn 10 lower than the list so it shows below it; its cache key carries the
    // list's size.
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
        // settingsMenuIndex is the controller's cursor in the list, and options->current is the
        // value in force.
        const bool highlighted = k == s.settingsMenuIndex;
        if (highlighted) p.fillPath(continuousRoundedRect(r, 12), Qt::white);
        const QColor colour = highlighted ? Palette::nearBlack() : Palette::nearWhite();
        if (k == options->current)
            drawSymbol(p, QStringLiteral("checkmark"), QRectF(r.left() + 16, r.top(), 16, r.height()), 15, colour);
        // The label starts after 16 of inset, the 16 check mark and 12 more, so labels line up
        // whether or not a check is drawn.
        drawPreparedText(p, QRectF(r.left() + 16 + 16 + 12, r.top(), r.width() - 60, r.height()), Qt::AlignLeft,
                         Fonts::system(17, highlighted ? QFont::Bold : QFont::Medium), colour, options->labels[k]);
    }
}

void BPSettingsPage::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const BigPictureState& s = model_.state();
    if (s.settingsMenu) {
        // The open list is hit-tested first: it is drawn above the rows, so a click on an option
        // picks it instead of the row beneath.
        if (const std::optional<BPSectionsModel::SettingOptions> options =
                model_.sections().settingOptions(*s.settingsMenu))
            for (int k = 0; k < options->labels.size(); ++k)
                if (optionRect(k).contains(at)) return model_.sections().pickSettingOption(*s.settingsMenu, k);
    }
    for (int i = 0; i < kSettingRowCount; ++i)
        if (rowRect(i).contains(at) && QRectF(rect()).contains(rowRect(i))) return model_.sections().tapSettingsRow(i);
}

// =====================================================================================================
// Social page
// =====================================================================================================

namespace {
// The social column's side margin and the gap between its blocks.
constexpr int kSocialSide = 8;
constexpr int kSocialGap = 30;
} // namespace

BPSocialPage::BPSocialPage(BigPictureModel& model, LibraryStore* library, ArtworkStore* artwork,
                           SupportersStore* supporters, QWidget* parent)
    : QWidget(parent),
      model_(model),
      scroll_(new QScrollArea(this)),
      scrollAnimation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("BigPictureView.socialPage"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Social")));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars are off: the position is set only by follow, from the controller's focus.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The transparent scroll area and viewport let the screen's backdrop show through.
    scroll_->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    // The column keeps 8 points on each side and 30 between its blocks. The feature cards' row takes the
    // side margins and the gaps above and below it inside its own frame instead: the focused card's ring
    // and glow, drawn past the card, are cut at that frame's edges.
    auto* layout = new QVBoxLayout(column);
    // Only the top and bottom get 8 here; the side margins come from inset and from the features
    // row's own margins.
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    // inset wraps a block in a horizontal layout carrying the 8-point side margins.
    auto inset = [layout](QWidget* block) {
        auto* sides = new QHBoxLayout;
        sides->setContentsMargins(kSocialSide, 0, kSocialSide, 0);
        sides->addWidget(block);
        layout->addLayout(sides);
    };
    auto* hero = new SocialHero(true, library, artwork, column);
    hero->setObjectName(QStringLiteral("hero"));
    // The hero is fixed at 300 high.
    hero->setFixedHeight(300);
    hero_ = hero;
    inset(hero);
    features_ = new QWidget(column);
    features_->setObjectName(QStringLiteral("features"));
    auto* row = new QHBoxLayout(features_);
    row->setContentsMargins(kSocialSide, kSocialGap, kSocialSide, kSocialGap);
    row->setSpacing(18);
    // Social focus indices 0 to 3 are the feature cards, and 4 and up fall inside the donation
    // card.
    const std::optional<int> focus = model_.sections().socialFocus();
    const QList<SocialFeature> features = socialFeatures();
    for (int i = 0; i < features.size(); ++i) {
        auto* card = new SocialFeatureCard(features[i], focus == i, true, features_);
        cards_.append(card);
        // Each card gets stretch 1, so the cards share the row's width equally, aligned to the
        // top.
        row->addWidget(card, 1, Qt::AlignTop);
    }
    layout->addWidget(features_);
    // The donation card counts its own items from 0: social focus 5 becomes donation index 1.
    donation_ = new DonationCard(true, focus && *focus >= 4 ? std::optional(*focus - 4) : std::nullopt, column);
    donation_->setObjectName(QStringLiteral("donate"));
    inset(donation_);
    // The features row carries its own gap below it, so only the donation card needs this explicit
    // gap before the supporters wall.
    layout->addSpacing(kSocialGap);
    auto* wall = new SupportersWall(true, supporters, column);
    wall->setObjectName(QStringLiteral("wall"));
    inset(wall);
    // The final stretch keeps the blocks packed at the top when the page is taller than they are.
    layout->addStretch(1);
    scroll_->setWidget(column);
    column->setAutoFillBackground(false); // setWidget turns it on: the screen's backdrop shows through
    scrollAnimation_->setEasingCurve(Motion::easeInOut());
    scrollAnimation_->setDuration(300);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(int(std::lround(v.toDouble()))); });
    // Clicks change nothing on the controller's page: the donate button still opens the donation page.
}

void BPSocialPage::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    // After a resize the scroll jumps to its target without animating, because the donation card's
    // position may have moved.
    follow(false);
}

int BPSocialPage::targetScroll() const {
    const int index = model_.state().socialIndex;
    // While the feature cards have focus, the column scrolls to its top.
    if (index < 4) return 0;
    // Otherwise the donation card is centred in the viewport; its geometry is in the column's
    // coordinates, which are the scroll content's. Clamping keeps the value within the scroll
    // bar's range.
    const int centre = donation_->geometry().center().y() - scroll_->viewport()->height() / 2;
    return std::clamp(centre, 0, scroll_->verticalScrollBar()->maximum());
}

void BPSocialPage::follow(bool animated) {
    const int target = targetScroll();
    // Stopping first keeps an earlier animation from pulling the scroll back after the new target
    // is set.
    scrollAnimation_->stop();
    // The scroll jumps when no animation is wanted, when motion is turned off or while the page is
    // hidden.
    if (!animated || !Motion::enabled() || !isVisible()) {
        scroll_->verticalScrollBar()->setValue(target);
        return;
    }
    scrollAnimation_->setStartValue(double(scroll_->verticalScrollBar()->value()));
    scrollAnimation_->setEndValue(double(target));
    scrollAnimation_->start();
}

void BPSocialPage::refresh() {
    const std::optional<int> focus = model_.sections().socialFocus();
    for (int i = 0; i < cards_.size(); ++i) cards_[i]->setFocused(focus == i);
    donation_->setFocusIndex(focus && *focus >= 4 ? std::optional(*focus - 4) : std::nullopt);
    const bool firstRow = model_.state().socialIndex < 4;
    // The column scrolls, animated, only when the focus changes and also crosses between the
    // feature cards and the rest; moves inside the donation card leave the scroll where it is.
    if (focus != shownFocus_ && firstRow != shownFirstRow_) follow(true);
    shownFocus_ = focus;
    shownFirstRow_ = firstRow;
}

// =====================================================================================================
// Thanks banner
// =====================================================================================================

namespace {
QFont thanksTitleFont() { return Fonts::style(TextStyle::title3, QFont::Bold); }
QFont thanksBodyFont() { return Fonts::style(TextStyle::body); }
QString thanksBody() {
    return localized(QStringLiteral("Quelm lives on donations: the ♥ Social tab tells you how to help."));
}
} // namespace

BPThanksBanner::BPThanksBanner(const DonationNudge::Thanks& thanks, QWidget* parent)
    : QWidget(parent),
      thanks_(thanks) {
    setObjectName(QStringLiteral("thanksBanner"));
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(firstLine());
    setAccessibleDescription(thanksBody());
    // The banner ignores the mouse, so clicks pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString BPThanksBanner::firstLine() const { return thanksBannerTitle(thanks_); }

QRectF BPThanksBanner::capsuleRect() const {
    const double body = preparedText(thanksBodyFont(), thanksBody()).size.width();
    const double title = preparedText(thanksTitleFont(), firstLine()).size.width();
    const double maxWidth = width() - 120.0;
    // The capsule holds 24, the 46 heart, 14, the wider of the two lines and 24, and keeps 60
    // clear on each side.
    const double width = std::min(maxWidth, 24 + 46 + 14 + std::max(body, title) + 24);
    const double height =
        16 + std::max(46.0, QFontMetricsF(thanksTitleFont()).height() + 3 + QFontMetricsF(thanksBodyFont()).height()) +
        16;
    // The capsule is centred horizontally and sits kBottomMargin above the banner's bottom.
    return {(this->width() - width) / 2, this->height() - kBottomMargin - height, width, height};
}

void BPThanksBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    // A radius of half the height turns the ends of the shadow shape into full semicircles, like
    // the capsule.
    const double radius = capsule.height() / 2;
    paintBlurredShape(p, capsule, alpha(Qt::black, 0.6), 30,
                      QStringLiteral("bpThanks|%1|%2").arg(capsule.width()).arg(capsule.height()),
                      [radius](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.setBrush(Qt::black);
                          painter.setPen(Qt::NoPen);
                          painter.drawRoundedRect(r, radius, radius);
                      });
    fillCapsule(p, capsule, QColor::fromRgbF(0.09f, 0.09f, 0.12f));
    strokeCapsuleInside(p, capsule, alpha(Palette::gold(), 0.6), 1.5);
    // The gold disc is centred vertically, 24 in from the capsule's left.
    const QRectF heart(capsule.left() + 24, capsule.center().y() - 23, 46, 46);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::gold());
    p.drawEllipse(heart);
    drawSymbol(p, QStringLiteral("heart.fill"), heart, 20, alpha(Qt::black, 0.85));
    const double left = heart.right() + 14;
    const double width = capsule.right() - 24 - left;
    const QFont titleFont = thanksTitleFont();
    const QFont bodyFont = thanksBodyFont();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double bodyHeight = QFontMetricsF(bodyFont).height();
    const double top = capsule.center().y() - (titleHeight + 3 + bodyHeight) / 2;
    drawPreparedText(p, QRectF(left, top, width, titleHeight), Qt::AlignLeft, titleFont, Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(firstLine(), Qt::ElideMiddle, int(width)));
    drawPreparedText(p, QRectF(left, top + titleHeight + 3, width, bodyHeight), Qt::AlignLeft, bodyFont,
                     Palette::grey(), QFontMetrics(bodyFont).elidedText(thanksBody(), Qt::ElideRight, int(width)));
}

// =====================================================================================================
// Update overlay
// =====================================================================================================

namespace {
constexpr double kCardPadding = 46;
QFont updateTitleFont() { return Fonts::rounded(44, QFont::Black); }
QFont noteFont() { return Fonts::style(TextStyle::title3); }
QFont hintFont() { return Fonts::style(TextStyle::title3, QFont::DemiBold); }
using Phase = BPUpdateOffer::Phase;
} // namespace

BPUpdateOverlay::BPUpdateOverlay(const BPUpdateOffer& offer, bool gameRunning, QWidget* parent)
    : QWidget(parent),
      offer_(offer),
      gameRunning_(gameRunning),
      spinner_(new ProgressSpinner(32, this)) {
    setObjectName(QStringLiteral("BPUpdateOverlay"));
    setAccessibleRole(this, QAccessible::Dialog);
    // The spinner is shown and placed by paintEvent according to the phase.
    spinner_->setColor(Palette::nearWhite());
    setOffer(offer, gameRunning);
}

void BPUpdateOverlay::setOffer(const BPUpdateOffer& offer, bool gameRunning) {
    offer_ = offer;
    gameRunning_ = gameRunning;
    setAccessibleName(format(localized(QStringLiteral("Quelm %@ is here")), offer.version));
    // The accessible description gives the same lines the overlay paints for the phase, one per
    // line.
    setAccessibleDescription(phaseTexts().join(QLatin1Char('\n')));
    update();
}

// At most the first six notes are shown.
QStringList BPUpdateOverlay::shownNotes() const { return offer_.notes.mid(0, 6); }

QString BPUpdateOverlay::moreNotesText() const {
    // With nine notes the line reads "And 3 more…"; with six or fewer there is no such line.
    if (offer_.notes.size() < 7) return {};
    return format(localized(QStringLiteral("And %ld more: see Home in Quelm's window.")),
                  qint64(offer_.notes.size() - 6));
}

QStringList BPUpdateOverlay::phaseTexts() const {
    QStringList texts;
    switch (offer_.phase) {
    case Phase::downloading:
        if (offer_.fraction)
            texts << format(localized(QStringLiteral("Downloading… %ld%%")),
                            qint64(std::trunc(std::clamp(*offer_.fraction, 0.0, 1.0) * 100)));
        else
            texts << localized(QStringLiteral("Downloading…"));
        texts << localized(QStringLiteral("Hide"));
        break;
    case Phase::installing: texts << localized(QStringLiteral("Installing… Quelm is about to restart.")); break;
    default:
        // A failure's message is listed only when it is not empty.
        if (offer_.phase == Phase::failed && !offer_.message.isEmpty()) texts << offer_.message;
        // When installing is blocked, its explanation replaces both the game-running notice and
        // the Install choice.
        if (offer_.installBlocked) {
            texts << *offer_.installBlocked;
        } else {
            if (gameRunning_)
                texts << localized(QStringLiteral("Quit your game to install: Quelm restarts during the update."));
            texts << localized(QStringLiteral("Install and relaunch"));
        }
        texts << localized(QStringLiteral("Skip this version")) << localized(QStringLiteral("Later"));
        break;
    }
    return texts;
}

double BPUpdateOverlay::cardHeight() const {
    // cardHeight repeats paintEvent's vertical steps one by one; a change to either layout has to
    // be made in both, or the card will not fit its contents.
    const double inner = kCardWidth - 2 * kCardPadding;
    double h = kCardPadding + 84 + 22 + QFontMetricsF(updateTitleFont()).height() + 8 +
               QFontMetricsF(Fonts::style(TextStyle::title3)).height();
    if (!offer_.notes.isEmpty()) {
        double box = 22 + QFontMetricsF(Fonts::system(15, QFont::Black)).height();
        // Notes wrap at the box's width less 44 of padding and 26 for the sparkle, as in
        // paintEvent.
        for (const QString& note : shownNotes()) box += 12 + wrappedHeight(noteFont(), note, inner - 44 - 26);
        if (!moreNotesText().isEmpty()) box += 12 + QFontMetricsF(Fonts::style(TextStyle::callout)).height();
        h += 22 + box + 22;
    }
    const double line = QFontMetricsF(Fonts::style(TextStyle::title3)).height();
    h += 22 + 4;
    switch (offer_.phase) {
    // The download area is the 8 bar, or the 36 spinner when there is no fraction, then 12, the
    // status line, 12 and a 28 hint row.
    case Phase::downloading: h += (offer_.fraction ? 8 : 36) + 12 + line + 12 + 28; break;
    case Phase::installing: h += 36 + 12 + line; break;
    default:
        if (offer_.phase == Phase::failed && !offer_.message.isEmpty())
            h += wrappedHeight(Fonts::style(TextStyle::title3), offer_.message, inner) + 14;
        if (offer_.installBlocked)
            h += wrappedHeight(Fonts::style(TextStyle::title3), *offer_.installBlocked, inner) + 14;
        else if (gameRunning_)
            h += line + 14;
        // The 28 is the A/Y/B hint row.
        h += 28;
        break;
    }
    return h + kCardPadding;
}

QRectF BPUpdateOverlay::cardRect() const {
    // The card is kCardWidth wide, or 20 in from each side on narrower screens, and centred.
    const double width = std::min(kCardWidth, double(this->width()) - 40);
    const double height = cardHeight();
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

void BPUpdateOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), alpha(Qt::black, 0.78));
    const QRectF card = cardRect();
    paintBlurredShape(p, card, alpha(Qt::black, 0.6), 40,
                      QStringLiteral("bpUpdateCard|%1|%2").arg(card.width()).arg(card.height()),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(r, 32), Qt::black);
                      });
    p.fillPath(continuousRoundedRect(card, 32), alpha(Palette::nearBlack(), 0.97));
    strokeContinuousRoundedRectInside(p, card, 32, QPen(alpha(Palette::blue(), 0.5), 1.5));
    const QRectF inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);

    // The icon tile.
    double y = inner.top();
    // The 84-point icon is centred above the title.
    const QRectF icon(inner.center().x() - 42, y, 84, 84);
    paintBlurredShape(p, icon, alpha(Palette::blue(), 0.6), 26, QStringLiteral("bpUpdateIcon"),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(r, 24), Qt::black);
                      });
    QLinearGradient gradient(icon.topLeft(), icon.bottomRight());
    gradient.setColorAt(0, Palette::blue());
    gradient.setColorAt(1, Palette::purple());
    p.fillPath(continuousRoundedRect(icon, 24), gradient);
    drawSymbol(p, QStringLiteral("arrow.down.app.fill"), icon, 38, Qt::white);
    y = icon.bottom() + 22;

    // Title block: shrinks to 0.7 before it is cut.
    QFont titleFont = updateTitleFont();
    const QString title = format(localized(QStringLiteral("Quelm %@ is here")), offer_.version);
    const double natural = preparedText(titleFont, title).size.width();
    if (natural > inner.width())
        titleFont.setPixelSize(
            std::max(1, int(std::floor(titleFont.pixelSize() * std::max(0.7, inner.width() / natural)))));
    // The height comes from the unshrunk font, as in cardHeight, so shrinking the title does not
    // move what comes after it.
    const double titleHeight = QFontMetricsF(updateTitleFont()).height();
    drawPreparedText(p, QRectF(inner.left(), y, inner.width(), titleHeight), Qt::AlignHCenter, titleFont,
                     Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, int(inner.width())));
    y += titleHeight + 8;
    const QFont line = Fonts::style(TextStyle::title3);
    const double lineHeight = QFontMetricsF(line).height();
    drawPreparedText(p, QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter, line, Palette::grey(),
                     format(localized(QStringLiteral("You have version %@")), offer_.installedVersion));
    y += lineHeight;

    // What's new.
    if (!offer_.notes.isEmpty()) {
        y += 22;
        const QFont head = Fonts::system(15, QFont::Black);
        double boxHeight = 22 + QFontMetricsF(head).height();
        for (const QString& note : shownNotes())
            boxHeight += 12 + wrappedHeight(noteFont(), note, inner.width() - 44 - 26);
        if (!moreNotesText().isEmpty()) boxHeight += 12 + QFontMetricsF(Fonts::style(TextStyle::callout)).height();
        boxHeight += 22;
        const QRectF box(inner.left(), y, inner.width(), boxHeight);
        p.fillPath(continuousRoundedRect(box, 20), whiteAt(0.06));
        double ny = box.top() + 22;
        const double headHeight = QFontMetricsF(head).height();
        drawPreparedText(p, QRectF(box.left() + 22, ny, box.width() - 44, headHeight), Qt::AlignLeft, head,
                         Palette::grey(), localized(QStringLiteral("What's new")).toUpper());
        ny += headHeight;
        for (const QString& note : shownNotes()) {
            ny += 12;
            const double h = wrappedHeight(noteFont(), note, box.width() - 44 - 26);
            drawSymbol(p, QStringLiteral("sparkle"),
                       QRectF(box.left() + 22, ny, 14, QFontMetricsF(noteFont()).height()), 14, Palette::blue());
            p.setFont(noteFont());
            p.setPen(Palette::nearWhite());
            // Each note wraps beside its sparkle, at the same width cardHeight measured.
            p.drawText(QRectF(box.left() + 22 + 26, ny, box.width() - 44 - 26, h), Qt::TextWordWrap, note);
            ny += h;
        }
        if (const QString more = moreNotesText(); !more.isEmpty()) {
            ny += 12;
            const QFont callout = Fonts::style(TextStyle::callout);
            drawPreparedText(p, QRectF(box.left() + 22, ny, box.width() - 44, QFontMetricsF(callout).height()),
                             Qt::AlignLeft, callout, Palette::grey(), more);
        }
        // y continues below the box, whose height already includes 22 of bottom padding.
        y = box.bottom();
    }
    y += 22 + 4;

    // The phase area.
    spinner_->setVisible(offer_.phase == Phase::installing || (offer_.phase == Phase::downloading && !offer_.fraction));
    const QFont hints = hintFont();
    const bool keys = hintsShowKeys(this);
    // centredHint centres a hint, pad button and text, on the card's middle at the given top.
    auto centredHint = [&](double top, const QString& pad, const QString& text) {
        const QString button = hintButtonShown(pad, keys);
        const QSizeF size = hintSize(button, text, hints);
        paintHint(p, QPointF(inner.center().x() - size.width() / 2, top), button, text, hints, Palette::nearWhite());
    };
    switch (offer_.phase) {
    case Phase::downloading: {
        if (offer_.fraction) {
            // The progress bar is 420 wide and centred; its blue fill is the clamped fraction of
            // that width.
            const QRectF bar(inner.center().x() - 210, y, 420, 8);
            fillCapsule(p, bar, whiteAt(0.15));
            fillCapsule(p, QRectF(bar.left(), bar.top(), bar.width() * std::clamp(*offer_.fraction, 0.0, 1.0), 8),
                        Palette::blue());
            y += 8 + 12;
        } else {
            spinner_->setGeometry(int(inner.center().x() - 18), int(y), 36, 36);
            y += 36 + 12;
        }
        QFont digits = line;
        digits.setStyleHint(QFont::Monospace);
        drawPreparedText(p, QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter, digits,
                         Palette::grey(), phaseTexts().first());
        y += lineHeight + 12;
        centredHint(y, QStringLiteral("B"), localized(QStringLiteral("Hide")));
        break;
    }
    case Phase::installing:
        spinner_->setGeometry(int(inner.center().x() - 18), int(y), 36, 36);
        y += 36 + 12;
        drawPreparedText(p, QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignHCenter, line, Palette::grey(),
                         localized(QStringLiteral("Installing… Quelm is about to restart.")));
        break;
    default: {
        if (offer_.phase == Phase::failed && !offer_.message.isEmpty()) {
            const double h = wrappedHeight(line, offer_.message, inner.width());
            p.setFont(line);
            p.setPen(Palette::red());
            p.drawText(QRectF(inner.left(), y, inner.width(), h), Qt::AlignHCenter | Qt::TextWordWrap, offer_.message);
            y += h + 14;
        }
        // A copy that cannot replace itself says how it is updated, and offers no install.
        if (offer_.installBlocked) {
            const double h = wrappedHeight(line, *offer_.installBlocked, inner.width());
            p.setFont(line);
            p.setPen(Palette::amber());
            p.drawText(QRectF(inner.left(), y, inner.width(), h), Qt::AlignHCenter | Qt::TextWordWrap,
                       *offer_.installBlocked);
            y += h + 14;
        } else if (gameRunning_) {
            const QString notice =
                localized(QStringLiteral("Quit your game to install: Quelm restarts during the update."));
            // The notice is its line-high icon, 6 and the text; when it is too wide for the card,
            // the text is elided and the pair starts at the card's left.
            const double w = lineHeight + 6 + preparedText(line, notice).size.width();
            const double left = inner.center().x() - std::min(w, inner.width()) / 2;
            drawSymbol(p, QStringLiteral("info.circle.fill"), QRectF(left, y, lineHeight, lineHeight), line.pixelSize(),
                       Palette::amber());
            drawPreparedText(
                p, QRectF(left + lineHeight + 6, y, inner.width() - lineHeight - 6, lineHeight), Qt::AlignLeft, line,
                Palette::amber(),
                QFontMetrics(line).elidedText(notice, Qt::ElideRight, int(inner.width() - lineHeight - 6)));
            y += lineHeight + 14;
        }
        QList<std::pair<QString, QString>> row{{QStringLiteral("A"), localized(QStringLiteral("Install and relaunch"))},
                                               {QStringLiteral("Y"), localized(QStringLiteral("Skip this version"))},
                                               {QStringLiteral("B"), localized(QStringLiteral("Later"))}};
        const int skip = offer_.installBlocked ? 0 : 1; // the row's Skip: the first entry once Install is gone
        if (offer_.installBlocked) row.removeFirst();
        for (auto& hint : row) hint.first = hintButtonShown(hint.first, keys);
        double total = 0;
        for (const auto& [button, text] : row) total += hintSize(button, text, hints).width();
        total += 2 * 30;
        double x = inner.center().x() - total / 2;
        // Any phase other than available dims the choices, so the offer cannot be answered from
        // this row.
        const bool failedOrBusy = offer_.phase != Phase::available;
        for (int i = 0; i < row.size(); ++i) {
            p.save();
            // Install is dimmed while a game runs or while the offer cannot be answered.
            if ((skip == 1 && i == 0 && (gameRunning_ || failedOrBusy)) || (i == skip && failedOrBusy))
                p.setOpacity(0.4);
            // Each hint starts 30 after the end of the previous one; save/restore confines the
            // dimming to that hint.
            x += paintHint(p, QPointF(x, y), row[i].first, row[i].second, hints, Palette::nearWhite()) + 30;
            p.restore();
        }
        break;
    }
    }
}

} // namespace quelm
