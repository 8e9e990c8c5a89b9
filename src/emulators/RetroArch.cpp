/*
 * Reads RetroArch's configuration and drives RetroArch starts. settings() finds an install's
 * configuration file with configFile(), reads it through readConfig() and parseInto(), and fills
 * the unset folders with defaults. coreFolders() and installedCore() match a console's preference
 * list in coreTable() against those folders; missingCoreProblem() and prepareLaunch() turn a miss
 * into a message, and a hit into "-L" arguments plus a freshly written appended configuration. The
 * state and screenshot helpers call foundSettings() and recognise file names by the game's base
 * name. sendCommand() writes single lines to the standard input of a start that took that
 * configuration.
 */
#include "emulators/RetroArch.h"

#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TextFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelm::Emulators::RetroArch {

namespace {

// RetroArch follows "#include" lines 16 files deep and no further.
constexpr int kIncludeDepth = 16;
// The most files one reading includes in all: a file that includes another twice, level after level,
// would otherwise be read 2^16 times.
constexpr int kMostIncludes = 64;
// The most text one reading takes in, its includes counted: RetroArch's own file is tens of kilobytes,
// and an include may name anything (a device that never ends).
constexpr qint64 kMaxConfigBytes = 4 * 1024 * 1024;

QString trimmed(const QString& text) { return text.trimmed(); }

// Takes off one pair of quotes only when the value both starts and ends with one: "\"a b\"" gives
// "a b", while a lone "\"" (size 1) and inner quotes stay as they are.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// One reading of a configuration and the files it includes.
struct Reading {
    // The folder a leading "~" stands for; when it is empty, pathValue uses the user's home
    // folder.
    QString home;
    // Only the chain of files now being read, so cycles are caught. readConfig seeds it with the
    // top file; parseConfig starts it empty.
    QStringList open; // the files being read, outermost first (their canonical paths)
    // Counts the files opened over the whole reading, not per level, so sibling includes add up
    // against kMostIncludes.
    int included = 0;
    // One budget shared by every file of the reading. Once it reaches 0, take() returns empty
    // text, so later includes add nothing.
    qint64 bytesLeft = kMaxConfigBytes;

    // The start of `file`, as much as is left to read.
    QString take(QFile& file) {
        // Reads at most what is left. With 4 MiB left and a 30,000-byte file, 4,194,304 − 30,000 =
        // 4,164,304 bytes remain for the includes after it.
        const QByteArray bytes = file.read(bytesLeft);
        bytesLeft -= bytes.size();
        return QString::fromUtf8(bytes);
    }
};

// Inserts keys in reading order, and an include is parsed at its place, so a key set after an
// "#include" line overrides the included file's value and one set before it is overridden.
void parseInto(QHash<QString, QString>& out, const QString& text, const QString& folder, Reading& reading) {
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // trimmed() also drops a '\r', so files with CRLF line ends parse the same.
        const QString line = trimmed(raw);
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("#include"))) {
            // A skipped include is dropped (continue) rather than read as a key line; includes
            // stop once more than 16 files are open or 64 have been included.
            if (reading.open.size() > kIncludeDepth || reading.included >= kMostIncludes) continue;
            // mid(8) drops the "#include" word itself; the rest is trimmed and unquoted, so
            // `#include "~/a.cfg"` gives "~/a.cfg".
            const QString named = unquoted(line.mid(8));
            if (named.isEmpty()) continue;
            // pathValue expands "~" against reading.home. For "default" it returns nothing and the
            // name is kept as written. absoluteFilePath resolves a relative name against the
            // including file's folder and leaves an absolute one as is.
            const QString path = QDir(folder).absoluteFilePath(pathValue(named, reading.home).value_or(named));
            // A file that includes itself, or one that includes it, is read once: it is being read.
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // canonicalFilePath is empty for a file that does not exist, so a missing include is
            // skipped silently.
            if (canonical.isEmpty() || reading.open.contains(canonical)) continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            // Pushed before the nested parse and popped after it. A file included twice side by
            // side is therefore read both times, and only the kMostIncludes count bounds that.
            ++reading.included;
            reading.open.append(canonical);
            // The nested file's own folder becomes the base for the includes inside it.
            parseInto(out, reading.take(file), QFileInfo(path).absolutePath(), reading);
            reading.open.removeLast();
            continue;
        }
        // Only reached for lines that are not "#include", so every other '#' line is a comment.
        if (line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without '=' (eq −1) and lines starting with '=' (eq 0), which have no key.
        if (eq <= 0) continue;
        const QString key = trimmed(line.left(eq));
        if (key.isEmpty()) continue;
        // A later line replaces an earlier one: `a = "x"` then `a = y` leaves "y".
        out.insert(key, unquoted(line.mid(eq + 1)));
    }
}

// Case-insensitive, so "TRUE" counts as true. A missing key gives empty text, and "1" or "yes"
// count as false.
bool isTrue(const QHash<QString, QString>& config, const QString& key) {
    return config.value(key).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Dereferences find()'s result, so it relies on the descriptor table having the retroarch row.
const EmulatorDescriptor& descriptor() { return *find(EmulatorID::retroarch); }

QString skeletonConfig() { return SystemPlaces::shared().skeletonConfig(); }

// An omitted package stays empty, which missingCoreProblem reads as "Debian has no package".
Core core(const char* name, const char* title, const char* package = "") {
    return Core{QString::fromLatin1(name), QString::fromLatin1(title), QString::fromLatin1(package)};
}

// Built once on the first call (a function-local static). The lists are in preference order, and
// installedCore takes the first one found. Shared cores such as genesisPlusGX appear under sms,
// genesis, gg and segacd.
const QHash<QString, QList<Core>>& coreTable() {
    static const QHash<QString, QList<Core>> table = [] {
        const Core nestopia = core("nestopia", "Nestopia", "libretro-nestopia");
        const Core fceumm = core("fceumm", "FCEUmm");
        const Core mesen = core("mesen", "Mesen");
        const Core quicknes = core("quicknes", "QuickNES");
        const Core snes9x = core("snes9x", "Snes9x");
        const Core bsnesBalanced =
            core("bsnes_mercury_balanced", "bsnes-mercury Balanced", "libretro-bsnes-mercury-balanced");
        const Core bsnesAccuracy =
            core("bsnes_mercury_accuracy", "bsnes-mercury Accuracy", "libretro-bsnes-mercury-accuracy");
        const Core bsnesPerformance =
            core("bsnes_mercury_performance", "bsnes-mercury Performance", "libretro-bsnes-mercury-performance");
        const Core genesisPlusGX = core("genesis_plus_gx", "Genesis Plus GX");
        const Core picodrive = core("picodrive", "PicoDrive");
        const Core gearsystem = core("gearsystem", "Gearsystem");
        const Core pceFast = core("mednafen_pce_fast", "Beetle PCE FAST", "libretro-beetle-pce-fast");
        const Core pce = core("mednafen_pce", "Beetle PCE");
        const Core gambatte = core("gambatte", "Gambatte", "libretro-gambatte");
        const Core sameboy = core("sameboy", "SameBoy");
        const Core mgba = core("mgba", "mGBA", "libretro-mgba");
        const Core psxHW = core("mednafen_psx_hw", "Beetle PSX HW");
        const Core psx = core("mednafen_psx", "Beetle PSX", "libretro-beetle-psx");
        return QHash<QString, QList<Core>>{
            {QStringLiteral("a2600"), {core("stella", "Stella"), core("stella2014", "Stella 2014")}},
            {QStringLiteral("a5200"), {core("a5200", "a5200"), core("atari800", "Atari800")}},
            {QStringLiteral("nes"), {nestopia, fceumm, mesen, quicknes}},
            {QStringLiteral("sms"), {genesisPlusGX, picodrive, gearsystem}},
            {QStringLiteral("a7800"), {core("prosystem", "ProSystem")}},
            {QStringLiteral("tg16"), {pceFast, pce}},
            {QStringLiteral("genesis"), {genesisPlusGX, picodrive}},
            {QStringLiteral("tgcd"), {pceFast, pce}},
            {QStringLiteral("gb"), {gambatte, sameboy, mgba}},
            {QStringLiteral("lynx"), {core("handy", "Handy"), core("mednafen_lynx", "Beetle Lynx")}},
            {QStringLiteral("snes"), {snes9x, bsnesBalanced, bsnesAccuracy, bsnesPerformance}},
            {QStringLiteral("gg"), {genesisPlusGX, gearsystem, picodrive}},
            {QStringLiteral("segacd"), {genesisPlusGX, picodrive}},
            {QStringLiteral("jaguar"), {core("virtualjaguar", "Virtual Jaguar")}},
            {QStringLiteral("32x"), {picodrive}},
            {QStringLiteral("saturn"),
             {core("mednafen_saturn", "Beetle Saturn"), core("yabause", "Yabause"), core("kronos", "Kronos")}},
            {QStringLiteral("ps1"),
             {psxHW, psx, core("pcsx_rearmed", "PCSX ReARMed"), core("swanstation", "SwanStation")}},
            {QStringLiteral("vb"), {core("mednafen_vb", "Beetle VB", "libretro-beetle-vb")}},
            {QStringLiteral("n64"),
             {core("mupen64plus_next", "Mupen64Plus-Next"), core("parallel_n64", "ParaLLEl N64")}},
            {QStringLiteral("gbc"), {gambatte, sameboy, mgba}},
            {QStringLiteral("gba"), {mgba, core("vbam", "VBA-M"), core("gpsp", "gpSP")}},
            {QStringLiteral("nds"), {core("desmume", "DeSmuME", "libretro-desmume"), core("melonds", "melonDS")}},
            {QStringLiteral("psp"), {core("ppsspp", "PPSSPP")}},
        };
    }();
    return table;
}

// Cleans before comparing, so "/x/cores/" and "/x/cores" count once. An empty path (an unset
// libretro_directory) is skipped.
void appendUnique(QStringList& list, const QString& path) {
    if (path.isEmpty()) return;
    const QString clean = QDir::cleanPath(path);
    if (!list.contains(clean)) list.append(clean);
}

} // namespace

// ---- Its configuration ----------------------------------------------------------------------------------

QHash<QString, QString> parseConfig(const QString& text, const QString& folder, const QString& home) {
    // The text's own file, if it has one, is not in `open`, so an include of that file is read
    // once more before the cycle guard applies.
    QHash<QString, QString> out;
    Reading reading;
    reading.home = home;
    parseInto(out, text, folder, reading);
    return out;
}

QHash<QString, QString> readConfig(const QString& path, const QString& home) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QHash<QString, QString> out;
    // Aggregate initialisation: bytesLeft keeps its 4 MiB default and included stays 0, so the top
    // file does not count against kMostIncludes.
    Reading reading{home, {QFileInfo(path).canonicalFilePath()}};
    parseInto(out, reading.take(file), QFileInfo(path).absolutePath(), reading);
    return out;
}

QString configFolder(const std::optional<EmulatorInstall>& install) {
    return descriptor().pathInFolder(QString(), install);
}

std::optional<QString> configFile(const std::optional<EmulatorInstall>& install) {
    const QString folder = configFolder(install);
    // Without an install, the bundle layout is assumed: "<folder>/config/retroarch.cfg".
    const bool bundle = !install || install->kind == InstallKind::bundle;
    const QString own = folder + (bundle ? QStringLiteral("/config/retroarch.cfg") : QStringLiteral("/retroarch.cfg"));
    if (QFileInfo::exists(own)) return own;
    // The fallbacks are tried in order: its own file, then ".retroarch.cfg" in the home folder
    // (program or AppImage), then the skeleton (program only). A Flatpak or a bundle has just its
    // own file.
    if (install && (install->kind == InstallKind::program || install->kind == InstallKind::appImage)) {
        const QString old = install->homeFolder() + QStringLiteral("/.retroarch.cfg");
        if (QFileInfo::exists(old)) return old;
    }
    if (install && install->kind == InstallKind::program) {
        const QString skeleton = skeletonConfig();
        // The skeleton counts only when the service names one and it exists.
        if (!skeleton.isEmpty() && QFileInfo::exists(skeleton)) return skeleton;
    }
    return std::nullopt;
}

// Examples: "~" gives the base, "~/a/../b" gives base + "/b", and "~user" does not start with
// "~/", so it is only cleaned. A relative path stays relative.
std::optional<QString> pathValue(const QString& value, const QString& home) {
    const QString v = value.trimmed();
    if (v.isEmpty() || v == QLatin1String("default")) return std::nullopt;
    const QString base = home.isEmpty() ? Files::homeFolder() : home;
    if (v == QLatin1String("~")) return base;
    if (v.startsWith(QLatin1String("~/"))) return QDir::cleanPath(base + v.mid(1));
    return QDir::cleanPath(v);
}

Settings settings(const std::optional<EmulatorInstall>& install) {
    Settings s;
    s.folder = configFolder(install);
    // "~" is the home folder it runs with (an AppImage's portable one).
    const QString home = install ? install->homeFolder() : Files::homeFolder();
    const std::optional<QString> file = configFile(install);
    const QHash<QString, QString> config = file ? readConfig(*file, home) : QHash<QString, QString>();
    // An unset or "default" value gives the folder's default subfolder, e.g. savestate_directory =
    // "default" gives "<folder>/states".
    const auto folderOf = [&](const char* key, const char* fallback) {
        return pathValue(config.value(QLatin1String(key)), home)
            .value_or(s.folder + QLatin1Char('/') + QLatin1String(fallback));
    };
    // The core and filter folders have no default: they stay empty, and the code reading them
    // skips the empty value.
    s.coreFolder = pathValue(config.value(QStringLiteral("libretro_directory")), home).value_or(QString());
    s.stateFolder = folderOf("savestate_directory", "states");
    s.screenshotFolder = folderOf("screenshot_directory", "screenshots");
    s.systemFolder = folderOf("system_directory", "system");
    s.filterFolder = pathValue(config.value(QStringLiteral("video_filter_dir")), home).value_or(QString());
    s.statesInContentFolder = isTrue(config, QStringLiteral("savestates_in_content_dir"));
    s.screenshotsInContentFolder = isTrue(config, QStringLiteral("screenshots_in_content_dir"));
    // Either sorting key alone makes stateFolders look into the subfolders.
    s.statesSorted = isTrue(config, QStringLiteral("sort_savestates_enable")) ||
                     isTrue(config, QStringLiteral("sort_savestates_by_content_enable"));
    s.screenshotsSorted = isTrue(config, QStringLiteral("sort_screenshots_by_content_enable"));
    return s;
}

// Reads the configuration from disk again on each call; nothing is cached.
Settings foundSettings() { return settings(foundInstall(descriptor())); }

// ---- Cores ----------------------------------------------------------------------------------------------

QList<Core> cores(const QString& consoleID) { return coreTable().value(consoleID); }

// QHash keys come out in no fixed order, so they are sorted for a stable list.
QStringList servedConsoles() {
    QStringList ids = coreTable().keys();
    ids.sort();
    return ids;
}

QStringList systemCoreFolders() { return SystemPlaces::shared().coreFolders(); }

// The order matters: installedCore tries each core in these folders in this order.
QStringList coreFolders(const std::optional<EmulatorInstall>& install) {
    const Settings s = settings(install);
    QStringList folders;
    appendUnique(folders, s.coreFolder);
    appendUnique(folders, s.folder + QStringLiteral("/cores"));
    // A Flatpak sees its own runtime, not the system's libraries; an AppImage or a bundle brings its own.
    if (install && install->kind == InstallKind::program)
        for (const QString& folder : systemCoreFolders()) appendUnique(folders, folder);
    return folders;
}

// Cores are the outer loop, so preference beats folder order. For "nes", nestopia in a system
// folder wins over mesen in libretro_directory.
std::optional<FoundCore> installedCore(const QString& consoleID, const std::optional<EmulatorInstall>& install) {
    const QList<Core> list = cores(consoleID);
    if (list.isEmpty()) return std::nullopt;
    const QStringList folders = coreFolders(install);
    for (const Core& c : list)
        for (const QString& folder : folders) {
            const QString path = folder + QLatin1Char('/') + c.fileName();
            if (QFileInfo(path).isFile()) return FoundCore{c, path};
        }
    return std::nullopt;
}

std::optional<QString> missingCoreProblem(const Console& console, const std::optional<EmulatorInstall>& install) {
    const QList<Core> list = cores(console.id);
    // An empty list means RetroArch does not serve the console: no problem is reported, and
    // prepareLaunch gives its own message.
    if (list.isEmpty() || installedCore(console.id, install)) return std::nullopt;
    if (install && install->kind == InstallKind::program) {
        // Debian's RetroArch has no core downloader: its cores come as packages.
        for (const Core& c : list)
            if (!c.debianPackage.isEmpty())
                return format(localized(QStringLiteral(
                                  "RetroArch needs a core for %@ games: install the package “%@” (sudo apt install "
                                  "%@), then play again.")),
                              console.shownName(), c.debianPackage, c.debianPackage);
        // With no packaged core, the first core's file is named, e.g.
        // "mednafen_saturn_libretro.so" for saturn, placed in "<folder>/cores". settings() reads
        // the configuration again here.
        return format(localized(QStringLiteral("RetroArch needs a core for %@ games, and Debian has none: put “%@” in "
                                               "%@, or use RetroArch from Flathub, whose Core Downloader has it.")),
                      console.shownName(), list.first().fileName(),
                      settings(install).folder + QStringLiteral("/cores"));
    }
    // Flatpaks, AppImages, bundles and an unknown install all get the Core Downloader advice.
    return format(localized(QStringLiteral("RetroArch needs a core for %@ games: in RetroArch, open Online Updater → "
                                           "Core Downloader and download “%@”, then play again.")),
                  console.shownName(), list.first().title);
}

// ---- Save states ----------------------------------------------------------------------------------------

QStringList stateFolders(const QString& gamePath) {
    // Uses the found install, not one chosen by the caller.
    const Settings s = foundSettings();
    // Saving beside the content overrides sorting: only the game's folder is returned.
    if (s.statesInContentFolder) return {QFileInfo(gamePath).absolutePath()};
    QStringList folders{s.stateFolder};
    if (s.statesSorted) {
        // Sorted by core, by the game's folder or both: the subfolders two levels down.
        for (const QFileInfo& first : QDir(s.stateFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            folders << first.filePath();
            for (const QFileInfo& second : QDir(first.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                folders << second.filePath();
        }
    }
    return folders;
}

bool isStateOfGame(const QString& fileName, const QString& gamePath) {
    // completeBaseName strips only the last extension: "Game.v1.sfc" gives the prefix
    // "Game.v1.state".
    const QString prefix = QFileInfo(gamePath).completeBaseName() + QStringLiteral(".state");
    if (!fileName.startsWith(prefix)) return false;
    // The rest must be digits or nothing: "Game.state" and "Game.state12" match, but
    // "Game.state.auto" does not.
    for (const QChar c : QStringView(fileName).mid(prefix.size()))
        if (!c.isDigit()) return false;
    return true;
}

std::optional<int> stateSlot(const QString& statePath) {
    const QString name = QFileInfo(statePath).fileName();
    // Uses the last ".state", so only the text after it is checked: "x.state" gives 0, "x.state3"
    // gives 3, and "x.state.png" gives nothing.
    const qsizetype at = name.lastIndexOf(QLatin1String(".state"));
    if (at < 0) return std::nullopt;
    const QString digits = name.mid(at + 6);
    if (digits.isEmpty()) return 0;
    bool ok = false;
    const int slot = digits.toInt(&ok);
    if (!ok || slot < 0) return std::nullopt;
    // toInt accepts a sign such as "+3"; this loop rejects anything but digits.
    for (const QChar c : digits)
        if (!c.isDigit()) return std::nullopt;
    return slot;
}

// ---- Screenshots ----------------------------------------------------------------------------------------

QString screenshotFolder(const QString& gamePath) {
    const Settings s = foundSettings();
    const QFileInfo game(gamePath);
    if (s.screenshotsInContentFolder) return game.absolutePath();
    // The subfolder is named after the game's directory: "/roms/snes/Game.sfc" gives
    // "<screenshotFolder>/snes".
    if (s.screenshotsSorted) return s.screenshotFolder + QLatin1Char('/') + game.absoluteDir().dirName();
    return s.screenshotFolder;
}

bool isScreenshotOfGame(const QString& fileName, const QString& gamePath) {
    const QString name = QFileInfo(gamePath).completeBaseName();
    if (fileName == name + QStringLiteral(".png")) return true;
    // "-yymmdd-hhmmss.png" after the name.
    if (!fileName.startsWith(name) || fileName.size() != name.size() + 18 || !fileName.endsWith(u".png")) return false;
    const QStringView stamp = QStringView(fileName).mid(name.size(), 14);
    for (qsizetype i = 0; i < stamp.size(); ++i) {
        // The dashes sit at 0 (before yymmdd) and 7 (before hhmmss); every other position must be
        // a digit.
        const bool dash = i == 0 || i == 7;
        if (dash ? stamp[i] != QLatin1Char('-') : !stamp[i].isDigit()) return false;
    }
    return true;
}

QHash<QString, qint64> screenshotsOfGame(const QString& gamePath) {
    QHash<QString, qint64> out;
    const QDir folder(screenshotFolder(gamePath));
    // Looks one level only, at "*.png" files; each match keeps its last-modified time in ms.
    for (const QFileInfo& entry : folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        if (isScreenshotOfGame(entry.fileName(), gamePath))
            out.insert(entry.filePath(), entry.lastModified().toMSecsSinceEpoch());
    return out;
}

bool isCompletePNG(const QString& path) {
    static const QByteArray signature = QByteArray::fromHex("89504e470d0a1a0a");
    static const QByteArray lastChunk = QByteArray::fromHex("0000000049454e44ae426082"); // IEND
    QFile file(path);
    // A file too small to hold both the signature and the last chunk cannot be whole.
    if (!file.open(QIODevice::ReadOnly) || file.size() < signature.size() + lastChunk.size()) return false;
    if (file.read(signature.size()) != signature) return false;
    // Compares only the first and last bytes; a picture still being written lacks its last chunk
    // and fails here.
    return file.seek(file.size() - lastChunk.size()) && file.read(lastChunk.size()) == lastChunk;
}

// ---- Our starts -----------------------------------------------------------------------------------------

std::array<QString, 3> qualityCaptions() {
    return {QStringLiteral("Exact pixels, at whole multiples"), QStringLiteral("Sharp pixels, filling the screen"),
            QStringLiteral("Smoothed and upscaled (2xBR)")};
}

// The fixed lines come first, then the preset's scaling lines, then the slot, joined with '\n' and
// ending with one.
QByteArray launchConfig(QualityPreset preset, const QString& filterFolder, std::optional<int> stateSlot) {
    QStringList lines{
        QStringLiteral("# Settings of a game started by Quelm: RetroArch reads them after its own configuration."),
        QStringLiteral("# Quelm writes this file anew for each game; RetroArch's own file is never changed."),
        QStringLiteral("config_save_on_exit = \"false\""),
        QStringLiteral("quit_press_twice = \"false\""),
        // Commands come through standard input, which only Quelm writes to; the network commands would
        // take them from anyone who can reach the machine.
        QStringLiteral("stdin_cmd_enable = \"true\""),
        QStringLiteral("network_cmd_enable = \"false\""),
        // Its screenshots are the game's own frame, without its notifications drawn over the picture.
        QStringLiteral("video_gpu_screenshot = \"false\""),
    };
    switch (preset) {
    case QualityPreset::minimum:
        lines << QStringLiteral("video_scale_integer = \"true\"") << QStringLiteral("video_smooth = \"false\"");
        break;
    case QualityPreset::medium:
        lines << QStringLiteral("video_scale_integer = \"false\"") << QStringLiteral("video_smooth = \"false\"");
        break;
    case QualityPreset::maximum: {
        lines << QStringLiteral("video_scale_integer = \"false\"") << QStringLiteral("video_smooth = \"true\"");
        const QString filter = filterFolder + QStringLiteral("/2xBR.filt");
        // Maximum without a 2xBR.filt in the filter folder (or with no filter folder) stays
        // smoothed and unfiltered.
        if (!filterFolder.isEmpty() && QFileInfo::exists(filter))
            lines << QStringLiteral("video_filter = \"%1\"").arg(filter);
        break;
    }
    }
    // Only when a slot is given; otherwise RetroArch keeps its own slot.
    if (stateSlot) lines << QStringLiteral("state_slot = \"%1\"").arg(*stateSlot);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString launchConfigPath(const std::optional<EmulatorInstall>& install) {
    return configFolder(install) + QStringLiteral("/quelm-launch.cfg");
}

// Finds the core first; without one, only a problem is returned, with no arguments and no file
// written.
PreparedLaunch prepareLaunch(const LaunchSetup& setup) {
    PreparedLaunch prepared;
    const std::optional<EmulatorInstall> install = setup.install;
    const std::optional<FoundCore> found = installedCore(setup.console.id, install);
    if (!found) {
        // missingCoreProblem returns nothing here only when the console has no core list, so the
        // general "no emulator" message covers that case.
        prepared.problem = missingCoreProblem(setup.console, install)
                               .value_or(format(localized(QStringLiteral("No emulator installed for %@. Install %@ "
                                                                         "(Essentials tab).")),
                                                setup.console.shownName(), descriptor().name));
        return prepared;
    }
    prepared.arguments = {QStringLiteral("-L"), found->path};

    // A slot only on resume with a state path; a path that is not a state file gives none, and
    // then no state_slot line is written.
    const std::optional<int> slot = setup.resume && setup.state ? stateSlot(*setup.state) : std::nullopt;
    const QString path = launchConfigPath(install);
    const QByteArray text =
        launchConfig(setup.settings.quality.value_or(defaultQualityPreset()), settings(install).filterFolder, slot);
    QString error;
    // The folder is made first; && stops at the first failure, so the file is written only into an
    // existing folder.
    if (Files::makeFolder(QFileInfo(path).absolutePath()) && Files::atomicWrite(path, text, &error)) {
        prepared.arguments << QStringLiteral("--appendconfig") << path;
        // Command input is on only when the appended file, which holds stdin_cmd_enable, was
        // written.
        prepared.commandInput = true;
    } else {
        // The game still starts, with RetroArch's own settings and without its commands.
        Log::system(QStringLiteral("could not write ") + path + QStringLiteral(": ") + error);
    }
    return prepared;
}

// ---- Its command interface ------------------------------------------------------------------------------

bool takesCommands(const RunningApp& app) {
    // A null app is refused first; then it must be RetroArch and one whose standard input this
    // process holds.
    return app && Emulators::emulatorID(app) == EmulatorID::retroarch && RunningApplications::shared().takesInput(app);
}

bool sendCommand(const RunningApp& app, const QByteArray& command) {
    // One line is one command, so an empty command or one holding '\n' is refused instead of being
    // sent as several.
    if (command.isEmpty() || command.contains('\n') || !takesCommands(app)) return false;
    return RunningApplications::shared().sendInput(app, command + '\n');
}

} // namespace quelm::Emulators::RetroArch
