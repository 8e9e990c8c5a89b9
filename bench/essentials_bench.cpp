// The Essentials page's refresh: the finder's cache emptied, the thirteen emulators looked for again
// among 200 bundles in the application folders, and the whole content (thirteen emulator cards and the
// other cards) made anew and laid out. Must take under 30 ms of main-thread work.

#include "desktop/UpdatesCheck.h"
#include "desktop/views/EssentialsView.h"
#include "emulators/Emulators.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "platform/Background.h"
#include "platform/ProgramFolders.h"
#include "shell/Shell.h"
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace quelm;

namespace {

void bundle(const QString& path, const QString& name) {
    test::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                    QStringLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleName</key>"
                                   "<string>%1</string><key>CFBundleExecutable</key><string>run</string>"
                                   "<key>CFBundleShortVersionString</key><string>1.0</string></dict></plist>\n")
                        .arg(name)
                        .toUtf8());
    test::writeFile(path + QStringLiteral("/Contents/MacOS/run"), "#!/bin/sh\n");
}

void BM_EssentialsRefresh(benchmark::State& state) {
    test::TempHome home;
    ScopedManualScheduler clock;
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    const test::ScopedMotion motionOff(false);
    // 200 bundles: seven of the emulators among 193 other applications.
    const QStringList emulators{"mGBA", "PCSX2", "RPCS3", "Dolphin", "Cemu", "melonDS", "xemu"};
    for (const QString& name : emulators) bundle(home(QStringLiteral("Applications/") + name + ".app"), name);
    for (int i = 0; i < 200 - emulators.size(); ++i) {
        const QString name = QStringLiteral("%1 Studio %2").arg(QChar(u'A' + i % 26)).arg(i);
        bundle(home(QStringLiteral("Applications/") + name + ".app"), name);
    }
    ProgramFolders::Folders noFolders; // the background search asks no "flatpak" program
    test::ScopedService<ProgramFolders::Folders> noFoldersInPlace{noFolders};
    // The updates card shows a kept result: no network.
    KeptUpdates kept{QList<EmulatorUpdate>{}};
    LibraryStore library(LibraryStore::Environment{home(QStringLiteral("library.json")), {}});
    test::waitUntil([&] { return library.pendingTasks() == 0; });
    AppState appState;
    BuildStore::Environment environment;
    environment.applicationsFolder = home(QStringLiteral("Applications"));
    environment.checker.baseCandidates = {};
    environment.checker.pythonCandidates = {};
    BuildStore store(environment);
    Background::waitUntilIdle();
    RootStores stores;
    stores.appState = &appState;
    stores.library = &library;
    stores.store = &store;
    stores.updates = &kept;
    {
        EssentialsView page(stores);
        page.resize(1600, 1000);
        page.show();
        QApplication::processEvents();
        for (auto _ : state) {
            page.checkAgain();
            // The new content is laid out and the old one deleted.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        state.counters["cards"] = double(page.emulatorCards().size());
    }
    Background::waitUntilIdle();
    Emulators::clearAppCache();
}
BENCHMARK(BM_EssentialsRefresh)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
