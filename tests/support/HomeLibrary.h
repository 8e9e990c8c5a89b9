#pragma once

#include "library/LibraryStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <memory>

namespace quelm::test {

// Where a test's library keeps its file: in memory only, or "library.json" in the temporary home.
enum class LibraryFileIn { memory, home };

// A library store over the temporary home: its applications folder an empty folder of the home (so
// no application of the machine is scanned), its file as `file` says. Its start-up work is still
// going on: wire it, then `settle` it.
inline std::unique_ptr<LibraryStore> homeLibrary(const TempHome& home, LibraryFileIn file = LibraryFileIn::memory) {
    LibraryStore::Environment env;
    if (file == LibraryFileIn::home) env.libraryPath = home(QStringLiteral("library.json"));
    env.applicationFolders = {home(QStringLiteral("NoApplications"))};
    QDir().mkpath(env.applicationFolders.first());
    return std::make_unique<LibraryStore>(env);
}

// Waits until the store has read its file and finished its scans and other start-up tasks. The bound is
// generous: a file of many megabytes read under the sanitizers on a busy machine takes tens of seconds,
// and a settled store answers at once.
inline bool settle(LibraryStore& library) {
    return waitUntil([&] { return !library.loading() && library.pendingTasks() == 0 && !library.scanning(); }, 60000);
}

// Both: a library store ready for the test.
inline std::unique_ptr<LibraryStore> settledHomeLibrary(const TempHome& home,
                                                        LibraryFileIn file = LibraryFileIn::memory) {
    auto library = homeLibrary(home, file);
    EXPECT_TRUE(settle(*library));
    return library;
}

} // namespace quelm::test
