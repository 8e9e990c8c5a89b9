#pragma once

#include "guide/GuideCapsule.h"
#include "guide/GuideShared.h"
#include "input/PadEvent.h"
#include "input/PadPulse.h"
#include "library/GameEntry.h"
#include "library/LaunchGuide.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QImage;

namespace quelm {

class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class GuidePause;
class GuidePlacement;
class GuideQuit;
class GuideScreenshots;
class GuideStates;
class LibraryStore;

// The page the guide panel shows.
enum class GuidePage { menu, info, settings, controller };

// A row of the guide menu, in menu order.
enum class GuideItem { resume, saveState, loadState, screenshot, info, settings, library, quit };
// The eight rows in menu order, and a row's title (translated).
const QList<GuideItem>& allGuideItems();
QString guideItemTitle(GuideItem item);

class GuideOverlay;

using GuidePanelFactory = std::function<std::unique_ptr<GuidePanel>(GuideOverlay&)>;

// The in-game guide. One object, owned by the app object and handed to those that use it, holds the
// session the guide is open over, the menu's page, selection and status line, and the games whose
// launch it followed; its published fields have change signals and its panel is a GuidePanel. It wires
// the controller's hooks and the hot key to the guide and owns the guide's parts, each reachable from it
// and each handed, when it is made, what the parts share (GuideShared, with the guide's moves that they
// ask for: GuideMoves) and the other parts it uses:
//   - capsule(): the capsule over the game, the launch hints, the controller hint and the hidden pointer
//     (GuideCapsule);
//   - pausing(): pausing the game's process while the panel is shown, and resuming it (GuidePause);
//   - states(): saving and loading states, and the state loaded once a continued game shows (GuideStates);
//   - screenshots(): the Share button's and the menu's screenshots (GuideScreenshots);
//   - quitting(): quitting a game and restarting it (GuideQuit);
//   - placement(): placing a launched game's window under the curtain, and cancelling a launch
//     (GuidePlacement).
// Acting on a running emulator from outside goes through the toolkit: GameWindows, WindowControl,
// EmulatorMenus and GameProcess. Main thread unless said otherwise.
//
// The guide is also what the library's launch sequence asks of it (LaunchGuide): resuming a paused game,
// following a launched one, placing its window and loading its save state once its window shows.
class GuideOverlay : public QObject, public LaunchGuide, public GuideMoves {
    Q_OBJECT
    Q_PROPERTY(int page READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(int selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(bool confirmQuit READ confirmQuit NOTIFY confirmQuitChanged)
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged)
public:
    // The delays of the guide, in seconds.
    static constexpr double kMessagingTimeout = 0.5;
    static constexpr double kFrontAgainDelay = 0.05;
    static constexpr double kFrontLogDelay = 0.4;
    static constexpr double kForwardDelay = 0.15;
    static constexpr double kForwardRetry = 0.25;
    static constexpr int kForwardAttempts = 10;
    static constexpr double kSettingsMenuDelay = 0.4;
    // How long the game runs on after the capsule left the screen, before it is paused under the panel.
    static constexpr double kCapsuleGoneDelay = 0.1;

    explicit GuideOverlay(QObject* parent = nullptr);
    // Resumes what it paused and gives the pointer back when this guide hid it.
    ~GuideOverlay() override;

    // ---- The guide's parts ----

    GuideCapsule& capsule() const { return *capsule_; }
    GuidePause& pausing() const { return *pausing_; }
    GuideStates& states() const { return *states_; }
    GuideScreenshots& screenshots() const { return *screenshots_; }
    GuideQuit& quitting() const { return *quitting_; }
    GuidePlacement& placement() const { return *placement_; }

    // ---- Published state ----

    GuidePage page() const { return page_; }
    int pageIndex() const { return int(page_); }
    int selection() const { return selection_; }
    bool confirmQuit() const { return confirmQuit_; }
    const std::optional<QString>& toast() const { return shared_->toast(); }
    QString toastText() const { return toast().value_or(QString()); }
    void setToast(std::optional<QString> text) { shared_->setToast(std::move(text)); }
    const std::optional<GuideSession>& session() const { return shared_->session(); }
    bool hasSession() const { return session().has_value(); }
    const PadPulse& settingsPad() const { return settingsPad_; }
    const QList<GuideItem>& items() const { return allGuideItems(); }

    // What the guide's parts share: the session, the panel, the games whose launch it followed…
    GuideShared& shared() const { return *shared_; }
    const QHash<qint64, QUuid>& launched() const { return shared_->launched(); }
    bool leaving() const { return shared_->leaving(); }
    // How the panel is made (the app object installs the window; until then the menu cannot show).
    void setPanelFactory(GuidePanelFactory factory) { panelFactory_ = std::move(factory); }
    GuidePanel* panel() const { return shared_->panel(); }
    bool panelVisible() const { return shared_->panelVisible(); }

    // ---- Start and lifecycle ----

    // Keeps the five stores (replacing those of an earlier call), watches the ends of applications (once),
    // sets the accessibility time-out, and installs the controller's hooks and the hot key's action.
    void start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
               ControllerInput* controller);
    int startCount() const { return starts_; }
    LibraryStore* library() const { return shared_->library(); }
    AppState* appState() const;
    ControllerInput* controller() const { return shared_->controller(); }
    ArtworkStore* artwork() const;
    BuildStore* buildStore() const;
    // An application ended (`pid` absent when the notice named none).
    void appTerminated(std::optional<qint64> pid);

    // ---- Opening and closing the panel ----

    // Control+Escape and the controller's chord. Pressed while the library is still being read (just
    // after the start), a press waits for it: a game an earlier run left running is only known once the
    // library has taken it back.
    void hotKeyPressed();
    void toggle();
    void showMenu(const GameEntry& game, const RunningApp& app, const Date& start);
    void hideMenu() override;
    // Opens the guide on its controller page (from the controller hint).
    void openControllerHelp();
    // Whether the panel is on its way over the game (the capsule left the screen, the game draws again
    // where it was); presses meanwhile do nothing.
    bool opening() const { return opening_; }

    // ---- The menu ----

    void handlePad(PadEvent event);
    void activate(GuideItem item);
    void moveSelection(int step);
    void setSelection(int index);
    void setPage(GuidePage page);
    QString itemSubtitle(GuideItem item) const;
    void confirmControllerSetup();
    void resumeToEmulatorSettings();
    void openEmulatorSettings(qint64 pid);
    void returnToApp() override;
    void openGamePage(const GameEntry& game) override;

    // ---- As the library's launch guide ----

    void thaw(qint64 pid, bool waitForRelease, std::function<void()> then) override;
    void watchLaunch(const RunningApp& app) override;
    void gameLaunched(const RunningApp& app, std::optional<QUuid> gameID) override;
    bool hasGameWindow(qint64 pid) override;
    bool showsGame(const RunningApp& app) override;
    void moveMouseToAppScreen() override;
    void raiseMainWindow(qint64 pid) override;
    void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain) override;
    bool seesWindows() override;

Q_SIGNALS:
    void pageChanged();
    void selectionChanged();
    void confirmQuitChanged();
    void toastChanged();
    void sessionChanged();
    void settingsPadChanged();

private:
    void setConfirmQuit(bool on);
    // Pauses the game in front and opens the panel over it (on its controller page when asked), once
    // the capsule and the controller hint are off the screen.
    void openOverGame(bool controllerPage);
    void openOverGameNow(bool controllerPage);
    void bringAppForward(int attempt);
    enum class HeldPress { hotKey, chord };
    // Holds `press` while the library is being read; false when it can be handled now.
    bool holdUntilLibraryRead(HeldPress press);
    void releaseHeldPress();

    QPointer<ArtworkStore> artwork_;
    QPointer<AppState> appState_;
    QPointer<BuildStore> store_;
    int starts_ = 0;

    GuidePage page_ = GuidePage::menu;
    int selection_ = 0;
    bool confirmQuit_ = false;
    PadPulse settingsPad_;
    bool quitWatch_ = false;
    bool opening_ = false;
    GuidePanelFactory panelFactory_;
    std::optional<HeldPress> heldPress_;
    QMetaObject::Connection libraryRead_;

    std::unique_ptr<GuideShared> shared_;
    std::unique_ptr<GuideCapsule> capsule_;
    std::unique_ptr<GuidePause> pausing_;
    std::unique_ptr<GuideStates> states_;
    std::unique_ptr<GuideScreenshots> screenshots_;
    std::unique_ptr<GuideQuit> quitting_;
    std::unique_ptr<GuidePlacement> placement_;
};

} // namespace quelm
