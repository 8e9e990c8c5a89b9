#pragma once

// The Home tab's getting-started checklist: six first steps that tick themselves from the live system
// (the controller's access, the emulators found, the library, two flags other screens set), each open
// step leading to where it is done, and the card hidden for good on request.

#include "library/GameEntry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

class AppState;
class LibraryStore;

namespace GettingStarted {

enum class Step { controller, emulator, game, play, menu, bigPicture };

// The six steps in the order of the list.
const QList<Step>& steps();
// "controller", "emulator", "game", "play", "menu", "bigPicture".
QString rawValue(Step step);
// Exactly the six raw values give a step.
std::optional<Step> stepFromRaw(const QString& raw);
// Translated when asked.
QString title(Step step);
QString hint(Step step);
// The symbol of an open step (a done one shows "checkmark.circle.fill").
QString icon(Step step);
// The stored flag "gettingStarted." + the raw value (absent reads as false).
bool isDone(Step step);

// The setting that hides the card for good.
inline QString hideKey() { return QStringLiteral("hideGettingStarted"); }

// Whether the emulator finder knows the application of some emulator of the table (stops at the
// first). The finder keeps its answers, so only the first question per emulator may touch the disk.
bool anyEmulatorFound();
// How many emulators of the table have their application found.
int countEmulators();
// Whether some game was played: the first game with a session count of at least 1 or, failing that,
// a play time above 0 (the count of a game is looked at before its time).
bool somethingPlayed(const QList<GameEntry>& games);

} // namespace GettingStarted

// The checklist's state and operations behind the card. Completion is asked of the live system each
// time; `changed` tells the card to draw again (the library or the app-wide state published, the
// emulator answer came, the program became active, the card was hidden).
class GettingStartedChecklist : public QObject {
    Q_OBJECT
public:
    using Step = GettingStarted::Step;

    // `hidden` starts from the "hideGettingStarted" setting.
    GettingStartedChecklist(LibraryStore* library, AppState* appState, QObject* parent = nullptr);

    bool isComplete(Step step) const;
    // The done steps in list order, and their count.
    QList<Step> doneSteps() const;
    int doneCount() const { return int(doneSteps().size()); }
    bool allDone() const { return doneCount() == int(GettingStarted::steps().size()); }

    bool emulatorFound() const { return emulatorFound_; }
    int tick() const { return tick_; }
    bool hidden() const { return hidden_; }

    // The card came on screen: the emulator answer is asked once the event loop turns.
    void appear();
    // The program became active: the emulator answer is asked again at once and the card redrawn.
    void becameActive();
    // What an open step's row does; a done step's row does nothing.
    void perform(Step step);
    // Hides the card for good.
    void hide();

    // How the `bigPicture` step switches Big Picture on (the host hands the window's switch); without
    // one, the app-wide state is set directly.
    std::function<void()> enterBigPicture;

Q_SIGNALS:
    void changed();

private:
    void setEmulatorFound(bool found);

    QPointer<LibraryStore> library_;
    QPointer<AppState> appState_;
    bool emulatorFound_ = false;
    int tick_ = 0;
    bool hidden_ = false;
};

} // namespace quelm
