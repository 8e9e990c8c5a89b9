#pragma once

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "support/StoresFixture.h"
#include "support/TestSupport.h"
#include "switchbuild/BuildStore.h"

#include <memory>

namespace quelm::test {

// The stores the Essentials page is built over (StoresTest: the library, its file in the home, and the
// navigation; the build store on first use, kept to the home), in English.
class QuickAddFixture : public StoresTest {
protected:
    QuickAddFixture() {
        setCurrentLanguage(AppLanguage::english);
        libraryFile = LibraryFileIn::home;
        makeLibrary();
        appState = std::make_unique<AppState>();
        keepBuildStoreHome();
    }

    // The build store, made on first use (a test sets its `environment` before), its first checks done.
    BuildStore& buildStore() {
        if (!store) {
            makeBuildStore();
            EXPECT_TRUE(Background::waitUntilIdle());
        }
        return *store;
    }
    QString file(const QString& relative) { return writeFile(home(relative), "x"); }
};

} // namespace quelm::test
