#pragma once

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
};

// Extensions never taken as games (lowercase, without the dot).
const QSet<QString>& ignoredExtensions();
// The folder-name hints, in order: (pattern of lowercase words, console id).
const QList<std::pair<QString, QString>>& folderHints();

// Files looked at per scanned folder, and folder levels walked below it.
inline constexpr int maxFilesPerFolder = 20000;
inline constexpr int maxDepth = 6;

// Walks every folder (hidden files, packages and "_build"/"_survey" folders left out, six levels deep,
// at most maxFilesPerFolder files per folder) and returns the game files in the order met, with the
// number of unrecognised files. A folder cut short by the file cap is logged. Blocking; any thread.
Result scan(const QStringList& folders);

// The console of a file with the lowercase extension `ext`: the only emulator console taking it, or the
// one that a folder hint between the file and `root` (at most six folders up) names.
std::optional<QString> consoleFor(const QString& file, const QString& ext, const QString& root);

// The console a folder name suggests (whole words only), or nothing.
std::optional<QString> folderHint(const QString& name);

} // namespace quelm::RomScanner
