// The program on a private X server that goes away while the program idles, as at a log-out or when the
// X server crashes. Qt's X11 plugin then ends the process with exit() from inside the event loop, without
// destroying the application object, so the objects that live for the whole process end in that order.
// None may use what another has already taken down: under the sanitizers, a report of the program fails
// here (scripts/test.sh --sanitize gives a report its own exit code).

#include "library/GameEntry.h"
#include "library/LibraryFile.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace quelm;

namespace {

using XConnectionLossTest = test::HomeTest;

} // namespace

TEST_F(XConnectionLossTest, TheProgramEndsCleanlyWhenItsXServerGoesAway) {
    test::XvfbServer x("1024x700x24");
    if (x.name().isEmpty()) GTEST_SKIP() << x.why();

    // A game without a cover, whose box-art list is asked of a server that never answers: the program
    // holds a network request open while it idles.
    test::LocalServer github;
    github.route(QStringLiteral("/repos/libretro-thumbnails/Nintendo_-_Game_Boy_Advance/git/trees/master"),
                 test::LocalServer::Route{200, "{}", true});
    auto& defaults = UserDefaults::standard();
    for (const char* key : {"skipLogoIntro", "skipXboxBanner", "onboardingDone", "hideSetupReminder"})
        defaults.set(QString::fromLatin1(key), true);
    defaults.set(QString::fromLatin1(ArtworkStore::kAPIHostKey), github.base());
    defaults.set(QString::fromLatin1(ArtworkStore::kRawHostKey), github.base());
    defaults.set(QStringLiteral("updateFeedURL"), github.base() + QStringLiteral("/appcast.xml"));
    const QString gamePath = home(QStringLiteral("Games/GBA/Tiny Quest (USA).gba"));
    test::writeFile(gamePath, QByteArray(192, '\0'));
    {
        LibraryStore library;
        ASSERT_TRUE(test::waitUntil([&] { return library.pendingTasks() == 0; }));
        library.setGames({GameEntry::make(QStringLiteral("Tiny Quest"), QStringLiteral("gba"), gamePath)});
        library.save();
        library.flush();
    }
    ASSERT_TRUE(test::readFile(libraryFilePath()).contains("Tiny Quest"));

    QProcess program;
    QProcessEnvironment environment = x.environment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(test::quelmProgram(), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    const bool asked =
        test::waitUntil([&] { return github.held() > 0 || program.state() == QProcess::NotRunning; }, 180000);
    ASSERT_TRUE(asked && github.held() > 0) << "the program asked for no box-art list";

    x.kill();
    EXPECT_TRUE(program.waitForFinished(90000)) << "the program went on without its X server";
    EXPECT_EQ(test::badEnd(program).toStdString(), "");
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}
