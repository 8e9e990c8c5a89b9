#pragma once

#include "emulators/AppFinder.h"
#include "emulators/Emulators.h"
#include "platform/RunningApplications.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeRunningApplications.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/FakeWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quelm::test {

// Makes an application bundle folder with an Info.plist (identifier and executable name) and returns
// its path.
inline QString makeBundle(const QString& path, const QString& identifier = QString(),
                          const QString& executable = QStringLiteral("run")) {
    QString plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n");
    if (!identifier.isEmpty())
        plist += QStringLiteral("<key>CFBundleIdentifier</key><string>%1</string>\n").arg(identifier);
    plist += QStringLiteral("<key>CFBundleExecutable</key><string>%1</string>\n</dict></plist>\n").arg(executable);
    writeFile(path + QStringLiteral("/Contents/Info.plist"), plist.toUtf8());
    return path;
}

// A temporary home, a fake workspace, fake running applications and one screen; a finder of its own, so
// nothing is remembered from one test to the next.
class EmulatorTest : public HomeTest {
protected:
    Emulators::AppFinder finder; // the finder's memory, fresh for each test
    void SetUp() override {
        screens.setScreens({QRectF(0, 0, 1920, 1080)}); // one screen
    }
    void TearDown() override {
        QCoreApplication::processEvents(); // completions still queued belong to this test
    }

    // Locates an emulator's application by hand (a bundle made under the home folder).
    QString installByPath(const QString& emulatorID) {
        const auto def = Emulators::find(emulatorID);
        const QString path = makeBundle(home(QStringLiteral("Apps/") + def->appNames.first() + QStringLiteral(".app")),
                                        def->bundleIDs.first());
        UserDefaults::standard().set(QStringLiteral("emulatorPath.") + emulatorID, path);
        Emulators::clearAppCache(); // as the Essentials page does after the user locates an application
        return path;
    }

    static Console console(const QString& id, QStringList emulators, Engine engine = Engine::emulator) {
        Console c;
        c.id = id;
        c.name = id.toUpper();
        c.engine = engine;
        c.emulators = std::move(emulators);
        return c;
    }

    FakeWorkspace workspace;
    FakeRunningApplications running;
    FakeScreenService screens;
    ScopedService<Workspace> workspaceInPlace{workspace};
    ScopedService<RunningApplications> runningInPlace{running};
    ScopedService<ScreenService> screensInPlace{screens};
    QList<RunningApp> forced;
    // A forced end is recorded in `forced` and ends the application.
    Emulators::ForceTerminate killer{[this](const RunningApp& app) {
        forced.append(app);
        running.end(app);
    }};
    ScopedService<Emulators::ForceTerminate> killerInPlace{killer};
};

} // namespace quelm::test
