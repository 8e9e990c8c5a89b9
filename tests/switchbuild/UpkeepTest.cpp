/*
 * Tests keeping the nxnative checkout up to date. UpkeepTest uses real git, with the temporary
 * home's configuration, against a local bare upstream. A seed clone pushes changes to the
 * upstream, and a second clone is the checkout the store is pointed at. update() runs
 * updateNxnative and waits for it. UpkeepLoopTest instead answers git commands from a table
 * through the fixture's fake shell. It moves a manual clock forward to test when checks run and
 * what blocks them.
 */
#include "BuildFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Runs git in a folder (the temporary home's configuration applies); its output, trimmed.
QString git(const QString& folder, const QStringList& args) {
    // Output and errors are merged so a failure message appears in the test output. Every git call
    // must exit with 0.
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("git"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    EXPECT_EQ(p.exitCode(), 0) << args.join(u' ').toStdString() << ": " << out.toStdString();
    return out;
}

// The checkout of the build tool against a local bare upstream, with real git through the real login shell.
class UpkeepTest : public test::HomeTest {
protected:
    UpkeepTest() {
        setCurrentLanguage(AppLanguage::english);
        // The default branch is set to main because the conflict test switches back to a branch of
        // that name.
        test::writeFile(
            at(QStringLiteral(".gitconfig")),
            "[user]\n\tname = Quelm Test\n\temail = test@example.invalid\n[init]\n\tdefaultBranch = main\n");
        QDir().mkpath(upstream());
        git(upstream(), {QStringLiteral("init"), QStringLiteral("--bare"), QStringLiteral("-q")});
        git(at(), {QStringLiteral("clone"), QStringLiteral("-q"), upstream(), seed()});
        test::installFakeBuildTool(seed());
        test::writeFile(seed() + QStringLiteral("/a.txt"), "one\n");
        commitAndPush(QStringLiteral("first"));
        git(at(), {QStringLiteral("clone"), QStringLiteral("-q"), upstream(), checkout()});
        UserDefaults::standard().set(QStringLiteral("nxnativePath"), checkout());
        // The tool chain is turned on, and both interpreter candidate lists are empty.
        BuildStore::Environment env;
        env.toolChain = true;
        env.checker.baseCandidates = {};
        env.checker.pythonCandidates = {};
        store = std::make_unique<BuildStore>(env);
        // Waits for the store's start-up work before the test body runs.
        EXPECT_TRUE(Background::waitUntilIdle());
    }
    // The store is destroyed first and its background work drained while the base fixture's
    // temporary home still exists.
    ~UpkeepTest() override {
        store.reset();
        Background::waitUntilIdle();
    }

    QString upstream() { return at(QStringLiteral("upstream.git")); }
    QString seed() { return at(QStringLiteral("seed")); }
    QString checkout() { return at(QStringLiteral("nxnative")); }
    // With no relative path this is the home folder itself.
    QString at(const QString& relative = {}) { return relative.isEmpty() ? home.path() : home(relative); }

    void commitAndPush(const QString& message) {
        git(seed(), {QStringLiteral("add"), QStringLiteral("-A")});
        git(seed(), {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message});
        git(seed(), {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("HEAD")});
    }

    // Waits up to 60 s for the completion callback, then for any background work it left behind.
    void update(bool manual) {
        bool done = false;
        store->updateNxnative(manual, [&] { done = true; });
        EXPECT_TRUE(test::waitUntil([&] { return done; }, 60000));
        EXPECT_TRUE(Background::waitUntilIdle());
    }

    ScopedManualScheduler clock;
    std::unique_ptr<BuildStore> store;
};

// An automatic check with nothing new logs nothing. A manual check logs the command line and the
// up-to-date line. Both set the status and the last check time to the clock's now.
TEST_F(UpkeepTest, NothingNewIsUpToDateAndOnlyAManualCheckSaysSo) {
    update(false);
    EXPECT_EQ(store->nxUpdate(), NxUpdateStatus::upToDate(clock.scheduler.now()));
    EXPECT_TRUE(store->log().isEmpty());
    update(true);
    EXPECT_EQ(store->nxUpdate(), NxUpdateStatus::upToDate(clock.scheduler.now()));
    EXPECT_EQ(store->log(), (QStringList{QStringLiteral("$ git fetch && git pull --ff-only --autostash (nxnative)"),
                                         QStringLiteral("nxnative is up to date.")}));
    EXPECT_EQ(store->nxnativeLastCheck(), clock.scheduler.now());
}

// Three commits are pushed (changes 2 to 4), and the log counts them and names the upstream's
// short head. The file then holds the last content, "4".
TEST_F(UpkeepTest, ThreeNewCommitsArePulledAndLogged) {
    for (int i = 2; i <= 4; ++i) {
        test::writeFile(seed() + QStringLiteral("/a.txt"), QByteArray::number(i));
        commitAndPush(QStringLiteral("change %1").arg(i));
    }
    const QString head = git(seed(), {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    update(false);
    EXPECT_EQ(store->nxUpdate(), NxUpdateStatus::updated(clock.scheduler.now(), head));
    EXPECT_EQ(store->log(), (QStringList{QStringLiteral("nxnative updated (3 new changes, now at %1).").arg(head)}));
    EXPECT_EQ(test::readFile(checkout() + QStringLiteral("/a.txt")), QByteArray("4"));
}

// With the upstream moved away the check fails with a fixed message and no last check time is
// stored.
TEST_F(UpkeepTest, AnUnreachableUpstreamFailsAndAManualCheckShowsWhy) {
    QDir().rename(upstream(), at(QStringLiteral("moved.git")));
    update(true);
    EXPECT_EQ(store->nxUpdate(),
              NxUpdateStatus::failed(QStringLiteral("Couldn't reach GitHub. Quelm will try again later.")));
    EXPECT_GE(store->log().size(), 2); // the command line, then git's own words
    EXPECT_FALSE(store->nxnativeLastCheck());
}

TEST_F(UpkeepTest, UntrackedFilesInTheWayAreSetAsideAndThePullTriedAgain) {
    // Each round pushes a file that the checkout already holds untracked. The update moves the
    // local copy to .quelm-backup/<unix seconds>/<name>, pulls, and logs one set-aside file. The
    // clock moves 10 s per round so the second backup lands in its own folder.
    for (const char* name : {"data/new.txt", "other.txt"}) {
        test::writeFile(seed() + QLatin1Char('/') + QString::fromLatin1(name), "upstream");
        commitAndPush(QStringLiteral("add"));
        test::writeFile(checkout() + QLatin1Char('/') + QString::fromLatin1(name), "mine");
        update(false);
        EXPECT_EQ(store->nxUpdate().kind, NxUpdateStatus::Kind::updated) << name;
        const QString backup = checkout() + QStringLiteral("/.quelm-backup/") +
                               QString::number(qint64(clock.scheduler.now().unixSeconds())) + QLatin1Char('/') +
                               QString::fromLatin1(name);
        EXPECT_EQ(test::readFile(backup), QByteArray("mine"));
        EXPECT_EQ(test::readFile(checkout() + QLatin1Char('/') + QString::fromLatin1(name)), QByteArray("upstream"));
        EXPECT_TRUE(store->log().contains(
            QStringLiteral("1 leftover file from an unfinished update set aside in .quelm-backup.")));
        clock.scheduler.advance(10);
    }
    // Over two updates the backup folder is added to .git/info/exclude only once, and git status
    // stays empty, so the backups are ignored.
    const QString exclude = QString::fromUtf8(test::readFile(checkout() + QStringLiteral("/.git/info/exclude")));
    EXPECT_EQ(exclude.count(QStringLiteral(".quelm-backup/")), 1);
    EXPECT_EQ(git(checkout(), {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
}

TEST_F(UpkeepTest, FilesLeftInConflictArePutBackAsCommitted) {
    // Commits different a.txt contents on a side branch and on main, then merges so that a.txt is
    // left in conflict.
    git(checkout(), {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("side")});
    test::writeFile(checkout() + QStringLiteral("/a.txt"), "side\n");
    git(checkout(), {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("side")});
    git(checkout(), {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    test::writeFile(checkout() + QStringLiteral("/a.txt"), "main\n");
    git(checkout(), {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("main")});
    QProcess merge;
    merge.setWorkingDirectory(checkout());
    merge.start(QStringLiteral("git"), {QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("side")});
    ASSERT_TRUE(merge.waitForFinished(30000));
    ASSERT_NE(merge.exitCode(), 0); // in conflict now
    QStringList logged;
    std::optional<int> restored;
    // restoreConflictFiles takes the already shell-quoted folder, a log callback and a callback
    // with the number of files put back. Here that number is 1, a.txt holds main's committed
    // content again and no path is left unmerged.
    store->restoreConflictFiles(
        shellQuoted(checkout()), [&](const QString& line) { logged << line; }, [&](int n) { restored = n; });
    ASSERT_TRUE(test::waitUntil([&] { return restored.has_value(); }, 30000));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(test::readFile(checkout() + QStringLiteral("/a.txt")), QByteArray("main\n"));
    EXPECT_EQ(
        git(checkout(), {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U")}),
        QString());
    EXPECT_EQ(logged, (QStringList{
                          QStringLiteral("nxnative: 1 file stuck from an earlier update was put back as on GitHub.")}));
}

// The loop and the guards, with git answered from a table.
class UpkeepLoopTest : public test::BuildTest {
protected:
    // The table answers that there are no new commits, that the fetch succeeds and that no file is
    // in conflict.
    UpkeepLoopTest() {
        shells.answer(QStringLiteral("git rev-list --count"), {0, QStringLiteral("0\n")});
        shells.answer(QStringLiteral("git fetch --quiet"), {0, {}});
        shells.answer(QStringLiteral("git diff --name-only --diff-filter=U"), {0, {}});
    }
    qsizetype fetches() const { return shells.commandsWith(QStringLiteral("git fetch --quiet")).size(); }
    // Moves the clock and then waits for whatever work the move started.
    void advance(double seconds) {
        clock.scheduler.advance(seconds);
        EXPECT_TRUE(Background::waitUntilIdle());
    }
};

// The first check runs at t = 5, and the next is due 21600 s (six hours) later. At t = 21605 the
// turn finds a build running; the retry 60 s later still finds one, and cancelling counts as busy
// too. With the build failed, nothing runs 59 s on, and the check runs at the full 60 s, giving
// the second fetch.
TEST_F(UpkeepLoopTest, ChecksFiveSecondsAfterStartThenEverySixHoursAndWaitsForBuilds) {
    UserDefaults::standard().set(QStringLiteral("nxnativePath"), tool());
    BuildStore& s = makeStore();
    advance(4);
    EXPECT_EQ(fetches(), 0);
    advance(1);
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(s.nxUpdate(), NxUpdateStatus::upToDate(clock.scheduler.now()));
    advance(21599);
    EXPECT_EQ(fetches(), 1);
    s.setState(BuildState::running());
    advance(1); // the turn finds a build running
    advance(60);
    EXPECT_EQ(fetches(), 1);
    s.setState(BuildState::cancelling());
    advance(60);
    EXPECT_EQ(fetches(), 1);
    s.setState(BuildState::failed(QStringLiteral("x")));
    advance(59);
    EXPECT_EQ(fetches(), 1);
    advance(1);
    EXPECT_EQ(fetches(), 2);
}

// Without a checkout a manual check does nothing: no fetch even after the 5 s start-up turn, no
// status, no log. With a checkout, canBuild is false while the check is going on. A second call
// during the check starts no second fetch. The manual check logs two lines.
TEST_F(UpkeepLoopTest, ACheckWhileOneRunsOrWithoutACheckoutDoesNothing) {
    BuildStore& s = makeStore();
    s.updateNxnative(true);
    advance(5);
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(s.nxUpdate(), NxUpdateStatus::idle());
    EXPECT_TRUE(s.log().isEmpty());

    s.setNxnativePath(tool());
    s.updateNxnative(true);
    EXPECT_EQ(s.nxUpdate(), NxUpdateStatus::checking());
    EXPECT_FALSE(s.canBuild());
    s.updateNxnative(true);
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(s.log().size(), 2);
}

} // namespace
