/*
 * Tests SystemWorkspace against bundles written into a temporary home folder: finding application
 * paths by bundle identifier, and starting a bundle's executable. The fixture installs a
 * FakeRunningApplications as the RunningApplications service for its own lifetime, so launches are
 * recorded in running.opened and no process is started. executableBundle builds a bundle and
 * places an owner-executable script at Contents/MacOS/<executable>. into() turns an Answer into
 * the completion callback, and because completions arrive asynchronously, each test polls
 * Answer::called with waitUntil before it reads the result.
 */
#include "EmulatorFixture.h"
#include "support/ScopedService.h"
#include "support/fakes/FakeRunningApplications.h"

#include <QDir>
#include <QFile>

using namespace quelm;
using namespace quelm::test;

namespace {

class SystemWorkspaceTest : public HomeTest {
protected:
    // Runs events the test left queued while the workspace and the fake service are still alive,
    // before the members are destroyed.
    void TearDown() override { QCoreApplication::processEvents(); }
    QString executableBundle(const QString& path, const QString& identifier,
                             const QString& executable = QStringLiteral("run")) {
        makeBundle(path, identifier, executable);
        const QString program = writeFile(path + QStringLiteral("/Contents/MacOS/") + executable, "#!/bin/sh\n");
        // Owner read, write and execute only; the shebang line written above makes the file a
        // runnable script.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Filled in by the completion; called separates "no answer yet" from an answer that carries an
    // empty RunningApp.
    struct Answer {
        bool called = false;
        RunningApp app;
    };
    // The lambda captures the Answer by reference, so it must outlive the completion; each test
    // keeps it on the stack and waits for called before the Answer goes out of scope.
    Workspace::OpenCompletion into(Answer& a) {
        return [&a](RunningApp app) {
            a.called = true;
            a.app = std::move(app);
        };
    }

    SystemWorkspace workspace;
    FakeRunningApplications running;
    // Declared after running, so it is constructed after the fake it refers to and destroyed
    // before it.
    ScopedService<RunningApplications> runningInPlace{running};
};

} // namespace

TEST_F(SystemWorkspaceTest, RegistryOfTheApplicationFoldersAndLocatedPaths) {
    const QString direct =
        makeBundle(home(QStringLiteral("Applications/Dolphin.app")), QStringLiteral("org.dolphin-emu.dolphin"));
    const QString nested = makeBundle(home(QStringLiteral("Applications/Emulators/Dolphin Beta.app")),
                                      QStringLiteral("org.dolphin-emu.dolphin"));
    makeBundle(home(QStringLiteral("Applications/Emulators/Deeper/Dolphin.app")),
               QStringLiteral("org.dolphin-emu.dolphin"));
    makeBundle(home(QStringLiteral("Applications/Other.app")), QStringLiteral("com.example.other"));
    const QString located =
        makeBundle(home(QStringLiteral("Elsewhere/D.app")), QStringLiteral("org.dolphin-emu.dolphin"));
    UserDefaults::standard().set(QStringLiteral("emulatorPath.dolphin"), located);
    UserDefaults::standard().set(QStringLiteral("emulatorPath.other"), direct); // listed once
    // Only Applications and one folder below it are searched: Deeper/Dolphin.app is two levels
    // down and is left out, as is the bundle with another identifier. Folder results come first
    // and the saved emulatorPath.dolphin path is appended last.
    EXPECT_EQ(workspace.applicationPaths(QStringLiteral("org.dolphin-emu.dolphin")),
              (QStringList{direct, nested, located}));
    EXPECT_TRUE(workspace.applicationPaths(QStringLiteral("org.nobody")).isEmpty());
    // An empty identifier matches nothing, not even bundles written without an identifier.
    EXPECT_TRUE(workspace.applicationPaths(QString()).isEmpty());
}

// Nothing is cached between queries: each call re-reads the folders and every Info.plist.
TEST_F(SystemWorkspaceTest, RegistryFollowsBundlesAddedRemovedAndRewritten) {
    const QString dolphin = QStringLiteral("org.dolphin-emu.dolphin");
    const QString first = makeBundle(home(QStringLiteral("Applications/Dolphin.app")), dolphin);
    ASSERT_EQ(workspace.applicationPaths(dolphin), QStringList{first});

    // A bundle put into a subfolder afterwards is found on the next query.
    const QString nested = makeBundle(home(QStringLiteral("Applications/Emulators/Dolphin 2.app")), dolphin);
    EXPECT_EQ(workspace.applicationPaths(dolphin), (QStringList{first, nested}));

    // A bundle whose Info.plist now names another application no longer answers, even in place.
    makeBundle(first, QStringLiteral("com.example.other"));
    EXPECT_EQ(workspace.applicationPaths(dolphin), QStringList{nested});
    // The same path now answers under its new identifier.
    EXPECT_EQ(workspace.applicationPaths(QStringLiteral("com.example.other")), QStringList{first});

    // A removed bundle is gone, and an emptied application folder answers nothing.
    QDir(nested).removeRecursively();
    EXPECT_TRUE(workspace.applicationPaths(dolphin).isEmpty());
    // With the whole Applications folder gone, the query returns an empty list instead of failing.
    QDir(home(QStringLiteral("Applications"))).removeRecursively();
    EXPECT_TRUE(workspace.applicationPaths(QStringLiteral("com.example.other")).isEmpty());
}

TEST_F(SystemWorkspaceTest, OpensTheBundleExecutableWithArgumentsAndEnvironment) {
    const QString app = executableBundle(home(QStringLiteral("Apps/Emu.app")), QStringLiteral("com.example.emu"),
                                         QStringLiteral("emu-bin"));
    OpenConfiguration config;
    // The second value holds shell syntax and quotes; the expected arguments below show it reaches
    // the program unchanged as a single argument.
    config.arguments = {QStringLiteral("-f"), QStringLiteral("$(touch pwned); 'quoted' \"x\"")};
    config.environment = QMap<QString, QString>{{QStringLiteral("DM_METAL_HUD"), QStringLiteral("1")}};
    config.createsNewInstance = true;
    Answer a;
    workspace.openDocument(home(QStringLiteral("Games/My Game.iso")), app, config, into(a));
    // ASSERT stops the test if the completion never arrives, because a and running would be read
    // too early.
    ASSERT_TRUE(waitUntil([&] { return a.called; }));
    ASSERT_TRUE(a.app);
    ASSERT_EQ(running.opened.size(), 1);
    const auto& r = running.opened.first();
    EXPECT_EQ(r.executable, app + QStringLiteral("/Contents/MacOS/emu-bin"));
    EXPECT_EQ(r.arguments, (QStringList{QStringLiteral("-f"), QStringLiteral("$(touch pwned); 'quoted' \"x\""),
                                        home(QStringLiteral("Games/My Game.iso"))}))
        << "the document comes last, every value as one argument";
    EXPECT_EQ(r.environment.value(QStringLiteral("DM_METAL_HUD")), u"1");
    EXPECT_EQ(r.bundleIdentifier, u"com.example.emu");
    EXPECT_EQ(r.bundlePath, app);
    // The synchronous overload without a completion returns a bool, and it adds a second record to
    // the fake.
    EXPECT_TRUE(workspace.openApplication(app));
    EXPECT_EQ(running.opened.size(), 2);
}

// Three paths that must not start: a bundle whose executable name climbs out with "..", a bundle
// made without identifier or executable arguments, and a path where no bundle exists.
TEST_F(SystemWorkspaceTest, NothingStartsOutsideTheBundleOrWithoutAnExecutable) {
    const QString escaping =
        makeBundle(home(QStringLiteral("Apps/Bad.app")), QString(), QStringLiteral("../../../run"));
    // A runnable script outside any bundle, in the home folder.
    writeFile(home(QStringLiteral("run")), "#!/bin/sh\n");
    QFile::setPermissions(home(QStringLiteral("run")), QFile::ReadOwner | QFile::ExeOwner);
    const QString missing = makeBundle(home(QStringLiteral("Apps/Empty.app")));
    for (const QString& path : {escaping, missing, home(QStringLiteral("Apps/Nothing.app"))}) {
        SCOPED_TRACE(path.toStdString());
        Answer a;
        // Each path is checked three ways: the completion receives an empty app, canOpen is false,
        // and the bool overload is false.
        workspace.openApplication(path, {}, into(a));
        ASSERT_TRUE(waitUntil([&] { return a.called; }));
        EXPECT_FALSE(a.app);
        EXPECT_FALSE(workspace.canOpen(path));
        EXPECT_FALSE(workspace.openApplication(path));
    }
    // Across all three paths, no launch reached the fake.
    EXPECT_TRUE(running.opened.isEmpty());
}
