#pragma once

// A console's page without any widget: its engine status and install buttons, the controller help of
// its emulator, its drop zones, and what a dropped game, update, DLC or BIOS file does, with the page's
// one-line report, its refresh counter and the game whose settings sheet is open.

#include "desktop/Consoles.h"
#include "emulators/AddOns.h"
#include "emulators/ShadPS4AddOns.h"
#include "library/Console.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace quelm {

class LibraryStore;

// ---- Engine status -------------------------------------------------------------------------------------

// A button of the "Emulator needed" row.
struct EngineButton {
    QString emulatorID;
    QString label; // "Install %@" or "Get %@", filled with the emulator's name
    bool install = false; // through Flatpak (primary look); else the website
    friend bool operator==(const EngineButton&, const EngineButton&) = default;
};

// What the header's status shows: one badge, or "Emulator needed" with its buttons.
struct EngineStatusLook {
    QString text; // translated
    QColor color;
    bool needed = false;
    QList<EngineButton> buttons;
    QString detail; // what is missing and how to get it (translated), under the row; empty: nothing
    friend bool operator==(const EngineStatusLook&, const EngineStatusLook&) = default;
};

// By engine: "Native recompilation · nxnative" blue; "Emulator: %@ ✓" green with an emulator that plays
// the console; "Emulator needed" amber with the emulator's own reason as the detail when it cannot play
// it yet (RetroArch without a core for it); else "Emulator needed" with one button per emulator of the
// console's list the table holds and this system can install ("Install %@" where the emulator has a
// Flatpak, else "Get %@"); "Not available yet" grey; "Native Mac apps" blue.
EngineStatusLook engineStatus(const Console& console, const std::optional<ConsoleEmulator>& emulator);

// Installs the emulator with Flatpak, through the script "install-<id>" opened in a terminal; nothing for
// an unknown id or an emulator without a Flatpak. Answers why no terminal runs it.
std::optional<QString> installWithFlatpak(const QString& emulatorID);
// Opens the emulator's website in the browser; false for an unknown id or an address that is no web
// page.
bool openEmulatorWebsite(const QString& emulatorID);

// ---- Controller help -----------------------------------------------------------------------------------

struct ControllerHelp {
    QString name; // the emulator's name, else its id
    bool manual = false; // the user maps the controller once in the emulator
    QString header; // translated and filled
    QColor accent; // amber when manual, else green
    QStringList steps; // translated
    bool pictures = false; // RPCS3's two pictures under the steps
};
ControllerHelp controllerHelp(const QString& emulatorID);
// The steps show while the card is open, and always for a manual emulator.
inline bool controllerStepsShown(const ControllerHelp& help, bool open) { return open || help.manual; }

// ---- Drop zones ----------------------------------------------------------------------------------------

// Whether a console's page has the drop zones and shelf (emulator and native application consoles).
bool hasGamesSection(const Console& console);
// How updates and DLC reach the console's games: by its first emulator (included without one).
AddOns::Mode consoleAddOnsMode(const Console& console);
// The formats as the zone shows them (".iso  .chd", two spaces) and as messages list them (one space).
QString formatsShown(const Console& console);
QString formatsInMessage(const Console& console);
// "Drop your game, its update or a DLC" when updates and DLC are automatic, else "Drop your game".
QString gameZoneTitle(const Console& console);
// Folders may be chosen on the PS4 page only.
bool gameZoneChoosesFolders(const Console& console);
// The zone's note about updates and DLC (green when automatic, grey through the emulator), or nothing.
struct ZoneNote {
    QString text;
    QColor color;
};
std::optional<ZoneNote> addOnsNote(const Console& console);

// The BIOS zone of a console with a requirement, read afresh.
struct BiosZone {
    QString title; // the requirement's label, translated
    bool installed = false;
    QString state; // "Installed ✓", "Required to play." or "Optional, but recommended."
    QColor stateColor;
    QString hint; // "Drop: %@"
};
std::optional<BiosZone> biosZone(const Console& console);

// The report's colour: green for "✓ …", amber otherwise.
QColor reportColor(const QString& report);

// ---- The drop ------------------------------------------------------------------------------------------

// A PS4 game of the library as the add-on match sees it.
struct PS4GameRef {
    QUuid id;
    QString path;
};

// What a dropped item comes to, worked out off the main thread.
struct DropPlan {
    enum class Kind { report, add, addOn };
    Kind kind = Kind::report;
    QString message; // report: the whole (translated) message
    // add
    QString title;
    QString consoleID;
    QString path;
    std::optional<QString> otherConsoleName; // filed under another console
    // addOn
    QString addOnFolder;
    QUuid gameID;
    ShadPS4::AddOnKind addOnKind = ShadPS4::AddOnKind::update;
};

// The decision of a drop on a console's page, in order: a PS4 update or DLC (PS4 page only) matched to
// its game by "TITLE_ID"; a folder searched with findGameFiles and titled by its name (or the PS4
// game's title); a file after preferCueFile; this console's extension (an ".app" through its bundle's
// identifier); exactly one other emulator console that takes the extension; otherwise refused. Reads
// the file system only; any thread.
DropPlan planDrop(const QString& path, const Console& console, const QList<PS4GameRef>& ps4Games);

// The page's state and operations.
class ConsolePageModel : public QObject {
    Q_OBJECT
public:
    ConsolePageModel(const Console& console, LibraryStore& library, QObject* parent = nullptr);
    ~ConsolePageModel() override;

    const Console& console() const { return console_; }
    LibraryStore& library() const { return *library_; }
    const std::optional<QString>& message() const { return message_; }
    int refresh() const { return refresh_; }
    const std::optional<GameEntry>& settingsFor() const { return settingsFor_; }
    // Drops whose decision has not come back yet.
    int pendingDrops() const { return pendingDrops_; }

    // Read afresh each time.
    std::optional<ConsoleEmulator> emulator() const { return effectiveEmulator(console_); }
    QList<ConsoleEmulator> emulators() const { return installedEmulators(console_); }
    // The help card: an emulator console with an emulator found.
    std::optional<QString> helpEmulatorID() const;

    // A pill: stores the choice and rebuilds the page.
    void chooseEmulator(const QString& emulatorID);
    // A drop on the game zone (decided off the main thread; the report lands only on this page).
    void handleDrop(const QString& path);
    // A drop on the BIOS zone.
    void installBios(const QString& path);
    // The settings sheet of a shelf game, and its end (also when the window switches to Big Picture).
    void openSettings(const GameEntry& game);
    void closeSettings();

Q_SIGNALS:
    // The message, the refresh counter or the settings sheet changed.
    void changed();

private:
    void apply(const DropPlan& plan);
    void setMessage(const QString& message);

    Console console_;
    LibraryStore* library_;
    std::optional<QString> message_;
    int refresh_ = 0;
    std::optional<GameEntry> settingsFor_;
    int pendingDrops_ = 0;
};

} // namespace quelm
