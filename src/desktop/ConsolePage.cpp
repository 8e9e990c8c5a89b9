/*
 * Builds what a console's page shows and decides what a drop on it does. Free functions turn a
 * `Console` into display pieces: the engine status with its install or get buttons, controller
 * help, drop zone titles and notes, and the BIOS zone. `planDrop` inspects a dropped path and
 * returns a `DropPlan`: a message to show, a game to add (possibly to another console whose
 * formats match), or a PS4 update or DLC to copy into a game already in the library.
 * `ConsolePageModel` runs `planDrop` in the background on copies of the console and the PS4 games,
 * then applies the plan, setting its message and emitting `changed`.
 */
#include "desktop/ConsolePage.h"

#include "emulators/AddOns.h"
#include "emulators/Bios.h"
#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "emulators/FlatpakInstall.h"
#include "l10n/Localization.h"
#include "library/GameFiles.h"
#include "library/LibraryFiles.h"
#include "library/LibraryStore.h"
#include "library/ParamSFO.h"
#include "library/TitleText.h"
#include "platform/AppBundle.h"
#include "platform/Background.h"
#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "shell/Shell.h"
#include "ui/Palette.h"

#include <QFileInfo>
#include <QUrl>

namespace quelm {

namespace {

// Success messages start with this mark; `reportColor` shows them in green and every other message
// in amber.
const QString kCheck = QStringLiteral("✓ ");
const QString kPS4 = QStringLiteral("ps4");

QString joinedFormats(const Console& console, const QString& separator) {
    QStringList shown;
    for (const QString& ext : console.extensions) shown << QLatin1Char('.') + ext;
    return shown.join(separator);
}

// cleanTitle of the file name without its extension, else the whole file name.
QString fileTitle(const QString& path) {
    // The full name, extension included, is used only when `cleanTitle` leaves nothing.
    const QString name = lastPathComponent(path);
    const QString title = cleanTitle(nameWithoutExtension(name));
    return title.isEmpty() ? name : title;
}

// The add-on copies run on an installer that lives with the library, not with a page: leaving the page
// (or stepping to another console) never waits for a copy of several gigabytes; the copy's report
// lands on the page only while it is still shown.
ShadPS4::AddOnInstaller& addOnInstaller(LibraryStore& library) {
    // The installer is found among the library's direct children by object name, so every page and
    // every console share one installer; the first call creates it with the library as its parent.
    const QString name = QStringLiteral("ConsolePageAddOns");
    // Only this function makes a child of that name (the installer has no meta-object of its own).
    if (QObject* found = library.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return *static_cast<ShadPS4::AddOnInstaller*>(found);
    auto* installer = new ShadPS4::AddOnInstaller(&library);
    installer->setObjectName(name);
    return *installer;
}

// A plan that carries only a message, with every other field left at its default.
DropPlan report(const QString& message) {
    DropPlan plan;
    plan.message = message;
    return plan;
}

// An `add` plan: `apply` adds `title` at `path` to the library under `consoleID`.
DropPlan addition(const QString& title, const QString& consoleID, const QString& path) {
    DropPlan plan;
    plan.kind = DropPlan::Kind::add;
    plan.title = title;
    plan.consoleID = consoleID;
    plan.path = path;
    return plan;
}

// Steps 1 to 3 of a drop on the PS4 page: an update or DLC folder and the library game it belongs to.
std::optional<DropPlan> planAddOn(const QString& path, const QList<PS4GameRef>& ps4Games) {
    // A path that is not a PS4 game folder is not an add-on, so `planDrop` goes on with an
    // ordinary drop.
    const auto found = Emulators::ps4GameFolder(path);
    if (!found) return std::nullopt;
    const auto& [folder, entries] = *found;
    const QString category = entries.value(QStringLiteral("CATEGORY")).toLower();
    // Only the categories "gp" and "ac" (in any case) count as add-ons; any other category falls
    // through to the ordinary drop.
    if (category != QLatin1String("gp") && category != QLatin1String("ac")) return std::nullopt;
    const std::optional<ShadPS4::AddOnKind> kind = ShadPS4::addOnKind(folder);
    if (!kind) return std::nullopt;
    const QString titleKey = QStringLiteral("TITLE_ID");
    // The add-on's TITLE_ID is compared with the TITLE_ID read from each PS4 game's folder in
    // turn; the first match wins, and each game's folder is read again on every drop.
    if (entries.contains(titleKey)) {
        const QString titleID = entries.value(titleKey);
        for (const PS4GameRef& game : ps4Games) {
            const auto gameFolder = Emulators::ps4GameFolder(game.path);
            if (gameFolder && gameFolder->second.contains(titleKey) && gameFolder->second.value(titleKey) == titleID) {
                DropPlan plan;
                plan.kind = DropPlan::Kind::addOn;
                plan.addOnFolder = folder;
                plan.gameID = game.id;
                plan.addOnKind = *kind;
                return plan;
            }
        }
    }
    // An add-on with no TITLE_ID, or one that matches no game in the library, ends with a message
    // rather than being added as a game.
    return report(localized(QStringLiteral("This is an update or a DLC: add its game first, then drop it again.")));
}

} // namespace

// ---- Engine status -------------------------------------------------------------------------------------

EngineStatusLook engineStatus(const Console& console, const std::optional<ConsoleEmulator>& emulator) {
    // Engines other than `emulator` get a fixed status with no buttons; only `emulator` goes on
    // below.
    switch (console.engine) {
    case Engine::nxnative:
        return {localized(QStringLiteral("Native recompilation · nxnative")), Palette::blue(), false, {}};
    case Engine::unavailable: return {localized(QStringLiteral("Not available yet")), Palette::systemGrey(), false, {}};
    case Engine::nativeApp: return {localized(QStringLiteral("Native Mac apps")), Palette::blue(), false, {}};
    case Engine::emulator: break;
    }
    // With an emulator chosen, a problem it has with this console turns the status amber and
    // carries the problem text; otherwise it is green with the emulator's name.
    if (emulator) {
        if (std::optional<QString> problem = Emulators::consoleProblem(emulator->id, console))
            return {localized(QStringLiteral("Emulator needed")), Palette::amber(), true, {}, *problem};
        return {format(localized(QStringLiteral("Emulator: %@ ✓")), emulator->name), Palette::green(), false, {}};
    }
    // With no emulator chosen, each emulator the console lists gets a button, in the listed order,
    // unless it is unknown or not installable here: "Install" when Flatpak can install it, "Get"
    // otherwise.
    EngineStatusLook look{localized(QStringLiteral("Emulator needed")), Palette::amber(), true, {}};
    for (const QString& id : console.emulators) {
        const EmulatorDescriptor* def = Emulators::find(id);
        if (!def || !Emulators::installableHere(*def)) continue;
        EngineButton button;
        button.emulatorID = id;
        if (flatpakToInstall(*def)) {
            button.install = true;
            button.label = format(localized(QStringLiteral("Install %@")), def->name);
        } else {
            button.label = format(localized(QStringLiteral("Get %@")), def->name);
        }
        look.buttons.append(button);
    }
    return look;
}

std::optional<QString> installWithFlatpak(const QString& emulatorID) {
    const EmulatorDescriptor* def = Emulators::find(emulatorID);
    if (!def) return std::nullopt;
    // The install is named "install-" followed by the emulator's id.
    return quelm::installWithFlatpak({def}, QStringLiteral("install-") + def->id);
}

bool openEmulatorWebsite(const QString& emulatorID) {
    const EmulatorDescriptor* def = Emulators::find(emulatorID);
    if (!def) return false;
    const QUrl url(def->website);
    // Only a valid web address is opened; anything else returns false.
    if (!url.isValid() || !Browser::isWebAddress(url)) return false;
    return Browser::shared().openURL(url);
}

// ---- Controller help -----------------------------------------------------------------------------------

ControllerHelp controllerHelp(const QString& emulatorID) {
    ControllerHelp help;
    const EmulatorDescriptor* def = Emulators::find(emulatorID);
    // An unknown emulator is named by its raw id.
    help.name = def ? def->name : emulatorID;
    // Manual means no automatic setup exists; it picks both the header wording and amber rather
    // than green.
    help.manual = !ControllerSetup::automaticSetup(emulatorID).has_value();
    help.header = format(help.manual ? localized(QStringLiteral("Xbox controller: set it up once in %@"))
                                     : localized(QStringLiteral("Xbox controller: works by itself in %@")),
                         help.name);
    help.accent = help.manual ? Palette::amber() : Palette::green();
    help.steps = ControllerSetup::steps(emulatorID);
    // Pictures go with the steps only for "rpcs3".
    help.pictures = emulatorID == QLatin1String("rpcs3");
    return help;
}

// ---- Drop zones ----------------------------------------------------------------------------------------

bool hasGamesSection(const Console& console) {
    return console.engine == Engine::emulator || console.engine == Engine::nativeApp;
}

AddOns::Mode consoleAddOnsMode(const Console& console) {
    // A console with no emulators counts as having add-ons included; otherwise the mode of its
    // first listed emulator decides.
    return console.emulators.isEmpty() ? AddOns::Mode::included : AddOns::mode(console.emulators.first());
}

// The page shows formats two spaces apart; messages use one space.
QString formatsShown(const Console& console) { return joinedFormats(console, QStringLiteral("  ")); }
QString formatsInMessage(const Console& console) { return joinedFormats(console, QStringLiteral(" ")); }

QString gameZoneTitle(const Console& console) {
    return consoleAddOnsMode(console) == AddOns::Mode::automatic
               ? localized(QStringLiteral("Drop your game, its update or a DLC"))
               : localized(QStringLiteral("Drop your game"));
}

// Only the PS4 drop zone chooses folders.
bool gameZoneChoosesFolders(const Console& console) { return console.id == kPS4; }

std::optional<ZoneNote> addOnsNote(const Console& console) {
    switch (consoleAddOnsMode(console)) {
    case AddOns::Mode::automatic:
        return ZoneNote{localized(QStringLiteral("Updates and DLC work too: drop their folder here, Quelm puts them "
                                                 "with their game. Add the game first.")),
                        Palette::green()};
    case AddOns::Mode::inEmulator:
        return ZoneNote{
            localized(QStringLiteral("Updates and DLC: open the game's page, “Updates & DLC” shows how to add them.")),
            Palette::grey()};
    case AddOns::Mode::included: break;
    }
    return std::nullopt;
}

std::optional<BiosZone> biosZone(const Console& console) {
    if (!console.bios) return std::nullopt;
    const BiosReq& bios = *console.bios;
    BiosZone zone;
    zone.title = localized(bios.label);
    zone.installed = Emulators::isBiosInstalled(bios);
    // An installed BIOS shows as installed even when it is required; required or optional matters
    // only when it is missing.
    if (zone.installed) {
        zone.state = localized(QStringLiteral("Installed ✓"));
        zone.stateColor = Palette::green();
    } else if (bios.required) {
        zone.state = localized(QStringLiteral("Required to play."));
        zone.stateColor = Palette::amber();
    } else {
        zone.state = localized(QStringLiteral("Optional, but recommended."));
        zone.stateColor = Palette::grey();
    }
    zone.hint = format(localized(QStringLiteral("Drop: %@")), bios.hint);
    return zone;
}

QColor reportColor(const QString& report) { return report.startsWith(kCheck) ? Palette::green() : Palette::amber(); }

// ---- The drop ------------------------------------------------------------------------------------------

DropPlan planDrop(const QString& path, const Console& console, const QList<PS4GameRef>& ps4Games) {
    // On the PS4 page a drop is first checked as an update or DLC; only when that check declines
    // does it go on as a game.
    const bool ps4 = console.id == kPS4;
    if (ps4)
        if (std::optional<DropPlan> addOn = planAddOn(path, ps4Games)) return *addOn;

    QString file;
    std::optional<QString> title;
    const QFileInfo info(path);
    // A folder is searched for a game file, except a folder whose name ends in ".app", which is
    // taken as the file itself.
    if (info.exists() && info.isDir() && nameExtension(lastPathComponent(path)) != QLatin1String("app")) {
        const std::optional<QString> found = findGameFiles(path, console.extensions);
        if (!found)
            return report(format(localized(QStringLiteral("No %@ game found in “%@”. Accepted formats:")),
                                 console.shownName(), lastPathComponent(path)) +
                          QLatin1Char(' ') + formatsInMessage(console));
        file = *found;
        if (ps4) title = Emulators::ps4Title(file);
        // The folder's name is cleaned for the title when no PS4 title was read, so the title
        // comes from the folder, not the file inside.
        if (!title) title = cleanTitle(lastPathComponent(path));
    } else {
        file = preferCueFile(path);
        if (ps4) title = Emulators::ps4Title(file);
    }

    const QString ext = nameExtension(lastPathComponent(file)).toLower();
    if (console.extensions.contains(ext)) {
        // A ".app" bundle takes its title from `appDisplayName` and its console from its bundle
        // identifier (empty when the bundle can't be read), so it may land under a console other
        // than this page's.
        if (ext == QLatin1String("app")) {
            const std::optional<AppBundleInfo> bundle = AppBundle::read(file);
            const QString identifier = bundle && bundle->identifier ? *bundle->identifier : QString();
            return addition(appDisplayName(file), nativeConsoleID(identifier), file);
        }
        // The title falls back from the PS4 or folder title, to the cleaned file name, to the
        // whole file name.
        QString chosen = title ? *title : cleanTitle(nameWithoutExtension(lastPathComponent(file)));
        if (chosen.isEmpty()) chosen = lastPathComponent(file);
        return addition(chosen, console.id, file);
    }

    // The extension isn't this console's, so every emulator console that accepts it is gathered;
    // exactly one means the game is added there, while none or several (an extension shared by two
    // consoles) give a message.
    QList<Console> others;
    for (const Console& other : Console::catalog())
        if (other.engine == Engine::emulator && other.extensions.contains(ext)) others.append(other);
    if (others.size() == 1) {
        DropPlan plan = addition(fileTitle(file), others.first().id, file);
        plan.otherConsoleName = others.first().name;
        return plan;
    }
    return report(
        format(localized(QStringLiteral("“.%@” is not a %@ format. Accepted formats:")), ext, console.shownName()) +
        QLatin1Char(' ') + formatsInMessage(console));
}

// The library is kept by pointer, not owned; it must outlive the model.
ConsolePageModel::ConsolePageModel(const Console& console, LibraryStore& library, QObject* parent)
    : QObject(parent),
      console_(console),
      library_(&library) {
    // The settings sheet closes before the window switches to Big Picture.
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeSettings(); });
}

ConsolePageModel::~ConsolePageModel() = default;

// Only emulator consoles with a chosen emulator have controller help.
std::optional<QString> ConsolePageModel::helpEmulatorID() const {
    if (console_.engine != Engine::emulator) return std::nullopt;
    const std::optional<ConsoleEmulator> found = emulator();
    return found ? std::optional<QString>(found->id) : std::nullopt;
}

void ConsolePageModel::chooseEmulator(const QString& emulatorID) {
    quelm::chooseEmulator(console_, emulatorID);
    // `refresh_` is bumped together with `changed` here and in `installBios`, but not for message
    // or settings changes.
    ++refresh_;
    Q_EMIT changed();
}

void ConsolePageModel::handleDrop(const QString& path) {
    // The PS4 games are taken now; their PARAM.SFO files, the folder walk and the bundle are read in the
    // background. The decision is applied only while this page lives.
    QList<PS4GameRef> ps4Games;
    // Only the PS4 page collects its games, and only their ids and paths, so the background task
    // never touches the library.
    if (console_.id == kPS4)
        for (const GameEntry& game : library_->games())
            if (game.consoleID == kPS4) ps4Games.append(PS4GameRef{game.id, game.path.toString()});
    // Counts drops still being planned; each one is counted down when its plan arrives.
    ++pendingDrops_;
    // A copy of the console goes to the background task, so the task never reads the model's
    // member.
    const Console console = console_;
    runInBackground(
        this, [path, console, ps4Games] { return planDrop(path, console, ps4Games); },
        [this](const DropPlan& plan) {
            --pendingDrops_;
            apply(plan);
        });
}

void ConsolePageModel::apply(const DropPlan& plan) {
    switch (plan.kind) {
    case DropPlan::Kind::report: setMessage(plan.message); return;
    case DropPlan::Kind::add: {
        // The game is added under the plan's console, which is another console's when the file
        // matched only that one.
        const GameEntry entry = library_->add(plan.title, plan.consoleID, plan.path);
        setMessage(kCheck + (plan.otherConsoleName ? format(localized(QStringLiteral("%@ is a %@ game: added there.")),
                                                            entry.title.toString(), *plan.otherConsoleName)
                                                   : format(localized(QStringLiteral("%@ added to your library.")),
                                                            entry.title.toString())));
        library_->setJustAdded(entry);
        return;
    }
    case DropPlan::Kind::addOn: {
        // The game is looked up again, since it may have been removed while the drop was planned.
        const std::optional<GameEntry> game = library_->game(plan.gameID);
        if (!game) {
            setMessage(
                localized(QStringLiteral("This is an update or a DLC: add its game first, then drop it again.")));
            return;
        }
        setMessage(format(localized(QStringLiteral("Copying to %@…")), game->title.toString()));
        const bool dlc = plan.addOnKind == ShadPS4::AddOnKind::dlc;
        const QString title = game->title.toString();
        // The installer outlives the page, so its report checks `self` before touching the model;
        // `dlc` and `title` are copied for the message.
        QPointer<ConsolePageModel> self(this);
        addOnInstaller(*library_).install(
            plan.addOnFolder, *game, plan.addOnKind, [self, dlc, title](std::optional<QString> failure) {
                if (!self) return;
                if (failure) {
                    self->setMessage(*failure);
                    return;
                }
                self->setMessage(kCheck + format(dlc ? localized(QStringLiteral("DLC added to %@."))
                                                     : localized(QStringLiteral("Update added to %@.")),
                                                 title));
            });
        return;
    }
    }
}

void ConsolePageModel::installBios(const QString& path) {
    if (!console_.bios) return;
    // The message shown is whatever `installBIOS` reports for the file.
    message_ = Emulators::installBIOS(path, *console_.bios);
    ++refresh_;
    Q_EMIT changed();
}

void ConsolePageModel::openSettings(const GameEntry& game) {
    settingsFor_ = game;
    Q_EMIT changed();
}

void ConsolePageModel::closeSettings() {
    // Nothing happens and `changed` is not emitted when no settings sheet is open.
    if (!settingsFor_) return;
    settingsFor_.reset();
    Q_EMIT changed();
}

void ConsolePageModel::setMessage(const QString& message) {
    message_ = message;
    Q_EMIT changed();
}

} // namespace quelm
