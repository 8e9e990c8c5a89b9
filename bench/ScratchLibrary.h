#pragma once
// A library store for one benchmark: its own temporary home and a manual clock.
#include "library/LibraryStore.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quelm::bench {

// The store over a library file in a fresh temporary home, holding the games `games` makes for the
// folder "Games" in that home.
struct ScratchLibrary {
    test::TempHome home;
    ScopedManualScheduler clock;
    std::unique_ptr<LibraryStore> store;

    explicit ScratchLibrary(const std::function<QList<GameEntry>(const QString& gamesFolder)>& games) {
        store = std::make_unique<LibraryStore>(LibraryStore::Environment{home(QStringLiteral("library.json")), {}});
        test::waitUntil([&] { return store->pendingTasks() == 0; });
        store->setGames(games(home(QStringLiteral("Games"))));
    }
};

} // namespace quelm::bench
