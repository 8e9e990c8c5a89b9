#pragma once

#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/Http.h"
#include "shell/Shell.h"
#include "support/HomeLibrary.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"

#include <memory>
#include <optional>

namespace quelm::test {

// The stores the app object makes, for a test: over a temporary home, on virtual time, with shells
// answered by a fake (the build store's tool checks start none) and, where the fixture asks, the network
// too (covers look for box art; a test that serves on 127.0.0.1 keeps the system's). A test sets what
// they start with (`environment` for the build store, or `keepBuildStoreHome`; `libraryFile`,
// `withController`), then makes them: all in the app object's order (`makeStores`), or one alone. The
// services the stores reach are in place before them; a fixture that adds what a store holds on to (a
// guide, a view, the fakes of other services) releases that store first in its destructor (all of them:
// `releaseStores`).
class StoresTest : public HomeTest {
protected:
    enum class Network { system, fake };

    explicit StoresTest(Network network = Network::system) {
        if (network == Network::fake) {
            httpInPlace.emplace(http);
            httpClientInPlace.emplace(httpClient);
        }
    }
    ~StoresTest() override { releaseStores(); }

    // The build store, the library (empty, its start-up work finished), the navigation, the artwork and
    // the controllers (over the controller and activation services in place).
    void makeStores() {
        makeBuildStore();
        makeLibrary();
        appState = std::make_unique<AppState>();
        artwork = std::make_unique<ArtworkStore>();
        if (withController) controller = std::make_unique<ControllerInput>();
    }

    // Keeps the build store to the home: it installs into "Applications" there, and its tool checks look
    // for no tool of the machine.
    void keepBuildStoreHome() {
        environment.applicationsFolder = home(QStringLiteral("Applications"));
        environment.checker.baseCandidates = {};
        environment.checker.pythonCandidates = {};
    }

    // The build store alone; its first tool checks are still going on.
    BuildStore& makeBuildStore() {
        store = std::make_unique<BuildStore>(environment);
        return *store;
    }

    // The library alone, settled.
    LibraryStore& makeLibrary() {
        library = settledHomeLibrary(home, libraryFile);
        return *library;
    }

    // Ends the stores in the reverse of their order, their background work done.
    void releaseStores() {
        controller.reset();
        artwork.reset();
        appState.reset();
        library.reset();
        store.reset();
        Background::waitUntilIdle();
    }

    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    ScopedService<CommandRunner> shellsInPlace{shells};
    FakeHttp http;
    FakeHttpClient httpClient;
    std::optional<ScopedService<Http>> httpInPlace;
    std::optional<ScopedService<HttpClient>> httpClientInPlace;

    BuildStore::Environment environment;
    LibraryFileIn libraryFile = LibraryFileIn::memory;
    bool withController = true; // false: no controller input (screens that take no pad)
    std::unique_ptr<BuildStore> store;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ArtworkStore> artwork;
    std::unique_ptr<ControllerInput> controller;
};

} // namespace quelm::test
