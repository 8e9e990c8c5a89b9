#pragma once

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/FakeBuildTool.h"
#include "support/StoresFixture.h"
#include "support/TestSupport.h"
#include "switchbuild/BuildStore.h"

#include <QDir>
#include <memory>

namespace quelm::test {

// The build store (StoresTest, kept to the home) in English, on a system that can build: the command
// runner answers from a table (every command fails unless a test says otherwise), and builds run
// "/usr/bin/python3".
class BuildTest : public StoresTest {
protected:
    BuildTest() {
        setCurrentLanguage(AppLanguage::english);
        useRealPython();
        keepBuildStoreHome();
        environment.toolChain = true; // a system that can build
    }
    ~BuildTest() override {
        releaseStores();
        setChosenPython(QStringLiteral("python3"));
    }

    BuildStore& makeStore() {
        makeBuildStore();
        EXPECT_TRUE(Background::waitUntilIdle());
        useRealPython();
        return *store;
    }
    // The first tool check settles on an interpreter the runner made up; builds run the real one.
    static void useRealPython() { setChosenPython(QStringLiteral("/usr/bin/python3")); }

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
};

} // namespace quelm::test
