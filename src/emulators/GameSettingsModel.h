#pragma once

#include "emulators/FPSPatch.h"
#include "input/PadPulse.h"
#include "library/Console.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

class AppState;
class FPSUnlocker;
class LibraryStore;

// The status line of the 60 FPS block, by the lookup's state: the community-patch text before a lookup
// (and for an answer without a reason), the spinner line while it runs, the patch found, or the reason
// followed by "The game stays at its original frame rate.". Texts translated.
struct FPSStatusLine {
    enum class Kind { community, checking, found, unavailable };
    Kind kind = Kind::community;
    QString text;
    friend bool operator==(const FPSStatusLine&, const FPSStatusLine&) = default;
};
FPSStatusLine fpsStatusLine(const std::optional<FPSPatch::Status>& status);

// The advice to lower the quality: 60 FPS on, quality presets apply, and the quality (the default preset
// when unset) is not the minimum. The lookup's answer plays no part.
bool fpsAdviceShown(const GameSettings& settings, bool canLower);
// "Switch to Minimum": the same settings with the minimum quality.
GameSettings switchedToMinimum(GameSettings settings);

// The emulator settings of one library game as the per-game settings view edits them, without any
// widget: what is shown for the game's console, the controller's focus and its events, when the
// settings reach the library for each of the three hosts (a sheet, the game page, the in-game guide),
// the 60 FPS patch lookup and the 60 FPS unlock of native Switch builds.
class GameSettingsModel : public QObject {
    Q_OBJECT
public:
    // The controls the pad can focus, in focus order.
    enum class Control { quality, fps, widescreen, showFPS, reset, restart };

    // How the host shows the view. A sheet: both flags false. The game page: `embedded`. The guide:
    // `inGame`, with its close and restart actions and its current pulse.
    struct Host {
        bool inGame = false;
        bool embedded = false;
        std::function<void()> onClose; // run by close instead of `dismiss`
        std::function<void()> onRestart; // run by restart after the settings were written
        std::optional<PadPulse> pad; // the pulse present when the view is made (never acted on)
        std::function<void()> dismiss; // the host's own way to close the view
    };

    // What the view shows.
    struct Layout {
        bool cover = false;
        bool header = false;
        bool qualityRow = false;
        std::optional<QString> qualityNote;
        bool fpsRow = false;
        bool fpsAdvice = false;
        bool widescreen = false;
        bool showFPS = false;
        bool force60Card = false;
        bool footer = false; // Reset and Play
        bool inGameFooter = false; // Reset and Restart
    };

    // `unlocker` may be null where no native build can run (no Force 60 FPS card then).
    GameSettingsModel(const GameEntry& game, Host host, LibraryStore& library, AppState& appState,
                      FPSUnlocker* unlocker, QObject* parent = nullptr);
    ~GameSettingsModel() override;

    const GameEntry& game() const { return game_; }
    const Host& host() const { return host_; }
    const std::optional<Console>& console() const { return console_; }
    // The emulator that serves the console ("" when the console is unknown) and its name.
    const QString& emulatorID() const { return emulatorID_; }
    const QString& emulatorName() const { return emulatorName_; }
    // Whether quality presets apply (the advice may suggest lowering the quality).
    bool canLower() const { return qualityHandled_; }
    // The console maker's colour, blue for an unknown console.
    QColor accent() const;
    Layout layout() const;
    // "Settings saved for this game only", then " · " and the emulator's name when there is one.
    QString headerLine() const;
    // The note above Restart in the guide.
    QString inGameNote() const;

    // ---- on-screen state
    int focus() const { return focus_; }
    const GameSettings& settings() const { return settings_; }
    bool unlocking() const { return unlocking_; }
    const std::optional<QString>& unlockMessage() const { return unlockMessage_; }
    const std::optional<FPSPatch::Status>& patchStatus() const { return patchStatus_; }
    // The quality shown: the settings' own, else the default preset.
    QualityPreset shownQuality() const;
    // The unlock button is disabled while an unlock or a native build runs, and without a build store.
    bool unlockEnabled() const;

    // ---- the focus
    QList<Control> controls() const;
    // Only in the guide, once a pulse is there; a focus beyond the end stands for the last control.
    bool isFocused(Control control) const;

    // ---- lifecycle
    // The view appears: the settings handed in (or the defaults) are loaded and the patch lookup starts.
    void appear();
    // The view goes: a sheet or the guide writes the settings; the lookup is dropped.
    void disappear();
    bool shown() const { return shown_; }

    // ---- changes (each behaves as a change made with the mouse)
    void setSettings(const GameSettings& settings);
    void setQuality(QualityPreset preset);
    void setFPS60(bool on);
    void setWidescreen(bool on);
    void setShowFPS(bool on);
    // A new pulse from the guide; a pulse equal to the last one, or none, does nothing.
    void setPad(std::optional<PadPulse> pad);
    void handlePad(PadEvent event);

    // ---- actions
    void close();
    void reset();
    void play();
    void restart();
    void unlockAndRebuild();

    // The settings of a game without stored ones ("default60FPS" read now).
    static GameSettings defaultGameSettings() { return GameSettings::defaults(); }

Q_SIGNALS:
    // Anything shown changed (settings, focus, lookup, unlock state).
    void changed();

private:
    void settingsDidChange(const GameSettings& old);
    void saveIfChanged();
    void writeSettings();
    void checkPatch();
    void startUnlock(const QString& folder);

    GameEntry game_;
    Host host_;
    QPointer<LibraryStore> library_;
    QPointer<AppState> appState_;
    QPointer<FPSUnlocker> unlocker_;
    std::optional<Console> console_;
    QString emulatorID_;
    QString emulatorName_;
    bool fpsHandled_ = false;
    bool widescreenHandled_ = false;
    bool hudHandled_ = true;
    bool qualityHandled_ = false;

    int focus_ = 0;
    GameSettings settings_ = GameSettings::defaults();
    bool unlocking_ = false;
    std::optional<QString> unlockMessage_;
    std::optional<FPSPatch::Status> patchStatus_;
    std::optional<PadPulse> pad_;
    bool shown_ = false;
    bool loaded_ = false;
    quint64 patchToken_ = 0; // bumped by every lookup and when the view goes: older answers are dropped
    bool lookingUp_ = false;
    std::optional<FPSPatch::Status> beforeLookup_;
};

} // namespace quelm
