#pragma once

#include "feedback/GettingStarted.h"

#include <QAbstractButton>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace quelm {

class AppState;
class CloseGlyphButton;
class LibraryStore;

// One step of the checklist: a plain button as wide as its cell, its icon in a circle (green when
// done), the title (struck through when done) over the hint, and a chevron on an open step but the
// in-game menu's.
class GettingStartedStepRow : public QAbstractButton {
    Q_OBJECT
public:
    // The height of a row whose title and hint take a line each; a row grows where they wrap.
    static constexpr int kHeight = 58;
    // The title and the hint take at most this many lines each before the last one is cut short.
    static constexpr int kMaxLines = 2;
    GettingStartedStepRow(GettingStarted::Step step, bool done, QWidget* parent = nullptr);
    GettingStarted::Step step() const { return step_; }
    bool done() const { return done_; }
    bool showsChevron() const { return !done_ && step_ != GettingStarted::Step::menu; }
    // The title's and the hint's lines as drawn at the row's width.
    QStringList shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, kHeight}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    struct Texts;
    Texts texts(int width) const;

    GettingStarted::Step step_;
    bool done_;
};

// The Home tab's getting-started card: the header with its count, progress bar and Hide button, and
// while a step is open the grid of the six steps (adaptive columns at least 260 wide). Once hidden it
// draws nothing and takes no room, in this run and every later one.
class GettingStartedCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kHideKey = "hideGettingStarted";
    static constexpr int kBarWidth = 180;
    static constexpr int kMinimumColumn = 260;

    GettingStartedCard(LibraryStore* library, AppState* appState, QWidget* parent = nullptr);

    GettingStartedChecklist& checklist() { return checklist_; }
    // The step rows shown now (none while every step is done).
    QList<GettingStartedStepRow*> rows() const { return rows_; }
    GettingStartedStepRow* row(GettingStarted::Step step) const;
    QString titleText() const;
    QString subtitleText() const;
    // The bar's filled fraction as drawn now.
    double barFraction() const { return barFraction_; }
    CloseGlyphButton* hideButton() const { return hideButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void layoutGrid();
    int columnCount() const;

    GettingStartedChecklist checklist_;
    bool appeared_ = false;
    int shownDone_ = -1;
    double barFraction_ = 0;
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* bar_ = nullptr;
    CloseGlyphButton* hideButton_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QList<GettingStartedStepRow*> rows_;
    int columns_ = 0;
};

} // namespace quelm
