// The Essentials page's refresh: the finder's cache emptied, the thirteen emulators looked for again
// among 200 bundles in the application folders, and every card started again, as the program does each
// time it becomes active: with nothing changed (every card kept and reset), and with one emulator
// installed or removed between refreshes (its card and the banner made anew and laid out). Must take
// under 30 ms of main-thread work.

#include "desktop/UpdatesCheck.h"
#include "desktop/views/EmulatorCard.h"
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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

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

void essentialsRefresh(benchmark::State& state, bool oneChanged) {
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
    KeptUpdates kept{QList<EmulatorUpdate>{}, {}, {}};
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
    stores.buildStore = &store;
    stores.updates = &kept;
    {
        EssentialsView page(stores);
        page.resize(1600, 1000);
        page.show();
        QApplication::processEvents();
        const QString xemu = home(QStringLiteral("Applications/xemu.app"));
        const QString away = home(QStringLiteral("xemu.app"));
        long changes = 0;
        for (auto _ : state) {
            if (oneChanged) {
                state.PauseTiming();
                const bool installed = QFileInfo::exists(xemu);
                QDir().rename(installed ? xemu : away, installed ? away : xemu);
                // Installed or removed a moment ago, not within the file system's last clock step (each time
                // at another moment, so the folder's stamp changes).
                const struct timespec before[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 1, ++changes * 1000}};
                ::utimensat(AT_FDCWD, QFile::encodeName(home(QStringLiteral("Applications"))).constData(), before, 0);
                state.ResumeTiming();
            }
            page.checkAgain();
            // How many refreshes showed xemu found: half of them when it comes and goes.
            for (EmulatorCard* card : page.emulatorCards())
                if (card->descriptor().id == QStringLiteral("xemu") && card->facts().app) state.counters["xemuFound"]++;
            // What changed is laid out and painted; a card made anew replaces the old one.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        state.counters["cards"] = double(page.emulatorCards().size());
    }
    Background::waitUntilIdle();
    Emulators::clearAppCache();
}
void BM_EssentialsRefresh(benchmark::State& state) { essentialsRefresh(state, false); }
void BM_EssentialsRefreshOneChanged(benchmark::State& state) { essentialsRefresh(state, true); }
BENCHMARK(BM_EssentialsRefresh)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EssentialsRefreshOneChanged)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
