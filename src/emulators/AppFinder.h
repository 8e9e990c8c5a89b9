#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace quelm::Emulators {

// The emulator finder's memory for the run (main thread): its remembered answers (a miss included), the
// background search's hits and whether a search runs; it is also the context that search hands its hits
// back to. The app object keeps one; `Emulators::appPath` and `findMissingApps` remember through the newest
// that lives. With none, every lookup searches anew and nothing is searched in the background. A test that
// needs the finder's memory makes its own with its fixture.
class AppFinder : public QObject {
public:
    AppFinder();
    ~AppFinder() override;
    AppFinder(const AppFinder&) = delete;
    AppFinder& operator=(const AppFinder&) = delete;

    // The newest finder that lives, or null.
    static AppFinder* current();

    QHash<QString, std::optional<QString>> cache;
    QHash<QString, QString> searchHits;
    bool searchRunning = false;
    int findMissingAppsCalls = 0;
};

} // namespace quelm::Emulators
