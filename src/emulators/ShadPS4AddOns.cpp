/*
 * Works out whether a dropped folder is a PS4 update or DLC, copies it into place for a game, and
 * reads back what is already installed. install finds the game's folder, the add-on folder and the
 * shadPS4 program on the calling thread, then hands placeAddOn to runInBackground with the
 * installer's worker_. placeAddOn returns nothing on success or a message. An update goes beside
 * the game folder as "<game>-UPDATE"; a DLC goes under the add-on folder in a folder named after
 * the game's folder, and the program, when found, is then run with --set-addon-folder.
 * installedUpdate and installedDLC look in those same places and read each folder's PARAM.SFO.
 */
#include "emulators/ShadPS4AddOns.h"

#include "emulators/AddOnFiles.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "emulators/ShadPS4Install.h"
#include "l10n/Localization.h"
#include "library/ParamSFO.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace quelm::ShadPS4 {

namespace {

QString sfoPath(const QString& folder) { return folder + QStringLiteral("/sce_sys/param.sfo"); }

// A folder counts only when readParamSFO returns at least one entry for its sce_sys/param.sfo, so
// a missing file and one that yields no entries are treated alike.
bool hasParamSFO(const QString& folder) { return !Emulators::readParamSFO(sfoPath(folder)).isEmpty(); }

// The folder that holds the add-on itself: the dropped folder, or the first entry inside it that has a
// PARAM.SFO (a wrapper folder around the real one), else the dropped folder.
QString contentRoot(const QString& dropped) {
    if (hasParamSFO(dropped)) return dropped;
    const QDir dir(dropped);
    // Only one level down is searched; the listing is unsorted, so with several qualifying entries
    // the one returned follows the file system's order.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (name.startsWith(QLatin1Char('.'))) continue;
        const QString entry = dir.filePath(name);
        if (hasParamSFO(entry)) return entry;
    }
    return dropped;
}

std::optional<QString> gameFolder(const GameEntry& game) {
    const auto found = Emulators::ps4GameFolder(game.path.toString());
    if (!found) return std::nullopt;
    // ps4GameFolder gives a pair: first is the folder, second its SFO entries. The absolute path
    // lets sibling and fileName work on it.
    return QFileInfo(found->first).absoluteFilePath();
}

QString sibling(const QString& gameFolder, const QString& suffix) {
    const QFileInfo info(gameFolder);
    // The parent folder plus the game folder's name plus the suffix, e.g. "/games/CUSA00001" with
    // "-UPDATE" gives "/games/CUSA00001-UPDATE".
    return info.absolutePath() + QLatin1Char('/') + info.fileName() + suffix;
}

std::optional<QString> placeAddOn(const QString& dropped, AddOnKind kind, const QString& game, const QString& addOns,
                                  const QString& program) {
    const auto failed = [](const QString& why) { return format(localized(QStringLiteral("Copy failed: %@")), why); };
    // A folder given with a final "/" ("…/DLC/") has an empty file name; without the clean-up a DLC would
    // take the place of the game's whole add-on folder.
    const QString root = contentRoot(QDir::cleanPath(QFileInfo(dropped).absoluteFilePath()));
    // An update ignores the dropped folder's name; a DLC keeps it: game "/g/CUSA1" with root
    // "/drop/MyDLC" gives "<addOns>/CUSA1/MyDLC".
    const QString destination = kind == AddOnKind::update ? sibling(game, QStringLiteral("-UPDATE"))
                                                          : addOns + QLatin1Char('/') + QFileInfo(game).fileName() +
                                                                QLatin1Char('/') + QFileInfo(root).fileName();

    // Both the dropped folder and the root found inside it are checked, since either may be the
    // installed copy; returning nothing reports success with nothing changed.
    if (AddOnFiles::isAlreadyInstalled(dropped, destination) || AddOnFiles::isAlreadyInstalled(root, destination))
        return std::nullopt;
    QString error;
    // For a DLC this creates the per-game folder under the add-on folder when it is the first one.
    if (!AddOnFiles::makeFolder(QFileInfo(destination).absolutePath(), &error)) return failed(error);
    if (!AddOnFiles::replaceWithCopy(root, destination, AddOnFiles::OldCopy::trash, &error)) return failed(error);

    // Only a DLC runs the program, and only when it is an existing file, so the empty path given
    // for a Flatpak skips it. Its output is discarded and its exit status is not read.
    if (kind == AddOnKind::dlc && QFileInfo(program).isFile()) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, {QStringLiteral("--set-addon-folder"), addOns});
        // A program that never ends would hold up every later install.
        if (process.waitForStarted() && !process.waitForFinished(60000)) {
            // Killed after 60 seconds, then given up to 5 seconds to end so the process is reaped.
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The copy alone decides the result; whether the program ran does not change it.
    return std::nullopt;
}

} // namespace

namespace {

// The program of the installed shadPS4 that is pointed at the add-on folder: a bundle's own program, an
// AppImage or a program itself; none for a Flatpak, whose program runs only inside its sandbox.
QString addOnProgram() {
    const std::optional<QString> found = Emulators::lookup().appPath(EmulatorID::shadps4);
    if (!found) return {};
    switch (EmulatorInstall::fromPath(*found).kind) {
    // A bundle is a folder, so the program inside it is the one started.
    case InstallKind::bundle: return *found + QStringLiteral("/Contents/MacOS/shadps4");
    case InstallKind::appImage:
    case InstallKind::program: return *found;
    case InstallKind::flatpak: break;
    }
    return {};
}

} // namespace

QString addOnFolder() { return Emulators::find(EmulatorID::shadps4)->pathInFolder(QStringLiteral("addcont")); }

std::optional<AddOnKind> addOnKind(const QString& droppedFolder) {
    // The SFO's CATEGORY, compared in lower case, decides first; any category other than "gp" or
    // "ac" falls through to the name.
    if (const auto found = Emulators::ps4GameFolder(droppedFolder)) {
        const QString category = found->second.value(QStringLiteral("CATEGORY")).toLower();
        if (category == QLatin1String("gp")) return AddOnKind::update;
        if (category == QLatin1String("ac")) return AddOnKind::dlc;
    }
    QString name = QFileInfo(droppedFolder).fileName();
    // A path ending in "/" has an empty file name; "/drop/Folder/" has absolutePath
    // "/drop/Folder", whose file name is "Folder".
    if (name.isEmpty()) name = QFileInfo(QFileInfo(droppedFolder).absolutePath()).fileName(); // "…/Folder/"
    name = name.toLower();
    // Update words are tested before DLC words, so "mygame-dlc-patch" counts as an update.
    if (name.endsWith(QLatin1String("-update")) || name.endsWith(QLatin1String("-patch")) ||
        name.contains(QLatin1String("update")) || name.contains(QLatin1String("patch")))
        return AddOnKind::update;
    if (name.contains(QLatin1String("dlc")) || name.contains(QLatin1String("addon")) ||
        name.contains(QLatin1String("add-on")))
        return AddOnKind::dlc;
    return std::nullopt;
}

AddOnInstaller::AddOnInstaller(QObject* parent)
    : QObject(parent) {}

AddOnInstaller::~AddOnInstaller() = default;

void AddOnInstaller::install(const QString& droppedFolder, const GameEntry& game, AddOnKind kind,
                             Completion completion) {
    // Checked before any background work, so a missing folder is reported through completion at
    // once.
    const std::optional<QString> folder = gameFolder(game);
    if (!folder) {
        if (completion)
            completion(localized(QStringLiteral("Quelm can't find this game's folder (with sce_sys inside).")));
        return;
    }
    // Both are resolved here and captured by value, so the background task works only with these
    // strings.
    const QString addOns = addOnFolder();
    const QString program = addOnProgram();
    runInBackground(
        this, worker_,
        [=, gameFolder = *folder] { return placeAddOn(droppedFolder, kind, gameFolder, addOns, program); },
        [completion = std::move(completion)](const std::optional<QString>& result) {
            // An empty completion is allowed and simply not called.
            if (completion) completion(result);
        });
}

// Blocks the caller until the worker has no installs left.
void AddOnInstaller::waitForInstalls() { worker_.waitForDone(); }

std::optional<InstalledUpdate> installedUpdate(const GameEntry& game) {
    const std::optional<QString> folder = gameFolder(game);
    if (!folder) return std::nullopt;
    // "-UPDATE" is tried first; the first one that exists is returned, even when its PARAM.SFO
    // cannot be read, with no version then.
    for (const QString& suffix : {QStringLiteral("-UPDATE"), QStringLiteral("-patch")}) {
        const QString path = sibling(*folder, suffix);
        if (!Files::exists(path)) continue;
        const Emulators::SFOEntries entries = Emulators::readParamSFO(sfoPath(path));
        InstalledUpdate update{path, std::nullopt};
        // APP_VER wins over VERSION when both are present.
        if (entries.contains(QStringLiteral("APP_VER")))
            update.version = entries.value(QStringLiteral("APP_VER"));
        else if (entries.contains(QStringLiteral("VERSION")))
            update.version = entries.value(QStringLiteral("VERSION"));
        return update;
    }
    return std::nullopt;
}

QList<InstalledDLC> installedDLC(const GameEntry& game) {
    const std::optional<QString> folder = gameFolder(game);
    if (!folder) return {};
    const QDir dir(addOnFolder() + QLatin1Char('/') + QFileInfo(*folder).fileName());
    if (!dir.exists()) return {};
    QList<InstalledDLC> out;
    // Every entry is listed, files included; one without a readable TITLE is listed under its own
    // name.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (name.startsWith(QLatin1Char('.'))) continue;
        const QString path = dir.filePath(name);
        const Emulators::SFOEntries entries = Emulators::readParamSFO(sfoPath(path));
        const auto title = entries.constFind(QStringLiteral("TITLE"));
        out.append({path, title != entries.constEnd() ? *title : name});
    }
    // Plain code point order: capitals before small letters.
    std::stable_sort(out.begin(), out.end(),
                     [](const InstalledDLC& a, const InstalledDLC& b) { return a.title.toUcs4() < b.title.toUcs4(); });
    return out;
}

} // namespace quelm::ShadPS4
