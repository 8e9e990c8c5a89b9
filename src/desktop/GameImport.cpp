/*
 * Works out what a dropped or chosen item is and adds it to the library. importItem checks for a
 * Switch game first, hands ordinary folders to RomScanner on a background thread, and sends files
 * to importFile. importFile tries, in turn, an ".app" bundle, a PS4 "eboot.bin", a single console
 * matching the extension, and folder-name hints; when all of these fail, it asks the user to pick
 * a console. The two extension sets are computed once and then shared.
 */
#include "desktop/GameImport.h"

#include "emulators/AddOns.h"
#include "library/GameFiles.h"
#include "library/GameScanner.h"
#include "library/LibraryFiles.h"
#include "library/LibraryStore.h"
#include "library/RomScanner.h"
#include "library/TitleText.h"
#include "platform/AppBundle.h"
#include "platform/Background.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace quelm {

const QSet<QString>& importSwitchExtensions() {
    // The set is built once, from the scanner's Switch extensions with "nup" added.
    static const QSet<QString> extensions = [] {
        QSet<QString> e = GameScanner::switchExtensions();
        e.insert(QStringLiteral("nup"));
        return e;
    }();
    return extensions;
}

namespace {

// The extensions of every emulator console that are not Switch extensions.
const QSet<QString>& otherGameExtensions() {
    static const QSet<QString> extensions = [] {
        QSet<QString> e;
        for (const Console& console : Console::catalog())
            if (console.engine == Engine::emulator)
                for (const QString& ext : console.extensions) e.insert(ext);
        // The set difference keeps an extension that is also a Switch extension from counting
        // against a Switch folder.
        return e - importSwitchExtensions();
    }();
    return extensions;
}

} // namespace

bool isSwitchGame(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return false;
    const QString ext = info.suffix().toLower();
    // A file is judged by its lower-cased extension alone, so "Game.NSP" counts.
    if (!info.isDir()) return importSwitchExtensions().contains(ext);
    // An ".app" folder is never a Switch game; it is imported as a native app.
    if (ext == QLatin1String("app")) return false;
    if (GameScanner::hasRomfs(path)) return true;
    bool hasSwitchFile = false;
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : entries) {
        // Entries whose names start with a dot are ignored, even when the listing returns them.
        if (name.startsWith(QLatin1Char('.'))) continue;
        const QString entryExt = QFileInfo(name).suffix().toLower();
        // One entry of another console's extension ends the check at once. A folder with "a.nsp"
        // and a file of an emulator console's extension answers false, in any listing order.
        if (otherGameExtensions().contains(entryExt)) return false;
        if (importSwitchExtensions().contains(entryExt)) hasSwitchFile = true;
    }
    return hasSwitchFile;
}

GameEntry addGameFile(LibraryStore& library, const QString& path, const Console& console) {
    const QFileInfo info(path);
    std::optional<QString> title;
    if (console.id == QLatin1String("ps4")) title = Emulators::ps4Title(path);
    if (!title) {
        const QString name = info.fileName();
        const QString ext = info.suffix();
        // This removes the suffix and its dot: "Zelda (USA).nes" has a suffix of size 3, so the
        // name keeps its first 11 characters, "Zelda (USA)". A name with no suffix is used whole.
        title = cleanTitle(ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1));
    }
    // When cleaning leaves nothing, the full file name, extension included, becomes the title.
    if (title->isEmpty()) title = info.fileName();
    return library.add(*title, console.id, path);
}

namespace {

ImportResult importFile(LibraryStore& library, const QString& given) {
    // Every step below works on the path that preferCueFile returns, not on the one given.
    const QString file = preferCueFile(given);
    const QFileInfo info(file);
    const QString ext = info.suffix().toLower();

    if (ext == QLatin1String("app")) {
        const std::optional<AppBundleInfo> bundle = AppBundle::read(file);
        // The identifier is empty when the bundle cannot be read or has no identifier;
        // nativeConsoleID decides from that.
        const QString identifier = bundle && bundle->identifier ? *bundle->identifier : QString();
        return ImportResult::addedGame(library.add(appDisplayName(file), nativeConsoleID(identifier), file));
    }

    // An "eboot.bin" counts as a PS4 game only when a PS4 title can be read from it and the
    // catalogue has "ps4". Otherwise it falls through to the extension match.
    if (info.fileName().toLower() == QLatin1String("eboot.bin") && Emulators::ps4Title(file)) {
        if (const std::optional<Console> ps4 = Console::find(u"ps4"))
            return ImportResult::addedGame(addGameFile(library, file, *ps4));
    }

    QList<Console> candidates;
    for (const Console& console : Console::catalog())
        if (console.engine == Engine::emulator && console.extensions.contains(ext)) candidates.append(console);
    // For example, "readme" has no extension, so the report shows "readme"; "x.QQQ" reports "qqq".
    if (candidates.isEmpty()) return ImportResult::unknownFormat(ext.isEmpty() ? info.fileName() : ext);
    if (candidates.size() == 1) return ImportResult::addedGame(addGameFile(library, file, candidates.first()));
    // The hints are tried on the file's folder and the folder above it.
    const QString root = QFileInfo(info.absolutePath()).absolutePath();
    if (const std::optional<QString> id = RomScanner::consoleFor(file, ext, root))
        if (const std::optional<Console> console = Console::find(*id))
            return ImportResult::addedGame(addGameFile(library, file, *console));
    // When the hints name no console, or name one the catalogue lacks, the user chooses among the
    // candidates.
    return ImportResult::chooseConsole(file, candidates);
}

} // namespace

void importItem(LibraryStore& library, QObject* context, const QString& path, std::function<void(ImportResult)> done) {
    if (isSwitchGame(path)) {
        done(ImportResult::switchItem(path));
        return;
    }
    const QFileInfo info(path);
    // Only ordinary folders are scanned; an ".app" folder goes through importFile like a file.
    if (info.isDir() && info.suffix() != QLatin1String("app")) {
        // The QPointer turns null once the context is destroyed, which is how the callback later
        // knows to skip `done`.
        QPointer<QObject> caller(context);
        runInBackground(
            &library, [path] { return RomScanner::scan({path}); },
            [&library, caller, done = std::move(done)](const RomScanner::Result& result) {
                // The games are added and reported on the main thread before `caller` is checked,
                // so they land even if the screen has closed.
                const qsizetype added = library.addHits(result.hits);
                library.reportScan(added, result);
                if (caller) done(ImportResult::scannedFolder(added, result.unrecognised));
            });
        return;
    }
    done(importFile(library, path));
}

} // namespace quelm
