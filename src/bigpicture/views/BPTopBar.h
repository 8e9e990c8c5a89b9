#pragma once

// Big Picture's chrome: the top bar (logo, LB, the section tabs, RB, the console filter chip, the exit
// and power chips, the controller status and the clock) and the hints row at the foot of the library
// page. Both draw the screen's state and send clicks back to it; neither takes keyboard focus.

#include "bigpicture/BigPictureTypes.h"

#include <QWidget>

namespace quelm {

class BigPictureModel;
class ControllerInput;
class BPSectionTab;
class FocusRing;

class BPTopBar : public QWidget {
    Q_OBJECT
public:
    // The bar's height: the tallest items (42) and their 3-point padding.
    static constexpr int kHeight = 48;
    // The room the bar keeps around its items on every side, where a focused item's ring glows: the bar
    // is laid kRoom past its place in the page, so the items stand where the page puts the bar.
    static constexpr int kRoom = 12;

    explicit BPTopBar(BigPictureModel& model, QWidget* parent = nullptr);

    // Reads the state again (focus, current section, chip, status) and lays the items out.
    void refresh();
    // Whether the tabs show in their compact form (symbols) at the current width.
    bool compactTabs() const { return compact_; }
    // 0: the status lines, 1: the controller symbol, 2: nothing.
    int statusForm() const { return statusForm_; }
    // The widget of a focusable item (a tab, the console filter, exit, power).
    QWidget* itemWidget(const BPTopItem& item) const;
    // A tab's title as it shows: whole, cut with "…", or none (the symbol alone).
    QString shownTabTitle(BPSection section) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    BigPictureModel& model_;
    QWidget* logo_;
    QWidget* lb_;
    QWidget* rb_;
    QList<BPSectionTab*> tabs_;
    QList<FocusRing*> tabRings_;
    QWidget* filter_;
    QWidget* exit_;
    QWidget* power_;
    FocusRing* filterRing_;
    FocusRing* exitRing_;
    FocusRing* powerRing_;
    class Status;
    Status* status_;
    class Clock;
    Clock* clock_;
    bool compact_ = false;
    int statusForm_ = 0;
    int form_ = 0;
};

// The hints row: the context's hints, then "LB RB" Tabs and "▲" Turn off / exit, and "B" Exit at the
// trailing edge.
class BPHintsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    explicit BPHintsRow(QWidget* parent = nullptr);
    void setHints(const QList<BPHint>& leading, const BPHint& trailing);
    const QList<BPHint>& leading() const { return leading_; }
    // Follows which came last, a key or a pad button: after a key, each hint shows the keys that do
    // the same beside the pad's buttons ("A / ⏎").
    void followInput(ControllerInput* controller);
    bool showsKeys() const { return keys_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void rebuild();
    QList<BPHint> leading_;
    BPHint trailing_;
    QList<QWidget*> hints_;
    bool keys_ = false;
};

} // namespace quelm
