#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

struct FileNameQuery;

// The search below the home folder for a game file that was moved: by its exact name, then by a name
// that begins with the game's title and has the file's extension. A value: made on the main thread from
// the library, then run on any thread. Blocking.
class MovedFileSearch {
public:
    // `oldFolderName` names the folder that held the file (a candidate in a folder of that name wins
    // among several); `takenPaths` are the standardised paths other games of the library use, never picked.
    MovedFileSearch(QString home, QString oldFolderName, QSet<QString> takenPaths);

    // The file's new path, when one candidate stands out.
    std::optional<QString> find(const QString& fileName, const QString& ext, const QString& title) const;

private:
    // One search below the home folder, without paths in a Trash or cache folder, paths that no longer
    // exist and paths another game uses.
    QStringList search(const FileNameQuery& query) const;

    QString home_;
    QString oldFolderName_;
    QSet<QString> takenPaths_;
};

} // namespace quelm
