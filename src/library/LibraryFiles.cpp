// Application bundles, file sizes and the files that make up a game on disk.
#include "library/LibraryFiles.h"

#include "library/LibraryStore.h"

#include "library/CompanionFiles.h"
#include "library/FolderSize.h"
#include "library/ParamSFO.h"
#include "platform/AppBundle.h"
#include "platform/Files.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace quelm {

// =====================================================================================================
// Natively built games
// =====================================================================================================

QString nativeConsoleID(const QString& bundleIdentifier) {
    if (bundleIdentifier.startsWith(nativeBundlePrefix) || bundleIdentifier.startsWith(legacyNativeBundlePrefix)) {
        // The identifier already matched a prefix case-sensitively, so lowering only affects what
        // follows it; a legacy identifier never starts with "org.nxnative.04" and always yields
        // "switch".
        return bundleIdentifier.toLower().startsWith(QLatin1String("org.nxnative.04")) ? QStringLiteral("switch2")
                                                                                       : QStringLiteral("switch");
    }
    return QStringLiteral("native");
}

namespace {

QString displayNameOf(const QString& bundlePath, const std::optional<AppBundleInfo>& info) {
    // A present display name wins even when it is empty; only a missing one falls back to the
    // name, then to the file name.
    if (info && info->displayName) return *info->displayName;
    if (info && info->name) return *info->name;
    return QFileInfo(bundlePath).completeBaseName();
}

} // namespace

QString appDisplayName(const QString& bundlePath) { return displayNameOf(bundlePath, AppBundle::read(bundlePath)); }

QList<NativeApp> findNativeApps(const QStringList& folders) {
    QList<NativeApp> found;
    for (const QString& folder : folders) {
        for (const QString& bundle : AppBundle::listApplications(folder)) {
            const std::optional<AppBundleInfo> info = AppBundle::read(bundle);
            // Bundles whose info cannot be read or that carry no identifier are skipped without
            // notice.
            if (!info || !info->identifier) continue;
            const QString& id = *info->identifier;
            if (!id.startsWith(nativeBundlePrefix) && !id.startsWith(legacyNativeBundlePrefix)) continue;
            found.append(NativeApp{bundle, displayNameOf(bundle, info), nativeConsoleID(id)});
        }
    }
    return found;
}

// =====================================================================================================
// Sizes
// =====================================================================================================

qint64 fileSize(const QString& path) {
    // A missing path gives 0 before QFileInfo is asked, and a folder is summed through folderSize.
    if (!Files::exists(path)) return 0;
    const QFileInfo info(path);
    if (info.isDir()) return folderSize(path);
    const qint64 size = info.size();
    // Clamps a negative or unreadable size to 0.
    return size > 0 ? size : 0;
}

// =====================================================================================================
// The files of a game
// =====================================================================================================

namespace {

// Empty parts are dropped, so "/a//b/" gives ["a", "b"] and repeated or trailing slashes never
// count as components.
QStringList components(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

QString joined(const QStringList& parts, qsizetype count) {
    QString out;
    // Rebuilds an absolute path from the first `count` parts: (["g", "Game", "PS3_GAME"], 2) gives
    // "/g/Game", and a count of 0 gives "/".
    for (qsizetype i = 0; i < count; ++i) out += QLatin1Char('/') + parts[i];
    return out.isEmpty() ? QStringLiteral("/") : out;
}

bool isMountPoint(const QString& folder) {
    if (folder == QLatin1String("/")) return true;
    struct stat self {
    }, parent{};
    const QByteArray a = QFile::encodeName(folder);
    const QByteArray b = QFile::encodeName(QFileInfo(folder).absolutePath());
    // A folder or parent that cannot be stat'ed counts as no mount point.
    if (::stat(a.constData(), &self) != 0 || ::stat(b.constData(), &parent) != 0) return false;
    // A different device than the parent's marks a mount; the same inode as the parent means the
    // folder is its own parent, as a file-system root is.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// True when `folder` may stand for a game: not the root, not a mount point, and neither one of the
// protected folders nor a folder that holds one.
bool mayBeGameFolder(const QString& folder, const QStringList& protectedFolders) {
    const QString f = Files::standardized(folder);
    // Fewer than two components rules out top-level folders such as "/Volumes" as game folders.
    if (f.isEmpty() || f == QLatin1String("/") || components(f).size() < 2) return false;
    if (isMountPoint(f)) return false;
    // The canonical form resolves symbolic links, so a link that leads to a protected folder is
    // caught as well.
    const QString canonical = QFileInfo(f).canonicalFilePath();
    for (const QString& p : protectedFolders) {
        if (p.isEmpty()) continue;
        QStringList forms{Files::standardized(p)};
        const QString pc = QFileInfo(p).canonicalFilePath();
        if (!pc.isEmpty()) forms.append(pc);
        for (const QString& form : std::as_const(forms)) {
            for (const QString& candidate : {f, canonical}) {
                if (candidate.isEmpty()) continue;
                // isInside(form, candidate) holds when the protected folder lies under the
                // candidate, so a folder that holds a protected one is refused.
                if (candidate == form || Files::isInside(form, candidate)) return false;
            }
        }
    }
    return true;
}

QString relativeTo(const QString& file, const QString& root) {
    // Expects `file` to start with `root`: "/g/Game/a/b.iso" under "/g/Game" gives "a/b.iso".
    QString rest = file.mid(root.size());
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    return rest;
}

GameFootprint folderFootprint(const QString& root, const QString& file) {
    GameFootprint fp;
    fp.sources = {root};
    // The moved game file's path keeps the folder name: "Game/a/b.iso".
    fp.newPath = QFileInfo(root).fileName() + QLatin1Char('/') + relativeTo(file, root);
    return fp;
}

} // namespace

std::optional<GameFootprint> gameFootprint(const GameEntry& game, const Console& console,
                                           const QStringList& protectedFolders) {
    const QString file = Files::standardized(game.path.toString());
    if (file.isEmpty() || !Files::exists(file)) return std::nullopt;
    const QStringList parts = components(file);

    // PS4 folder games, with their update and patch folders beside them.
    if (console.id == QLatin1String("ps4")) {
        if (const auto found = Emulators::ps4GameFolder(file)) {
            const QString base = Files::standardized(found->first);
            // The file must be the found folder itself or lie inside it; otherwise the checks
            // below decide.
            if (mayBeGameFolder(base, protectedFolders) && (file == base || Files::isInside(file, base))) {
                GameFootprint fp = folderFootprint(base, file);
                for (const QString& suffix : {QStringLiteral("-UPDATE"), QStringLiteral("-patch")}) {
                    const QString sibling = base + suffix;
                    // For base "/g/CUSA1" the siblings "/g/CUSA1-UPDATE" and "/g/CUSA1-patch" join
                    // the sources only when present and allowed.
                    if (Files::exists(sibling) && mayBeGameFolder(sibling, protectedFolders))
                        fp.sources.append(sibling);
                }
                return fp;
            }
        }
    }

    // PS3 folder games: the folder above the first "PS3_GAME", when that is not directly under the root
    // (the root "/" counts as the first component, so at least two components precede the marker).
    const qsizetype ps3 = parts.indexOf(QStringLiteral("PS3_GAME"));
    std::optional<QString> root;
    if (ps3 >= 1) {
        root = joined(parts, ps3);
    } else if (QFileInfo(file).suffix().toLower() == QLatin1String("rpx")) {
        // Wii U folder games: the folder above the last "code".
        const qsizetype code = parts.lastIndexOf(QStringLiteral("code"));
        // The last "code" is used: "/g/Game/code/x.rpx" gives the root "/g/Game".
        if (code >= 1) root = joined(parts, code);
    }
    // A root refused by mayBeGameFolder falls through, and the game is then its file alone.
    if (root && mayBeGameFolder(*root, protectedFolders)) return folderFootprint(*root, file);

    // Any other game (and a game folder that may not be moved as a whole): its file and companions.
    GameFootprint fp;
    fp.sources = {file};
    const QString name = QFileInfo(file).fileName();
    const QStringList companions = companionFiles(file);
    if (companions.isEmpty()) {
        fp.newPath = name;
    } else {
        fp.sources.append(companions);
        // completeBaseName drops only the last extension: "/g/Doom.v1.cue" gives the subfolder
        // "Doom.v1" and the new path "Doom.v1/Doom.v1.cue".
        const QString sub = QFileInfo(file).completeBaseName();
        fp.subfolder = sub;
        fp.newPath = sub + QLatin1Char('/') + name;
    }
    return fp;
}

} // namespace quelm
