#pragma once

// Placing a launched game's window, under the calibration curtain, and cancelling a launch.

#include "platform/RunningApplications.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class GuideShared;
class GuideCapsule;

// The window of the calibration curtain, as the guide drives it: made once (by the factory the app
// object installs) and reused. It covers a screen above every other window (a full-screen game's
// included), takes clicks (its button cancels the launch) and never the keyboard.
class GuideCurtain {
public:
    virtual ~GuideCurtain();
    // Covers `screen` (global display space), fully opaque, in front whether or not the program is active.
    virtual void show(const QRectF& screen) = 0;
    // Fades it to transparent over `seconds` (the guide takes it away once the fade is over).
    virtual void fade(double seconds) = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
};
// The curtain is handed the placement that shows it: its button cancels the launch through it.
class GuidePlacement;
using GuideCurtainFactory = std::function<std::unique_ptr<GuideCurtain>(GuidePlacement&)>;

// Puts a launched game's window on the program's screen (with several screens) and in full screen,
// under the curtain when asked: a background worker looks at the window three times and moves it; a
// question the game asks at start is handed to the user. Cancelling a launch calls all of it off and
// ends the game's application. Part of the guide, which owns it; main thread unless said otherwise.
class GuidePlacement : public QObject {
    Q_OBJECT
public:
    static constexpr double kFirstWindowLimit = 90.0;
    static constexpr double kFirstWindowPoll = 0.3;
    static constexpr double kMoveTriesLimit = 30.0;
    static constexpr double kSmallWindowPoll = 0.4;
    static constexpr double kGoodCheckPoll = 0.5;
    static constexpr int kGoodChecks = 3;
    static constexpr double kAfterMove = 0.8;
    static constexpr double kFullScreenInterval = 2.5;
    static constexpr double kAfterLook = 0.9;
    static constexpr double kQuestionPoll = 0.4;
    // How many times a question is put back in front of its emulator's game window.
    static constexpr int kQuestionFronts = 20;
    // How long after its first window a launched emulator's windows are watched for a question or an
    // error of its own, even when its window needs no placing (it made itself full screen).
    static constexpr double kQuestionWatch = 30.0;
    static constexpr double kForwardPoll = 0.5;
    static constexpr int kForwardTries = 4;
    static constexpr double kCurtainFade = 0.45;
    static constexpr double kCancelledToast = 1.8;
    static constexpr double kOpenEmuStopWait = 1.0;
    static constexpr double kStopForceAfter = 4.0;

    GuidePlacement(GuideShared& shared, GuideCapsule& capsule);
    // Tells its background worker to stop.
    ~GuidePlacement() override;

    // The application whose window is being placed after a launch; null when none.
    RunningApp placingApp;
    // Clears `placingApp` when it is `app` (the same process).
    void forgetPlacingApp(const RunningApp& app);
    // The process whose start-up question has been handed to the user (kept with what the parts share).
    std::optional<qint64> launchQuestionPID() const;
    // Its emulator's name, as the question's capsule says it; empty when no question is handed over.
    QString launchQuestionName() const;
    // What the question handed over is about: starting the game, or ending it (asked while its window
    // was being closed, or while the guide quits it). Its capsule and Big Picture say so, and B cancels
    // only a launch.
    enum class QuestionAbout { starting, quitting };
    QuestionAbout launchQuestionAbout() const { return launchQuestionAbout_; }
    // What the capsule of a question about `about` says, filled with the emulator's `name`.
    static QString questionText(QuestionAbout about, const QString& name);
    // The game in `pid` is being ended: a close of its window was asked, or the guide quits it
    // (`byGuide`: the quit then answers or hands over the questions itself). A question it asks from now
    // on is a question to quit.
    void gameClosing(qint64 pid, bool byGuide);
    // Whether the game in `pid` is being ended by the guide's quit.
    bool quitByGuide(qint64 pid) const { return closing_.value(pid, false); }

    // Puts the game's window on the program's screen (with several screens) and in full screen, under
    // the curtain when asked; returns at once, the work goes on in the background.
    void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain);
    // Activates the game (up to four attempts, 0.5 s apart), then lowers the curtain.
    void bringGameForward(const RunningApp& app, int attempt);
    // The placement's start-up question (asked by its background worker, on the main thread): handed
    // to the user (the curtain down, the question's window raised above the game with the keyboard, the
    // question's capsule up, the game's play time held), and over (the curtain up again). `window`: the
    // question's window as the window list shows it, and `title` its title, when known; a question that
    // is the emulator's report that it could not load the game ends the start once it is answered.
    void showLaunchQuestion(qint64 pid, const QString& name, std::optional<std::uint32_t> window = std::nullopt,
                            const QString& title = QString());
    void endLaunchQuestion(qint64 pid, std::optional<QRectF> target, const RunningApp& app);
    // While the placement watches a launched game for questions, the requests to close its windows are
    // watched too (a question asked then is about quitting).
    void watchCloseRequests(qint64 pid);
    void stopWatchingCloseRequests(qint64 pid);

    // The curtain: its window (made at its first showing), whether it is up, and its token.
    GuideCurtain* curtain() const { return curtain_.get(); }
    bool curtainVisible() const { return curtain_ && curtain_->isVisible(); }
    void setCurtainFactory(GuideCurtainFactory factory) { curtainFactory_ = std::move(factory); }
    // Shows the curtain over `screen` (global display space), and fades it out.
    void showCurtain(const QRectF& screen);
    void hideCurtain();

    // Whether `app`'s game window shows the game (its title names it) rather than its emulator's own screen.
    static bool showsGame(const RunningApp& app);

    // Calls off the launch under way (the progress, the placement, a start-up question, the curtain)
    // and ends its application; false when there was nothing to cancel.
    bool cancelLaunch();

private:
    void stopLaunchingApp(const RunningApp& app);
    void showQuestionCapsule(qint64 pid);

    GuideShared& shared_;
    GuideCapsule& capsule_;
    QString launchQuestionName_;
    std::optional<std::uint32_t> launchQuestionWindow_;
    bool launchFailureReported_ = false; // the question is the emulator's report of a game it cannot load
    QuestionAbout launchQuestionAbout_ = QuestionAbout::starting;
    // The games being ended, by process: true when by the guide's quit.
    QHash<qint64, bool> closing_;
    QHash<qint64, int> closeWatches_; // the close-request observers, by process
    int curtainToken_ = 0;
    GuideCurtainFactory curtainFactory_;
    std::unique_ptr<GuideCurtain> curtain_;
    // Set when the guide goes: its background placement steps stop asking the main thread.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace quelm
