#pragma once

#include "switchbuild/views/PageParts.h"

#include <QList>

class QPushButton;

namespace quelm {

class BuildStore;
class DependencyChecker;
class ProgressSpinner;

// The build tools' card of the Switch build page: what the checks found (Python being set up, a check
// running, how many tools are missing, or ready), "Details"/"Hide", "Check again", "Install everything"
// while something is missing, and the list of tools, shown by itself on a shortfall. Coming back to the
// program checks again while a tool is missing and nothing else is under way.
class DepsBanner : public RoundedCard {
    Q_OBJECT
public:
    explicit DepsBanner(BuildStore& store, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    QString statusText() const;
    bool statusBusy() const; // the progress indicator shows
    bool listShown() const;
    QPushButton* detailsButton() const { return details_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* installButton() const { return install_; }

    // Back to how a new banner starts: the list folded (shown by itself on a shortfall), no problem line.
    void restart();

private:
    // Shows the state; `animated` (the Details button) slides the list open or closed.
    void refresh(bool animated = false);
    void slideList(bool show);
    void rebuildItems();

    BuildStore& store_;
    DependencyChecker& deps_;
    bool expanded_ = false;
    int listMotion_ = 0; // bumped by every change of the list's visibility, so an older slide stops
    ProgressSpinner* spinner_ = nullptr;
    SymbolView* statusSymbol_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* problem_ = nullptr; // why no terminal runs the installer
    QPushButton* details_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* install_ = nullptr;
    QWidget* grid_ = nullptr;
};

} // namespace quelm
