/*
 * Implements the per-game settings model. The constructor reads from the console's settings
 * support which rows apply; layout and controls then derive what is shown and what the pad can
 * focus. Every edit goes through setSettings, so changed fires once per real change. The game page
 * saves each change at once, while a sheet or the guide writes on disappear. appear loads the
 * entry's settings once and starts the 60 FPS lookup, whose answers are matched against
 * patchToken_. The Force 60 FPS pass hands a folder to the unlocker and, on success, writes fps60
 * into the library entry even after the view is gone.
 */
#include "emulators/GameSettingsModel.h"

#include "emulators/Emulators.h"
#include "emulators/FPSUnlocker.h"
#include "emulators/Quality.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

namespace quelm {

namespace {

// The preset one step up or down from `preset`, stopping at both ends.
QualityPreset stepped(QualityPreset preset, int step) {
    const QList<QualityPreset>& all = allQualityPresets();
    // indexOf gives -1 for a preset not in the list; the bound keeps any result in range, e.g. the
    // last index n-1 stepped up stays n-1, and -1 stepped down gives -2, clamped to 0.
    const qsizetype i = qBound<qsizetype>(0, all.indexOf(preset) + step, all.size() - 1);
    return all[i];
}

// The preset after `preset`, from maximum back to minimum.
QualityPreset cycled(QualityPreset preset) {
    const QList<QualityPreset>& all = allQualityPresets();
    // The last index plus one wraps to 0 through the modulo; an unknown preset (-1) also lands on
    // index 0.
    return all[(all.indexOf(preset) + 1) % all.size()];
}

} // namespace

FPSStatusLine fpsStatusLine(const std::optional<FPSPatch::Status>& status) {
    using Kind = FPSPatch::Status::Kind;
    if (status && status->kind == Kind::checking)
        return {FPSStatusLine::Kind::checking, localized(QStringLiteral("Looking for a 60 FPS patch for this game…"))};
    if (status && status->kind == Kind::available)
        return {FPSStatusLine::Kind::found, format(localized(QStringLiteral("60 FPS patch found: %@")), status->text)};
    // An unavailable answer with an empty reason falls through to the community line, like no
    // answer at all.
    if (status && status->kind == Kind::unavailable && !status->text.isEmpty())
        return {FPSStatusLine::Kind::unavailable,
                status->text + QLatin1Char(' ') +
                    localized(QStringLiteral("The game stays at its original frame rate."))};
    return {FPSStatusLine::Kind::community,
            localized(QStringLiteral("Community patch, made for some games only: Quelm looks for this game's one."))};
}

bool fpsAdviceShown(const GameSettings& settings, bool canLower) {
    // An unset quality counts as the default preset, so the advice can show before the user picks
    // one.
    return settings.fps60 && canLower && settings.quality.value_or(defaultQualityPreset()) != QualityPreset::minimum;
}

GameSettings switchedToMinimum(GameSettings settings) {
    settings.quality = QualityPreset::minimum;
    return settings;
}

GameSettingsModel::GameSettingsModel(const GameEntry& game, Host host, LibraryStore& library, AppState& appState,
                                     FPSUnlocker* unlocker, QObject* parent)
    : QObject(parent),
      game_(game),
      host_(std::move(host)),
      library_(&library),
      appState_(&appState),
      unlocker_(unlocker),
      console_(Console::find(game.consoleID)),
      pad_(host_.pad) {
    // For an unknown console the flags keep their defaults: only the HUD row counts as handled and
    // the emulator id stays empty.
    if (console_) {
        const Emulators::SettingsSupport support = Emulators::settingsSupport(*console_);
        emulatorID_ = support.emulatorID;
        emulatorName_ = support.emulatorName;
        fpsHandled_ = support.fps;
        widescreenHandled_ = support.widescreen;
        hudHandled_ = support.hud;
        qualityHandled_ = support.quality;
    }
    // A native build starting or ending changes unlockEnabled, so it is re-emitted as changed.
    if (unlocker_) connect(unlocker_, &FPSUnlocker::buildingChanged, this, &GameSettingsModel::changed);
}

GameSettingsModel::~GameSettingsModel() {
    // A sheet or guide destroyed while still shown writes its settings through disappear.
    if (shown_) disappear();
}

QColor GameSettingsModel::accent() const { return console_ ? color(console_->maker) : Palette::blue(); }

GameSettingsModel::Layout GameSettingsModel::layout() const {
    Layout l;
    const bool known = console_.has_value();
    const bool native = known && console_->engine == Engine::nxnative;
    l.cover = !host_.embedded;
    l.header = !host_.embedded;
    l.qualityRow = known && qualityHandled_;
    // Native builds get neither the quality row nor a note explaining its absence.
    if (!l.qualityRow && !native) l.qualityNote = Emulators::qualityNotHandledText(emulatorID_);
    l.fpsRow = known && fpsHandled_;
    l.fpsAdvice = l.fpsRow && !native;
    l.widescreen = known && widescreenHandled_;
    // An unknown console still shows the FPS counter row, since hudHandled_ defaults to true.
    l.showFPS = !known || hudHandled_;
    // The pass rebuilds the game: only where a build can run.
    l.force60Card = native && console_->id != QStringLiteral("switch2") && unlocker_ && unlocker_->rebuildsHere();
    l.footer = !host_.inGame;
    l.inGameFooter = host_.inGame;
    return l;
}

QString GameSettingsModel::headerLine() const {
    QString line = localized(QStringLiteral("Settings saved for this game only"));
    if (console_ && !emulatorName_.isEmpty()) line += QStringLiteral(" · ") + emulatorName_;
    return line;
}

QString GameSettingsModel::inGameNote() const {
    // library_ is a QPointer and may be null once the store is gone; the shorter note is shown
    // then.
    const bool states = library_ && supportsSaveStates(game_, library_->emulators());
    return states ? localized(QStringLiteral("Settings apply on the next launch. Restart saves a state first, then the "
                                             "game starts again right where you are."))
                  : localized(QStringLiteral("Settings apply on the next launch. Save in the game first: restarting "
                                             "closes it."));
}

QualityPreset GameSettingsModel::shownQuality() const { return settings_.quality.value_or(defaultQualityPreset()); }

bool GameSettingsModel::unlockEnabled() const { return unlocker_ && !unlocking_ && !unlocker_->isBuilding(); }

// ---- the focus ------------------------------------------------------------------------------------------

QList<GameSettingsModel::Control> GameSettingsModel::controls() const {
    const Layout l = layout();
    QList<Control> list;
    // Order matches the enum's focus order; reset and restart exist only in the guide.
    if (l.qualityRow) list << Control::quality;
    if (l.fpsRow) list << Control::fps;
    if (l.widescreen) list << Control::widescreen;
    if (l.showFPS) list << Control::showFPS;
    if (host_.inGame) list << Control::reset << Control::restart;
    return list;
}

bool GameSettingsModel::isFocused(Control control) const {
    if (!pad_ || !host_.inGame) return false;
    const QList<Control> list = controls();
    if (list.isEmpty()) return false;
    // focus_ is not clamped when the list shrinks, so an index past the end selects the last
    // control.
    return list[qMin<qsizetype>(focus_, list.size() - 1)] == control;
}

void GameSettingsModel::setPad(std::optional<PadPulse> pad) {
    // No pulse clears pad_ without acting; only a new, different pulse delivers its event.
    if (pad == pad_) return;
    pad_ = pad;
    if (pad) handlePad(pad->event);
}

void GameSettingsModel::handlePad(PadEvent event) {
    const QList<Control> list = controls();
    if (list.isEmpty()) return;
    const int count = int(list.size());
    // Clamped the same way as isFocused, so the pad acts on the control drawn as focused.
    const int i = qMin(focus_, count - 1);
    const Control current = list[i];
    const auto moveFocus = [this](int to) {
        focus_ = to;
        Q_EMIT changed();
    };
    switch (event) {
    // Up from the first control wraps to the last, e.g. with six controls index 0 goes to 5.
    case PadEvent::up: return moveFocus((i - 1 + count) % count);
    case PadEvent::down: return moveFocus((i + 1) % count);
    case PadEvent::left:
    case PadEvent::right: {
        const bool right = event == PadEvent::right;
        switch (current) {
        // Left and right set a toggle explicitly (right on, left off) rather than flipping it;
        // quality steps one preset with no wrap.
        case Control::quality: return setQuality(stepped(shownQuality(), right ? 1 : -1));
        case Control::fps: return setFPS60(right);
        case Control::widescreen: return setWidescreen(right);
        case Control::showFPS: return setShowFPS(right);
        // Reset and restart sit side by side: either horizontal press on reset moves to restart,
        // and either press on restart moves back to reset.
        case Control::reset: return moveFocus(qMin(i + 1, count - 1));
        case Control::restart: return moveFocus(qMax(i - 1, 0));
        }
        return;
    }
    case PadEvent::confirm:
        switch (current) {
        case Control::quality: return setQuality(cycled(shownQuality()));
        case Control::fps: return setFPS60(!settings_.fps60);
        case Control::widescreen: return setWidescreen(!settings_.widescreen);
        case Control::showFPS: return setShowFPS(!settings_.showFPS);
        case Control::reset: return reset();
        case Control::restart: return restart();
        }
        return;
    default: return;
    }
}

// ---- lifecycle ------------------------------------------------------------------------------------------

void GameSettingsModel::appear() {
    // A second appear while already shown does nothing, so there is no reload and no second
    // lookup.
    if (shown_) return;
    shown_ = true;
    // The copy handed in is read once; a view shown again (a tab coming back) keeps what it shows.
    if (!loaded_) settings_ = game_.settings.value_or(defaultGameSettings());
    loaded_ = true;
    Q_EMIT changed();
    // The lookup restarts on each appear, since disappear dropped any pending answer.
    checkPatch();
}

void GameSettingsModel::disappear() {
    if (!shown_) return;
    shown_ = false;
    // Bumping the token makes an answer still in flight fail its check.
    ++patchToken_;
    // The game page saved every change already, so only the other hosts write here.
    if (!host_.embedded) writeSettings();
}

// ---- changes --------------------------------------------------------------------------------------------

void GameSettingsModel::setSettings(const GameSettings& settings) {
    // An identical value emits nothing and saves nothing.
    if (settings == settings_) return;
    const GameSettings old = settings_;
    settings_ = settings;
    settingsDidChange(old);
}

void GameSettingsModel::setQuality(QualityPreset preset) {
    GameSettings s = settings_;
    s.quality = preset;
    setSettings(s);
}

void GameSettingsModel::setFPS60(bool on) {
    GameSettings s = settings_;
    s.fps60 = on;
    setSettings(s);
}

void GameSettingsModel::setWidescreen(bool on) {
    GameSettings s = settings_;
    s.widescreen = on;
    setSettings(s);
}

void GameSettingsModel::setShowFPS(bool on) {
    GameSettings s = settings_;
    s.showFPS = on;
    setSettings(s);
}

void GameSettingsModel::settingsDidChange(const GameSettings& old) {
    Q_EMIT changed();
    if (host_.embedded) saveIfChanged();
    // The lookup only depends on fps60, so other edits don't restart it.
    if (old.fps60 != settings_.fps60 && shown_) checkPatch();
}

void GameSettingsModel::saveIfChanged() {
    if (!library_) return;
    const std::optional<GameEntry> stored = library_->game(game_.id);
    // A game without stored settings is compared against the defaults, so untouched defaults are
    // not written.
    const GameSettings storedSettings = stored && stored->settings ? *stored->settings : defaultGameSettings();
    if (settings_ != storedSettings) writeSettings();
}

void GameSettingsModel::writeSettings() {
    if (!library_) return;
    const std::optional<qsizetype> i = library_->index(game_.id);
    // A game no longer in the library is not written.
    if (!i) return;
    GameEntry entry = library_->games()[*i];
    entry.settings = settings_;
    library_->setGame(*i, entry);
    library_->save();
}

// ---- actions --------------------------------------------------------------------------------------------

void GameSettingsModel::close() {
    if (host_.onClose)
        host_.onClose();
    else if (host_.dismiss)
        host_.dismiss();
}

void GameSettingsModel::reset() { setSettings(defaultGameSettings()); }

void GameSettingsModel::play() {
    // The launch uses a copy carrying the edited settings, because game_.settings still holds the
    // values handed in.
    writeSettings();
    if (library_) {
        GameEntry copy = game_;
        copy.settings = settings_;
        library_->launches().launch(copy, std::nullopt, false);
    }
    // The game page stays open after launching; a sheet closes.
    if (!host_.embedded && host_.dismiss) host_.dismiss();
}

void GameSettingsModel::restart() {
    // Settings are written first so the restarted game reads them.
    writeSettings();
    if (host_.onRestart) host_.onRestart();
}

void GameSettingsModel::checkPatch() {
    // The token is bumped before the early returns, so turning 60 FPS off also drops a pending
    // answer.
    const quint64 token = ++patchToken_;
    // A lookup cut short leaves the answer shown before it, not a spinner that never ends.
    if (lookingUp_) {
        lookingUp_ = false;
        patchStatus_ = beforeLookup_;
        Q_EMIT changed();
    }
    if (!console_ || !fpsHandled_ || console_->engine == Engine::nxnative) return;
    // With 60 FPS off the status stays as restored above; no spinner starts.
    if (!settings_.fps60) return;
    // Kept so an interrupted lookup can fall back to this answer.
    beforeLookup_ = patchStatus_;
    lookingUp_ = true;
    patchStatus_ = FPSPatch::Status::checking();
    Q_EMIT changed();
    FPSPatch::status(this, game_, emulatorID_, [this, token](FPSPatch::Status status) {
        // An answer for an earlier state of the switch, or for a view that went, is dropped.
        if (token != patchToken_ || !shown_) return;
        lookingUp_ = false;
        patchStatus_ = status;
        Q_EMIT changed();
    });
}

void GameSettingsModel::unlockAndRebuild() {
    if (!unlockEnabled()) return;
    // A known source folder skips the folder panel.
    if (game_.sourceFolder) return startUnlock(game_.sourceFolder->toString());
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose the folder holding this game's .nsp files"));
    request.canChooseFiles = false;
    request.canChooseFolders = true;
    // The panel answers later; the QPointer turns a closed view into a no-op.
    QPointer<GameSettingsModel> self(this);
    OpenPanel::shared().run(request, [self](std::optional<QString> folder) {
        // A cancelled panel or an empty path does nothing.
        if (!self || !folder || folder->isEmpty()) return;
        // The folder is stored so the next pass skips the panel.
        if (self->library_) self->library_->setSourceFolder(self->game_.id, *folder);
        self->game_.sourceFolder = *folder;
        self->startUnlock(*folder);
    });
}

void GameSettingsModel::startUnlock(const QString& folder) {
    if (!unlocker_) return;
    unlocking_ = true;
    Q_EMIT changed();
    // The pass runs for minutes and on after the view closes; its result is written into the library's
    // entry as it is then, and the view is touched only while it is still there.
    QPointer<GameSettingsModel> self(this);
    // Everything the result needs is captured by value or as a QPointer, because the view may be
    // destroyed before the pass ends.
    QPointer<LibraryStore> library = library_;
    QPointer<AppState> appState = appState_;
    const QUuid id = game_.id;
    const std::optional<Console> console = console_;
    unlocker_->unlock60FPS(folder, [self, library, appState, id, console](bool ok, QString message) {
        // The message is shown on failure too; only success goes on.
        if (self) {
            self->unlocking_ = false;
            self->unlockMessage_ = message;
            Q_EMIT self->changed();
        }
        if (!ok) return;
        if (library) {
            // The entry is looked up again by id when the pass ends, so changes made meanwhile are
            // kept.
            if (const std::optional<qsizetype> i = library->index(id)) {
                GameEntry entry = library->games()[*i];
                // An entry with no stored settings gets the defaults with fps60 turned on.
                GameSettings settings = entry.settings.value_or(defaultGameSettings());
                settings.fps60 = true;
                entry.settings = settings;
                library->setGame(*i, entry);
                library->save();
            }
        }
        if (!self) return;
        GameSettings shown = self->settings_;
        shown.fps60 = true;
        // Set directly, not through setSettings, so no second save or lookup follows; game_ is
        // kept in step with what is shown.
        self->settings_ = shown;
        self->game_.settings = shown;
        Q_EMIT self->changed();
        if (self->host_.dismiss) self->host_.dismiss();
        if (!appState) return;
        // The console page opens after the view is dismissed; with no console on record it falls
        // back to the one with id "switch".
        if (console)
            appState->openConsole(*console);
        else if (const auto switchConsole = Console::find(QStringLiteral("switch")))
            appState->openConsole(*switchConsole);
    });
}

} // namespace quelm
