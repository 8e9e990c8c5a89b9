/*
 * Backs the getting-started checklist with six steps described by a fixed table, whose rows give
 * each step's raw key, display texts and symbol. Free functions translate between steps and raw
 * keys, and probe the emulator finder, stored flags and the game list. GettingStartedChecklist
 * combines these into per-step completion, asked afresh at each call. It relays library signals,
 * app-state signals and program activation as its single changed signal, caches only the emulator
 * answer, and persists the hidden state under the hide setting.
 */
#include "feedback/GettingStarted.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/Controllers.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace quelm {

namespace GettingStarted {

namespace {
// Static description of a step: the raw key used in stored flags, the English title and hint
// passed through localization, and the symbol name.
struct StepRow {
    Step step;
    const char* raw;
    const char* title;
    const char* hint;
    const char* icon;
};
constexpr StepRow kRows[] = {
    {Step::controller, "controller", "Allow the controller", "Input Monitoring, in Settings → Permissions",
     "lock.shield.fill"},
    {Step::emulator, "emulator", "Install an emulator", "One click in Essentials", "shippingbox.fill"},
    {Step::game, "game", "Add your first game", "Drop it on the Games tab", "plus.rectangle.on.folder.fill"},
    {Step::play, "play", "Play a game", "A game's page → Play", "play.fill"},
    {Step::menu, "menu", "Open the in-game menu", "During a game: hold View, press Menu", "rectangle.on.rectangle"},
    {Step::bigPicture, "bigPicture", "Try Big Picture", "Menu on the controller, or ⌘⇧B", "tv.fill"},
};
// Indexes by the enum's underlying value, so kRows must list the steps in declaration order:
// controller is row 0 and bigPicture is row 5.
const StepRow& row(Step step) { return kRows[int(step)]; }
} // namespace

const QList<Step>& steps() {
    static const QList<Step> kSteps{Step::controller, Step::emulator, Step::game,
                                    Step::play,       Step::menu,     Step::bigPicture};
    return kSteps;
}

QString rawValue(Step step) { return QString::fromLatin1(row(step).raw); }

// Exact, case-sensitive match against the raw keys, so "Menu" gives no step.
std::optional<Step> stepFromRaw(const QString& raw) {
    for (const StepRow& r : kRows)
        if (raw == QLatin1String(r.raw)) return r.step;
    return std::nullopt;
}

QString title(Step step) { return localized(QString::fromUtf8(row(step).title)); }
QString hint(Step step) { return localized(QString::fromUtf8(row(step).hint)); }
QString icon(Step step) { return QString::fromLatin1(row(step).icon); }

bool isDone(Step step) {
    // The key is the prefix plus the raw value, e.g. "gettingStarted.menu" for the menu step.
    return UserDefaults::standard().boolValue(QStringLiteral("gettingStarted.") + rawValue(step));
}

bool anyEmulatorFound() {
    // Returns at the first emulator whose application the lookup finds, unlike countEmulators,
    // which checks every entry.
    for (auto it = Emulators::all().cbegin(); it != Emulators::all().cend(); ++it)
        if (Emulators::lookup().appPath(it.key())) return true;
    return false;
}

int countEmulators() {
    int found = 0;
    for (auto it = Emulators::all().cbegin(); it != Emulators::all().cend(); ++it)
        if (Emulators::lookup().appPath(it.key())) ++found;
    return found;
}

bool somethingPlayed(const QList<GameEntry>& games) {
    for (const GameEntry& game : games) {
        // Both fields are optional and are read only when present, so a game with 0 sessions but
        // 12 seconds of play still counts.
        if (game.sessionCount && *game.sessionCount >= 1) return true;
        if (game.playSeconds && *game.playSeconds > 0) return true;
    }
    return false;
}

} // namespace GettingStarted

GettingStartedChecklist::GettingStartedChecklist(LibraryStore* library, AppState* appState, QObject* parent)
    : QObject(parent),
      library_(library),
      appState_(appState),
      hidden_(UserDefaults::standard().boolValue(GettingStarted::hideKey())) {
    // Every source of change is forwarded as changed. A null store or state leaves that source
    // unwired, and the steps that depend on the store then read as open.
    if (library) connect(library, &LibraryStore::gamesChanged, this, &GettingStartedChecklist::changed);
    if (appState) {
        connect(appState, &AppState::tabChanged, this, &GettingStartedChecklist::changed);
        connect(appState, &AppState::bigPictureChanged, this, &GettingStartedChecklist::changed);
        connect(appState, &AppState::settingsChanged, this, &GettingStartedChecklist::changed);
    }
    // Activation reruns the emulator probe synchronously through becameActive.
    NotificationCenter::defaultCenter().observe(appDidBecomeActiveName(), this, [this] { becameActive(); });
}

bool GettingStartedChecklist::isComplete(Step step) const {
    switch (step) {
    // Asked of the controller service at each call, so access granted in system settings shows on
    // the next redraw.
    case Step::controller: return ControllerService::shared().inputMonitoringAccess() == InputAccess::granted;
    // The cached answer, which stays false until the posted probe from appear or a call to
    // becameActive has run.
    case Step::emulator: return emulatorFound_;
    case Step::game: return library_ && !library_->games().isEmpty();
    case Step::play: return library_ && GettingStarted::somethingPlayed(library_->games());
    case Step::menu:
    case Step::bigPicture: return GettingStarted::isDone(step);
    }
    // Reached only for a value outside the enumerators.
    return false;
}

QList<GettingStarted::Step> GettingStartedChecklist::doneSteps() const {
    QList<Step> done;
    for (Step step : GettingStarted::steps())
        if (isComplete(step)) done.append(step);
    return done;
}

void GettingStartedChecklist::appear() {
    // Deferred to the event loop so the probe does not run while the card is being set up.
    // setEmulatorFound emits changed only if the answer differs.
    postTo(this, [this] { setEmulatorFound(GettingStarted::anyEmulatorFound()); });
}

void GettingStartedChecklist::becameActive() {
    emulatorFound_ = GettingStarted::anyEmulatorFound();
    // tick_ grows at every activation, so a view that watches it redraws even when no step
    // changed.
    ++tick_;
    Q_EMIT changed();
}

void GettingStartedChecklist::setEmulatorFound(bool found) {
    if (emulatorFound_ == found) return;
    emulatorFound_ = found;
    Q_EMIT changed();
}

void GettingStartedChecklist::perform(Step step) {
    if (isComplete(step)) return;
    switch (step) {
    case Step::controller:
        if (appState_) appState_->setSettings(SettingsSection::permissions);
        break;
    case Step::emulator:
        if (appState_) appState_->setTab(AppTab::essentials);
        break;
    case Step::game:
    case Step::play:
    case Step::menu:
        if (appState_) appState_->setTab(AppTab::games);
        break;
    case Step::bigPicture:
        // A host-supplied callback takes priority over setting the app-wide flag.
        if (enterBigPicture)
            enterBigPicture();
        else if (appState_)
            appState_->setBigPicture(true);
        break;
    }
}

void GettingStartedChecklist::hide() {
    // A second call neither writes the setting again nor emits.
    if (hidden_) return;
    hidden_ = true;
    UserDefaults::standard().set(GettingStarted::hideKey(), true);
    Q_EMIT changed();
}

} // namespace quelm
