/*
 * Shows a DependencyChecker's state in a card: a spinner or status symbol, the status text,
 * Details, Check again and Install everything buttons, a problem line, and a grid with one cell
 * per tool item. itemsChanged rebuilds every cell and then refreshes, while the checking and
 * Python-setup signals only refresh. refresh works out all visibility from three checker flags
 * plus expanded_, and only the Details button goes through slideList, which animates the grid's
 * maximum height. listMotion_ is a generation counter shared by refresh and slideList, so any
 * newer visibility change makes a running animation's callbacks return without touching the grid.
 */
#include "switchbuild/views/DepsBanner.h"

#include "l10n/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "shell/DependencyChecker.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quelm {

namespace {

constexpr double kMinimumCellWidth = 260;
constexpr int kColumnSpacing = 8;
constexpr int kRowSpacing = 6;

// The tools' list: one cell per item, as many columns of at least 260 points as fit.
class AdaptiveGrid : public QWidget {
public:
    // A height-for-width policy lets parent layouts ask for heightForWidth, so the grid gets
    // taller when a narrower width forces more rows.
    explicit AdaptiveGrid(QWidget* parent)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Takes ownership of the new cells: the previous cells are deleted, the new ones are
    // reparented and shown, and then they are placed at the current width.
    void setCells(const QList<QWidget*>& cells) {
        qDeleteAll(cells_);
        cells_ = cells;
        for (QWidget* cell : cells_) {
            cell->setParent(this);
            cell->show();
        }
        // Tells the parent layout that the height for a given width has changed.
        updateGeometry();
        place(width());
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutAt(width, false); }
    // The hint is one minimum cell wide, so its height is that of the cells stacked in a single
    // column.
    QSize sizeHint() const override { return {int(kMinimumCellWidth), heightForWidth(int(kMinimumCellWidth))}; }
    // A zero minimum lets the parent layout shrink the grid all the way to nothing.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width()); }

private:
    // Each column needs 268 including its gap. A width of 800 gives int(808 / 268) = 3 columns,
    // and any width below 528 gives 1. The result is never below 1.
    int columns(int width) const {
        return qMax(1, int((width + kColumnSpacing) / (kMinimumCellWidth + kColumnSpacing)));
    }
    // Walks the cells in rows of n. Each cell's height comes from heightForWidth at the shared
    // width, or from its size hint otherwise, and a row is as tall as its tallest cell. With apply
    // set it also moves the cells, and it returns the total height.
    int layoutAt(int width, bool apply) const {
        const int n = columns(width);
        // At a width of 800 with 3 columns, each cell is (800 - 16) / 3 = 261 wide.
        const int cellWidth = (width - (n - 1) * kColumnSpacing) / n;
        int y = 0;
        for (qsizetype start = 0; start < cells_.size(); start += n) {
            int rowHeight = 0;
            for (qsizetype i = start; i < qMin(start + n, cells_.size()); ++i) {
                QWidget* cell = cells_[i];
                const int h = cell->hasHeightForWidth() ? cell->heightForWidth(cellWidth) : cell->sizeHint().height();
                if (apply) cell->setGeometry(int(i - start) * (cellWidth + kColumnSpacing), y, cellWidth, h);
                rowHeight = qMax(rowHeight, h);
            }
            y += rowHeight + kRowSpacing;
        }
        // Drops the row gap added after the last row. No cells gives a height of 0.
        return cells_.isEmpty() ? 0 : y - kRowSpacing;
    }
    void place(int width) { layoutAt(width, true); }

    QList<QWidget*> cells_;
};

QWidget* itemCell(const DepItem& item) {
    // Created without a parent. AdaptiveGrid::setCells reparents it into the grid.
    auto* cell = new QWidget();
    cell->setAccessibleName(localized(item.label));
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The optional ok picks one of three looks: no value gives a grey dotted circle, true gives a
    // green check, and false gives a red cross.
    const QString symbol = !item.ok   ? QStringLiteral("circle.dotted")
                           : *item.ok ? QStringLiteral("checkmark.circle.fill")
                                      : QStringLiteral("xmark.circle.fill");
    const QColor color = !item.ok ? secondaryTextColor() : *item.ok ? Palette::green() : Palette::red();
    auto* mark = new SymbolView(symbol, textStyleMetrics(TextStyle::callout).points + 2, color, 0, cell);
    // What the mark says, for assistive tools: installed or not (nothing while it is being checked).
    if (item.ok)
        mark->setAccessibleName(localized(*item.ok ? QStringLiteral("Installed") : QStringLiteral("Not installed")));
    // Top alignment keeps the mark level with the first line when the label wraps.
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    text->setSpacing(1);
    text->addWidget(plainLabel(localized(item.label), styleFont(TextStyle::callout), Palette::nearWhite(), true, cell));
    // The monospaced detail line is added only when the item has a non-empty detail.
    if (!item.detail.isEmpty()) {
        QLabel* detail = plainLabel(item.detail, monospacedFont(TextStyle::caption2), secondaryTextColor(), true, cell);
        makeSelectable(detail);
        text->addWidget(detail);
    }
    text->addStretch(1);
    row->addLayout(text, 1);
    return cell;
}

} // namespace

// deps_ is a reference to the store's checker, so both must outlive the banner.
DepsBanner::DepsBanner(BuildStore& store, QWidget* parent)
    : RoundedCard(14, Palette::white05(), Palette::white10(), parent),
      store_(store),
      deps_(store.deps()) {
    setObjectName(QStringLiteral("DepsBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    spinner_ = new ProgressSpinner(14, this);
    statusSymbol_ = new SymbolView(QStringLiteral("checkmark.seal.fill"), 14, Palette::green(), 0, this);
    status_ = plainLabel(QString(), styleFont(TextStyle::body), Palette::nearWhite(), true, this);
    status_->setObjectName(QStringLiteral("depsStatus"));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(spinner_);
    header->addWidget(statusSymbol_);
    header->addWidget(status_, 1);
    details_ = new QPushButton(this);
    styleBorderlessButton(details_);
    check_ = new QPushButton(localized(QStringLiteral("Check again")), this);
    setAccessibleLabelledBy(check_, status_); // read with what it checks again
    styleBorderlessButton(check_);
    install_ = new QPushButton(localized(QStringLiteral("Install everything")), this);
    styleProminentButton(install_, Palette::blue());
    header->addWidget(details_);
    header->addWidget(check_);
    header->addWidget(install_);
    column->addLayout(header);
    // Why no terminal runs the installer, under the header.
    problem_ = problemLine(this);
    column->addWidget(problem_);

    grid_ = new AdaptiveGrid(this);
    grid_->setObjectName(QStringLiteral("depsList"));
    column->addWidget(grid_);

    // Details is the only path that passes animated, so only this toggle slides the list.
    connect(details_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        refresh(true);
    });
    connect(check_, &QPushButton::clicked, this, [this] { store_.recheckTools(); });
    // The result of installEverything goes to showProblem for the problem line. restart passes
    // std::nullopt for the same line.
    connect(install_, &QPushButton::clicked, this, [this] { showProblem(problem_, store_.installEverything()); });
    connect(&deps_, &DependencyChecker::itemsChanged, this, [this] {
        rebuildItems();
        refresh();
    });
    connect(&deps_, &DependencyChecker::checkingChanged, this, [this] { refresh(); });
    connect(&deps_, &DependencyChecker::settingUpPythonChanged, this, [this] { refresh(); });
    // Whether becoming active warrants a recheck is left to the store's recheckOnActivation.
    NotificationCenter::defaultCenter().observe(appDidBecomeActiveName(), this, [this] {
        if (store_.recheckOnActivation()) store_.recheckTools();
    });
    rebuildItems();
    refresh();
}

void DepsBanner::restart() {
    expanded_ = false;
    showProblem(problem_, std::nullopt);
    refresh();
}

QString DepsBanner::statusText() const { return status_->text(); }

bool DepsBanner::statusBusy() const { return !spinner_->isHidden(); }

bool DepsBanner::listShown() const { return !grid_->isHidden(); }

void DepsBanner::rebuildItems() {
    QList<QWidget*> cells;
    for (const DepItem& item : deps_.items()) cells << itemCell(item);
    // The static_cast holds because the constructor always creates grid_ as an AdaptiveGrid.
    static_cast<AdaptiveGrid*>(grid_)->setCells(cells);
}

void DepsBanner::refresh(bool animated) {
    const bool python = deps_.settingUpPython();
    const bool checking = deps_.checking();
    const bool allOK = deps_.allOK();
    // The spinner and the status symbol never show together.
    spinner_->setVisible(python || checking);
    statusSymbol_->setVisible(!python && !checking);
    // Priority order: Python setup first, then a running check, then missing tools, then ready.
    if (python) {
        status_->setText(localized(QStringLiteral("Installing the Python modules nxnative needs…")));
    } else if (checking) {
        status_->setText(localized(QStringLiteral("Checking tools…")));
    } else if (!allOK) {
        statusSymbol_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), Palette::amber());
        // The missing count is passed twice, once to choose the plural form and once to fill %ld.
        status_->setText(format(localizedCount(QStringLiteral("%ld tool(s) missing to build."), deps_.missing().size()),
                                deps_.missing().size()));
    } else {
        statusSymbol_->setSymbol(QStringLiteral("checkmark.seal.fill"), Palette::green());
        status_->setText(localized(QStringLiteral("Everything is ready to build.")));
    }
    spinner_->setAccessibleName(status_->text());
    setAccessibleName(status_->text());
    details_->setText(expanded_ ? localized(QStringLiteral("Hide")) : localized(QStringLiteral("Details")));
    setAccessibleExpanded(details_, expanded_);
    // Install everything stays hidden while any check or setup runs, even when tools are missing.
    install_->setVisible(!allOK && !checking && !python);
    // The list shows when expanded, or by itself when tools are missing and no check runs. Python
    // setup does not affect this test.
    const bool show = expanded_ || (!allOK && !checking);
    // Only an actual change of visibility does anything. A show value that matches the current
    // state leaves the grid untouched.
    if (animated && show == grid_->isHidden()) return slideList(show);
    if (show == grid_->isHidden()) {
        ++listMotion_; // a state change ends a slide under way
        // Removes any height cap left by a slide that was cut short.
        grid_->setMaximumHeight(QWIDGETSIZE_MAX);
        grid_->setVisible(show);
    }
}

void DepsBanner::slideList(bool show) {
    // Takes a new generation number, which every earlier slide's callbacks will no longer match.
    const int motion = ++listMotion_;
    // Hiding starts from the current height, while showing starts from 0.
    const int from = show ? 0 : grid_->height();
    int to = 0;
    if (show) {
        // The grid is capped at 0 before it becomes visible, so it never flashes at full size. The
        // target height is then measured for the current width.
        grid_->setMaximumHeight(0);
        grid_->setVisible(true);
        to = grid_->hasHeightForWidth() ? grid_->heightForWidth(grid_->width()) : grid_->sizeHint().height();
    }
    // The list's height follows the toggle with the usual 0.35 s ease in and out.
    Motion::animate(this, 0.35, Motion::easeInOut(), [this, motion, from, to, show](double t) {
        // A newer slide or state change has taken over, so this callback does nothing.
        if (motion != listMotion_) return;
        grid_->setMaximumHeight(int(std::lround(from + (to - from) * t)));
        // Only the final step removes the cap and applies the visibility, so a closing list stays
        // visible while it shrinks.
        if (t < 1) return;
        grid_->setMaximumHeight(QWIDGETSIZE_MAX);
        grid_->setVisible(show);
    });
}

} // namespace quelm
