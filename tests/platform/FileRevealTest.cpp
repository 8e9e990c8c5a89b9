/*
 * Tests how a path becomes a reveal request and how DesktopFileReveal carries it out.
 * revealRequest decides whether the item itself is shown or its folder is opened.
 * DesktopFileReveal first asks the file manager through one callback and turns to the opener
 * callback when the file manager does not answer. RevealRecorder stands in for both callbacks, so
 * tests can count the calls and set the answer. callFileManager is checked on its own against a
 * private dbus-daemon, with a recording object registered under the FileManager1 name.
 */
#include "platform/FileReveal.h"

#include "support/AccessibilityBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// A file manager's side of the D-Bus interface, recording what it was asked.
class RecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Each call appends its URIs, so after several calls the list holds them all in call order.
    QStringList shownItems;
    QStringList shownFolders;

public Q_SLOTS:
    // ExportAllSlots publishes the slot under its own name and parameters, so the bus method is
    // ShowItems taking a string list and a startup id, which is ignored.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shownItems << uris;
    }
    void ShowFolders(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shownFolders << uris;
    }
};

// The file manager and opener the desktop reveal is given: the file manager answers as told.
struct RevealRecorder {
    // Read at every call, so changing it between reveals changes the next answer without building
    // a new reveal.
    bool fileManagerAnswers = true;
    QList<std::pair<QString, QUrl>> calls;
    QStringList openerArguments;

    // Both lambdas capture this, so the recorder must outlive the returned reveal. done is called
    // before the callback returns, so a test can check the recorder right after a reveal.
    DesktopFileReveal reveal() {
        return DesktopFileReveal(
            [this](const QString& method, const QUrl& item, std::function<void(bool)> done) {
                calls.append({method, item});
                done(fileManagerAnswers);
            },
            [this](const QString& argument) {
                openerArguments << argument;
                return true;
            });
    }
};

class FileRevealTest : public test::HomeTest {
protected:
    QString h(const QString& relative) const { return home(relative); }
};

} // namespace

TEST_F(FileRevealTest, WhatIsShownForAPath) {
    const QString game = test::writeFile(h("My Games/Ico (EU).iso"), "x");
    // A folder and a file whose names begin with dashes, to show they pass through as plain path
    // parts.
    const QString dashed = test::writeFile(h("-rf/-game.iso"), "x");
    QDir().mkpath(h("Empty"));
    using Kind = RevealRequest::Kind;
    // Each row gives a path and the expected request, or none. An existing file gives showItem of
    // the standardized path and its folder, so the ./sub/.. form resolves to the same game. A
    // missing file in an existing folder gives openFolder of that folder. A folder is an item
    // shown in its parent. A missing folder or an empty path gives nothing.
    const struct {
        QString path;
        std::optional<RevealRequest> expected;
    } rows[] = {
        {game, RevealRequest{Kind::showItem, game, h("My Games")}},
        {h("My Games/./sub/../Ico (EU).iso"), RevealRequest{Kind::showItem, game, h("My Games")}},
        {dashed, RevealRequest{Kind::showItem, dashed, h("-rf")}},
        {h("My Games/Gone.iso"), RevealRequest{Kind::openFolder, h("My Games"), h("My Games")}},
        {h("Empty"), RevealRequest{Kind::showItem, h("Empty"), home.path()}},
        {h("Nowhere/Gone.iso"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(revealRequest(row.path), row.expected) << row.path.toStdString();

    // A relative path is taken from the working folder, so what is shown is always absolute.
    const QString old = QDir::currentPath();
    // The working folder is process-wide, so it is restored right after the one call and before
    // any assertion can end the test.
    QDir::setCurrent(h("-rf"));
    const auto relative = revealRequest(QStringLiteral("-game.iso"));
    QDir::setCurrent(old);
    ASSERT_TRUE(relative);
    // The relative -game.iso, taken from the -rf folder, comes back as the absolute dashed path.
    EXPECT_EQ(relative->item, dashed);
}

TEST_F(FileRevealTest, TheFileManagerFirstTheOpenerWhenNoneAnswers) {
    const QString game = test::writeFile(h("My Games/Ico (EU).iso"), "x");
    RevealRecorder recorder;
    DesktopFileReveal reveal = recorder.reveal();

    // With the file manager answering, there is a single ShowItems call with the file's URL and
    // the opener is never used.
    reveal.reveal(game);
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].first, QStringLiteral("ShowItems"));
    EXPECT_EQ(recorder.calls[0].second.toEncoded(), QUrl::fromLocalFile(game).toEncoded());
    // In the encoded URL, spaces become %20 and the parentheses stay as they are.
    EXPECT_TRUE(recorder.calls[0].second.toEncoded().contains("My%20Games/Ico%20(EU).iso"));
    EXPECT_TRUE(recorder.openerArguments.isEmpty());

    // From here on the file manager does not answer, so the opener receives the containing folder
    // as a plain path, not a URL.
    recorder.fileManagerAnswers = false;
    reveal.reveal(game);
    EXPECT_EQ(recorder.openerArguments, QStringList{h("My Games")}); // the folder, spaces as they are

    // A missing file: its folder is opened; nothing at all when the folder is gone too.
    recorder.calls.clear();
    recorder.openerArguments.clear();
    // A missing file asks the file manager for ShowFolders on its folder. Since that goes
    // unanswered, the opener gets the same folder.
    reveal.reveal(h("My Games/Gone.iso"));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].first, QStringLiteral("ShowFolders"));
    EXPECT_EQ(recorder.calls[0].second, QUrl::fromLocalFile(h("My Games")));
    EXPECT_EQ(recorder.openerArguments, QStringList{h("My Games")});
    // When the folder is gone as well, neither callback runs: both counts stay at 1.
    reveal.reveal(h("Nowhere/Gone.iso"));
    EXPECT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.openerArguments.size(), 1);
}

TEST_F(FileRevealTest, OpeningAFolderNeverCreatesIt) {
    QDir().mkpath(h("Pictures/Quelm"));
    RevealRecorder recorder;
    DesktopFileReveal reveal = recorder.reveal();
    // An existing folder goes to the file manager as ShowFolders with its own URL.
    reveal.openFolder(h("Pictures/Quelm"));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].first, QStringLiteral("ShowFolders"));
    EXPECT_EQ(recorder.calls[0].second, QUrl::fromLocalFile(h("Pictures/Quelm")));
    EXPECT_TRUE(recorder.openerArguments.isEmpty());

    recorder.fileManagerAnswers = false;
    // The path is standardized before it reaches the opener, so Quelm/../Quelm arrives as the
    // plain folder.
    reveal.openFolder(h("Pictures/Quelm/../Quelm"));
    EXPECT_EQ(recorder.openerArguments, QStringList{h("Pictures/Quelm")});

    // A missing folder, or a file: nothing is opened and nothing is made.
    test::writeFile(h("Pictures/note.txt"), "x");
    // None of these three reaches the file manager: calls stays at 2, from the two earlier opens.
    reveal.openFolder(h("Pictures/Gone"));
    reveal.openFolder(h("Pictures/note.txt"));
    reveal.openFolder(QString());
    EXPECT_EQ(recorder.calls.size(), 2);
    // Opening a missing folder must not create it as a side effect.
    EXPECT_FALSE(QFileInfo::exists(h("Pictures/Gone")));
}

TEST_F(FileRevealTest, ANameBeginningWithADashNeverReachesTheOpenerAsAnOption) {
    const QString dashed = test::writeFile(h("-rf/--help.iso"), "x");
    RevealRecorder recorder;
    recorder.fileManagerAnswers = false;
    DesktopFileReveal reveal = recorder.reveal();
    // The absolute and the relative form of the same file should both give the -rf folder. The
    // missing -x folder gives nothing.
    reveal.reveal(dashed);
    const QString old = QDir::currentPath();
    QDir::setCurrent(h("-rf"));
    reveal.reveal(QStringLiteral("--help.iso"));
    reveal.reveal(QStringLiteral("-x/gone.iso")); // no such folder: nothing
    QDir::setCurrent(old);
    // Exactly two opener arguments, both absolute. An argument starting with / cannot be read as
    // an option such as --help.
    EXPECT_EQ(recorder.openerArguments, (QStringList{h("-rf"), h("-rf")}));
    for (const QString& argument : std::as_const(recorder.openerArguments))
        EXPECT_TRUE(argument.startsWith(QLatin1Char('/')));
}

// The D-Bus call itself, against a private bus of our own (never the session's).
class FileManagerBusTest : public ::testing::Test {
protected:
    // Skips the test when dbus-daemon is missing. Otherwise it starts a daemon with a config
    // written into the temporary folder, so the session bus is never touched.
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        test::writeFile(config, test::privateSessionBusConfig(dir_.path()));
        daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted());
        while (!daemon_.canReadLine()) ASSERT_TRUE(daemon_.waitForReadyRead(10000)) << "the bus did not start";
        // With --print-address=1 the daemon writes its address as the first line on standard
        // output; the loop before this waits until that whole line is in.
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        // Named "client" so TearDown can release the connection by that name.
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("client")));
        ASSERT_TRUE(client_->isConnected()) << client_->lastError().message().toStdString();
    }
    // The client object is dropped before disconnectFromBus, because the named connection is only
    // released once no QDBusConnection holds it. The daemon is killed last.
    void TearDown() override {
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
    // Calls the file manager and waits for the answer.
    std::optional<bool> call(const QString& method, const QUrl& item) {
        std::optional<bool> answered;
        // The answer lands in a local captured by reference. If waitUntil gives up first, the
        // result stays empty and the comparison in the test fails.
        callFileManager(*client_, method, item, [&](bool yes) { answered = yes; });
        test::waitUntil([&] { return answered.has_value(); });
        return answered;
    }

    // Members are destroyed in reverse order, so the folder holding the bus config outlives the
    // daemon process object.
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    // Held by pointer so TearDown can destroy the client before disconnecting its name.
    std::unique_ptr<QDBusConnection> client_;
};

TEST_F(FileManagerBusTest, AnAnsweringFileManagerGetsTheItemsURIAndNoneAnswersWithoutOne) {
    const QUrl item = QUrl::fromLocalFile(QStringLiteral("/tmp/My Games/-game.iso"));
    // With nothing registered under the service name, the call is answered false.
    EXPECT_EQ(call(QStringLiteral("ShowItems"), item), std::optional<bool>(false));

    // A second named connection on the same bus plays the file manager, registering the object
    // path and the service name the call targets.
    QDBusConnection fileManager = QDBusConnection::connectToBus(address_, QStringLiteral("fileManager"));
    RecordingFileManager recorder;
    ASSERT_TRUE(fileManager.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &recorder,
                                           QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fileManager.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    EXPECT_EQ(call(QStringLiteral("ShowItems"), item), std::optional<bool>(true));
    // The URI arrives percent-encoded, and the leading dash in the file name is kept.
    EXPECT_EQ(recorder.shownItems, QStringList{QStringLiteral("file:///tmp/My%20Games/-game.iso")});
    EXPECT_EQ(call(QStringLiteral("ShowFolders"), QUrl::fromLocalFile(QStringLiteral("/tmp/My Games"))),
              std::optional<bool>(true));
    EXPECT_EQ(recorder.shownFolders, QStringList{QStringLiteral("file:///tmp/My%20Games")});
}

TEST(FileManagerCall, AConnectionThatIsNotThereAnswersNoAtOnce) {
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    std::optional<bool> answered;
    // The connection was never established, so done is called with false before callFileManager
    // returns, and no waiting is needed.
    callFileManager(none, QStringLiteral("ShowItems"), QUrl::fromLocalFile(QStringLiteral("/tmp/x")),
                    [&](bool yes) { answered = yes; });
    EXPECT_EQ(answered, std::optional<bool>(false));
    // Releases the named connection so the name can be reused later in the process.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

#include "FileRevealTest.moc"
