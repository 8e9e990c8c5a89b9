#pragma once

// The state of one Big Picture screen and everything it does with it: appearing and disappearing,
// the controller hooks, the update offer, leaving Big Picture, the shelves and the selection, the one
// pad handler with its layers, the keyboard map, the top bar's items, the hints and the power question.
// The screen (BigPictureView) owns one, draws from `changed` and forwards clicks; nothing here knows a
// widget.

#include "bigpicture/BigPictureTypes.h"
#include "input/PadEvent.h"
#include "library/GameEntry.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class AppState;
class BPGamePageModel;
class BPSectionsModel;
class ArtworkStore;
class ControllerInput;
class GuideOverlay;
class LibraryStore;

// What Big Picture asks of the program above it (the app object's updater and quit path), handed in
// by the window root.
struct BigPictureHooks {
    // Quits the program (its own question first while a native build runs).
    std::function<void()> quitApp;
    // The version of the update on offer; none while there is none.
    std::function<std::optional<QString>()> offeredVersion;
    // The version last dismissed in Big Picture (kept in memory by the updater), and its writer.
    std::function<std::optional<QString>()> dismissedVersion;
    std::function<void(std::optional<QString>)> setDismissedVersion;
    // The update overlay's content: the release on offer (or, while the phase is failed, the release
    // that failed) with the phase; none without either. Without it the overlay shows `offeredVersion`.
    std::function<std::optional<BPUpdateOffer>()> updateOffer;
    // Install the release now; skip its version.
    std::function<void()> installUpdate;
    std::function<void()> skipUpdate;
};

// Every field of the screen's state with its initial value. Each is changed only by the operations of
// BigPictureModel; tests write fields directly and then call `notify`.
struct BigPictureState {
    QUuid me = QUuid::createUuid();
    QHash<QString, int> itemIndex; // shelf id -> remembered position (missing: 0)
    bool prelaunch = false;
    std::optional<QUuid> pageGame; // the open page's game: the page follows it, not a position
    BPLaunchRow launchFocus = BPLaunchRow::play;
    std::optional<BPLaunchStatus> launchStatus;
    int launchDirection = 1;
    std::optional<BPLaunchTop> launchTop;
    // How many steps the page's tab is scrolled down by the pad (tabs without rows to choose: their
    // content may be taller than the screen).
    int pageScroll = 0;
    std::optional<QUuid> confirmQuitID;
    std::optional<BPTopItem> topFocus;
    bool confirmPowerOff = false;
    bool shown = false;
    BPTab tab = BPTab::play;
    int configTick = 0;
    bool controllerTest = false;
    bool focused = false;
    BPSection section = BPSection::games;
    std::optional<QString> consoleFilter;
    bool picker = false;
    int pickerIndex = 0;
    int settingsIndex = 0;
    std::optional<BPSettingRow> settingsMenu;
    int settingsMenuIndex = 0;
    int gridColumns = 5;
    int settingsTick = 0;
    int socialIndex = 0;
    bool guideOpen = false;
    int profileGroup = 0;
    std::optional<int> profileShot;
    bool profileViewer = false;
    bool profileDelete = false;
    bool updateOpen = false;
    int guideIndex = 0;
    // The screenshot the delete confirmation showed when it opened: the one A moves to the Trash.
    std::optional<QUrl> profileDeleteURL;
};

class BigPictureModel : public QObject {
    Q_OBJECT
public:
    using Hints = BPHints;

    // The delays of the update offer and of the full-screen keeper, and the clock's period.
    static constexpr double kOfferDelay = 1.2;
    static constexpr double kReassertAfterActivation = 0.6;
    static constexpr double kReassertAfterScreenChange = 1.0;
    static constexpr double kClockPeriod = 30.0;

    // Reads the remembered section and settings row once. `artwork` may be absent (no covers, no tints).
    BigPictureModel(LibraryStore& library, AppState& appState, ControllerInput& controller,
                    ArtworkStore* artwork = nullptr, QObject* parent = nullptr);
    ~BigPictureModel() override;

    void setHooks(BigPictureHooks hooks) { hooks_ = std::move(hooks); }
    // The in-game guide that quits running games (the quit question's A); absent, A only closes it.
    void setGuide(GuideOverlay* guide);

    const BigPictureState& state() const { return state_; }
    // For tests: direct access to the fields, then `notify`.
    BigPictureState& mutableState() { return state_; }
    void notify();
    // How many steps the shown tab's content can scroll (told by the view; 0 when it fits).
    void setPageScrollSteps(int steps);
    int pageScrollSteps() const { return pageScrollSteps_; }

    LibraryStore& library() const { return library_; }
    AppState& appState() const { return appState_; }
    ControllerInput& controller() const { return controller_; }

    // ---- Lifecycle --------------------------------------------------------------------------------
    void onAppear();
    void onDisappear();
    // The controller's background test: the window is really visible and no running game is in front.
    bool acceptsInBackground() const;
    void offerUpdate();
    // The updater's release changed; `version` none when there is no release any more.
    void releaseChanged(const std::optional<QString>& version);
    void rememberSection(BPSection section);
    void rememberSettingsIndex(int index);
    // Runs `action` with the app state `seconds` from now on the scheduler (the full-screen keeper).
    void reassertFullScreen(double seconds, std::function<void(AppState&)> action);
    void exitBigPicture();

    // ---- Shelves and selection --------------------------------------------------------------------
    QList<Shelf> shelves() const;
    std::optional<Selection> selection(const QList<Shelf>& shelves) const;
    std::optional<Selection> selection() const { return selection(shelves()); }
    void moveSelection(int step, const Selection& selection);

    // ---- Pad dispatch and keyboard ----------------------------------------------------------------
    void handle(PadEvent event);
    QList<BPTopItem> topItems() const;
    void switchSection(int step);
    void selectSection(BPSection section);
    // A key press (Qt key code and its characters, phases down and repeat). True when it was mapped
    // and handled; every other key is left to the system.
    bool keyPress(int key, const QString& text);
    // The pad event a key maps to, if any (exposed for the view's key filter and the tests).
    static std::optional<PadEvent> padEventForKey(int key, const QString& text);

    // ---- The game page ----------------------------------------------------------------------------
    BPGamePageModel& page() const { return *page_; }

    // ---- The sections beside the games grid, and the grid's columns and clicks -------------------
    BPSectionsModel& sections() const { return *sections_; }

    // ---- Update overlay ---------------------------------------------------------------------------
    // The overlay's content now; none when nothing is on offer.
    std::optional<BPUpdateOffer> updateOffer() const;
    bool gameRunning() const;

    // ---- Click actions ----------------------------------------------------------------------------
    void exitAction() { exitBigPicture(); }
    void powerAction();
    void tapTab(BPSection section) { selectSection(section); }

    // ---- What the screen shows --------------------------------------------------------------------
    // The accent colour of the screen for a selection (cover tint, console maker, Palette.blue).
    QColor accent(const std::optional<Selection>& selection) const;
    Hints hints(const std::optional<Selection>& selection) const;
    // The clock text now: the short time in the interface language's locale.
    static QString clockText();
    // The controller status lines: the controller's name (none without a controller) and the d-pad line.
    std::optional<QString> controllerLine() const;
    // The version of the update on offer now (through the hooks); none when there is none.
    std::optional<QString> offeredVersion() const;
    // The quit question's game, only while `confirmQuitID` names a game of the library.
    std::optional<GameEntry> quitQuestionGame() const;

Q_SIGNALS:
    // Any field changed (after each operation, once).
    void changed();
    // The top bar's clock should be drawn again.
    void clockTick();

private:
    void handleGuide(PadEvent event);
    void handlePower(PadEvent event);
    void handleTopBar(PadEvent event);
    void handleQuitQuestion(PadEvent event);
    void handleEmptyPage(PadEvent event);
    void handleGrid(PadEvent event, const Selection& selection);
    void handleUpdate(PadEvent event);
    void libraryChanged();
    void coversChanged();
    void cancelTimers();

    LibraryStore& library_;
    AppState& appState_;
    ControllerInput& controller_;
    QPointer<ArtworkStore> artwork_;
    // The selected game's cover as the screen last heard of it (game, picture, square or not).
    struct ShownCover {
        QUuid game;
        qint64 picture = 0;
        bool square = false;
        friend bool operator==(const ShownCover&, const ShownCover&) = default;
    } shownCover_;
    BigPictureHooks hooks_;
    BigPictureState state_;
    QPointer<GuideOverlay> guide_;
    int pageScrollSteps_ = 0;
    QList<Scheduler::TimerId> timers_;
    Scheduler::TimerId clockTimer_ = 0;
    Scheduler* timerScheduler_ = nullptr;
    std::unique_ptr<BPGamePageModel> page_;
    std::unique_ptr<BPSectionsModel> sections_;
};

} // namespace quelm
