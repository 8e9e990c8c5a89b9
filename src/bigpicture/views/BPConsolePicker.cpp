/*
 * Paints the console-filter picker: a dimmed backdrop with a centred rounded panel holding a
 * title, a B Close hint and a grid of cells, one per picker entry, kColumns to a row. Layout,
 * painting, clicks and the accessible callbacks read the entries afresh from the sections model,
 * so they follow its current list. firstRow_ is the only scroll state: paintEvent recomputes it
 * through follow before drawing, and cellRect, the accessible rects and hit testing offset rows by
 * the value the last paint left. A click on a cell and the accessible Press both choose through
 * pickConsoleFilter, and a click outside the panel closes the picker.
 */
#include "bigpicture/views/BPConsolePicker.h"

#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BPColors.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "media/ArtworkStore.h"
#include "media/views/ConsoleArtwork.h"
#include "platform/TextFormat.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessiblePaintedItems.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

namespace {
using bp::alpha;
using bp::whiteAt;
constexpr double kPictureHeight = 110;
constexpr double kCellPadding = 14;
constexpr double kHeaderHeight = 44;
QFont pickerTitleFont() { return Fonts::rounded(34, QFont::Black); }
QFont cellTitleFont() { return Fonts::system(16, QFont::Bold); }
QFont cellCountFont() { return Fonts::style(TextStyle::caption); }
} // namespace

BPConsolePicker::BPConsolePicker(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      model_(model),
      artwork_(artwork) {
    setObjectName(QStringLiteral("consolePicker"));
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(localized(QStringLiteral("Show the games of…")));
    // For assistive tools each cell is a radio button: the filter in use is checked, the highlighted cell
    // has the accessible focus (BigPictureView moves it), and Press chooses as a click does.
    PaintedItemsAccess cells;
    cells.itemRole = QAccessible::RadioButton;
    cells.count = [this] { return int(model_.sections().pickerEntriesWithCounts().size()); };
    cells.name = [this](int i) { return cellName(i); };
    cells.rect = [this](int i) {
        // Only cells in the rows drawn now get a rectangle, and scrolled-out cells report an empty
        // one; with firstRow_ 1 and two visible rows, indices 5 through 14 have rects.
        const int first = firstRow_ * kColumns;
        return i >= first && i < first + visibleRows() * kColumns ? cellRect(i) : QRectF();
    };
    cells.press = [this](int i) {
        const QList<PickerEntry> entries = model_.sections().pickerEntriesWithCounts();
        // An index past the current list is ignored.
        if (i < entries.size()) model_.sections().pickConsoleFilter(entries[i].console);
    };
    cells.checked = [this](int i) -> std::optional<bool> {
        const QList<PickerEntry> entries = model_.sections().pickerEntriesWithCounts();
        // The All consoles entry has no console, so it is the checked one exactly while no filter
        // is set.
        return i < entries.size() && entries[i].console == model_.state().consoleFilter;
    };
    cells.selected = [this](int i) { return i == model_.state().pickerIndex; };
    setAccessiblePaintedItems(this, std::move(cells));
    // Repaints when console pictures arrive, since paintEvent may have started loading them.
    if (artwork_) connect(artwork_, &ArtworkStore::consoleImagesChanged, this, qOverload<>(&QWidget::update));
}

QString BPConsolePicker::cellName(int index) const {
    const QList<PickerEntry> entries = model_.sections().pickerEntriesWithCounts();
    if (index < 0 || index >= entries.size()) return {};
    const PickerEntry& entry = entries[index];
    QString name = localized(QStringLiteral("All consoles"));
    if (entry.console) {
        const std::optional<Console> console = Console::find(*entry.console);
        // A console id the catalogue does not know is shown as the raw id, as paintEvent does.
        name = console ? console->shownName() : *entry.console;
    }
    return name + QStringLiteral(", ") +
           format(localizedCount(QStringLiteral("%ld games"), entry.count), qint64(entry.count));
}

QAccessibleInterface* BPConsolePicker::accessibleCell(int index) { return accessiblePaintedItem(this, index); }

double BPConsolePicker::cellHeight() const {
    // Padding above and below, the picture, a 10-point gap, the 22-point title row, another
    // 10-point gap, then the count line: 180 points plus the caption font's height.
    return 2 * kCellPadding + kPictureHeight + 10 + 22 + 10 + QFontMetricsF(cellCountFont()).height();
}

int BPConsolePicker::visibleRows() const {
    const int rows = std::max(1, int((model_.sections().pickerEntriesWithCounts().size() + kColumns - 1) / kColumns));
    // Room for cells: the height less a 40-point margin above and below, the panel padding, the
    // header and the 22-point gap under it.
    const double room = height() - 2 * 40 - 2 * kPadding - kHeaderHeight - 22;
    // n rows need n cell heights plus n-1 spacings, so adding one spacing to the room and dividing
    // by cell height plus spacing gives n; at least one row is kept even when none fits, and never
    // more rows than the entries fill (12 entries make 3).
    const int fit = std::max(1, int((room + kSpacing) / (cellHeight() + kSpacing)));
    return std::min(rows, fit);
}

QRectF BPConsolePicker::panelRect() const {
    // Width is capped at kMaxWidth and leaves 40 points each side on narrower widgets; the height
    // fits exactly the visible rows.
    const double width = std::min(kMaxWidth, double(this->width()) - 80);
    const int rows = visibleRows();
    const double height = 2 * kPadding + kHeaderHeight + 22 + rows * cellHeight() + (rows - 1) * kSpacing;
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

QRectF BPConsolePicker::gridRect() const {
    const QRectF panel = panelRect();
    return panel.adjusted(kPadding, kPadding + kHeaderHeight + 22, -kPadding, -kPadding);
}

QRectF BPConsolePicker::cellRect(int index) const {
    const QRectF grid = gridRect();
    // Cells share the grid width equally after the kColumns-1 gaps; rows are counted from
    // firstRow_, so rows above it get negative offsets.
    const double width = (grid.width() - (kColumns - 1) * kSpacing) / kColumns;
    const int row = index / kColumns - firstRow_, col = index % kColumns;
    return {grid.left() + col * (width + kSpacing), grid.top() + row * (cellHeight() + kSpacing), width, cellHeight()};
}

void BPConsolePicker::follow(int count) {
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    const int visible = visibleRows();
    // The highlight is clamped into the list before its row is taken, so a stale index cannot
    // scroll past the end.
    const int row = std::clamp(model_.state().pickerIndex, 0, std::max(count - 1, 0)) / kColumns;
    // Scrolls only as far as needed, then clamps so no empty rows trail: with 4 rows, 2 visible
    // and the highlight in row 3, firstRow_ becomes 3-2+1 = 2, inside 0 to 2.
    if (row < firstRow_) firstRow_ = row;
    if (row >= firstRow_ + visible) firstRow_ = row - visible + 1;
    firstRow_ = std::clamp(firstRow_, 0, std::max(0, rows - visible));
}

void BPConsolePicker::paintEvent(QPaintEvent*) {
    // Scrolling is recomputed only here, so a changed highlight scrolls the grid when the view
    // next repaints.
    entries_ = model_.sections().pickerEntriesWithCounts();
    follow(int(entries_.size()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), alpha(Qt::black, 0.72));
    const QRectF panel = panelRect();
    p.fillPath(continuousRoundedRect(panel, 30), alpha(Palette::nearBlack(), 0.97));
    strokeContinuousRoundedRectInside(p, panel, 30, QPen(whiteAt(0.12), 1));

    // Header: the title and the "B" Close hint at the trailing edge.
    const QRectF header(panel.left() + kPadding, panel.top() + kPadding, panel.width() - 2 * kPadding, kHeaderHeight);
    const QFont hintFont = Fonts::style(TextStyle::body);
    const QString close = localized(QStringLiteral("Close"));
    const QString closeButton = hintButtonShown(QStringLiteral("B"), hintsShowKeys(this));
    const QSizeF hint = hintSize(closeButton, close, hintFont);
    paintHint(p, QPointF(header.right() - hint.width(), header.center().y() - hint.height() / 2), closeButton, close,
              hintFont, Palette::nearWhite());
    const QFont titleFont = pickerTitleFont();
    drawPreparedText(p, header.adjusted(0, 0, -hint.width() - 20, 0), Qt::AlignLeft, titleFont, Palette::nearWhite(),
                     QFontMetrics(titleFont).elidedText(localized(QStringLiteral("Show the games of…")), Qt::ElideRight,
                                                        int(header.width() - hint.width() - 20)));

    const BigPictureState& s = model_.state();
    const QRectF grid = gridRect();
    p.save();
    p.setClipRect(grid.adjusted(-4, -4, 4, 4));
    const int visible = visibleRows();
    for (int i = firstRow_ * kColumns; i < std::min<qsizetype>(entries_.size(), (firstRow_ + visible) * kColumns);
         ++i) {
        const PickerEntry& entry = entries_[i];
        const QRectF cell = cellRect(i);
        const bool highlighted = i == s.pickerIndex;
        const bool current = entry.console == s.consoleFilter;
        p.fillPath(continuousRoundedRect(cell, 20), whiteAt(highlighted ? 0.14 : 0.05));
        if (highlighted) strokeContinuousRoundedRectInside(p, cell, 20, QPen(Qt::white, 3));
        const QRectF inner = cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
        const QRectF picture(inner.left(), inner.top(), inner.width(), kPictureHeight);
        QString name;
        if (!entry.console) {
            name = localized(QStringLiteral("All consoles"));
            drawSymbol(p, QStringLiteral("square.grid.3x3.fill"), picture, 44, Palette::nearWhite());
        } else if (const std::optional<Console> console = Console::find(*entry.console)) {
            name = console->shownName();
            const QImage logo = artwork_ ? artwork_->consoleImages().value(console->id) : QImage();
            // A missing logo is requested only when no lookup was tried or is running; its arrival
            // repaints through the connection made in the constructor.
            if (artwork_ && logo.isNull() && !artwork_->hasTriedLogo(console->id) &&
                !artwork_->isLookingUpLogo(console->id))
                artwork_->loadConsoleImage(*console);
            // The picture is at most 1.6 times as wide as it is tall, centred across the cell.
            const double side = std::min(picture.width(), picture.height() * 1.6);
            ConsoleArtwork::paint(p, QRectF(picture.center().x() - side / 2, picture.top(), side, picture.height()),
                                  *console, 14, logo);
        } else {
            name = *entry.console;
        }
        // Title row: the check mark of the current filter, then the name.
        const QFont font = cellTitleFont();
        const double check = current ? 22 : 0;
        const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, int(inner.width() - check));
        const double textWidth = preparedText(font, shown).size.width();
        // The check mark and the name are centred together as one row, starting half their
        // combined width left of the cell's centre.
        const double rowLeft = inner.center().x() - (check + textWidth) / 2;
        const QRectF titleRow(rowLeft, picture.bottom() + 10, check + textWidth, 22);
        if (current)
            drawSymbol(p, QStringLiteral("checkmark.circle.fill"), QRectF(titleRow.left(), titleRow.top(), 16, 22), 16,
                       Palette::green());
        drawPreparedText(p, titleRow.adjusted(check, 0, 0, 0), Qt::AlignLeft, font, Palette::nearWhite(), shown);
        drawPreparedText(p, QRectF(inner.left(), titleRow.bottom() + 10, inner.width(), 16), Qt::AlignHCenter,
                         cellCountFont(), Palette::grey(),
                         format(localizedCount(QStringLiteral("%ld games"), entry.count), qint64(entry.count)));
    }
    p.restore();
}

void BPConsolePicker::mousePressEvent(QMouseEvent* event) {
    const QList<PickerEntry> entries = model_.sections().pickerEntriesWithCounts();
    const QPointF at = event->position();
    const int visible = visibleRows();
    for (int i = firstRow_ * kColumns; i < std::min<qsizetype>(entries.size(), (firstRow_ + visible) * kColumns); ++i)
        if (cellRect(i).contains(at)) return model_.sections().pickConsoleFilter(entries[i].console);
    if (!panelRect().contains(at)) model_.sections().closePicker();
}

} // namespace quelm
