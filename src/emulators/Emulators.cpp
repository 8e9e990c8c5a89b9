/*
 * Keeps the emulator table and the work around it: finding each emulator's application,
 * remembering those finds, matching running programs back to emulators, listing save states and
 * launching games. An application is looked for in a fixed order: the user's path, the application
 * registry, bundles in the usual folders, then AppImages, Flatpaks and programs. While an
 * AppFinder is current, its cache holds every answer, "not found" included, until clearAppCache or
 * the end of the background Flatpak search empties it. launch picks the installed emulator, writes
 * the game's settings, builds a LaunchPlan and opens the program.
 */
#include "emulators/Emulators.h"

#include "emulators/AppFinder.h"
#include "emulators/ConfigEditors.h"
#include "emulators/ControllerSetup.h"
#include "emulators/OpenEmuRoad.h"
#include "emulators/Quality.h"
#include "emulators/RetroArch.h"
#include "emulators/descriptors/Descriptors.h"
#include "l10n/Localization.h"
#include "library/TitleText.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/ProgramFolders.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <signal.h>

namespace quelm {

namespace Emulators {

namespace {

// completeBaseName drops only the last suffix: "Foo.Beta.app" gives "Foo.Beta".
QString fileStem(const QString& path) { return QFileInfo(path).completeBaseName(); }

// The application names folded as bundle names are (the empty ones left out).
QStringList foldedNames(const QStringList& appNames) {
    // Names that fold to nothing are left out, because every key starts with an empty string and
    // would match any bundle.
    QStringList folded;
    for (const QString& name : appNames)
        if (QString key = searchKey(name); !key.isEmpty()) folded.append(std::move(key));
    return folded;
}

// Whether a bundle's folded name (`key`) begins with one of the folded application names.
bool foldedNameMatches(const QString& key, const QStringList& foldedAppNames) {
    // A prefix test, so a bundle whose name adds words after the application name still matches;
    // the first listed name that fits is enough.
    for (const QString& name : foldedAppNames)
        if (key.startsWith(name)) return true;
    return false;
}

// The bundles of the folders the search looks in, in the order it looks: "/Applications",
// "~/Applications", "~/Downloads", "~/Desktop", then their extension-less entries one level deep; each with
// its folded name. Listed and folded on first use, so that a search of every emulator does it once.
class BundleScan {
public:
    struct Bundle {
        QString path;
        QString key;
    };

    // Only the first call lists the folders. Later calls answer the same list, even when it is
    // empty or a folder has changed since.
    const QList<Bundle>& bundles() {
        if (listed_) return bundles_;
        listed_ = true;
        QStringList folders = {QStringLiteral("/Applications"), Files::underHome(QStringLiteral("Applications")),
                               Files::underHome(QStringLiteral("Downloads")),
                               Files::underHome(QStringLiteral("Desktop"))};
        // The four roots are copied so that appending their subfolders to `folders` doesn't change
        // the list being walked. The subfolders are then scanned after the roots, in the loop
        // below.
        const QStringList roots = folders;
        for (const QString& root : roots)
            for (const QFileInfo& entry : Files::visibleEntries(root))
                if (entry.suffix().isEmpty()) folders.append(entry.filePath());
        // Only entries with the suffix "app" count as bundles. Each keeps its folded name without
        // the suffix, so one folding serves every emulator's comparison.
        for (const QString& folder : folders)
            for (const QFileInfo& entry : Files::visibleEntries(folder))
                if (entry.suffix() == QLatin1String("app"))
                    bundles_.append(Bundle{entry.filePath(), searchKey(entry.completeBaseName())});
        return bundles_;
    }

private:
    // Set before listing, so a listing that finds nothing is not repeated.
    bool listed_ = false;
    QList<Bundle> bundles_;
};

} // namespace

// The major version is the number before the first dot of the product version, so "14.2" gives 14.
// On any other system it is none, which installableHere reads as not macOS.
HostSystem defaultHostSystem() {
    HostSystem h;
    h.macOSMajorVersion = []() -> std::optional<int> {
        if (QSysInfo::productType() != QLatin1String("macos")) return std::nullopt;
        return QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0).toInt();
    };
    h.rosettaInstalled = []() { return rosettaInstalled(); };
    return h;
}

// ---- The table ----------------------------------------------------------------------------------------

const QHash<QString, EmulatorDescriptor>& all() {
    // Built once, on first use. Descriptors sharing an id replace one another, so the last one in
    // Descriptors::every() stays.
    static const QHash<QString, EmulatorDescriptor> table = [] {
        QHash<QString, EmulatorDescriptor> byID;
        for (const EmulatorDescriptor& descriptor : Descriptors::every()) byID.insert(descriptor.id, descriptor);
        return byID;
    }();
    return table;
}

const EmulatorDescriptor* find(const QString& emulatorID) {
    const auto& table = all();
    const auto it = table.constFind(emulatorID);
    // The pointer points into the static table, so it stays valid for the program's life; null
    // means the id is unknown.
    return it == table.constEnd() ? nullptr : &it.value();
}

// ---- Finding applications -------------------------------------------------------------------------------

std::optional<QString> userAppPath(const QString& emulatorID) {
    // Stored under "emulatorPath." followed by the emulator id.
    return UserDefaults::standard().string(QStringLiteral("emulatorPath.") + emulatorID);
}

std::optional<QString> chosenEmulatorID(const Console& console) {
    // Stored under "emulator." followed by the console id.
    return UserDefaults::standard().string(QStringLiteral("emulator.") + console.id);
}

namespace {
// The first way that finds something wins. A located path that is empty or no longer exists falls
// through to the registry.
std::optional<QString> findApp(const EmulatorDescriptor& emulator, BundleScan& scan) {
    // Located by the user.
    if (const auto located = userAppPath(emulator.id); located && !located->isEmpty() && QFileInfo::exists(*located))
        return *located;
    // Registered: the application registry, outside the Trash.
    for (const QString& identifier : emulator.bundleIDs)
        for (const QString& path : Workspace::shared().applicationPaths(identifier))
            if (!path.contains(QLatin1String("/.Trash/"))) return path;
    // Matching: the first bundle whose folded name begins with a folded application name.
    const QStringList names = foldedNames(emulator.appNames);
    // `scan` lists the folders only once, so calling this for every emulator with the same scan
    // reads them once.
    for (const BundleScan::Bundle& bundle : scan.bundles())
        if (foldedNameMatches(bundle.key, names)) return bundle.path;
    // Installed the way of this system.
    if (const auto install = findSystemInstall(emulator)) return install->path;
    return std::nullopt;
}
} // namespace

// Each call makes its own scan, so a lone call lists the folders afresh.
std::optional<QString> findApp(const EmulatorDescriptor& emulator) {
    BundleScan scan;
    return findApp(emulator, scan);
}

// AppImages in ~/Applications are seen before /Applications. Within a folder, the first entry
// whose name starts with any of the descriptor's names, in any case, is returned. After that, the
// Flatpak ids and then the program names are tried in their listed order.
std::optional<EmulatorInstall> findSystemInstall(const EmulatorDescriptor& emulator) {
    // An AppImage the user put in an application folder, under its release name or a shorter one.
    for (const QString& folder : {Files::underHome(QStringLiteral("Applications")), QStringLiteral("/Applications")})
        for (const QFileInfo& entry : Files::visibleEntries(folder)) {
            // Only regular files whose suffix is "appimage", in any case, are considered.
            if (!entry.isFile() || entry.suffix().compare(QLatin1String("appimage"), Qt::CaseInsensitive) != 0)
                continue;
            for (const QString& name : emulator.appImageNames)
                if (entry.fileName().startsWith(name, Qt::CaseInsensitive))
                    return EmulatorInstall::fromPath(entry.absoluteFilePath());
        }
    // A Flatpak, in the user's installation first.
    for (const QString& id : emulator.flatpakIDs)
        if (const auto folder = ProgramFolders::findFlatpak(id))
            return EmulatorInstall{InstallKind::flatpak, *folder, id};
    // A program on the search path or in the games folders.
    for (const QString& name : emulator.programs)
        if (const auto program = ProgramFolders::findProgram(name))
            return EmulatorInstall{InstallKind::program, *program, {}};
    return std::nullopt;
}

// Goes through appPath, so it uses the cache when an AppFinder is current; the kind of install is
// taken from the path.
std::optional<EmulatorInstall> foundInstall(const EmulatorDescriptor& emulator) {
    const std::optional<QString> path = appPath(emulator);
    if (!path) return std::nullopt;
    return EmulatorInstall::fromPath(*path);
}

// A bundle runs in its own folder and an AppImage in the folder holding it; programs and Flatpaks
// start in the home folder.
QString workingDirectory(const EmulatorInstall& install) {
    switch (install.kind) {
    case InstallKind::bundle: return install.path;
    case InstallKind::appImage: return QFileInfo(install.path).absolutePath();
    case InstallKind::program:
    case InstallKind::flatpak: break;
    }
    return Files::homeFolder();
}

namespace {
// What appPath() answers and remembers for `emulator`, given what findApp() found just now: that, else the
// background search's hit while its folder is there.
std::optional<QString> remember(AppFinder& finder, const EmulatorDescriptor& emulator, std::optional<QString> found) {
    if (!found) {
        const auto hit = finder.searchHits.constFind(emulator.id);
        if (hit != finder.searchHits.constEnd() && QFileInfo::exists(hit.value())) found = hit.value();
    }
    finder.cache.insert(emulator.id, found);
    return found;
}
} // namespace

// With no AppFinder current, nothing is remembered and each call searches anew.
std::optional<QString> appPath(const EmulatorDescriptor& emulator) {
    AppFinder* finder = AppFinder::current();
    if (!finder) return findApp(emulator);
    if (const auto it = finder->cache.constFind(emulator.id); it != finder->cache.constEnd()) return it.value();
    return remember(*finder, emulator, findApp(emulator));
}

void clearAppCache() {
    if (AppFinder* finder = AppFinder::current()) finder->cache.clear();
}

bool searchRunning() {
    const AppFinder* finder = AppFinder::current();
    return finder && finder->searchRunning;
}

// The first Flatpak id that askFlatpak answers for wins. findMissingApps runs this in its
// background step for each missing emulator.
std::optional<QString> flatpakSearch(const EmulatorDescriptor& emulator) {
    for (const QString& id : emulator.flatpakIDs)
        if (const auto folder = ProgramFolders::askFlatpak(id)) return folder;
    return std::nullopt;
}

// Counts every call made while an AppFinder is current, including the ones turned away because a
// search was already running.
int findMissingAppsCalls() {
    const AppFinder* finder = AppFinder::current();
    return finder ? finder->findMissingAppsCalls : 0;
}

void findMissingApps() { findMissingApps(nullptr, {}); }

// The synchronous pass looks for every emulator with one shared scan and caches each answer; only
// the emulators still missing get the background Flatpak search. The completion runs at the
// search's end, and only when the hits of the missing emulators changed and `context` still
// exists. It never runs when nothing was missing, when a search was already running or when no
// AppFinder is current.
void findMissingApps(QObject* context, std::function<void()> completion) {
    AppFinder* finder = AppFinder::current();
    if (!finder) return;
    AppFinder& state = *finder;
    ++state.findMissingAppsCalls;
    // A call during a search only counts; the running search's end clears the cache anyway.
    if (state.searchRunning) return;
    // Looked for anew; what is found is remembered, so the screens asking next find it in memory.
    QList<EmulatorDescriptor> missing;
    BundleScan scan;
    for (const EmulatorDescriptor& emulator : all()) {
        std::optional<QString> found = findApp(emulator, scan);
        if (!found) missing.append(emulator);
        remember(state, emulator, std::move(found));
    }
    if (missing.isEmpty()) return;
    // Set before the background work starts, so calls made until its end return early.
    state.searchRunning = true;
    runInBackground(
        &state,
        [missing] {
            QHash<QString, QString> found;
            for (const EmulatorDescriptor& emulator : missing) {
                if (const auto flatpak = flatpakSearch(emulator)) found.insert(emulator.id, *flatpak);
            }
            return found;
        },
        [&state, missing, caller = QPointer<QObject>(context),
         completion = std::move(completion)](const QHash<QString, QString>& found) {
            // Cleared first, so that a completion may start a new search.
            state.searchRunning = false;
            auto& hits = state.searchHits;
            bool changed = false;
            for (const EmulatorDescriptor& emulator : missing) {
                const auto now = found.constFind(emulator.id);
                const auto before = hits.constFind(emulator.id);
                const bool hasNow = now != found.constEnd();
                const bool hadBefore = before != hits.constEnd();
                // A change is a hit that appeared, went away or moved to another folder, compared
                // only for the emulators searched this time.
                if (hasNow != hadBefore || (hasNow && now.value() != before.value())) changed = true;
            }
            for (const EmulatorDescriptor& emulator : missing) {
                if (found.contains(emulator.id))
                    hits.insert(emulator.id, found.value(emulator.id));
                else
                    hits.remove(emulator.id);
            }
            // Cleared so the next appPath runs findApp again and, through remember, picks up the
            // new hits.
            state.cache.clear();
            if (completion && changed && caller) completion();
        });
}

// A chosen emulator that is unknown or not found falls back to the console's list. Unknown ids in
// the list are skipped, and the first emulator with an application wins.
std::optional<InstalledEmulator> installedEmulator(const Console& console) {
    if (const auto chosen = chosenEmulatorID(console)) {
        if (const auto emulator = find(*chosen))
            if (const auto app = appPath(*emulator)) return InstalledEmulator{*emulator, *app};
    }
    for (const QString& id : console.emulators) {
        const auto emulator = find(id);
        if (!emulator) continue;
        if (const auto app = appPath(*emulator)) return InstalledEmulator{*emulator, *app};
    }
    return std::nullopt;
}

// Installs outside a bundle get the descriptor's first bundle id and its name. A Flatpak runs
// through the flatpak program: for id <id>, command "y" and arguments "-f", the command line is
// "flatpak run --command=y <id> -f".
void openEmulator(const EmulatorDescriptor* emulator, const EmulatorInstall& install, OpenConfiguration configuration,
                  Workspace::OpenCompletion completion) {
    configuration.workingDirectory = workingDirectory(install);
    if (install.kind != InstallKind::bundle && emulator) {
        if (!emulator->bundleIDs.isEmpty()) configuration.identifier = emulator->bundleIDs.first();
        configuration.name = emulator->name;
    }
    QString program = install.path;
    if (install.kind == InstallKind::flatpak) {
        program = ProgramFolders::findProgram(QStringLiteral("flatpak")).value_or(QStringLiteral("/usr/bin/flatpak"));
        QStringList arguments{QStringLiteral("run")};
        if (emulator && !emulator->flatpakCommand.isEmpty())
            arguments << QStringLiteral("--command=") + emulator->flatpakCommand;
        arguments << install.flatpakID << configuration.arguments;
        configuration.arguments = arguments;
    }
    Workspace::shared().openApplication(program, configuration, std::move(completion));
}

// For each descriptor, a Flatpak id match is tried first, then a comparison of cleaned paths with
// appPath, which may search for applications. QHash doesn't fix the order in which descriptors are
// tried.
const EmulatorDescriptor* emulatorOfInstall(const EmulatorInstall& install) {
    for (const EmulatorDescriptor& emulator : all()) {
        if (install.kind == InstallKind::flatpak && emulator.flatpakIDs.contains(install.flatpakID)) return &emulator;
        if (const auto found = appPath(emulator); found && QDir::cleanPath(*found) == QDir::cleanPath(install.path))
            return &emulator;
    }
    return nullptr;
}

// ---- Running emulators ----------------------------------------------------------------------------------

QList<RunningApp> runningInstances(const EmulatorDescriptor& emulator) {
    // Only running, unterminated programs whose bundle identifier is one of the descriptor's are
    // kept; programs without an identifier never match.
    QList<RunningApp> out;
    for (const RunningApp& app : RunningApplications::shared().runningApplications())
        if (app && !app->isTerminated() && app->bundleIdentifier() &&
            emulator.bundleIDs.contains(*app->bundleIdentifier()))
            out.append(app);
    return out;
}

void forceTerminate(const RunningApp& app) {
    if (!app || app->isTerminated()) return;
    // A replacement's terminate takes over entirely, so no signal is sent while one is set.
    if (const ForceTerminate* standIn = ForceTerminate::replacement.get(); standIn && standIn->terminate) {
        standIn->terminate(app);
        return;
    }
    // Only processes this program really started are signalled.
    if (dynamic_cast<ProcessRunningApplications*>(&RunningApplications::shared()) && app->processIdentifier() > 0)
        ::kill(static_cast<pid_t>(app->processIdentifier()), SIGKILL);
}

// A bundle identifier known to a descriptor decides first. Otherwise the bundle's folded file name
// must begin with a folded application name. cleanPath drops a trailing slash; without it,
// "/Applications/Foo.app/" would give an empty stem.
std::optional<QString> emulatorID(const RunningApp& app) {
    if (!app) return std::nullopt;
    if (const auto& identifier = app->bundleIdentifier()) {
        for (const EmulatorDescriptor& emulator : all())
            if (emulator.bundleIDs.contains(*identifier)) return emulator.id;
    }
    const auto& bundlePath = app->bundlePath();
    if (!bundlePath || bundlePath->isEmpty()) return std::nullopt;
    const QString bundleKey = searchKey(fileStem(QDir::cleanPath(*bundlePath)));
    for (const EmulatorDescriptor& emulator : all())
        for (const QString& name : emulator.appNames) {
            const QString folded = searchKey(name);
            if (!folded.isEmpty() && bundleKey.startsWith(folded)) return emulator.id;
        }
    return std::nullopt;
}

// Unknown emulators and those without a test count as showing the game, so every title passes for
// them.
bool titleShowsGame(const RunningApp& app, const QString& title) {
    const std::optional<QString> id = emulatorID(app);
    const EmulatorDescriptor* emulator = id ? find(*id) : nullptr;
    return !emulator || !emulator->titleShowsGame || emulator->titleShowsGame(title);
}

bool isFailureReport(const RunningApp& app, const QString& title) {
    const std::optional<QString> id = emulatorID(app);
    const EmulatorDescriptor* emulator = id ? find(*id) : nullptr;
    // The trimmed title must equal one of the descriptor's failure titles exactly. An unknown
    // emulator or an empty title is never a failure report.
    return emulator && !title.isEmpty() && emulator->failureTitles.contains(title.trimmed());
}

bool takesCommands(const RunningApp& app) { return RetroArch::takesCommands(app); }

// Each command goes to RetroArch as its command word, and the answer is RetroArch::sendCommand's.
// A value outside the enum answers false.
bool sendCommand(const RunningApp& app, EmulatorCommand command) {
    switch (command) {
    case EmulatorCommand::saveState: return RetroArch::sendCommand(app, "SAVE_STATE");
    case EmulatorCommand::loadState: return RetroArch::sendCommand(app, "LOAD_STATE");
    case EmulatorCommand::screenshot: return RetroArch::sendCommand(app, "SCREENSHOT");
    case EmulatorCommand::quit: return RetroArch::sendCommand(app, "QUIT");
    }
    return false;
}

// Files are gathered from every folder, filtered, then ordered newest first; std::stable_sort
// keeps folder order, then name order, among equal times. Unknown ids give no folders and so an
// empty list.
QStringList statePaths(const QString& emulatorID, const QString& gamePath, Date since) {
    const QStringList folders = saveStateFolders(emulatorID, gamePath);
    if (folders.isEmpty()) return {};
    const EmulatorDescriptor* emulator = find(emulatorID);
    // The file-name test applies only to states beside the game when the descriptor has no test of
    // its own; a descriptor's own test otherwise decides alone.
    const bool besideGame = emulator->statesBesideGame && !emulator->isStateOfGame;
    const QFileInfo game(gamePath);
    const QString gameStem = game.completeBaseName();
    const QString gameExtension = game.suffix();
    // File times are read to the millisecond: compare at that precision, so a file written in the very
    // millisecond `since` falls in counts.
    const qint64 sinceMs = qint64(std::floor(since.unixSeconds() * 1000.0));
    // With `since` at 10.0007 s, sinceMs is 10000, so a file stamped at 10000 ms is kept.
    QList<std::pair<qint64, QString>> found;
    for (const QString& folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive)) continue;
            const QDateTime modified = entry.lastModified();
            if (!modified.isValid()) continue;
            if (modified.toMSecsSinceEpoch() < sinceMs) continue;
            // Beside the game, a state must share the game's stem but not its extension. For
            // "Zelda.sfc", "Zelda.state1" stays, while "Zelda.sfc" itself and "Other.state" go.
            if (besideGame && (!entry.fileName().startsWith(gameStem) || entry.suffix() == gameExtension)) continue;
            if (emulator->isStateOfGame && !emulator->isStateOfGame(entry.fileName(), gamePath)) continue;
            found.append({modified.toMSecsSinceEpoch(), entry.filePath()});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList paths;
    for (const auto& [modified, path] : found) paths.append(path);
    return paths;
}

// The first of statePaths, which is the newest file written since `since`.
std::optional<QString> newestStatePath(const QString& emulatorID, const QString& gamePath, Date since) {
    const QStringList paths = statePaths(emulatorID, gamePath, since);
    if (paths.isEmpty()) return std::nullopt;
    return paths.first();
}

// ---- Capabilities ---------------------------------------------------------------------------------------

SettingsSupport settingsSupport(const Console& console) {
    SettingsSupport s;
    if (console.engine == Engine::nxnative) {
        s.fps = true;
        s.hud = true;
        s.emulatorName = EmulatorID::nxnative;
        return s;
    }
    std::optional<EmulatorDescriptor> emulator;
    if (const auto installed = installedEmulator(console))
        emulator = installed->emulator;
    else if (!console.emulators.isEmpty())
        if (const EmulatorDescriptor* first = find(console.emulators.first())) emulator = *first;
    s.hud = true;
    if (!emulator) return s;
    s.fps = emulator->fps60Patches;
    s.widescreen = emulator->widescreen;
    s.fullScreen = !emulator->fullScreenArguments.isEmpty();
    s.emulatorName = emulator->name;
    s.emulatorID = emulator->id;
    s.quality = emulator->quality.has_value();
    return s;
}

QStringList fullScreenArguments(const QString& emulatorID) {
    const EmulatorDescriptor* emulator = find(emulatorID);
    return emulator ? emulator->fullScreenArguments : QStringList();
}

namespace {

// The ids of the emulators whose save states are reached as `accepted` says.
QSet<QString> emulatorsWhoseStates(std::initializer_list<SaveStateAccess> accepted) {
    QSet<QString> ids;
    for (const EmulatorDescriptor& emulator : all())
        if (std::find(accepted.begin(), accepted.end(), emulator.saveStates) != accepted.end()) ids.insert(emulator.id);
    return ids;
}

} // namespace

// Both own-menu kinds count here, so every id in escapeStateMenu is also in this set.
const QSet<QString>& ownStateMenu() {
    static const QSet<QString> set = emulatorsWhoseStates({SaveStateAccess::ownMenu, SaveStateAccess::ownMenuOnEscape});
    return set;
}

const QSet<QString>& escapeStateMenu() {
    static const QSet<QString> set = emulatorsWhoseStates({SaveStateAccess::ownMenuOnEscape});
    return set;
}

const QSet<QString>& noReachableStates() {
    static const QSet<QString> set = emulatorsWhoseStates({SaveStateAccess::unreachable});
    return set;
}

// An unknown id counts as handled by the guide.
bool guideHandlesStates(const QString& emulatorID) {
    const EmulatorDescriptor* emulator = find(emulatorID);
    return !emulator || emulator->saveStates == SaveStateAccess::guide;
}

// The descriptor's own folder function comes first, then the game's folder for states beside the
// game, then its fixed state folder. An emulator with none of these gives an empty list.
QStringList saveStateFolders(const QString& emulatorID, const QString& gamePath) {
    const EmulatorDescriptor* emulator = find(emulatorID);
    if (!emulator) return {};
    if (emulator->stateFolders) return emulator->stateFolders(gamePath);
    if (emulator->statesBesideGame) return {QFileInfo(gamePath).absolutePath()};
    if (!emulator->stateFolder.isEmpty()) return {emulator->pathInFolder(emulator->stateFolder)};
    return {};
}

// Either of the two files counts as Rosetta being installed.
bool rosettaInstalled() {
    return QFileInfo::exists(QStringLiteral("/Library/Apple/usr/share/rosetta/rosetta")) ||
           QFileInfo::exists(QStringLiteral("/usr/libexec/rosetta/oahd"));
}

// ---- Readiness ------------------------------------------------------------------------------------------

const HostSystem& hostSystem() {
    // A replacement is read on every call, so setting or clearing one takes effect at once. The
    // default is built once, on first use.
    if (const HostSystem* standIn = HostSystem::replacement.get()) return *standIn;
    static const HostSystem host = defaultHostSystem();
    return host;
}

// A line-by-line reading, not a TOML parser: the first line whose text before its first "=" trims
// to `key` answers, whatever table it sits under. Example: `path = "~/Games"` gives the home
// folder followed by "/Games".
std::optional<QString> tomlValue(const QString& key, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto trim = [](QString s) {
        qsizetype b = 0, e = s.size();
        while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t'))) ++b;
        while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t'))) --e;
        return s.mid(b, e - b);
    };
    for (const QString& line : lines) {
        // Split at "=" into at most two pieces, dropping empty pieces.
        QStringList pieces;
        // Leading "=" characters are skipped, so "==a=b" reads as key "a" and value "b".
        qsizetype start = 0;
        while (start < line.size() && line[start] == QLatin1Char('=')) ++start;
        // Only the first "=" after them splits. The value keeps any later "=", and a line with
        // nothing before or after it yields one piece and is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='), start);
        if (eq < 0) {
            if (start < line.size()) pieces.append(line.mid(start));
        } else {
            if (eq > start) pieces.append(line.mid(start, eq - start));
            const QString rest = line.mid(eq + 1);
            if (!rest.isEmpty()) pieces.append(rest);
        }
        if (pieces.size() != 2 || trim(pieces[0]) != key) continue;
        QString value = trim(pieces[1]);
        // Quotes of either kind are stripped from both ends, as many as there are, without pairing
        // them. A value that is only quotes answers none rather than looking further.
        const auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
        while (!value.isEmpty() && isQuote(value.front())) value.remove(0, 1);
        while (!value.isEmpty() && isQuote(value.back())) value.chop(1);
        if (value.isEmpty()) return std::nullopt;
        // A leading "~" is replaced by the home folder, with the rest kept as it is.
        if (value.startsWith(QLatin1Char('~'))) value = Files::homeFolder() + value.mid(1);
        return value;
    }
    return std::nullopt;
}

std::optional<QString> setupProblem(const QString& emulatorID) {
    const EmulatorDescriptor* emulator = find(emulatorID);
    // Answers the descriptor's own check, or none when it has no check or the id is unknown.
    if (!emulator || !emulator->setupProblem) return std::nullopt;
    return emulator->setupProblem();
}

std::optional<QString> consoleProblem(const QString& emulatorID, const Console& console) {
    const EmulatorDescriptor* emulator = find(emulatorID);
    if (!emulator || !emulator->consoleProblem) return std::nullopt;
    // The console check gets the emulator's found install, or none, through foundInstall and so
    // through the cache.
    return emulator->consoleProblem(console, foundInstall(*emulator));
}

std::optional<QString> setupProblem(const QString& emulatorID, const Console& console) {
    // The emulator-wide problem comes first; the console's problem is asked only when there is
    // none.
    if (auto problem = setupProblem(emulatorID)) return problem;
    return consoleProblem(emulatorID, console);
}

bool installableHere(const EmulatorDescriptor& emulator) {
    // On macOS every emulator counts. Elsewhere, only one with a program name, a Flatpak id or an
    // AppImage name to look for counts.
    return hostSystem().macOSMajorVersion() || !emulator.programs.isEmpty() || !emulator.flatpakIDs.isEmpty() ||
           !emulator.appImageNames.isEmpty();
}

// ---- Launch ---------------------------------------------------------------------------------------------

QMap<QString, QString> launchEnvironment(const GameSettings& settings, bool native) {
    QMap<QString, QString> env;
    // Both HUD variables are set together when the FPS display is on. The 60 fps variables need
    // `native`, which launch passes only for native games; emulatorLaunchPlan always passes false.
    if (settings.showFPS) {
        env.insert(QStringLiteral("MTL_HUD_ENABLED"), QStringLiteral("1"));
        env.insert(QStringLiteral("DM_METAL_HUD"), QStringLiteral("1"));
    }
    if (native && settings.fps60) {
        env.insert(QStringLiteral("DM_FPS_TARGET"), QStringLiteral("60"));
        env.insert(QStringLiteral("DM_PRESENT_INTERVAL"), QStringLiteral("display"));
    }
    return env;
}

LaunchPlan emulatorLaunchPlan(const EmulatorDescriptor& emulator, const QString& path, const GameSettings& settings,
                              bool resume, const std::optional<QString>& statePath, int screens) {
    // The plan either opens the game as a document or gives the full argument list. With no
    // gameArguments and nothing to add, the game is a document and any state load happens after
    // launch. With extra arguments, they come first and the path last, in a new instance and
    // without a later load. With gameArguments, the order is settings arguments, resume and
    // full-screen arguments, then the game's arguments.
    LaunchPlan plan;
    plan.environment = launchEnvironment(settings, false);
    // The guide reaches the emulator's menus and questions through the accessibility bus: a Qt emulator
    // puts its user interface there only with its bridge on (GTK's is on whenever the bus runs).
    plan.environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

    // Resume arguments.
    QStringList list;
    bool loadState = false;
    if (resume) {
        // A state path that is empty or missing is passed as none, so resumeArguments decides
        // without it.
        const std::optional<QString> state =
            statePath && !statePath->isEmpty() && QFileInfo::exists(*statePath) ? statePath : std::nullopt;
        // Without resumeArguments, a resume always asks for the state to be loaded once the
        // emulator runs. Full screen is added for one screen, and also when no screen is counted.
        if (emulator.resumeArguments)
            list = emulator.resumeArguments(path, state, &loadState);
        else
            loadState = true;
    }
    // Full screen only on a single screen.
    if (screens <= 1) list += emulator.fullScreenArguments;

    if (!emulator.gameArguments) {
        if (list.isEmpty()) {
            plan.asDocument = true;
            plan.loadStateAfterLaunch = loadState;
        } else {
            plan.arguments = list << path;
            plan.newInstance = true;
            plan.loadStateAfterLaunch = false;
        }
        return plan;
    }
    QStringList arguments;
    if (emulator.settingsArguments) arguments += emulator.settingsArguments(settings);
    arguments += list;
    arguments += emulator.gameArguments(path);
    plan.arguments = arguments;
    plan.newInstance = true;
    plan.loadStateAfterLaunch = loadState;
    return plan;
}

namespace {

// True only while continueInOpenEmu runs the deferred launch, so the re-entered launch skips the
// OpenEmu step instead of starting it again.
bool g_skipOpenEmuPreparation = false;

// The completion of a deferred second run: when that run cannot start (its message is not shown), the
// completion still hears that nothing started, so the launch progress ends.
void runDeferred(const QString& path, const Console& console, const GameSettings& settings, bool resume,
                 const std::optional<QString>& statePath, const std::optional<QString>& title,
                 const LaunchCompletion& completion, const PlaceGameWindow& place) {
    const std::optional<QString> message = launch(path, console, settings, resume, statePath, title, completion, place);
    if (message && completion) completion(nullptr, false);
}

// Polls every 0.1 s until every running instance has ended or the deadline has passed, forces the rest
// to quit, waits 0.5 s and runs the launch again.
void waitForSingleInstanceToQuit(QList<RunningApp> apps, Date deadline, std::function<void()> relaunch) {
    bool allEnded = true;
    for (const RunningApp& app : apps)
        if (!app->isTerminated()) {
            allEnded = false;
            break;
        }
    if (!allEnded && quelm::now() < deadline) {
        Scheduler::shared().after(
            0.1, [apps, deadline, relaunch]() { waitForSingleInstanceToQuit(apps, deadline, relaunch); });
        return;
    }
    for (const RunningApp& app : apps)
        if (!app->isTerminated()) forceTerminate(app);
    Scheduler::shared().after(cemuQuitSettle, relaunch);
}

} // namespace

// Answers a message when the launch can't start, and none when it started or was deferred. The
// completion hears of the started program later, and a deferred run that fails still calls it with
// no program.
std::optional<QString> launch(const QString& givenPath, const Console& console, const GameSettings& settings,
                              bool resume, const std::optional<QString>& statePath, const std::optional<QString>& title,
                              LaunchCompletion completion, PlaceGameWindow place) {
    // The game file.
    if (givenPath.isEmpty() || !QFileInfo::exists(givenPath))
        return format(localized(QStringLiteral("File not found: %@")), givenPath);
    // The path goes on the emulator's command line as one argument: always absolute, so that a file
    // name beginning with "-" can never be taken for one of the emulator's options.
    const QString path = QDir::isAbsolutePath(givenPath) ? givenPath : QFileInfo(givenPath).absoluteFilePath();

    // Native: a native game is opened itself.
    if (console.engine == Engine::nxnative || QFileInfo(path).suffix() == QLatin1String("app")) {
        // A native console, or a path with the suffix "app", is opened as its own program with the
        // native environment, in a new instance, and never with a state to load.
        OpenConfiguration configuration;
        configuration.environment = launchEnvironment(settings, true);
        configuration.createsNewInstance = true;
        Workspace::shared().openApplication(path, configuration, [completion](RunningApp app) {
            if (completion) completion(std::move(app), false);
        });
        return std::nullopt;
    }

    // The emulator: the console's chosen one, else the first of its list, whose application is found.
    const auto installed = installedEmulator(console);
    if (!installed) {
        QStringList names;
        for (const QString& id : console.emulators)
            if (const auto emulator = find(id); emulator && installableHere(*emulator)) names.append(emulator->name);
        // The message names the console and those of its emulators that can be installed here,
        // joined by " / ".
        return format(localized(QStringLiteral("No emulator installed for %@. Install %@ (Essentials tab).")),
                      console.shownName(), names.join(QStringLiteral(" / ")));
    }
    const EmulatorDescriptor& emulator = installed->emulator;
    const QString& id = emulator.id;

    // Single instance: a running one (Cemu) quits first; the game starts in a second run.
    if (emulator.singleInstance) {
        // Every running instance is asked to terminate, then the launch waits up to
        // cemuQuitDeadline. The relaunch captures copies of every argument because this call
        // returns at once.
        const QList<RunningApp> running = runningInstances(emulator);
        if (!running.isEmpty()) {
            for (const RunningApp& app : running) RunningApplications::shared().terminate(app);
            auto relaunch = [=]() {
                runDeferred(path, console, settings, resume, statePath, title, completion, place);
            };
            waitForSingleInstanceToQuit(running, quelm::now().addingSeconds(cemuQuitDeadline), relaunch);
            return std::nullopt;
        }
    }

    // OpenEmu: made ready first.
    if (id == EmulatorID::openemu && !g_skipOpenEmuPreparation) {
        // The launch goes on in continueInOpenEmu once OpenEmu reports whether it is ready.
        launchInOpenEmu(installed->appPath, [=](bool ready) {
            continueInOpenEmu(ready, path, console, settings, resume, statePath, title, completion, place);
        });
        return std::nullopt;
    }

    // Settings: the game's settings into the emulator's files (failures never stop the launch).
    ControllerSetup::applyXboxBindings(id);
    // A game without its own preset gets the default one.
    applyQuality(id, settings.quality.value_or(defaultQualityPreset()));
    if (emulator.writeGameFiles)
        emulator.writeGameFiles(path, title.value_or(QFileInfo(path).completeBaseName()), settings);
    const EmulatorInstall install = installed->install();
    PreparedLaunch prepared;
    // The prepare step sees the state path only when that file exists. A problem it answers ends
    // the launch before anything opens, although the settings above are already written.
    if (emulator.prepareLaunch) {
        LaunchSetup setup{path, console, install, settings, resume, std::nullopt};
        if (statePath && !statePath->isEmpty() && QFileInfo::exists(*statePath)) setup.state = statePath;
        prepared = emulator.prepareLaunch(setup);
        if (prepared.problem) return prepared.problem;
    }

    // Start: environment, arguments, open.
    LaunchPlan plan =
        emulatorLaunchPlan(emulator, path, settings, resume, statePath, ScreenService::shared().screenCount());
    // The prepared arguments go before the plan's own.
    if (!prepared.arguments.isEmpty()) plan.arguments = prepared.arguments + plan.arguments;
    OpenConfiguration configuration;
    if (!plan.environment.isEmpty()) configuration.environment = plan.environment;
    const bool loadState = plan.loadStateAfterLaunch;
    configuration.commandInput = prepared.commandInput;
    // Every way of opening below reports its result through `finish`, which passes on whether the
    // plan wants a state loaded.
    auto finish = [completion, loadState](RunningApp app) {
        if (completion) completion(std::move(app), loadState);
    };
    if (plan.asDocument) {
        QString document = path;
        // For OpenEmu, a copy of the game already in its library, when there is one, is opened in
        // place of the given file.
        if (id == EmulatorID::openemu)
            if (const auto copy = openEmuLibraryCopy(path)) document = *copy;
        // A bundle opens the document itself and works in its own folder.
        if (install.kind == InstallKind::bundle) {
            configuration.workingDirectory = workingDirectory(install);
            Workspace::shared().openDocument(document, installed->appPath, configuration, finish);
            return std::nullopt;
        }
        // Outside a bundle a document is the last argument.
        configuration.arguments = {document};
        openEmulator(&emulator, install, configuration, finish);
        return std::nullopt;
    }
    configuration.arguments = plan.arguments;
    // In this branch the plan always asks for a new instance.
    configuration.createsNewInstance = plan.newInstance;
    openEmulator(&emulator, install, configuration, finish);
    return std::nullopt;
}

// ---- OpenEmu --------------------------------------------------------------------------------------------

std::optional<QString> openEmuLibraryCopy(const QString& gamePath) {
    const QFileInfo game(gamePath);
    const bool sizeKnown = game.isFile();
    const qint64 gameSize = sizeKnown ? game.size() : -1;
    const QString library = find(EmulatorID::openemu)->pathInFolder(QStringLiteral("Game Library/roms"));
    const QString gameStandard = Files::standardized(gamePath);
    // Each subfolder of OpenEmu's "Game Library/roms" is checked for a file of the same name. It
    // must not be the given file itself and, when the game's size is known, must be a regular file
    // of the same size. The first such copy in listing order is answered.
    for (const QFileInfo& entry : Files::visibleEntries(library)) {
        const QString candidate = entry.filePath() + QLatin1Char('/') + game.fileName();
        const QFileInfo info(candidate);
        if (!info.exists()) continue;
        if (Files::standardized(candidate) == gameStandard) continue;
        if (sizeKnown && (!info.isFile() || info.size() != gameSize)) continue;
        return candidate;
    }
    return std::nullopt;
}

void prepareOpenEmuDefaults() {
    const EmulatorDescriptor* openEmu = find(EmulatorID::openemu);
    if (!openEmu || openEmu->bundleIDs.isEmpty()) return;
    // The values go into OpenEmu's own defaults domain, and only where a key is missing, so a
    // choice already there stays.
    UserDefaults domain(openEmu->bundleIDs.first());
    for (const QString& key :
         {QStringLiteral("loadAutosaveDialogChoice"), QStringLiteral("stopEmulationWithoutConfirmation")})
        if (!domain.contains(key)) domain.set(key, qint64(1));
}

void continueInOpenEmu(bool ready, const QString& path, const Console& console, const GameSettings& settings,
                       bool resume, const std::optional<QString>& statePath, const std::optional<QString>& title,
                       LaunchCompletion completion, PlaceGameWindow place) {
    // When OpenEmu isn't ready, the launch ends with no program. Otherwise the flag is raised only
    // for the synchronous deferred run. The import answer is then awaited, and `place` is called
    // with OpenEmu's running program, only if both exist.
    if (!ready) {
        if (completion) completion(nullptr, false);
        return;
    }
    g_skipOpenEmuPreparation = true;
    runDeferred(path, console, settings, resume, statePath, title, completion, place);
    g_skipOpenEmuPreparation = false;
    // OpenEmu asks whether to import the game; once answered, the game's window is placed.
    answerOpenEmuImport([place = std::move(place)](RunningApp openEmu) {
        if (place && openEmu) place(openEmu);
    });
}

} // namespace Emulators

} // namespace quelm
