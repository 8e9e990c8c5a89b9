#pragma once

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"

#include <memory>

namespace quelm::test {

// The stores the Essentials page is built over, in a temporary home, in English, on virtual time, with
// shells answered by a fake (the build store's tool checks start none).
class QuickAddFixture : public HomeTest {
protected:
    QuickAddFixture()
        : library(LibraryStore::Environment{home(QStringLiteral("library.json")), {}}) {
        setCurrentLanguage(AppLanguage::english);
        EXPECT_TRUE(waitUntil([&] { return library.pendingTasks() == 0; }));
        environment.applicationsFolder = home(QStringLiteral("Applications"));
        environment.checker.baseCandidates = {};
        environment.checker.pythonCandidates = {};
    }
    ~QuickAddFixture() override {
        buildStore.reset();
        Background::waitUntilIdle();
    }
    BuildStore& store() {
        if (!buildStore) {
            buildStore = std::make_unique<BuildStore>(environment);
            EXPECT_TRUE(Background::waitUntilIdle());
        }
        return *buildStore;
    }
    QString file(const QString& relative) { return writeFile(home(relative), "x"); }

    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    ScopedService<CommandRunner> shellsInPlace{shells};
    LibraryStore library;
    AppState appState;
    BuildStore::Environment environment;
    std::unique_ptr<BuildStore> buildStore;
};

} // namespace quelm::test
