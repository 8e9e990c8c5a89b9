#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quelm {

class LibraryStore;

// Whether game files are still where the library says, as the screens' lists show it (the amber
// triangle of a tile, the grey title of a sidebar row). The checks run off the main thread, in batches,
// when a row asks for a path it has no answer for; the answers are kept until the library's games
// change, and are then checked again as rows ask. A folder counts as present. Main thread.
class PathPresence : public QObject {
    Q_OBJECT
public:
    explicit PathPresence(const LibraryStore& library, QObject* parent = nullptr);

    // The kept answer; "present" while none is known yet (a check is then started).
    bool isMissing(const QString& path);
    // Whether an answer is known and current for the path.
    bool isKnown(const QString& path) const;

Q_SIGNALS:
    // Answers arrived that differ from what was shown.
    void changed();

private:
    void flush();

    struct Answer {
        bool missing = false;
        quint64 generation = 0;
    };
    QHash<QString, Answer> answers_;
    QSet<QString> pending_; // asked for, check not started
    QSet<QString> inFlight_;
    quint64 generation_ = 1;
    bool flushQueued_ = false;
};

} // namespace quelm
