#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>

namespace quelm {

// What a file-name search looks for. Names are compared literally: no character of the name or the
// title has a special meaning.
struct FileNameQuery {
    enum class Kind {
        exactName, // the file name is exactly `name`
        titleAndExtension, // the name begins with `name` and ends with "." + `extension`, any letter case
    };
    Kind kind = Kind::exactName;
    QString name;
    QString extension;

    static FileNameQuery exact(const QString& fileName) { return {Kind::exactName, fileName, QString()}; }
    static FileNameQuery titled(const QString& title, const QString& extension) {
        return {Kind::titleAndExtension, title, extension};
    }
    bool matches(const QString& fileName) const;
};

// Finds files and folders by name below a folder. Blocking: call it off the main thread.
class FileNameSearch {
public:
    virtual ~FileNameSearch();
    // The paths below `root` whose names match, in the order found.
    virtual QStringList search(const QString& root, const FileNameQuery& query) const = 0;

    // The process-wide service (the folder walk unless a test installed another).
    static FileNameSearch& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<FileNameSearch> replacement;
};

// A breadth-first walk of the folder, entries of each folder in name order. It never follows symbolic
// links, never enters hidden folders (the Trash among them), "Library/Caches" or application bundles,
// and stops after `maxEntries` entries or `maxSeconds` of searching, returning what it found so far.
class FolderWalkSearch final : public FileNameSearch {
public:
    explicit FolderWalkSearch(qint64 maxEntries = 400000, double maxSeconds = 20.0)
        : maxEntries_(maxEntries),
          maxSeconds_(maxSeconds) {}
    QStringList search(const QString& root, const FileNameQuery& query) const override;

private:
    qint64 maxEntries_;
    double maxSeconds_;
};

} // namespace quelm
