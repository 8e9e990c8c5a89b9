/*
 * Draws plain cards for places of the Big Picture screen, plus the console-filter picker.
 * BPStandInCard paints its name and a line that can change, either filling its own frame or, when
 * covering, dimming the whole widget around a centred panel. BPConsolePicker reads the picker
 * entries, the focused pickerIndex and the game counts from BigPictureModel on every paint, and
 * lays the entries out in a centred grid five wide. On a click it writes the chosen consoleFilter
 * or closes the picker through the mutable state, then notifies.
 */
#include "bigpicture/views/BPStandIns.h"

#include "bigpicture/BigPictureModel.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

BPStandInCard::BPStandInCard(const QString& name, QWidget* parent)
    : QWidget(parent),
      name_(name) {
    // The name also serves as object name and accessible name, so tests and assistive tools find
    // the card by it.
    setObjectName(name);
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(name);
}

void BPStandInCard::setLine(const QString& line) {
    // An unchanged line is neither announced again nor repainted.
    if (line_ == line) return;
    line_ = line;
    // Assistive tools read the line as the card's description.
    setAccessibleDescription(line);
    update();
}

void BPStandInCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF card(rect());
    if (covering_) {
        p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.7f));
        // The panel is at most 760 wide and keeps 40 on each side: a 600-wide widget gets a
        // 520-wide panel, 220 high and centred.
        const QSizeF size(std::min(760.0, width() - 80.0), 220);
        card = QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        QColor fill = Palette::nearBlack();
        fill.setAlphaF(0.96);
        p.fillPath(continuousRoundedRect(card, 30), fill);
    } else {
        card = card.adjusted(0, 0, 0, 0);
        p.fillPath(continuousRoundedRect(card, 22), QColor::fromRgbF(1, 1, 1, 0.04f));
    }
    // The outline uses the same corner radius as the fill, 30 when covering and 22 otherwise.
    strokeContinuousRoundedRectInside(p, card, covering_ ? 30 : 22, QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    // The name sits on a 36-high strip just above the centre; the line wraps below it, 30 in from
    // each side.
    drawPreparedText(p, QRectF(card.left(), card.center().y() - 40, card.width(), 36), Qt::AlignHCenter,
                     Fonts::rounded(24, QFont::Bold), Palette::nearWhite(), name_);
    p.setFont(Fonts::style(TextStyle::title3));
    p.setPen(Palette::grey());
    p.drawText(QRectF(card.left() + 30, card.center().y() + 4, card.width() - 60, 60),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, line_);
}

// =====================================================================================================
// The console-filter picker
// =====================================================================================================

namespace {
// Cell and panel sizes shared by painting and hit-testing, so clicks land on the cells as drawn.
constexpr int kPickerColumns = 5;
constexpr double kCellWidth = 180;
constexpr double kCellHeight = 64;
constexpr double kCellSpacing = 14;
constexpr double kPanelPadding = 30;
constexpr double kPanelTitle = 50;

QString entryName(const std::optional<QString>& entry) {
    // An empty entry stands for no filter; a console id Console::find does not know is shown raw.
    if (!entry) return localized(QStringLiteral("All consoles"));
    const std::optional<Console> console = Console::find(*entry);
    return console ? console->name : *entry;
}
} // namespace

BPConsolePicker::BPConsolePicker(BigPictureModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model) {
    setObjectName(QStringLiteral("consolePicker"));
    setAccessibleRole(this, QAccessible::List);
    setAccessibleName(localized(QStringLiteral("Consoles")));
}

QRectF BPConsolePicker::panelRect(int count) const {
    // Rows round up: 7 entries give 2 rows of at most 5, a panel 900+56+60 = 1016 wide and
    // 50+128+14+60 = 252 high, centred in the widget.
    const int rows = (count + kPickerColumns - 1) / kPickerColumns;
    const int cols = std::min(count, kPickerColumns);
    const QSizeF size(cols * kCellWidth + (cols - 1) * kCellSpacing + 2 * kPanelPadding,
                      kPanelTitle + rows * kCellHeight + (rows - 1) * kCellSpacing + 2 * kPanelPadding);
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

QRectF BPConsolePicker::cellRect(const QRectF& panel, int index) const {
    // Row-major order: index 7 is row 1, column 2, below the title band and the padding.
    const int row = index / kPickerColumns, col = index % kPickerColumns;
    return {panel.left() + kPanelPadding + col * (kCellWidth + kCellSpacing),
            panel.top() + kPanelPadding + kPanelTitle + row * (kCellHeight + kCellSpacing), kCellWidth, kCellHeight};
}

void BPConsolePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dims the whole screen under the panel.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.6f));
    const QList<std::optional<QString>> entries = model_.pickerEntries();
    const QRectF panel = panelRect(int(entries.size()));
    QColor fill = Palette::nearBlack();
    fill.setAlphaF(0.97);
    p.fillPath(continuousRoundedRect(panel, 28), fill);
    drawPreparedText(p, QRectF(panel.left() + kPanelPadding, panel.top() + kPanelPadding, panel.width(), 30),
                     Qt::AlignLeft, Fonts::rounded(22, QFont::Bold), Palette::nearWhite(),
                     localized(QStringLiteral("Consoles")));
    for (int i = 0; i < entries.size(); ++i) {
        const QRectF cell = cellRect(panel, i);
        p.fillPath(continuousRoundedRect(cell, 14), QColor::fromRgbF(1, 1, 1, 0.06f));
        // The ring is drawn only when the cell is the state's pickerIndex.
        paintFocusRing(p, cell, i == model_.state().pickerIndex, false);
        // The no-filter entry counts the whole library; a console entry counts that console's
        // games.
        const int count =
            entries[i] ? int(model_.library().consoleGames(*entries[i]).size()) : int(model_.library().games().size());
        drawPreparedText(p, QRectF(cell.left() + 14, cell.top() + 8, cell.width() - 28, 26), Qt::AlignLeft,
                         Fonts::system(15, QFont::DemiBold), Palette::nearWhite(), entryName(entries[i]));
        drawPreparedText(p, QRectF(cell.left() + 14, cell.top() + 34, cell.width() - 28, 20), Qt::AlignLeft,
                         Fonts::style(TextStyle::callout), Palette::grey(), QString::number(count));
    }
}

void BPConsolePicker::mousePressEvent(QMouseEvent* event) {
    const QList<std::optional<QString>> entries = model_.pickerEntries();
    const QRectF panel = panelRect(int(entries.size()));
    BigPictureState& s = model_.mutableState();
    for (int i = 0; i < entries.size(); ++i) {
        // Hit-tests with the same geometry as painting, recomputed from the current entries.
        if (cellRect(panel, i).contains(event->position())) {
            // Choosing an entry sets the filter and closes the picker in one notify.
            s.consoleFilter = entries[i];
            s.picker = false;
            model_.notify();
            return;
        }
    }
    // A click inside the panel but between cells changes nothing; a click outside it closes the
    // picker.
    if (!panel.contains(event->position())) {
        s.picker = false;
        model_.notify();
    }
}

} // namespace quelm
