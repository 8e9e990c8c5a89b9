#include "emulators/Emulators.h"

#include "emulators/ConfigEditors.h"
#include "emulators/ControllerSetup.h"
#include "emulators/FPSPatch.h"
#include "emulators/OpenEmuRoad.h"
#include "emulators/Quality.h"
#include "l10n/Localization.h"
#include "library/TitleText.h"
#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QSysInfo>
#include <QThreadPool>
#include <memory>
#include <signal.h>

namespace quelm {

namespace Emulators {

namespace {

QStringList pathOnly(const QString& p) { return {p}; }

EmulatorDef row(const char* id, const char* name, QStringList appNames, const char* bundleID, const char* website,
                std::optional<QString> cask, std::function<QStringList(const QString&)> args) {
    EmulatorDef d;
    d.id = QString::fromLatin1(id);
    d.name = QString::fromLatin1(name);
    d.appNames = std::move(appNames);
    d.bundleIDs = {QString::fromLatin1(bundleID)};
    d.website = QString::fromLatin1(website);
    d.cask = std::move(cask);
    d.args = std::move(args);
    return d;
}

QHash<QString, EmulatorDef> buildTable() {
    const auto batch = [](const QString& p) { return QStringList{QStringLiteral("-batch"), QStringLiteral("--"), p}; };
    const auto dashG = [](const QString& p) { return QStringList{QStringLiteral("-g"), p}; };
    const QList<EmulatorDef> rows = {
        row("openemu", "OpenEmu", {QStringLiteral("OpenEmu-Silicon"), QStringLiteral("OpenEmu")}, "org.openemu.OpenEmu",
            "https://openemu.org", QStringLiteral("openemu"), nullptr),
        row("mgba", "mGBA", {QStringLiteral("mGBA")}, "com.endrift.mgba", "https://mgba.io", QStringLiteral("mgba"), nullptr),
        row("duckstation", "DuckStation", {QStringLiteral("DuckStation")}, "com.github.stenzek.duckstation",
            "https://www.duckstation.org", std::nullopt, batch),
        row("flycast", "Flycast", {QStringLiteral("Flycast")}, "com.flyinghead.Flycast",
            "https://github.com/flyinghead/flycast/releases", std::nullopt, pathOnly),
        row("pcsx2", "PCSX2", {QStringLiteral("PCSX2")}, "net.pcsx2.pcsx2", "https://pcsx2.net", QStringLiteral("pcsx2"), batch),
        row("dolphin", "Dolphin", {QStringLiteral("Dolphin")}, "org.dolphin-emu.dolphin", "https://dolphin-emu.org",
            QStringLiteral("dolphin"),
            [](const QString& p) { return QStringList{QStringLiteral("-b"), QStringLiteral("-e"), p}; }),
        row("xemu", "xemu", {QStringLiteral("xemu")}, "xemu.app.0", "https://xemu.app", std::nullopt,
            [](const QString& p) { return QStringList{QStringLiteral("-dvd_path"), p}; }),
        row("melonds", "melonDS", {QStringLiteral("melonDS")}, "net.kuribo64.melonDS", "https://melonds.kuribo64.net",
            std::nullopt, pathOnly),
        row("ppsspp", "PPSSPP", {QStringLiteral("PPSSPP"), QStringLiteral("PPSSPPSDL")}, "org.ppsspp.ppsspp",
            "https://www.ppsspp.org", QStringLiteral("ppsspp"), pathOnly),
        row("rpcs3", "RPCS3", {QStringLiteral("RPCS3")}, "net.rpcs3.rpcs3", "https://rpcs3.net", std::nullopt,
            [](const QString& p) { return QStringList{QStringLiteral("--no-gui"), p}; }),
        row("azahar", "Azahar", {QStringLiteral("Azahar"), QStringLiteral("Lime3DS"), QStringLiteral("Citra")},
            "org.azahar-emu.azahar", "https://azahar-emu.org", std::nullopt, pathOnly),
        row("cemu", "Cemu", {QStringLiteral("Cemu")}, "info.cemu.Cemu", "https://cemu.info", std::nullopt, dashG),
        row("shadps4", "shadPS4", {QStringLiteral("shadPS4")}, "ver.erodevod.odored4", "https://shadps4.net",
            std::nullopt, dashG),
    };
    QHash<QString, EmulatorDef> table;
    for (const EmulatorDef& d : rows) table.insert(d.id, d);
    return table;
}

// ---- Finder state (main thread) ----
QHash<QString, std::optional<QString>>& appURLCache() {
    static QHash<QString, std::optional<QString>> cache;
    return cache;
}
QHash<QString, QString>& spotlightHits() {
    static QHash<QString, QString> hits;
    return hits;
}
bool g_searchRunning = false;

SpotlightQuery& spotlightQueryHook() {
    static SpotlightQuery hook;
    return hook;
}

std::optional<QByteArray> runMdfind(const QString& query) {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/mdfind"), {query});
    if (!process.waitForStarted()) return std::nullopt;
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

// The visible entries of a folder in name order; empty when it cannot be listed.
QFileInfoList visibleEntries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString fileStem(const QString& path) { return QFileInfo(path).completeBaseName(); }

bool foldedNameMatches(const QString& bundlePath, const QStringList& appNames) {
    const QString key = searchKey(fileStem(bundlePath));
    for (const QString& name : appNames) {
        const QString folded = searchKey(name);
        if (!folded.isEmpty() && key.startsWith(folded)) return true;
    }
    return false;
}

// Runs `fn` on the main thread at the next turn of its event loop.
void onMainThread(std::function<void()> fn) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    else
        fn();
}

ForceTerminate& forceTerminateHook() {
    static ForceTerminate hook;
    return hook;
}

HostSystem defaultHostSystem() {
    HostSystem h;
    h.macOSMajorVersion = []() -> std::optional<int> {
        if (QSysInfo::productType() != QLatin1String("macos")) return std::nullopt;
        return QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0).toInt();
    };
    h.rosettaInstalled = []() { return rosettaInstalled(); };
    return h;
}

} // namespace

// ---- The table ----------------------------------------------------------------------------------------

const QHash<QString, EmulatorDef>& all() {
    static const QHash<QString, EmulatorDef> table = buildTable();
    return table;
}

std::optional<EmulatorDef> find(const QString& emulatorID) {
    const auto& table = all();
    const auto it = table.constFind(emulatorID);
    if (it == table.constEnd()) return std::nullopt;
    return it.value();
}

// ---- Finding applications -------------------------------------------------------------------------------

std::optional<QString> userAppPath(const QString& emulatorID) {
    return UserDefaults::standard().string(QStringLiteral("emulatorPath.") + emulatorID);
}

std::optional<QString> chosenEmulatorID(const Console& console) {
    return UserDefaults::standard().string(QStringLiteral("emulator.") + console.id);
}

std::optional<QString> findApp(const EmulatorDef& emulator) {
    // 1. The user's located application.
    if (const auto located = userAppPath(emulator.id); located && !located->isEmpty() && QFileInfo::exists(*located))
        return *located;
    // 2. The application registry, outside the Trash.
    for (const QString& identifier : emulator.bundleIDs)
        for (const QString& path : Workspace::shared().applicationPaths(identifier))
            if (!path.contains(QLatin1String("/.Trash/"))) return path;
    // 3. The fixed folders and their extension-less entries one level deep.
    QStringList folders = {QStringLiteral("/Applications"), files::underHome(QStringLiteral("Applications")),
                           files::underHome(QStringLiteral("Downloads")), files::underHome(QStringLiteral("Desktop"))};
    const QStringList roots = folders;
    for (const QString& root : roots)
        for (const QFileInfo& entry : visibleEntries(root))
            if (entry.suffix().isEmpty()) folders.append(entry.filePath());
    // 4. The first bundle whose folded name begins with a folded application name.
    for (const QString& folder : folders)
        for (const QFileInfo& entry : visibleEntries(folder))
            if (entry.suffix() == QLatin1String("app") && foldedNameMatches(entry.filePath(), emulator.appNames))
                return entry.filePath();
    return std::nullopt;
}

std::optional<QString> appURL(const EmulatorDef& emulator) {
    auto& cache = appURLCache();
    if (const auto it = cache.constFind(emulator.id); it != cache.constEnd()) return it.value();
    std::optional<QString> answer = findApp(emulator);
    if (!answer) {
        const auto hit = spotlightHits().constFind(emulator.id);
        if (hit != spotlightHits().constEnd() && QFileInfo::exists(hit.value())) answer = hit.value();
    }
    cache.insert(emulator.id, answer);
    return answer;
}

void clearAppCache() { appURLCache().clear(); }

bool searchRunning() { return g_searchRunning; }

void setSpotlightQuery(SpotlightQuery query) { spotlightQueryHook() = std::move(query); }

void resetFinder() {
    appURLCache().clear();
    spotlightHits().clear();
}

std::optional<QString> spotlightSearch(const EmulatorDef& emulator) {
    const SpotlightQuery query = spotlightQueryHook() ? spotlightQueryHook() : SpotlightQuery(runMdfind);
    for (const QString& name : emulator.appNames) {
        const QString text = QStringLiteral("kMDItemContentType == 'com.apple.application-bundle' && kMDItemFSName == '") +
                             name + QStringLiteral("*'cd");
        const std::optional<QByteArray> output = query(text);
        if (!output) continue;
        const QStringList lines = QString::fromUtf8(*output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& path : lines) {
            if (path.contains(QLatin1String("/.Trash/")) || path.contains(QLatin1String("/Library/Caches/"))) continue;
            if (foldedNameMatches(path, emulator.appNames)) return path;
        }
    }
    return std::nullopt;
}

namespace {
int g_findMissingAppsCalls = 0;
}

int findMissingAppsCalls() { return g_findMissingAppsCalls; }

void findMissingApps(std::function<void()> completion) {
    ++g_findMissingAppsCalls;
    if (g_searchRunning) return;
    QList<EmulatorDef> missing;
    for (const EmulatorDef& emulator : all())
        if (!findApp(emulator)) missing.append(emulator);
    if (missing.isEmpty()) return;
    g_searchRunning = true;
    QThreadPool::globalInstance()->start([missing, completion = std::move(completion)]() {
        QHash<QString, QString> found;
        for (const EmulatorDef& emulator : missing)
            if (const auto hit = spotlightSearch(emulator)) found.insert(emulator.id, *hit);
        onMainThread([missing, found, completion]() {
            g_searchRunning = false;
            auto& hits = spotlightHits();
            bool changed = false;
            for (const EmulatorDef& emulator : missing) {
                const auto now = found.constFind(emulator.id);
                const auto before = hits.constFind(emulator.id);
                const bool hasNow = now != found.constEnd();
                const bool hadBefore = before != hits.constEnd();
                if (hasNow != hadBefore || (hasNow && now.value() != before.value())) changed = true;
            }
            for (const EmulatorDef& emulator : missing) {
                if (found.contains(emulator.id))
                    hits.insert(emulator.id, found.value(emulator.id));
                else
                    hits.remove(emulator.id);
            }
            appURLCache().clear();
            if (completion && changed) completion();
        });
    });
}

std::optional<InstalledEmulator> installedEmulator(const Console& console) {
    if (const auto chosen = chosenEmulatorID(console)) {
        if (const auto emulator = find(*chosen))
            if (const auto app = appURL(*emulator)) return InstalledEmulator{*emulator, *app};
    }
    for (const QString& id : console.emulators) {
        const auto emulator = find(id);
        if (!emulator) continue;
        if (const auto app = appURL(*emulator)) return InstalledEmulator{*emulator, *app};
    }
    return std::nullopt;
}

// ---- Running emulators ----------------------------------------------------------------------------------

QList<RunningApp> runningInstances(const EmulatorDef& emulator) {
    QList<RunningApp> out;
    for (const RunningApp& app : RunningApplications::shared().runningApplications())
        if (app && !app->isTerminated() && app->bundleIdentifier() && emulator.bundleIDs.contains(*app->bundleIdentifier()))
            out.append(app);
    return out;
}

void setForceTerminate(ForceTerminate fn) { forceTerminateHook() = std::move(fn); }

void forceTerminate(const RunningApp& app) {
    if (!app || app->isTerminated()) return;
    if (forceTerminateHook()) {
        forceTerminateHook()(app);
        return;
    }
    // Only processes this program really started are signalled.
    if (dynamic_cast<ProcessRunningApplications*>(&RunningApplications::shared()) && app->processIdentifier() > 0)
        ::kill(static_cast<pid_t>(app->processIdentifier()), SIGKILL);
}

std::optional<QString> emulatorID(const RunningApp& app) {
    if (!app) return std::nullopt;
    if (const auto& identifier = app->bundleIdentifier()) {
        for (const EmulatorDef& emulator : all())
            if (emulator.bundleIDs.contains(*identifier)) return emulator.id;
    }
    const auto& bundlePath = app->bundlePath();
    if (!bundlePath || bundlePath->isEmpty()) return std::nullopt;
    const QString bundleKey = searchKey(fileStem(QDir::cleanPath(*bundlePath)));
    for (const EmulatorDef& emulator : all())
        for (const QString& name : emulator.appNames) {
            const QString folded = searchKey(name);
            if (!folded.isEmpty() && bundleKey.startsWith(folded)) return emulator.id;
        }
    return std::nullopt;
}

std::optional<QString> newestStateDate(const QString& emulatorID, const QString& gamePath, Date since) {
    const QStringList folders = saveStateFolders(emulatorID, gamePath);
    if (folders.isEmpty()) return std::nullopt;
    const bool besideGame = emulatorID == QLatin1String("mgba") || emulatorID == QLatin1String("melonds");
    const QFileInfo game(gamePath);
    const QString gameStem = game.completeBaseName();
    const QString gameExtension = game.suffix();
    std::optional<QString> newest;
    Date newestDate;
    for (const QString& folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QDateTime modified = entry.lastModified();
            if (!modified.isValid()) continue;
            const Date date = Date::fromDateTime(modified);
            if (date < since) continue;
            if (besideGame && (!entry.fileName().startsWith(gameStem) || entry.suffix() == gameExtension)) continue;
            if (!newest || date > newestDate) {
                newest = entry.filePath();
                newestDate = date;
            }
        }
    }
    return newest;
}

// ---- Capabilities ---------------------------------------------------------------------------------------

SettingsSupport settingsSupport(const Console& console) {
    SettingsSupport s;
    if (console.engine == Engine::nxnative) {
        s.fps = true;
        s.hud = true;
        s.emulatorName = QStringLiteral("nxnative");
        return s;
    }
    std::optional<EmulatorDef> emulator;
    if (const auto installed = installedEmulator(console))
        emulator = installed->emulator;
    else if (!console.emulators.isEmpty())
        if (const auto first = find(console.emulators.first())) emulator = *first;
    s.hud = true;
    if (!emulator) return s;
    const QString& id = emulator->id;
    s.fps = id == QLatin1String("shadps4") || id == QLatin1String("rpcs3");
    s.widescreen = id == QLatin1String("dolphin");
    s.fullScreen = !fullScreenArguments(id).isEmpty();
    s.emulatorName = emulator->name;
    s.emulatorID = id;
    s.quality = hasQualityPresets(id);
    return s;
}

QStringList fullScreenArguments(const QString& emulatorID) {
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("melonds"), {QStringLiteral("-f")}},
        {QStringLiteral("mgba"), {QStringLiteral("-f")}},
        {QStringLiteral("cemu"), {QStringLiteral("-f")}},
        {QStringLiteral("azahar"), {QStringLiteral("-f")}},
        {QStringLiteral("shadps4"), {QStringLiteral("-f"), QStringLiteral("true")}},
        {QStringLiteral("pcsx2"), {QStringLiteral("-fullscreen")}},
        {QStringLiteral("duckstation"), {QStringLiteral("-fullscreen")}},
        {QStringLiteral("ppsspp"), {QStringLiteral("--fullscreen")}},
        {QStringLiteral("dolphin"), {QStringLiteral("-C"), QStringLiteral("Dolphin.Display.Fullscreen=True")}},
        {QStringLiteral("xemu"), {QStringLiteral("-full-screen")}},
    };
    return table.value(emulatorID);
}

const QSet<QString>& ownStateMenu() {
    static const QSet<QString> set = {QStringLiteral("xemu"), QStringLiteral("rpcs3"), QStringLiteral("ppsspp")};
    return set;
}

const QSet<QString>& escapeStateMenu() {
    static const QSet<QString> set = {QStringLiteral("ppsspp")};
    return set;
}

const QSet<QString>& noReachableStates() {
    static const QSet<QString> set = {QStringLiteral("cemu"), QStringLiteral("shadps4")};
    return set;
}

bool guideHandlesStates(const QString& emulatorID) {
    return !ownStateMenu().contains(emulatorID) && !noReachableStates().contains(emulatorID);
}

QStringList saveStateFolders(const QString& emulatorID, const QString& gamePath) {
    const QString support = files::underHome(QStringLiteral("Library/Application Support"));
    if (emulatorID == QLatin1String("pcsx2")) return {support + QStringLiteral("/PCSX2/sstates")};
    if (emulatorID == QLatin1String("duckstation")) return {support + QStringLiteral("/DuckStation/savestates")};
    if (emulatorID == QLatin1String("dolphin")) return {support + QStringLiteral("/Dolphin/StateSaves")};
    if (emulatorID == QLatin1String("mgba") || emulatorID == QLatin1String("melonds"))
        return {QFileInfo(gamePath).absolutePath()};
    return {};
}

bool rosettaInstalled() {
    return QFileInfo::exists(QStringLiteral("/Library/Apple/usr/share/rosetta/rosetta")) ||
           QFileInfo::exists(QStringLiteral("/usr/libexec/rosetta/oahd"));
}

// ---- Readiness ------------------------------------------------------------------------------------------

HostSystem& hostSystem() {
    static HostSystem host = defaultHostSystem();
    return host;
}

void resetHostSystem() { hostSystem() = defaultHostSystem(); }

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
        qsizetype start = 0;
        while (start < line.size() && line[start] == QLatin1Char('=')) ++start;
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
        const auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
        while (!value.isEmpty() && isQuote(value.front())) value.remove(0, 1);
        while (!value.isEmpty() && isQuote(value.back())) value.chop(1);
        if (value.isEmpty()) return std::nullopt;
        if (value.startsWith(QLatin1Char('~'))) value = files::homeFolder() + value.mid(1);
        return value;
    }
    return std::nullopt;
}

std::optional<QString> setupProblem(const QString& emulatorID) {
    if (emulatorID == QLatin1String("shadps4")) {
        const std::optional<int> major = hostSystem().macOSMajorVersion();
        if (!major) return std::nullopt; // not macOS: neither the version nor Rosetta applies here
        if (*major < 26)
            return localized(QStringLiteral("shadPS4 needs macOS 26 or newer on an Apple Silicon Mac. Update macOS "
                                            "(System Settings → General → Software Update), then play again."));
        if (hostSystem().rosettaInstalled()) return std::nullopt;
        return localized(QStringLiteral("shadPS4 runs through Rosetta (the PS4 has an Intel-type processor, and its "
                                        "games run on it directly). Install Rosetta from the shadPS4 card in "
                                        "Essentials, then play again."));
    }
    if (emulatorID == QLatin1String("xemu")) {
        QFile file(files::underHome(QStringLiteral("Library/Application Support/xemu/xemu/xemu.toml")));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QString text = QString::fromUtf8(file.readAll());
        static const QList<std::pair<QString, QString>> settings = {
            {QStringLiteral("bootrom_path"), QStringLiteral("MCPX Boot ROM")},
            {QStringLiteral("flashrom_path"), QStringLiteral("Flash ROM (BIOS)")},
            {QStringLiteral("hdd_path"), QStringLiteral("Hard disk image")},
        };
        QStringList missing;
        for (const auto& [key, label] : settings) {
            const auto path = tomlValue(key, text);
            if (!path || !QFileInfo::exists(*path)) missing.append(localized(label));
        }
        if (missing.isEmpty()) return std::nullopt;
        return format(localized(QStringLiteral("xemu isn't set up yet. Missing: %@. Open xemu → Machine → Settings → "
                                               "System and choose these files, then play again.")),
                      missing.join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

// ---- Launch ---------------------------------------------------------------------------------------------

QMap<QString, QString> launchEnvironment(const GameSettings& settings, bool native) {
    QMap<QString, QString> env;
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

LaunchPlan emulatorLaunchPlan(const EmulatorDef& emulator, const QString& path, const GameSettings& settings,
                              bool resume, const std::optional<QString>& statePath, int screens) {
    LaunchPlan plan;
    plan.environment = launchEnvironment(settings, false);
    const QString& id = emulator.id;

    // Resume arguments.
    QStringList list;
    bool loadState = false;
    if (resume) {
        const std::optional<QString> state =
            statePath && !statePath->isEmpty() && QFileInfo::exists(*statePath) ? statePath : std::nullopt;
        if (id == QLatin1String("pcsx2") || id == QLatin1String("duckstation")) {
            if (state) list << QStringLiteral("-state") << QStringLiteral("1");
        } else if (id == QLatin1String("dolphin")) {
            if (state)
                list << QStringLiteral("-s") << *state;
            else
                loadState = true;
        } else if (id == QLatin1String("mgba")) {
            const QFileInfo game(path);
            const QString suffix = game.suffix();
            const QString besideGame =
                (suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1)) + QStringLiteral(".ss1");
            if (state)
                list << QStringLiteral("-t") << *state;
            else if (QFileInfo::exists(besideGame))
                list << QStringLiteral("-t") << besideGame;
            else
                loadState = true;
        } else {
            loadState = true;
        }
    }
    // Full screen only on a single screen.
    if (screens <= 1) list += fullScreenArguments(id);

    if (!emulator.args) {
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
    if (id == QLatin1String("dolphin")) {
        const QualityPreset preset = settings.quality.value_or(defaultQualityPreset());
        arguments << QStringLiteral("-C")
                  << QStringLiteral("GFX.Settings.InternalResolution=") + QString::number(qualityMultiplier(id, preset))
                  << QStringLiteral("-C")
                  << QStringLiteral("GFX.Settings.wideScreenHack=") +
                         (settings.widescreen ? QStringLiteral("True") : QStringLiteral("False"));
    }
    arguments += list;
    arguments += emulator.args(path);
    plan.arguments = arguments;
    plan.newInstance = true;
    plan.loadStateAfterLaunch = loadState;
    return plan;
}

namespace {

bool g_skipOpenEmuPreparation = false;

// The completion of a deferred second run: when that run cannot start (its message is not shown), the
// completion still hears that nothing started, so the launch progress ends.
void runDeferred(const QString& path, const Console& console, const GameSettings& settings, bool resume,
                 const std::optional<QString>& statePath, const std::optional<QString>& title,
                 const LaunchCompletion& completion) {
    const std::optional<QString> message = launch(path, console, settings, resume, statePath, title, completion);
    if (message && completion) completion(nullptr, false);
}

// Polls every 0.1 s until every Cemu has ended or the deadline has passed, forces the rest to quit,
// waits 0.5 s and runs the launch again.
void waitForCemuToQuit(QList<RunningApp> apps, Date deadline, std::function<void()> relaunch) {
    bool allEnded = true;
    for (const RunningApp& app : apps)
        if (!app->isTerminated()) {
            allEnded = false;
            break;
        }
    if (!allEnded && quelm::now() < deadline) {
        Scheduler::shared().after(0.1, [apps, deadline, relaunch]() { waitForCemuToQuit(apps, deadline, relaunch); });
        return;
    }
    for (const RunningApp& app : apps)
        if (!app->isTerminated()) forceTerminate(app);
    Scheduler::shared().after(cemuQuitSettle, relaunch);
}

} // namespace

std::optional<QString> launch(const QString& givenPath, const Console& console, const GameSettings& settings,
                              bool resume, const std::optional<QString>& statePath, const std::optional<QString>& title,
                              LaunchCompletion completion) {
    // 1. The game file.
    if (givenPath.isEmpty() || !QFileInfo::exists(givenPath))
        return format(localized(QStringLiteral("File not found: %@")), givenPath);
    // The path goes on the emulator's command line as one argument: always absolute, so that a file
    // name beginning with "-" can never be taken for one of the emulator's options.
    const QString path = QDir::isAbsolutePath(givenPath) ? givenPath : QFileInfo(givenPath).absoluteFilePath();

    // 3. A native game is opened itself.
    if (console.engine == Engine::nxnative || QFileInfo(path).suffix() == QLatin1String("app")) {
        OpenConfiguration configuration;
        configuration.environment = launchEnvironment(settings, true);
        configuration.createsNewInstance = true;
        Workspace::shared().openApplication(path, configuration,
                                            [completion](RunningApp app) {
                                                if (completion) completion(std::move(app), false);
                                            });
        return std::nullopt;
    }

    // 4. The emulator of the console.
    const auto installed = installedEmulator(console);
    if (!installed) {
        QStringList names;
        for (const QString& id : console.emulators)
            if (const auto emulator = find(id)) names.append(emulator->name);
        return format(localized(QStringLiteral("No emulator installed for %@. Install %@ (Essentials tab).")), console.name,
                      names.join(QStringLiteral(" / ")));
    }
    const EmulatorDef& emulator = installed->emulator;
    const QString& id = emulator.id;

    // 5. A running Cemu quits first; the game starts in a second run.
    if (id == QLatin1String("cemu")) {
        const QList<RunningApp> cemus = runningInstances(emulator);
        if (!cemus.isEmpty()) {
            for (const RunningApp& app : cemus) RunningApplications::shared().terminate(app);
            auto relaunch = [=]() { runDeferred(path, console, settings, resume, statePath, title, completion); };
            waitForCemuToQuit(cemus, quelm::now().addingSeconds(cemuQuitDeadline), relaunch);
            return std::nullopt;
        }
    }

    // 6. OpenEmu is made ready first.
    if (id == QLatin1String("openemu") && !g_skipOpenEmuPreparation) {
        launchInOpenEmu(installed->appPath, [=](bool ready) {
            continueInOpenEmu(ready, path, console, settings, resume, statePath, title, completion);
        });
        return std::nullopt;
    }

    // 7. The game's settings into the emulator's files (failures never stop the launch).
    ControllerSetup::applyXboxBindings(id);
    if (id == QLatin1String("cemu")) addCemuGamePath(path);
    applyQuality(id, settings.quality.value_or(defaultQualityPreset()));
    const QString gameTitle = title.value_or(QFileInfo(path).completeBaseName());
    if (id == QLatin1String("shadps4")) FPSPatch::syncShadPS4Patches(path, settings.fps60);
    if (id == QLatin1String("rpcs3")) FPSPatch::syncRPCS3Patches(path, gameTitle, settings.fps60);

    // 8-11. Environment, arguments, open.
    const LaunchPlan plan =
        emulatorLaunchPlan(emulator, path, settings, resume, statePath, ScreenService::shared().screenCount());
    OpenConfiguration configuration;
    if (!plan.environment.isEmpty()) configuration.environment = plan.environment;
    const bool loadState = plan.loadStateAfterLaunch;
    auto finish = [completion, loadState](RunningApp app) {
        if (completion) completion(std::move(app), loadState);
    };
    if (plan.asDocument) {
        QString document = path;
        if (id == QLatin1String("openemu"))
            if (const auto copy = openEmuLibraryCopy(path)) document = *copy;
        Workspace::shared().openDocument(document, installed->appPath, configuration, finish);
        return std::nullopt;
    }
    configuration.arguments = plan.arguments;
    configuration.createsNewInstance = plan.newInstance;
    Workspace::shared().openApplication(installed->appPath, configuration, finish);
    return std::nullopt;
}

// ---- OpenEmu --------------------------------------------------------------------------------------------

std::optional<QString> openEmuLibraryCopy(const QString& gamePath) {
    const QFileInfo game(gamePath);
    const bool sizeKnown = game.isFile();
    const qint64 gameSize = sizeKnown ? game.size() : -1;
    const QString library = files::underHome(QStringLiteral("Library/Application Support/OpenEmu/Game Library/roms"));
    const QString gameStandard = files::standardized(gamePath);
    for (const QFileInfo& entry : visibleEntries(library)) {
        const QString candidate = entry.filePath() + QLatin1Char('/') + game.fileName();
        const QFileInfo info(candidate);
        if (!info.exists()) continue;
        if (files::standardized(candidate) == gameStandard) continue;
        if (sizeKnown && (!info.isFile() || info.size() != gameSize)) continue;
        return candidate;
    }
    return std::nullopt;
}

void prepareOpenEmuDefaults() {
    const auto openEmu = find(QStringLiteral("openemu"));
    if (!openEmu || openEmu->bundleIDs.isEmpty()) return;
    UserDefaults domain(openEmu->bundleIDs.first());
    for (const QString& key : {QStringLiteral("loadAutosaveDialogChoice"), QStringLiteral("stopEmulationWithoutConfirmation")})
        if (!domain.contains(key)) domain.set(key, qint64(1));
}

void continueInOpenEmu(bool ready, const QString& path, const Console& console, const GameSettings& settings,
                       bool resume, const std::optional<QString>& statePath, const std::optional<QString>& title,
                       LaunchCompletion completion) {
    if (!ready) {
        if (completion) completion(nullptr, false);
        return;
    }
    g_skipOpenEmuPreparation = true;
    runDeferred(path, console, settings, resume, statePath, title, completion);
    g_skipOpenEmuPreparation = false;
}

} // namespace Emulators

} // namespace quelm
