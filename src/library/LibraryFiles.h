#pragma once

// Games on disk: the natively built games of the application folders, file sizes and a game's
// footprint (the files and folders that make it up).

#include "library/Console.h"
#include "library/GameEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The files and folders that make up one game on disk (see gameFootprint).
struct GameFootprint {
    QStringList sources; // the game's own file or folder first
    std::optional<QString> subfolder; // a folder to hold the sources together (a file with companions)
    QString newPath; // the game file's path relative to where the sources are put

    friend bool operator==(const GameFootprint&, const GameFootprint&) = default;
};

// The bundle identifier prefixes of natively built games: the current one and the legacy one.
inline const QString nativeBundlePrefix = QStringLiteral("org.nxnative.");
inline const QString legacyNativeBundlePrefix = QStringLiteral("org.vuzedeza.games.");

// "switch2" for identifiers starting (in lower case) with "org.nxnative.04", "switch" for the other
// identifiers with either prefix (case-sensitive test), "native" for every other identifier.
QString nativeConsoleID(const QString& bundleIdentifier);
// The application's name: "CFBundleDisplayName", else "CFBundleName" (when text, also empty), else the
// bundle's file name without its extension.
QString appDisplayName(const QString& bundlePath);

// One natively built game found in an application folder.
struct NativeApp {
    QString path;
    QString title;
    QString consoleID;
};
// The natively built games in `folders` (one level deep, ".app" entries whose identifier has one of
// the two prefixes), in folder order. Blocking; any thread.
QList<NativeApp> findNativeApps(const QStringList& folders);

// The size of a file, or of all files under a folder; 0 when nothing exists or it cannot be read.
qint64 fileSize(const QString& path);

// The files and folders of a game on disk; nothing when its file does not exist. A PS4 game folder
// (with its "-UPDATE" and "-patch" siblings), the folder above "PS3_GAME", or the folder above a Wii U
// "code" folder stands for the game; any other game is its file and its companion files. A game folder
// is never the file-system root, a mount point, one of `protectedFolders` (or their standardised
// forms) or a folder that holds one of them: the game is then its file alone. Blocking; any thread.
std::optional<GameFootprint> gameFootprint(const GameEntry& game, const Console& console,
                                           const QStringList& protectedFolders);

} // namespace quelm
