/*
 * Shows a BuildStore as one column: a build or cancel button with a readiness hint, a progress
 * card listing the newest finished stages, the result view, the newest warning lines and a log
 * list that folds open and closed. Every store signal wired in the constructor only schedules a
 * refresh. refreshNow then runs the actions, progress, warnings and log steps in that order, and
 * each step reads the store again and shows or hides its own part. BuildLogModel holds the store's
 * BuildLog by reference and keeps its own copies of the row count and of the log's appended and
 * clears counters. These let sync tell a cleared log, a log trimmed from the front and a log that
 * simply grew apart from each other. The list view learns of log changes only when refreshLog
 * calls sync.
 */
#include "switchbuild/views/BuildSection.h"

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/BuildTexts.h"
#include "switchbuild/views/ResultView.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// Fixed pixel height of the log list, so a long log scrolls inside the list instead of growing the
// page.
constexpr int kLogHeight = 220;
constexpr int kProgressSteps = 1000;

// All log rows use one monospaced font at size 11.
QFont logFont() { return monospacedFont(11.0); }

} // namespace

// ---- BuildLogModel

BuildLogModel::BuildLogModel(const BuildLog& log, QObject* parent)
    : QAbstractListModel(parent),
      log_(log),
      rows_(log.size()),
      appended_(log.appended()),
      clears_(log.clears()) {}

// A flat list, so a valid parent has no children. The count is the cached rows_, not the live log,
// so views see growth only after sync announces it.
int BuildLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant BuildLogModel::data(const QModelIndex& index, int role) const {
    // Checks both the cached count and the live size because the log can shrink, by a clear or a
    // trim, before sync runs. A row past either limit returns an empty value instead of reading
    // past the end.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= log_.size()) return {};
    const QString& line = log_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    // The tooltip role shares this case but returns an empty value, so rows show no tooltip.
    // Display and accessible text both return the line itself.
    case Qt::ToolTipRole: return role == Qt::ToolTipRole ? QVariant() : QVariant(line);
    case Qt::ForegroundRole:
        // A line that contains the literal marker [RED] is drawn in red. Every other line uses
        // near-white at 85% alpha.
        return line.contains(QLatin1String("[RED]")) ? Palette::red() : withAlpha(Palette::nearWhite(), 0.85);
    case Qt::FontRole: {
        // A function-local static, built on first use and shared by every row of every model.
        static const QFont font = logFont();
        return font;
    }
    default: return {};
    }
}

// Compares the log's counters with the values stored at the last call and chooses one path: a full
// reset, nothing to do, or a repaint of the existing rows and/or row inserts.
void BuildLogModel::sync() {
    // A new clear, or an appended total that went backwards, means the cached rows no longer match
    // the log, so the whole model is reset instead of computing a difference.
    if (log_.clears() != clears_ || log_.appended() < appended_) {
        beginResetModel();
        rows_ = log_.size();
        appended_ = log_.appended();
        clears_ = log_.clears();
        endResetModel();
        return;
    }
    // The subtraction is unsigned, and it cannot wrap because a decrease of the appended total was
    // handled by the reset above.
    const quint64 added = log_.appended() - appended_;
    if (added == 0) return;
    const int newRows = log_.size();
    // When the log is at capacity, inserted is smaller than added. For example, with rows_ = 100
    // in a full log and 5 lines appended, the size stays 100, so inserted is 0 and added is 5, and
    // only the repaint runs.
    const int inserted = newRows - rows_;
    appended_ = log_.appended();
    // Lines dropped from the front of a full log move every kept line up: the old rows show new text.
    if (quint64(qMax(0, inserted)) < added && rows_ > 0) Q_EMIT dataChanged(index(0), index(rows_ - 1));
    // The repaint above covers only the rows that existed before. rows_ changes between begin and
    // end so that rowCount agrees with the announced insert.
    if (inserted > 0) {
        beginInsertRows(QModelIndex(), rows_, newRows - 1);
        rows_ = newRows;
        endInsertRows();
    }
}

// ---- BuildSection

BuildSection::BuildSection(BuildStore& store, std::function<QWidget*(QWidget*)> donationCard, QWidget* parent)
    : QWidget(parent),
      store_(store) {
    setObjectName(QStringLiteral("BuildSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // 1. The action row.
    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    build_ = new QPushButton(this);
    build_->setObjectName(QStringLiteral("buildButton"));
    PillButtonStyle::apply(build_, true);
    build_->setMinimumWidth(220);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    styleDestructiveButton(cancel_);
    cancel_->setFixedSize(212, 40); // a 200 x 34 label in its frame
    hint_ = plainLabel(QString(), styleFont(TextStyle::callout), secondaryTextColor(), true, this);
    hint_->setObjectName(QStringLiteral("readinessHint"));
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    actions->addWidget(build_);
    actions->addWidget(cancel_);
    // The hint gets stretch 1 and takes the spare width, while both buttons keep their own sizes.
    actions->addWidget(hint_, 1);
    actions->addStretch(0);
    column->addLayout(actions);
    // Clicks go straight to the store. Which button shows and what it says change only through the
    // store signals wired at the end of the constructor.
    connect(build_, &QPushButton::clicked, this, [this] { store_.build(false); });
    connect(cancel_, &QPushButton::clicked, this, [this] { store_.cancelBuild(); });

    // 2. The progress card.
    progress_ = new RoundedCard(14, Palette::white05(), std::nullopt, this);
    progress_->setObjectName(QStringLiteral("buildProgress"));
    auto* rows = new QVBoxLayout(progress_);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(8);
    auto* header = new QHBoxLayout();
    progressTitle_ =
        plainLabel(QString(), styleFont(TextStyle::subheadline, QFont::Bold), Palette::nearWhite(), false, progress_);
    timeLeft_ = plainLabel(QString(), styleFont(TextStyle::caption), secondaryTextColor(), false, progress_);
    header->addWidget(progressTitle_);
    header->addStretch(1);
    header->addWidget(timeLeft_);
    rows->addLayout(header);
    bar_ = new QProgressBar(progress_);
    bar_->setRange(0, kProgressSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setAccessibleName(localized(QStringLiteral("Steps")));
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { background: rgba(255,255,255,0.1); border: none; border-radius: 3px; }"
                       "QProgressBar::chunk { background: %1; border-radius: 3px; }")
            .arg(Palette::blue().name()));
    rows->addWidget(bar_);
    // A fixed pool of kShownStages rows is made once. refreshProgress fills and shows as many as
    // it needs and hides the rest, so no widgets are created or destroyed per update.
    for (int i = 0; i < kShownStages; ++i) {
        StageLine line;
        line.row = new QWidget(progress_);
        auto* r = new QHBoxLayout(line.row);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(8);
        // The checkmark here is only the starting symbol, because refreshProgress sets the symbol
        // and color for every row it shows.
        line.symbol = new SymbolView(QStringLiteral("checkmark.circle.fill"), 12, Palette::green(), 0, line.row);
        line.label = plainLabel(QString(), styleFont(TextStyle::callout), Palette::nearWhite(), false, line.row);
        line.summary =
            new ElidedLabel(QString(), Qt::ElideRight, styleFont(TextStyle::caption), secondaryTextColor(), line.row);
        line.elapsed = plainLabel(QString(), monospacedFont(TextStyle::caption), secondaryTextColor(), false, line.row);
        r->addWidget(line.symbol);
        r->addWidget(line.label);
        r->addWidget(line.summary, 1);
        r->addWidget(line.elapsed);
        rows->addWidget(line.row);
        stageLines_ << line;
    }
    column->addWidget(progress_);

    // 3. The result.
    result_ = new ResultView(store_, std::move(donationCard), &hud_, this);
    column->addWidget(result_);

    // 4. The warnings.
    warnings_ = new RoundedCard(14, withAlpha(Palette::amber(), 0.08), std::nullopt, this);
    warnings_->setObjectName(QStringLiteral("buildWarnings"));
    warnings_->setAccessibleName(localized(QStringLiteral("Warnings")));
    auto* warningRows = new QVBoxLayout(warnings_);
    warningRows->setContentsMargins(14, 14, 14, 14);
    warningRows->setSpacing(4);
    warningRows->addWidget(
        new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), localized(QStringLiteral("Warnings")),
                        styleFont(TextStyle::subheadline, QFont::Bold), Palette::amber(), false, warnings_));
    // The same pooling as the stage rows, with kShownWarnings labels that refreshWarnings fills or
    // hides.
    for (int i = 0; i < kShownWarnings; ++i) {
        QLabel* line = plainLabel(QString(), monospacedFont(TextStyle::caption), secondaryTextColor(), true, warnings_);
        makeSelectable(line);
        warningRows->addWidget(line);
        warningLines_ << line;
    }
    column->addWidget(warnings_);

    // 5. The full log.
    logSection_ = new QWidget(this);
    auto* logColumn = new QVBoxLayout(logSection_);
    logColumn->setContentsMargins(0, 0, 0, 0);
    logColumn->setSpacing(8);
    logToggle_ = new QToolButton(logSection_);
    logToggle_->setObjectName(QStringLiteral("logToggle"));
    logToggle_->setCheckable(true);
    logToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    logToggle_->setAutoRaise(true);
    logToggle_->setCursor(Qt::PointingHandCursor);
    logToggle_->setFont(styleFont(TextStyle::body));
    logToggle_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 4px;"
                                             " background: transparent; padding: 2px 4px; color: #f5f5fa; }"
                                             "QToolButton:hover { background: rgba(255,255,255,0.08); }"
                                             "QToolButton:focus { border: 1px solid #4085ff; }"));
    logColumn->addWidget(logToggle_, 0, Qt::AlignLeft);
    logFrame_ = new RoundedCard(10, QColor(0, 0, 0, 89), std::nullopt, logSection_);
    auto* frame = new QVBoxLayout(logFrame_);
    frame->setContentsMargins(8, 8, 8, 8);
    logView_ = new QListView(logFrame_);
    logView_->setObjectName(QStringLiteral("buildLog"));
    // A starting name for zero lines. The refreshNow call at the end of the constructor replaces
    // it with the real count.
    logView_->setAccessibleName(format(localizedCount(QStringLiteral("Full log (%ld lines)"), 0), qint64(0)));
    // Uniform row sizes let the view skip measuring each line, which keeps long logs cheap to lay
    // out.
    logView_->setUniformItemSizes(true);
    logView_->setFixedHeight(kLogHeight);
    logView_->setFrameShape(QFrame::NoFrame);
    logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Extended selection lets several lines be picked at once for the copy action below.
    logView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    logView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    logView_->setSpacing(0);
    logView_->setTextElideMode(Qt::ElideRight);
    logView_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The model reads the store's log by reference, so that log must outlive the model, which is
    // owned by this section.
    logModel_ = new BuildLogModel(store_.output().log(), this);
    logView_->setModel(logModel_);
    auto* copy = new QAction(logView_);
    copy->setShortcut(QKeySequence::Copy);
    // With a widget shortcut context, the copy key fires only while the log list has focus, so it
    // does not take copy away from other widgets on the page.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        QStringList lines;
        QModelIndexList chosen = logView_->selectionModel()->selectedRows();
        // selectedRows returns rows in the order they were selected. Sorting the indexes, which
        // compare by row first, puts the lines back in log order before they are joined with
        // newlines.
        std::sort(chosen.begin(), chosen.end());
        for (const QModelIndex& index : chosen) lines << index.data().toString();
        // An empty selection leaves the clipboard unchanged.
        if (!lines.isEmpty()) QApplication::clipboard()->setText(lines.join(u'\n'));
    });
    logView_->addAction(copy);
    frame->addWidget(logView_);
    logColumn->addWidget(logFrame_);
    column->addWidget(logSection_);
    // refreshLog calls setChecked with the current state. That emits toggled only when the state
    // actually changes, and setLogOpen returns early on an unchanged value, so the echo does not
    // recurse.
    connect(logToggle_, &QToolButton::toggled, this, [this](bool open) { setLogOpen(open); });

    // Every listed store signal, whatever it announces, leads to the same full refresh of all four
    // parts.
    for (auto signal :
         {&BuildStore::stateChanged, &BuildStore::outputChanged, &BuildStore::gameChanged, &BuildStore::keysPathChanged,
          &BuildStore::nxnativePathChanged, &BuildStore::nxUpdateChanged, &BuildStore::ownCopiesConfirmedChanged})
        connect(&store_, signal, this, &BuildSection::scheduleRefresh);
    // Fills every part once so the section is correct before any store signal arrives.
    refreshNow();
}

void BuildSection::scheduleRefresh() {
    // refreshPending_ stays true until refreshNow runs, so further signals before then post
    // nothing more.
    if (refreshPending_) return;
    refreshPending_ = true;
    postTo(this, [this] { refreshNow(); });
}

void BuildSection::refreshNow() {
    // The flag is cleared first, so a signal raised during this refresh schedules another pass
    // instead of being dropped.
    refreshPending_ = false;
    refreshActions();
    refreshProgress();
    refreshWarnings();
    refreshLog();
}

void BuildSection::refreshActions() {
    const bool building = store_.isBuilding();
    const bool cancelling = store_.state().kind == BuildState::Kind::cancelling;
    // Focus is read before the visibility swap, because hiding the focused button takes focus away
    // from it. Afterwards focus goes to whichever button is now shown, so keyboard users keep
    // their place.
    const bool buttonHadFocus = build_->hasFocus() || cancel_->hasFocus();
    build_->setVisible(!building);
    cancel_->setVisible(building);
    setLabel(build_,
             localizedLabel(buildsAt60FPS(store_.game()) ? QStringLiteral("Build at 60 FPS") : QStringLiteral("Build"),
                            QStringLiteral("hammer.fill")));
    build_->setEnabled(store_.canBuild());
    setButtonLabel(cancel_,
                   localizedLabel(cancelling ? QStringLiteral("Cancelling…") : QStringLiteral("Cancel"),
                                  QStringLiteral("stop.fill")),
                   Qt::white);
    // Once the store reports cancelling, the button stays disabled, so a second cancel cannot be
    // sent.
    cancel_->setEnabled(!cancelling);
    // The hint appears only when no build is running and a build is not possible. While a build
    // runs, the hint is emptied and hidden.
    const QString hint = !store_.canBuild() && !building ? store_.readinessHint() : QString();
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
    if (buttonHadFocus) (building ? cancel_ : build_)->setFocus();
}

void BuildSection::refreshProgress() {
    const bool building = store_.isBuilding();
    const QList<StageRow>& stages = store_.stages();
    // The card stays visible after a build ends for as long as the store keeps any stage rows.
    progress_->setVisible(building || !stages.isEmpty());
    progressTitle_->setText(building ? format(localized(QStringLiteral("Step %ld/%ld · %@")), store_.currentK(),
                                              store_.currentN(), buildStageLabel(store_.currentName()))
                                     : localized(QStringLiteral("Steps")));
    const QString left = building ? timeLeftText(store_.eta()) : QString();
    timeLeft_->setText(left);
    timeLeft_->setVisible(!left.isEmpty());
    bar_->setValue(int(std::lround(store_.overallProgress() * kProgressSteps)));

    // A stage counts as finished when its ok optional holds a value, whether true or false. Stages
    // with no value yet are skipped.
    QList<const StageRow*> finished;
    for (const StageRow& stage : stages)
        if (stage.ok) finished << &stage;
    // Shows the newest finished stages. With 14 finished stages, first is 4 and the ten rows show
    // entries 4 to 13. With 3, first is 0 and rows 3 to 9 are hidden.
    const qsizetype first = qMax<qsizetype>(0, finished.size() - kShownStages);
    for (int i = 0; i < kShownStages; ++i) {
        const StageLine& line = stageLines_[i];
        const qsizetype at = first + i;
        if (at >= finished.size()) {
            line.row->hide();
            continue;
        }
        const StageRow& stage = *finished[at];
        line.symbol->setSymbol(*stage.ok ? QStringLiteral("checkmark.circle.fill")
                                         : QStringLiteral("xmark.circle.fill"),
                               *stage.ok ? Palette::green() : Palette::red());
        line.label->setText(buildStageLabel(stage.name));
        line.summary->setText(stage.summary);
        line.elapsed->setText(buildTimeText(stage.elapsed));
        line.row->setAccessibleName(line.label->text());
        line.row->show();
    }
}

void BuildSection::refreshWarnings() {
    const QStringList& red = store_.redLines();
    warnings_->setVisible(!red.isEmpty());
    const qsizetype first = qMax<qsizetype>(0, red.size() - kShownWarnings);
    for (int i = 0; i < kShownWarnings; ++i) {
        const qsizetype at = first + i;
        QLabel* line = warningLines_[i];
        line->setVisible(at < red.size());
        if (at < red.size()) line->setText(red[at]);
    }
}

void BuildSection::refreshLog() {
    const int lines = store_.output().log().size();
    logSection_->setVisible(lines > 0);
    logToggle_->setText(format(localizedCount(QStringLiteral("Full log (%ld lines)"), lines), lines));
    logToggle_->setAccessibleName(logToggle_->text());
    logView_->setAccessibleName(logToggle_->text());
    logToggle_->setArrowType(showLog_ ? Qt::DownArrow : Qt::RightArrow);
    logToggle_->setChecked(showLog_);
    logFrame_->setVisible(showLog_);
    // sync runs before any scroll, so the view already has the new rows when scrollToBottom runs.
    logModel_->sync();
    // logLinesSeen_ starts at -1, so the first refresh always counts as a change. The list follows
    // new lines only while it is open.
    if (lines != logLinesSeen_) {
        logLinesSeen_ = lines;
        if (showLog_ && lines > 0) logView_->scrollToBottom();
    }
}

void BuildSection::setLogOpen(bool open) {
    if (showLog_ == open) return;
    showLog_ = open;
    refreshLog();
    // Scrolls on every open, because refreshLog scrolls only when the line count changed since the
    // last refresh.
    if (open) logView_->scrollToBottom();
}

// These getters test isHidden, which reflects only what the refresh steps set on each widget, not
// whether the section itself is on screen.
QString BuildSection::hintText() const { return hint_->isHidden() ? QString() : hint_->text(); }

bool BuildSection::progressShown() const { return !progress_->isHidden(); }

QString BuildSection::progressTitle() const { return progressTitle_->text(); }

QString BuildSection::timeLeft() const { return timeLeft_->isHidden() ? QString() : timeLeft_->text(); }

// The labels come back in row order, oldest shown stage first.
QStringList BuildSection::shownStages() const {
    QStringList labels;
    for (const StageLine& line : stageLines_)
        if (!line.row->isHidden()) labels << line.label->text();
    return labels;
}

QStringList BuildSection::shownWarnings() const {
    QStringList lines;
    for (QLabel* line : warningLines_)
        if (!line->isHidden()) lines << line->text();
    return lines;
}

bool BuildSection::logShown() const { return !logSection_->isHidden(); }

QString BuildSection::logTitle() const { return logToggle_->text(); }

} // namespace quelm
