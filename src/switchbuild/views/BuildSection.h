#pragma once

#include "switchbuild/views/PageParts.h"

#include <QAbstractListModel>
#include <QList>
#include <functional>

class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quelm {

class BuildLog;
class BuildStore;
class ResultView;

// The build log as a list model, one row per line, oldest first. `sync` tells the views what changed
// since the last call (new lines, lines dropped from the front of a full log, a cleared log).
class BuildLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BuildLogModel(const BuildLog& log, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Catches up with the log.
    void sync();

private:
    const BuildLog& log_;
    int rows_ = 0;
    quint64 appended_ = 0;
    quint64 clears_ = 0;
};

// The build card of the Switch build page: the build button (or "Cancel") with its readiness hint, the
// progress of a build with its steps and time left, the result, the last warnings and the full log.
// Store changes are gathered and shown once per turn of the event loop, so a burst of log lines costs
// one update.
class BuildSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownStages = 10;
    static constexpr int kShownWarnings = 5;

    BuildSection(BuildStore& store, std::function<QWidget*(QWidget*)> donationCard, QWidget* parent = nullptr);

    QPushButton* buildButton() const { return build_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString hintText() const; // empty while hidden
    bool progressShown() const;
    QString progressTitle() const;
    QString timeLeft() const; // empty while hidden
    QStringList shownStages() const; // the labels of the finished stage rows shown
    QStringList shownWarnings() const;
    bool logShown() const; // the log's disclosure row
    bool logOpen() const { return showLog_; }
    void setLogOpen(bool open);
    QString logTitle() const;
    QListView* logView() const { return logView_; }
    BuildLogModel* logModel() const { return logModel_; }
    ResultView* result() const { return result_; }
    bool hud() const { return hud_; }

    // Brings everything up to date now (it happens by itself on the next turn of the event loop).
    void refreshNow();

private:
    void scheduleRefresh();
    void refreshActions();
    void refreshProgress();
    void refreshWarnings();
    void refreshLog();

    BuildStore& store_;
    bool showLog_ = false;
    bool hud_ = true;
    bool refreshPending_ = false;

    QPushButton* build_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* hint_ = nullptr;

    RoundedCard* progress_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QProgressBar* bar_ = nullptr;
    struct StageLine {
        QWidget* row;
        SymbolView* symbol;
        QLabel* label;
        ElidedLabel* summary;
        QLabel* elapsed;
    };
    QList<StageLine> stageLines_;

    ResultView* result_ = nullptr;

    RoundedCard* warnings_ = nullptr;
    QList<QLabel*> warningLines_;

    QWidget* logSection_ = nullptr;
    QToolButton* logToggle_ = nullptr;
    RoundedCard* logFrame_ = nullptr;
    QListView* logView_ = nullptr;
    BuildLogModel* logModel_ = nullptr;
    int logLinesSeen_ = -1;
};

} // namespace quelm
