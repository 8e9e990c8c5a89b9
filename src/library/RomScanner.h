#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace quelm::RomScanner {

// One game file found by a scan.
struct Hit {
    QString url; // the file's path
    QString title;
    QString consoleID;

    friend bool operator==(const Hit&, const Hit&) = default;
};

struct Result {
    QList<Hit> hits;
    int unrecognised = 0; // files that looked like games but got no console
    QStringList cutShort; // scanned folders whose walk stopped at the file cap
    int undecodable = 0; // files and folders passed over because their names are not valid text
};

// Extensions never taken as games (lowercase, without the dot).
const QSet<QString>& ignoredExtensions();
// The folder-name hints, in order: (pattern of lowercase words, console id).
const QList<std::pair<QString, QString>>& folderHints();

// Files looked at per scanned folder, and folder levels walked below it.
inline constexpr int maxFilesPerFolder = 20000;
inline constexpr int maxDepth = 6;

// What scans remember of each scanned folder, so that a rescan of a folder whose tree did not change
// costs a listing: a fingerprint of the tree as the walk sees it (every entry's name and kind, and the
// size and modification time of the track lists and playlists, whose contents decide what is a game)
// beside the folder's result. A folder cut short by the file cap is never remembered. Used by one scan
// at a time; the scans may run on any thread.
class Memory {
public:
    // The folders remembered now.
    QStringList folders() const { return folders_.keys(); }

private:
    friend Result scan(const QStringList& folders, Memory* memory);
    struct Folder {
        quint64 fingerprint = 0;
        Result result;
    };
    QHash<QString, Folder> folders_;
};

// Walks every folder (hidden files, packages and "_build"/"_survey" folders left out, six levels deep,
// at most maxFilesPerFolder files per folder) and returns the game files in the order met, with the
// number of unrecognised files. A folder cut short by the file cap is logged and named in the result.
// Only regular files (links followed) are games; links to folders are not entered, and a name that is
// not valid text is passed over with a log line. A file that a track list or playlist of the same tree
// (".cue", ".gdi", ".m3u") names is part of that list's game, never a game of its own; a ".bin" beside
// a ".cue" of its name that is a game belongs to that ".cue". With a memory, a folder whose tree is as
// it was at the last scan gives the remembered result after one listing, and the memory keeps only the
// folders scanned now. Blocking; any thread.
Result scan(const QStringList& folders, Memory* memory = nullptr);

// The console of a file with the lowercase extension `ext`: the only emulator console taking it, or the
// one that a folder hint between the file and `root` (at most six folders up) names.
std::optional<QString> consoleFor(const QString& file, const QString& ext, const QString& root);

// The console a folder name suggests (whole words only), or nothing.
std::optional<QString> folderHint(const QString& name);

} // namespace quelm::RomScanner
