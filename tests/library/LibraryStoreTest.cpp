#include "library/LibraryStore.h"

#include "library/LibraryFile.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace quelm;
using quelm::test::readFile;
using quelm::test::waitUntil;
using quelm::test::writeFile;

namespace {

class LibraryStoreTest : public quelm::test::HomeTest {
protected:
    LibraryStoreTest() {
        log::setSink([this](const QString& line) { logged.append(line); });
        QDir().mkpath(appsA());
        QDir().mkpath(appsB());
    }
    ~LibraryStoreTest() override { log::setSink(nullptr); }

    QString appsA() const { return home(QStringLiteral("SystemApplications")); }
    QString appsB() const { return home(QStringLiteral("Applications")); }
    QString libraryPath() const { return home(QStringLiteral("Library/Application Support/VuzedEza/library.json")); }

    // Makes a store over the temporary application folders and waits for its start-up work.
    std::unique_ptr<LibraryStore> makeStore() {
        LibraryStore::Environment env;
        env.applicationFolders = {appsA(), appsB()};
        auto store = std::make_unique<LibraryStore>(env);
        settle(*store);
        return store;
    }

    static void settle(LibraryStore& store) {
        EXPECT_TRUE(waitUntil([&] { return store.pendingTasks() == 0 && !store.scanning(); }));
    }

    // An application bundle with an Info.plist holding the given keys.
    QString makeBundle(const QString& folder, const QString& name, const QVariantMap& info) {
        const QString bundle = folder + QLatin1Char('/') + name;
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist::serialize(info));
        return bundle;
    }

    QList<GameEntry> fileGames() {
        const auto decoded = decodeGames(readFile(libraryPath()));
        return decoded.value_or(QList<GameEntry>());
    }

    ScopedManualScheduler clock;
    QStringList logged;
};

QVariantMap ident(const QString& id) { return {{QStringLiteral("CFBundleIdentifier"), id}}; }

} // namespace

// ---- Making the store ----------------------------------------------------------------------------------

TEST_F(LibraryStoreTest, FirstStartWithoutFileOrFoldersIsEmptyAndWritesNothing) {
    auto store = makeStore();
    EXPECT_TRUE(store->games().isEmpty());
    EXPECT_TRUE(store->romFolders().isEmpty());
    EXPECT_FALSE(store->scanReport().has_value());
    EXPECT_EQ(store->saveCount(), 0);
    EXPECT_FALSE(files::exists(libraryPath()));
    EXPECT_EQ(store->loadResult().status, LibraryFile::LoadStatus::firstStart);
}

TEST_F(LibraryStoreTest, FirstStartAddsNativeGamesFromTheApplicationFoldersAndSavesOnce) {
    makeBundle(appsA(), QStringLiteral("Kart.app"),
               {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.nxnative.0100ABCD")},
                {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Kart Deluxe")}});
    makeBundle(appsB(), QStringLiteral("Quest.app"), ident(QStringLiteral("org.nxnative.04001122")));
    auto store = makeStore();
    ASSERT_EQ(store->games().size(), 2);
    EXPECT_EQ(store->games()[0].title, QStringLiteral("Kart Deluxe"));
    EXPECT_EQ(store->games()[0].consoleID, QStringLiteral("switch"));
    EXPECT_EQ(store->games()[1].title, QStringLiteral("Quest"));
    EXPECT_EQ(store->games()[1].consoleID, QStringLiteral("switch2"));
    EXPECT_EQ(store->saveCount(), 1);
    EXPECT_EQ(fileGames(), store->games());
}

TEST_F(LibraryStoreTest, RomFoldersOfTheWrongTypeStartEmptyAndAreOverwrittenByTheNextAssignment) {
    for (const QVariant& stored : {QVariant(QStringLiteral("/games")),
                                   QVariant(QVariantList{QStringLiteral("/games"), qint64(3)}), QVariant(qint64(1))}) {
        UserDefaults::standard().set(QStringLiteral("romFolders"), stored);
        auto store = makeStore();
        EXPECT_TRUE(store->romFolders().isEmpty());
        EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("romFolders")), stored) << "not written back";
        store->setRomFolders({});
        EXPECT_EQ(UserDefaults::standard().stringList(QStringLiteral("romFolders")), QStringList());
    }
}

TEST_F(LibraryStoreTest, LoadsTheLibraryInFileOrderAndSavesChangesBack) {
    QList<GameEntry> games{GameEntry::make(QStringLiteral("B"), QStringLiteral("ps2"), QStringLiteral("/g/b.iso")),
                           GameEntry::make(QStringLiteral("A"), QStringLiteral("gba"), QStringLiteral("/g/a.gba"))};
    writeFile(libraryPath(), *encodeGames(games));
    auto store = makeStore();
    EXPECT_EQ(store->games(), games);
    EXPECT_EQ(store->game(games[1].id), games[1]);
    EXPECT_EQ(store->index(games[1].id), 1);
    EXPECT_FALSE(store->index(QUuid::createUuid()).has_value());

    QSignalSpy changed(store.get(), &LibraryStore::gamesChanged);
    GameEntry copy = *store->game(games[0].id);
    copy.playSeconds = 12.5;
    store->setGame(*store->index(copy.id), copy);
    store->save();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fileGames()[0].playSeconds, 12.5);
}

TEST_F(LibraryStoreTest, AnUnreadableLibraryStartsEmptyAndIsKeptAside) {
    writeFile(libraryPath(), QByteArray("[{\"id\": 3}]"));
    makeBundle(appsA(), QStringLiteral("Kart.app"), ident(QStringLiteral("org.nxnative.0100")));
    auto store = makeStore();
    EXPECT_EQ(store->loadResult().status, LibraryFile::LoadStatus::movedAside);
    ASSERT_TRUE(store->loadResult().movedAsideTo.has_value());
    EXPECT_EQ(readFile(*store->loadResult().movedAsideTo), QByteArray("[{\"id\": 3}]"));
    EXPECT_EQ(store->games().size(), 1); // the native game, saved into a fresh file
}
