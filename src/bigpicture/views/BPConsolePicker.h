#pragma once

// The console-filter picker over Big Picture's games grid. It draws the screen's state and hands
// clicks to the screen's model; it takes no keyboard focus.

#include "bigpicture/BigPictureTypes.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace quelm {

class ArtworkStore;
class BigPictureModel;

// The console-filter picker: "Show the games of…", then "All consoles" and every console with games,
// five to a row, each with its picture, its name and its number of games. A click on a cell chooses it
// at once, a click on the dimmed backdrop closes. When the rows do not fit, the grid scrolls to keep
// the highlighted cell in sight.
class BPConsolePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;
    static constexpr double kSpacing = 16;
    static constexpr double kPadding = 36;
    static constexpr double kMaxWidth = 1100;

    BPConsolePicker(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent = nullptr);

    QRectF panelRect() const;
    QRectF cellRect(int index) const;
    // The first row drawn (the grid scrolled to keep `pickerIndex` in sight).
    int firstRow() const { return firstRow_; }
    int visibleRows() const;
    // What assistive tools read of a cell: the console (or "All consoles") and its number of games.
    QString cellName(int index) const;
    // The cell's interface (a radio button); null when there is none at `index`.
    QAccessibleInterface* accessibleCell(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double cellHeight() const;
    QRectF gridRect() const;
    void follow(int count);

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    QList<PickerEntry> entries_;
    int firstRow_ = 0;
};

} // namespace quelm
