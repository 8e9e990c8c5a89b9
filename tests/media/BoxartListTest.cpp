/*
 * Checks how ArtworkStore gets the list of box-art names for one repository: two tree requests to
 * the local server, the master tree naming the Named_Boxarts folder by its sha, then that folder.
 * A good list is kept in memory for the run and written to a list file; a file younger than
 * kListFreshSeconds answers without any request, while an older or unreadable one is fetched
 * again. Callers asking at the same time share one fetch, and a failed or malformed answer gives
 * nullopt and stores nothing, in memory or on disk.
 */
#include "ArtworkFixture.h"

#include "platform/Date.h"

#include <QFileInfo>

using namespace quelm;
using namespace quelm::test;

namespace {

const QString kRepo = QStringLiteral("Sony_-_PlayStation_2");
// These match the routes serveList sets up, the folder being the one with sha b2.
const QString kMaster = QStringLiteral("/repos/libretro-thumbnails/Sony_-_PlayStation_2/git/trees/master");
const QString kFolder = QStringLiteral("/repos/libretro-thumbnails/Sony_-_PlayStation_2/git/trees/b2");

class BoxartListTest : public ArtworkTest {
protected:
    // Asks for the list and waits for the answer.
    std::optional<QStringList> fetch() {
        bool done = false;
        std::optional<QStringList> result;
        store.boxartList(kRepo, [&](const std::optional<QStringList>& list) {
            result = list;
            done = true;
        });
        // The done flag, not result, tells that the callback ran, since nullopt is also a valid
        // answer.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return result;
    }
    void writeListFile(const QStringList& names, double ageSeconds) {
        const QString path = ArtworkStore::listFilePath(kRepo);
        writeFile(path, encodeBoxartListFile(names));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Backdates the file's modification time so it is exactly ageSeconds old when measured
        // from now().
        ASSERT_TRUE(file.setFileTime(now().addingSeconds(-ageSeconds).toDateTime(), QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST_F(BoxartListTest, FetchesThroughTwoTreeRequestsAndKeepsTheList) {
    serveList(kRepo, {QStringLiteral("B (USA).png"), QStringLiteral("notes.txt"), QStringLiteral("A (Europe).png")});
    const auto list = fetch();
    ASSERT_TRUE(list);
    // notes.txt is dropped because only .png names are kept, and the served order stays as it is.
    EXPECT_EQ(*list, QStringList({QStringLiteral("B (USA).png"), QStringLiteral("A (Europe).png")}));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, kMaster);
    EXPECT_EQ(server.requests()[1].path, kFolder);
    EXPECT_EQ(server.requests()[0].userAgent, QByteArray("Quelm"));
    // The list file holds the names as one compact JSON array.
    EXPECT_EQ(readFile(ArtworkStore::listFilePath(kRepo)), QByteArray(R"(["B (USA).png","A (Europe).png"])"));

    // Memory serves the rest of the run.
    EXPECT_EQ(fetch(), list);
    // No third request: the second call is answered from memory.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(BoxartListTest, ConcurrentCallersShareOneFetch) {
    serveList(kRepo, {QStringLiteral("Game (USA).png")});
    int answers = 0;
    for (int i = 0; i < 3; ++i)
        store.boxartList(kRepo, [&](const std::optional<QStringList>& list) { answers += list && list->size() == 1; });
    ASSERT_TRUE(waitUntil([&] { return answers == 3; }));
    // Three callers, yet each tree is asked for once.
    EXPECT_EQ(server.count(kMaster), 1);
    EXPECT_EQ(server.count(kFolder), 1);
}

TEST_F(BoxartListTest, ListFileIsFreshForUnderSevenDays) {
    serveList(kRepo, {QStringLiteral("Fetched (USA).png")});
    // One second under the limit still counts as fresh.
    writeListFile({QStringLiteral("Cached (USA).png")}, ArtworkStore::kListFreshSeconds - 1);
    EXPECT_EQ(fetch(), std::optional<QStringList>(QStringList{QStringLiteral("Cached (USA).png")}));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BoxartListTest, ListFileOfSevenDaysIsFetchedAgain) {
    serveList(kRepo, {QStringLiteral("Fetched (USA).png")});
    // At exactly the limit the file is stale: the list is fetched and the file rewritten with it.
    writeListFile({QStringLiteral("Cached (USA).png")}, ArtworkStore::kListFreshSeconds);
    EXPECT_EQ(fetch(), std::optional<QStringList>(QStringList{QStringLiteral("Fetched (USA).png")}));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(decodeBoxartListFile(readFile(ArtworkStore::listFilePath(kRepo))),
              std::optional<QStringList>(QStringList{QStringLiteral("Fetched (USA).png")}));
}

TEST_F(BoxartListTest, StaleListFileIsNotUsedWhenTheFetchFails) {
    // No routes are served here, so the fetch fails; the stale cached names are still not offered.
    writeListFile({QStringLiteral("Cached (USA).png")}, ArtworkStore::kListFreshSeconds + 3600);
    EXPECT_EQ(fetch(), std::nullopt);
    EXPECT_EQ(server.count(kMaster), 1);
}

TEST_F(BoxartListTest, UnreadableListFileIsFetchedAgain) {
    serveList(kRepo, {QStringLiteral("Fetched (USA).png")});
    // A truncated JSON array can't be decoded, so the file is treated as absent.
    writeFile(ArtworkStore::listFilePath(kRepo), "[\"truncated");
    EXPECT_EQ(fetch(), std::optional<QStringList>(QStringList{QStringLiteral("Fetched (USA).png")}));
}

TEST_F(BoxartListTest, MalformedAnswersStoreNothing) {
    struct Case {
        int masterStatus;
        QByteArray master;
        int folderStatus;
        QByteArray folder;
    };
    const QByteArray goodMaster = R"({"tree":[{"path":"Named_Boxarts","sha":"b2"}]})";
    const QByteArray goodFolder = R"({"tree":[{"path":"A.png"}]})";
    // The failures in order: a master error status, a master body that isn't JSON, a tree that
    // isn't an array, no Named_Boxarts entry, a sha that isn't a string, an entry that isn't an
    // object, a folder error status, a folder without tree, a folder tree with a non-object entry,
    // and an empty folder body.
    const Case cases[] = {
        {404, goodMaster, 200, goodFolder},
        {200, "not json", 200, goodFolder},
        {200, R"({"tree":{}})", 200, goodFolder},
        {200, R"({"tree":[{"path":"Named_Snaps","sha":"b2"}]})", 200, goodFolder},
        {200, R"({"tree":[{"path":"Named_Boxarts","sha":12}]})", 200, goodFolder},
        {200, R"({"tree":["Named_Boxarts"]})", 200, goodFolder},
        {200, goodMaster, 500, goodFolder},
        {200, goodMaster, 200, R"({"sha":"b2"})"},
        {200, goodMaster, 200, R"({"tree":[{"path":"A.png"},7]})"},
        {200, goodMaster, 200, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // A new store per case, so nothing kept from an earlier case can answer.
        ArtworkStore fresh;
        server.route(kMaster, c.masterStatus, c.master);
        server.route(kFolder, c.folderStatus, c.folder);
        bool done = false;
        // Starts as an empty list rather than nullopt, so the check below proves the callback
        // really set nullopt.
        std::optional<QStringList> result = QStringList();
        fresh.boxartList(kRepo, [&](const std::optional<QStringList>& list) {
            result = list;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(fresh.cachedBoxartList(kRepo), std::nullopt);
        EXPECT_FALSE(QFileInfo::exists(ArtworkStore::listFilePath(kRepo)));
    }
    // A failed fetch leaves no trace: the next call fetches again.
    const int before = server.count(kMaster);
    // serveList replaces the last case's routes with good ones.
    serveList(kRepo, {QStringLiteral("A.png")});
    EXPECT_EQ(fetch(), std::optional<QStringList>(QStringList{QStringLiteral("A.png")}));
    // Exactly one more master request, since no failure left a list file behind.
    EXPECT_EQ(server.count(kMaster), before + 1);
}

TEST_F(BoxartListTest, EmptyFolderGivesAnEmptyListThatIsKept) {
    serveList(kRepo, {});
    // An empty folder is a success: an empty list, not nullopt, written as [] and remembered,
    // unlike the failures above.
    EXPECT_EQ(fetch(), std::optional<QStringList>(QStringList()));
    EXPECT_EQ(readFile(ArtworkStore::listFilePath(kRepo)), QByteArray("[]"));
    EXPECT_EQ(store.cachedBoxartList(kRepo), std::optional<QStringList>(QStringList()));
}
