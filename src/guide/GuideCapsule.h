#pragma once

// What the guide shows over a running game: the status capsule, the launch hints, the controller hint
// and the hidden pointer.

#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QObject>
#include <QRectF>
#include <QSet>
#include <optional>

namespace quelm {

class GuideShared;

// What the status capsule over the game shows, and where.
struct GuideHUD {
    QString text;
    std::optional<QString> icon; // a symbol name
    bool combo = false; // shows the View + Menu pair
    bool busy = false;
    std::optional<Date> since; // shown as a running count of seconds
    std::optional<double> forceAfter; // seconds after `since`
    std::optional<QString> detail; // a second line
    QRectF screen; // the screen it is centred on (global display space)
};

// The controller hint over the game: the emulator it names, the screen it is centred on (global
// display space) and whether it is hidden, shown (fading in) or fading out.
enum class HintPhase { hidden, shown, fadingOut };
struct ControllerHint {
    QString emulator;
    QRectF screen;
    HintPhase phase = HintPhase::hidden;
};

// The capsule over the game (one at a time: a newer one replaces it, and a capsule shown for a time
// goes only when no other came since), the hints after a launch (the chord that opens the guide, then
// the Share button), the controller hint offered after a few pad presses in an emulator whose
// controller is not set up, and the pointer hidden over a running game until the mouse is used. Its
// published fields have change signals; the views follow them. Part of the guide, which owns it; main
// thread unless said otherwise.
class GuideCapsule : public QObject {
    Q_OBJECT
public:
    static constexpr double kLaunchHintDelay = 3.0;
    // A launch hint due while the program itself is in front (the game's window has not taken the
    // screen yet) waits for the game, looking again this often, up to this long after the launch.
    static constexpr double kHeldHintPoll = 0.5;
    static constexpr double kHeldHintLimit = 30.0;
    static constexpr double kHintShown = 9.0;
    static constexpr double kHintFadeIn = 0.3;
    static constexpr double kHintFadeOut = 0.25;
    static constexpr double kHintEarliest = 3.0;
    static constexpr double kHintLatest = 120.0;
    static constexpr int kHintPresses = 3;

    explicit GuideCapsule(GuideShared& shared);
    // Gives the pointer back when it hid it.
    ~GuideCapsule() override;

    // ---- The capsule ----

    const GuideHUD& hud() const { return hud_; }
    bool hudVisible() const { return hudVisible_; }
    int hudToken() const { return hudToken_; }
    // Shows `content` on the screen of `pid`'s game window (else the main screen); bumps the token.
    void showHUD(GuideHUD content, std::optional<qint64> pid);
    void hideHUD();
    // Hides the capsule when no other has been shown since the token was taken.
    void expireToast(int token);
    // Shows a capsule with a text and an icon for `seconds`.
    void showPlainCapsule(const QString& text, const QString& icon, double seconds, std::optional<qint64> pid);
    // Takes the capsule and the controller hint off the screen at once (the hint without its fade);
    // whether either was on it.
    bool leaveScreen();

    // ---- The launch hints ----

    // A game was launched in `app`: its hints come a moment later.
    void gameLaunched(const RunningApp& app);
    // The launch hints show only over the game itself: never while the guide is in front (nor once it
    // has been opened over the game: the player found it) or the program's own window is. A launch hint
    // due while the program is in front waits for the game to come forward (up to kHeldHintLimit after
    // the launch); a Share hint due then is left out. Over a game whose emulator asks a question they
    // wait until it is answered (the question's own capsule stays meanwhile).
    void showLaunchHint(const RunningApp& app);
    void showShareHint(const RunningApp& app);
    // The question of `pid`'s emulator was answered: a launch hint held back is shown now.
    void launchQuestionAnswered(qint64 pid);

    // ---- The controller hint ----

    const ControllerHint& controllerHint() const { return hint_; }
    // Whether the hint is on screen (shown or fading out).
    bool hintVisible() const { return hint_.phase != HintPhase::hidden; }
    // The processes for which the hint is over (shown, or ruled out).
    const QSet<qint64>& hintDone() const { return hintDone_; }
    // Inputs counted towards the hint, one count for all games.
    int hintPresses() const { return hintPresses_; }
    // A press of the pad (the controller's hook): counts towards the hint over the game in front.
    void padInputSeen();
    void showControllerHint(const RunningApp& app, const QString& emulatorID, const QString& name);
    void hideControllerHint();

    // ---- The pointer ----

    // Hides the pointer over a running game until the mouse is used.
    void hideCursorOverGame();
    // Gives the pointer back when it was hidden over a game; otherwise nothing.
    void showCursor();
    // The mouse monitor's call (any thread): showCursor() on the guide's thread.
    void showCursorFromMonitor();
    // Whether the pointer is hidden over a game, and the mouse monitor that gives it back meanwhile.
    bool cursorHiddenOverGame() const { return cursorHiddenOverGame_; }
    const std::optional<int>& cursorMonitor() const { return cursorMonitor_; }

Q_SIGNALS:
    void hudChanged();
    void hintChanged();

private:
    void setHudVisible(bool visible);
    // The launch hint, looked at again `waits` more times while the program is in front.
    void offerLaunchHint(const RunningApp& app, int waits);
    // Whether the guide has been opened over the game in `app`, and whether the game is what the player
    // sees now (neither the guide nor the program's own window in front).
    bool guideOpenedOver(const RunningApp& app) const;
    bool gameInFront() const;
    void setHintPhase(HintPhase phase);

    GuideShared& shared_;
    GuideHUD hud_;
    bool hudVisible_ = false;
    int hudToken_ = 0;
    RunningApp heldLaunchHint_; // the game whose launch hint waits for its emulator's question
    ControllerHint hint_;
    int hintToken_ = 0;
    QSet<qint64> hintDone_;
    int hintPresses_ = 0;
    bool cursorHiddenOverGame_ = false;
    std::optional<int> cursorMonitor_;
};

} // namespace quelm
