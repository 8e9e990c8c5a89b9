/*
 * Gives organiser tests a temporary home whose folder services are lambdas over the fixture's own
 * fields, so a test changes `running`, `emulatorRows` or a stored emulator path and the organiser
 * sees it on its next call. makeStore builds a library store wired to the organiser's additions
 * and waits for it; planNow and moveNow then drive the organiser through planning, applying and
 * waiting. Each wait polls until the store or the organiser reports idle, so a test reads results
 * only after the work has ended.
 */
#pragma once

#include "library/LibraryFile.h"
#include "library/LibraryStore.h"
#include "library/QuelmFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/FolderOrganizer.h"
#include "settings/FolderServices.h"
#include "support/HomeLibrary.h"
#include "support/TestSupport.h"
#include "support/fakes/CapturedLog.h"
#include "support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace quelm::test {

// A temporary home with a library store, an organiser, a fake emulator table and two folders that
// stand for two volumes: everything under "Disk" is on volume "disk", the rest on volume "main".
class OrganizerTest : public HomeTest {
protected:
    OrganizerTest() {
        auto& h = organizer.services();
        // The Disk folder itself and anything inside it answer "disk", everything else "main". For
        // example, home/Disk/a.iso gives "disk" and home/Roms/a.iso gives "main", so a move
        // between them crosses volumes.
        h.volumeIdentifier = [this](const QString& path) -> std::optional<QString> {
            return Files::isInside(path, disk()) || Files::standardized(path) == disk() ? QStringLiteral("disk")
                                                                                        : QStringLiteral("main");
        };
        h.runningApplicationPaths = [this] { return running; };
        h.emulators = [this] { return emulatorRows; };
        // A stored path counts only while a file is there; after its file is deleted the answer is
        // nullopt.
        h.appPath = [this](const QString& id) -> std::optional<QString> {
            if (const auto stored = UserDefaults::standard().string(QStringLiteral("emulatorPath.") + id))
                if (Files::exists(*stored)) return *stored;
            return std::nullopt;
        };
        // Each clear the organiser asks for is counted, so tests can check how many happened.
        h.clearAppURLCache = [this] { ++cacheClears; };
        QDir().mkpath(home(QStringLiteral("Applications")));
        QDir().mkpath(disk());
        emulatorRows = {
            {QStringLiteral("pcsx2"),
             QStringLiteral("PCSX2"),
             {QStringLiteral("PCSX2")},
             {QStringLiteral("net.pcsx2.pcsx2")}},
            {QStringLiteral("duckstation"),
             QStringLiteral("DuckStation"),
             {QStringLiteral("DuckStation")},
             {QStringLiteral("com.github.stenzek.duckstation")}},
            {QStringLiteral("dolphin"),
             QStringLiteral("Dolphin"),
             {QStringLiteral("Dolphin")},
             {QStringLiteral("org.dolphin-emu.dolphin")}},
        };
    }

    QString disk() const { return home(QStringLiteral("Disk")); }
    QString root() const { return home(QStringLiteral("Quelm")); }
    QString h(const QString& relative) const { return home(relative); }

    std::unique_ptr<LibraryStore> makeStore() {
        auto store = homeLibrary(home);
        organizer.placeAdditionsOf(*store); // as the app object wires it
        settle(*store);
        return store;
    }
    static void settle(LibraryStore& store) { EXPECT_TRUE(test::settle(store)); }
    // Done only when planning, progress and busy are all false at once.
    static void settle(FolderOrganizer& organizer) {
        EXPECT_TRUE(waitUntil([&] { return !organizer.planning() && !organizer.progress() && !organizer.busy(); }));
    }

    // A file with some bytes; returns its path.
    QString file(const QString& relative, const QByteArray& data = QByteArrayLiteral("data")) {
        return writeFile(home(relative), data);
    }
    // An application bundle with an identifier.
    QString bundle(const QString& relative, const QString& identifier) {
        const QString path = home(relative);
        writeFile(path + QStringLiteral("/Contents/Info.plist"),
                  Plist::serialize(QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}}));
        writeFile(path + QStringLiteral("/Contents/MacOS/run"), QByteArrayLiteral("#!/bin/sh\n"));
        return path;
    }

    // Plans and waits for the plan.
    const FolderPlan& planNow(LibraryStore& store) {
        // Planning runs apart from this call, so the plan is read only after the organiser
        // settles.
        organizer.makePlan(store);
        settle(organizer);
        EXPECT_TRUE(organizer.plan().has_value());
        return *organizer.plan();
    }
    void moveNow(LibraryStore& store, bool withEmulators = true) {
        planNow(store);
        organizer.applyPlan(store, withEmulators);
        settle(organizer);
    }

    // Declared before the organiser, so it is built first and destroyed after the organiser.
    ScopedManualScheduler clock;
    FolderOrganizer organizer;
    QStringList running;
    QList<FolderServices::EmulatorRow> emulatorRows;
    int cacheClears = 0;
    CapturedLog capturedLog;
    // Binds to capturedLog's lines, which exist by now because capturedLog is declared first.
    QStringList& logged = capturedLog.lines;
};

inline QString pathOf(const LibraryStore& store, const QUuid& id) {
    // An unknown id gives the path of a default-made entry rather than failing.
    return store.game(id).value_or(GameEntry{}).path.toString();
}

} // namespace quelm::test
