#pragma once

// Quitting a game from the guide, Big Picture or the game page, and restarting it.

#include "library/GameEntry.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

namespace quelm {

class GuideShared;
class GuideCapsule;
class GuidePause;
class GuideStates;

// Ends a game's application: the polite request (RPCS3 is killed, OpenEmu's windows are closed first),
// a confirm press on its closing question, the question handed to the user when it stays, the forced
// end; then the session closes. Part of the guide, which owns it; main thread.
class GuideQuit : public QObject {
    Q_OBJECT
public:
    static constexpr double kQuitRequestDelay = 0.8;
    static constexpr double kQuitStep = 0.25;
    static constexpr double kConfirmAfter = 0.6;
    static constexpr int kConfirmTries = 6;
    static constexpr double kForceAfter = 4.0;
    static constexpr double kForceAfterConfirm = 15.0;
    static constexpr double kHandOverAfter = 2.5;
    static constexpr double kHandOverDelay = 0.15;
    static constexpr double kUnseenQuestionLimit = 90.0;
    static constexpr double kKeptGameLimit = 15.0;
    static constexpr double kFirstQuitCheck = 12.0;
    static constexpr double kLastQuitCheck = 16.0;
    static constexpr double kOpenEmuCloseWait = 1.2;
    static constexpr double kRestartDelay = 1.5;

    GuideQuit(GuideShared& shared, GuideCapsule& capsule, GuidePause& pausing, GuideStates& states);

    // When the quit under way began (none when there is none).
    const std::optional<Date>& quitStarted() const { return quitStarted_; }
    // The quit under way: whether its question was handed to the user, and the confirm presses tried.
    bool handedOver() const { return handedOver_; }
    int confirmTries() const { return confirmTries_; }

    // Ends the game's application: a confirm press on its closing question, the question handed to the
    // user when it stays, force after 4 s (15 s once a press worked), kill at 12 and 16 s; then the
    // session closes and `then` runs. Nothing while a resume or a quit is under way.
    void quit(const RunningApp& app, const GameEntry& game, std::function<void()> then);
    // The Quit item: quits the session's game, then shows its page and brings the program back.
    void quitCurrentGame();
    // How Big Picture and the game page quit a running game: nothing while the guide is leaving or the
    // game has no running session; its completion closes the sessions and brings the program back.
    void quitGame(const QUuid& gameID);
    // Stops watching the quit and leaves the application running.
    void abandonQuit();
    // The settings page's restart: saves the state when it can, quits, and launches the game again.
    void restartGame();

Q_SIGNALS:
    void quitStartedChanged();

private:
    void setQuitStarted(std::optional<Date> when);
    void requestTermination(const RunningApp& app, std::function<void()> then);
    void quitWatchStep(const RunningApp& app, const Date& requested, std::function<void()> then, int token, bool first);
    void evaluateQuitStep(const RunningApp& app, const Date& requested, std::function<void()> then, int token,
                          bool questionShowing, bool seeing);
    void handQuitToUser(const RunningApp& app, int token);
    void scheduleQuitChecks(const RunningApp& app, const Date& requested, std::function<void()> then, int token);
    void quitCheck(const RunningApp& app, const Date& requested, std::function<void()> then, int token, bool last);
    void finishQuit(std::function<void()> then);
    void showClosingCapsule(const Date& since, std::optional<double> forceAfter, const RunningApp& app);
    void showQuestionCapsule(const RunningApp& app);
    void relaunchAfterQuit(const GameEntry& game, bool saved);

    GuideShared& shared_;
    GuideCapsule& capsule_;
    GuidePause& pausing_;
    GuideStates& states_;
    std::optional<Date> quitStarted_;
    int quitToken_ = 0;
    QString quittingTitle_;
    bool handedOver_ = false;
    int confirmTries_ = 0;
    bool confirmPressed_ = false;
    std::optional<Date> questionGoneSince_;
    QSet<std::uint32_t> quitWindowsBefore_;
};

} // namespace quelm
