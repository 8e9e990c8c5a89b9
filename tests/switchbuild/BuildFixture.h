#pragma once

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/FakeBuildTool.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"

#include <QDir>
#include <memory>

namespace quelm::test {

// A temporary home in English, virtual time and a command runner that answers from a table (every
// command fails unless a test says otherwise), with builds run by "/usr/bin/python3".
class BuildTest : public HomeTest {
protected:
    BuildTest() {
        setCurrentLanguage(AppLanguage::english);
        setChosenPython(QStringLiteral("/usr/bin/python3"));
        environment.applicationsFolder = home(QStringLiteral("Applications"));
        environment.toolChain = true; // a system that can build
        environment.checker.baseCandidates = {};
        environment.checker.pythonCandidates = {};
    }
    ~BuildTest() override {
        store.reset();
        Background::waitUntilIdle();
        setChosenPython(QStringLiteral("python3"));
    }

    BuildStore& makeStore() {
        store = std::make_unique<BuildStore>(environment);
        EXPECT_TRUE(Background::waitUntilIdle());
        // The first tool check settled on an interpreter the runner made up; builds run the real one.
        setChosenPython(QStringLiteral("/usr/bin/python3"));
        return *store;
    }

    // The stand-in build tool at "nxnative" under the home folder.
    QString tool() { return installFakeBuildTool(home(QStringLiteral("nxnative"))); }

    // A store ready to build `game`: the stand-in tool, a key file and the confirmation.
    BuildStore& makeReadyStore(const GameInfo& game) {
        UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
        UserDefaults::standard().set(QStringLiteral("keysPath"), writeFile(home(QStringLiteral("prod.keys")), "k"));
        UserDefaults::standard().set(QStringLiteral("ownCopiesConfirmed"), true);
        BuildStore& s = makeStore();
        s.setGame(game);
        return s;
    }

    bool waitForEnd() {
        return waitUntil([&] { return !store->isBuilding() && !store->process(); }, 20000) &&
               Background::waitUntilIdle();
    }

    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    ScopedService<CommandRunner> shellsInPlace{shells};
    BuildStore::Environment environment;
    std::unique_ptr<BuildStore> store;
};

} // namespace quelm::test
