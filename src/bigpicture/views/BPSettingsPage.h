#pragma once

// Big Picture's settings page. It draws the screen's state and hands clicks to the screen's model; it
// takes no keyboard focus.

#include <QAccessible>
#include <QWidget>

namespace quelm {

class BigPictureModel;

// The settings page: "Settings" over eight rows, the focused one highlighted; the open option list hangs
// below its row's value. Clicks on rows and options go to the model.
class BPSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 900;
    static constexpr double kRowSpacing = 12;

    explicit BPSettingsPage(BigPictureModel& model, QWidget* parent = nullptr);

    void refresh();
    QRectF rowRect(int position) const;
    QRectF optionRect(int option) const;
    // What assistive tools read of a row: its title (name), its value and its subtitle (description).
    QString rowText(int position, QAccessible::Text kind) const;
    // The row the controller's focus is on (none while the top bar has it).
    int focusedRow() const;
    // What a row is for assistive tools: a switch (checked when on), a choice with a list (expanded while
    // open); Press does what a click does.
    bool isSwitchRow(int position) const;
    bool isMenuRow(int position) const;
    bool menuOpen(int position) const;
    void pressRow(int position);
    // The row's accessible interface (the accessible focus follows the pad's row).
    QAccessibleInterface* accessibleRow(int position);
    // The option list's frame while one is open.
    QRectF listRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double rowHeight(int position) const;
    double headerHeight() const;
    void layoutRows();
    void paintRow(QPainter& p, int position);
    // The symbol, title and line over the rows, from `top`.
    void paintHeader(QPainter& p, double top);
    void paintList(QPainter& p);

    BigPictureModel& model_;
    QList<QRectF> rows_; // in page coordinates, before the scroll
    double offset_ = 0; // how far the block is moved up to keep the focused row in sight
    double headerTop_ = 0;
};

} // namespace quelm
