/*
 * Tests how screenshots are named, read back and managed. Free functions turn a title and a local
 * time into a file name, and parseFile turns the name back into a title and a date. When the name
 * holds no valid time, a creation-date callback supplies the date. The fixture's shot() writes
 * files into ScreenshotStore::folder(). scan() lists that folder directly, while store.reload()
 * lists it in the background. Tests settle the background work with reloadAndWait() or
 * Background::waitUntilIdle() before reading all(), titles(), groups() or the thumbnail cache.
 */
#include "support/ScreenshotFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "l10n/Localization.h"

#include <QFileInfo>

namespace quelm::test {
namespace {

// Returned by the creation-date callback in the parse table, so each row whose name holds no valid
// time must come back with exactly this date.
const Date kCreated = Date::fromSecondsSinceReference(1000);

// Builds the Date of a wall-clock time in the current time zone, which is how parseFile reads the
// time in a name.
Date local(int y, int mo, int d, int h, int mi, int s) {
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

struct ParseCase {
    const char* name;
    const char* file;
    const char* title;
    std::optional<Date> date; // none: the creation date
};

TEST(ScreenshotParseTest, TitleAndTimeComeBackFromTheName) {
    // The base name is the name without its last extension. The last 19 characters of the base are
    // read as the time, the one character before them is dropped whatever it is, and the rest is
    // the title. Characters are counted as user-visible characters, not UTF-16 units. So "
    // 2025-03-07 21.04.09" (exactly 20 characters) has no title left and keeps the whole base as
    // its title. Any impossible or misformatted time also keeps the whole base and falls back to
    // the creation date.
    const ParseCase cases[] = {
        {"the example", "Ember Vale- Dusk-Dawn 2025-03-07 21.04.09.png", "Ember Vale- Dusk-Dawn",
         local(2025, 3, 7, 21, 4, 9)},
        {"20-character base", " 2025-03-07 21.04.09.png", " 2025-03-07 21.04.09", std::nullopt},
        {"any character before the time", "A_2025-03-07 21.04.09.png", "A", local(2025, 3, 7, 21, 4, 9)},
        {"month 13", "Game 2025-13-07 21.04.09.png", "Game 2025-13-07 21.04.09", std::nullopt},
        {"hour 25", "Game 2025-03-07 25.04.09.jpg", "Game 2025-03-07 25.04.09", std::nullopt},
        {"letters", "Game 2025-03-07 2a.04.09.png", "Game 2025-03-07 2a.04.09", std::nullopt},
        {"30 February", "Game 2025-02-30 10.00.00.png", "Game 2025-02-30 10.00.00", std::nullopt},
        {"other separators", "Game 2025-03-07 21:04:09.png", "Game 2025-03-07 21:04:09", std::nullopt},
        {"no time at all", "Holiday.heic", "Holiday", std::nullopt},
        {"only the last extension goes", "Game 2025-03-07 21.04.09.png.png", "Game 2025-03-07 21.04.09.png",
         std::nullopt},
        {"a composed accent", "Caf\u00e9 2025-03-07 21.04.09.png", "Caf\u00e9", local(2025, 3, 7, 21, 4, 9)},
        {"a decomposed accent is one character", "e\u0301 2025-03-07 21.04.09.png", "e\u0301",
         local(2025, 3, 7, 21, 4, 9)},
        {"a flag is one character", "\U0001F1EB\U0001F1F7 2025-03-07 21.04.09.png", "\U0001F1EB\U0001F1F7",
         local(2025, 3, 7, 21, 4, 9)},
        // 21 UTF-16 units but only 20 characters: no room for a title.
        {"an emoji glued to the time",
         "\U0001F600"
         "2025-03-07 21.04.09.png",
         "\U0001F600"
         "2025-03-07 21.04.09",
         std::nullopt},
    };
    for (const ParseCase& c : cases) {
        const QString path = QStringLiteral("/p/") + QString::fromUtf8(c.file);
        // The callback is only consulted for the date when the name gives none.
        const Screenshot shot = ScreenshotStore::parseFile(path, [] { return std::optional<Date>(kCreated); });
        EXPECT_EQ(shot.title, QString::fromUtf8(c.title)) << c.name;
        // value_or maps rows with no expected date onto kCreated.
        EXPECT_EQ(shot.date, c.date.value_or(kCreated)) << c.name;
        EXPECT_EQ(shot.url, QUrl::fromLocalFile(path)) << c.name;
    }
}

TEST(ScreenshotParseTest, TheTimeIsReadInTheCurrentTimeZone) {
    // TZ is saved so it can be restored for later tests. A null value means it was unset, which
    // differs from set-but-empty.
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    const Screenshot shot = ScreenshotStore::parseFile(QStringLiteral("/p/Game 2025-07-04 21.04.09.png"));
    // In July New York is UTC−4, so 21:04:09 local on 4 July is 01:04:09 UTC on 5 July.
    EXPECT_EQ(shot.date, Date::fromDateTime(QDateTime(QDate(2025, 7, 5), QTime(1, 4, 9), Qt::UTC)));
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
}

TEST(ScreenshotParseTest, WithoutACreationDateTheDistantPast) {
    // A callback that finds no creation date leaves the distant past, so such shots sort after
    // every dated one.
    const Screenshot shot =
        ScreenshotStore::parseFile(QStringLiteral("/p/notes.png"), [] { return std::optional<Date>(); });
    EXPECT_EQ(shot.date, Date::distantPast());
    EXPECT_EQ(Date::distantPast().toDateTime().toUTC(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(ScreenshotNameTest, CaptureNamesUseTheFileSafeTitleAndTheLocalTime) {
    const QDateTime time(QDate(2025, 3, 5), QTime(21, 7, 9));
    EXPECT_EQ(screenshotFileName(QStringLiteral("Zelda: Link/Past"), time),
              QStringLiteral("Zelda- Link-Past 2025-03-05 21.07.09.png"));
    // A UTC time still yields the local 21.07.09, so the name is always written in local time. The
    // third argument replaces the default png extension.
    EXPECT_EQ(screenshotFileName(QStringLiteral("Ember Vale: Dusk/Dawn"), time.toUTC(), QStringLiteral("heic")),
              QStringLiteral("Ember Vale- Dusk-Dawn 2025-03-05 21.07.09.heic"));
    // Read back, the name gives the title and the moment.
    const Screenshot shot =
        ScreenshotStore::parseFile(QStringLiteral("/p/") + screenshotFileName(QStringLiteral("A/B"), time));
    EXPECT_EQ(shot.title, QStringLiteral("A-B"));
    EXPECT_EQ(shot.date, Date::fromDateTime(time));
}

TEST(ScreenshotNameTest, FileSafeTitles) {
    // ":" and "/" each become "-", and only a leading "." becomes "-" so the file is not hidden.
    // "..": only its first dot changes, giving "-.". Other dots, doubled spaces and non-ASCII
    // letters are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"Ember Vale: Dusk/Dawn", "Ember Vale- Dusk-Dawn"},
        {".hack//Infection", "-hack--Infection"},
        {"..", "-."},
        {"Mid.dle. Dots", "Mid.dle. Dots"},
        {"Ünïcödé  ✓", "Ünïcödé  ✓"},
    };
    for (const auto& [title, safe] : cases)
        EXPECT_EQ(fileSafeTitle(QString::fromUtf8(title)), QString::fromUtf8(safe)) << title;
}

TEST(ScreenshotCountTest, OneShotIsSingular) {
    struct Case {
        AppLanguage language;
        qsizetype count;
        const char* text;
    };
    // English uses the plural for 0, and French uses the singular only for 1 here.
    const Case cases[] = {
        {AppLanguage::english, 0, "0 screenshots"},       {AppLanguage::english, 1, "1 screenshot"},
        {AppLanguage::english, 2, "2 screenshots"},       {AppLanguage::french, 1, "1 capture d’écran"},
        {AppLanguage::french, 12, "12 captures d’écran"}, {AppLanguage::german, 1, "1 Screenshot"},
    };
    for (const Case& c : cases) {
        setCurrentLanguage(c.language);
        EXPECT_EQ(screenshotCountText(c.count), QString::fromUtf8(c.text)) << c.text;
    }
    // Restored so later tests see English text.
    setCurrentLanguage(AppLanguage::english);
}

TEST(ScreenshotNameTest, LongTitlesAreCutOnACharacterBoundaryToFitTheName) {
    // 100 decomposed "é" (300 bytes): a cut may never separate an "e" from its accent.
    const QString decomposed = QStringLiteral("e\u0301").repeated(100);
    const QString safe = fileSafeTitle(decomposed);
    EXPECT_TRUE(safe.endsWith(QStringLiteral("e\u0301")));
    // The cut keeps at most 230 UTF-8 bytes. 230 / 3 leaves 76 whole "é" of 3 bytes each, which is
    // 228 bytes, since a partial one is dropped.
    EXPECT_EQ(safe.toUtf8().size(), 228); // 76 whole characters of 3 bytes within 230
    const QDateTime time(QDate(2025, 3, 5), QTime(21, 7, 9));
    for (const QString& title :
         {decomposed, QStringLiteral("x").repeated(300), QStringLiteral("\U0001F3AE").repeated(80)})
        EXPECT_LE(screenshotFileName(title, time, QStringLiteral("heic")).toUtf8().size(), 255);
    // A title of exactly 230 bytes is not cut.
    EXPECT_EQ(fileSafeTitle(QStringLiteral("x").repeated(230)), QStringLiteral("x").repeated(230));
}

using ScreenshotStoreTest = ScreenshotTest;

TEST_F(ScreenshotStoreTest, ListingKeepsPicturesOfTheFolderOnly) {
    // Extensions png, heic, jpg and jpeg are matched without regard to case. gif, txt, hidden
    // names and files in subfolders are not listed.
    shot(QStringLiteral("SHOT.PNG"));
    shot(QStringLiteral("shot.Heic"));
    shot(QStringLiteral("b.jpeg"));
    shot(QStringLiteral("c.JPG"));
    shot(QStringLiteral(".shot.png"));
    shot(QStringLiteral("notes.txt"));
    shot(QStringLiteral("gif.gif"));
    shot(QStringLiteral("sub/inner.png"));
    // Only files are pictures: not a folder, a FIFO, or a link to anything but a file.
    const QString folder = ScreenshotStore::folder();
    // The POSIX calls below need the folder as bytes rather than a QString.
    const QByteArray f = QFile::encodeName(folder);
    // Makes a directory called x.png, which a file-name check alone would accept.
    QDir().mkpath(folder + QStringLiteral("/x.png"));
    ASSERT_EQ(::mkfifo((f + "/fifo.png").constData(), 0600), 0);
    ASSERT_EQ(::symlink((f + "/b.jpeg").constData(), (f + "/to-file.png").constData()), 0);
    ASSERT_EQ(::symlink((f + "/x.png").constData(), (f + "/to-folder.png").constData()), 0);
    ASSERT_EQ(::symlink((f + "/nowhere.png").constData(), (f + "/dangling.png").constData()), 0);
    // A name that is not UTF-8 could be neither shown nor deleted: it is left out.
    {
        const QByteArray picture = png();
        // open() takes the bytes as given, so the name reaches the disk unconverted.
        const int fd = ::open((f + "/caf\xe9.png").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // The content is a real picture, so only its name can keep it out of the listing.
        ASSERT_EQ(::write(fd, picture.constData(), size_t(picture.size())), picture.size());
        ::close(fd);
    }
    const QList<Screenshot> shots = ScreenshotStore::scan(folder);
    QStringList names;
    for (const Screenshot& s : shots) names << QFileInfo(s.url.toLocalFile()).fileName();
    // Sorted because this test checks membership, not scan order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"SHOT.PNG", "b.jpeg", "c.JPG", "shot.Heic", "to-file.png"}));
}

TEST_F(ScreenshotStoreTest, NewestFirstAndEqualTimesInNameOrder) {
    shot(QStringLiteral("Zed 2025-03-07 21.04.09.png"));
    shot(QStringLiteral("Alpha 2025-03-07 21.04.09.jpg"));
    shot(QStringLiteral("Beta 2025-03-07 21.04.09.png"));
    shot(QStringLiteral("Newer 2025-03-08 08.00.00.png"));
    shot(QStringLiteral("Older 2024-12-31 23.59.59.png"));
    // scan() finds all five, whatever their extension.
    EXPECT_EQ(ScreenshotStore::scan(ScreenshotStore::folder()).size(), 5);
    reloadAndWait();
    // Newest date first. The three shots at the same second fall back to name order: Alpha, Beta,
    // Zed.
    EXPECT_EQ(titles(), (QStringList{"Newer", "Alpha", "Beta", "Zed", "Older"}));
}

TEST_F(ScreenshotStoreTest, NamesWithoutATimeAreDatedByTheirBirth) {
    const QString path = shot(QStringLiteral("Holiday.png"));
    const Screenshot listed = ScreenshotStore::scan(ScreenshotStore::folder()).value(0);
    EXPECT_EQ(listed.title, QStringLiteral("Holiday"));
    // Birth time is not reported on every file system. When it is, the listed date must be it, and
    // it lies within 600 seconds of now because the file was just written.
    if (const auto born = ScreenshotStore::birthTime(path)) {
        EXPECT_EQ(listed.date, *born);
        EXPECT_LT(std::abs(born->secondsSince(Date::fromDateTime(QDateTime::currentDateTime()))), 600);
    } else {
        EXPECT_EQ(listed.date, Date::distantPast());
    }
}

TEST_F(ScreenshotStoreTest, ReloadWithoutTheFolderPublishesAnEmptyListAndLoaded) {
    QDir(ScreenshotStore::folder()).removeRecursively();
    // The spy is attached before the first reload so the false-to-true change is counted.
    QSignalSpy loaded(&store, &ScreenshotStore::loadedChanged);
    EXPECT_FALSE(store.loaded());
    reloadAndWait();
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_TRUE(store.loaded());
    // A missing folder still publishes an empty list and marks the store loaded.
    EXPECT_EQ(loaded.count(), 1);
    reloadAndWait();
    EXPECT_EQ(loaded.count(), 1); // true from then on
    EXPECT_FALSE(QFileInfo::exists(ScreenshotStore::folder())); // never created by the store
}

TEST_F(ScreenshotStoreTest, OnlyTheNewestOfOverlappingReloadsIsPublished) {
    shot(QStringLiteral("Old 2025-01-01 10.00.00.png"));
    QSignalSpy published(&store, &ScreenshotStore::allChanged);
    // Two reloads overlap. Only the later one's result is published, once, and it includes the
    // shot written in between.
    store.reload();
    // A capture lands while the first listing may still run, and asks for its own.
    shot(QStringLiteral("New 2025-01-02 10.00.00.png"));
    store.reload();
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(titles(), (QStringList{"New", "Old"}));
}

TEST_F(ScreenshotStoreTest, AFileDeletedDuringAListingDoesNotComeBack) {
    const QString gone = shot(QStringLiteral("Gone 2025-01-02 10.00.00.png"));
    shot(QStringLiteral("Kept 2025-01-01 10.00.00.png"));
    reloadAndWait();
    // This listing may still see Gone when it finishes after the delete. Its result must not bring
    // the file back.
    store.reload();
    std::optional<bool> answer;
    store.deleteShot(QUrl::fromLocalFile(gone), &store, [&](bool moved) { answer = moved; });
    ASSERT_TRUE(Background::waitUntilIdle());
    // true means the file was moved away.
    EXPECT_EQ(answer, true);
    EXPECT_EQ(titles(), QStringList{"Kept"});
    // A later listing agrees.
    reloadAndWait();
    EXPECT_EQ(titles(), QStringList{"Kept"});
}

TEST_F(ScreenshotStoreTest, DeleteMovesToTheTrashAndEmptiesTheWholeCache) {
    const QString gone = shot(QStringLiteral("Gone 2025-01-02 10.00.00.png"));
    const QString kept = shot(QStringLiteral("Kept 2025-01-01 10.00.00.png"));
    reloadAndWait();
    // An entry for the kept file shows that the delete empties the entire cache, not just the
    // entry of the deleted path.
    store.thumbnails().insert(200, kept, QImage(4, 4, QImage::Format_RGB32));
    QSignalSpy changed(&store, &ScreenshotStore::allChanged);
    EXPECT_TRUE(deleteAndWait(gone));
    EXPECT_EQ(titles(), QStringList{"Kept"});
    ASSERT_EQ(store.groups({}).size(), 1);
    EXPECT_EQ(store.groups({}).first().id, QStringLiteral("Kept"));
    // The delete publishes the new list once, without a full reload.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.thumbnails().count(), 0);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("/Gone 2025-01-02 10.00.00.png")));
}

TEST_F(ScreenshotStoreTest, DeletingAMissingFileAnswersFalseAndChangesNothing) {
    const QString path = shot(QStringLiteral("Here 2025-01-02 10.00.00.png"));
    reloadAndWait();
    // Removed behind the store's back, so the store's list still holds Here.
    QFile::remove(path);
    store.thumbnails().insert(200, path, QImage(4, 4, QImage::Format_RGB32));
    EXPECT_FALSE(deleteAndWait(path));
    EXPECT_EQ(titles(), QStringList{"Here"});
    // A failed delete touches neither the listing nor the cache.
    EXPECT_EQ(store.thumbnails().count(), 1);
}

TEST_F(ScreenshotStoreTest, AnAnswerForACallerThatIsGoneIsDroppedButTheStoreStillUpdates) {
    const QString gone = shot(QStringLiteral("Gone 2025-01-02 10.00.00.png"));
    reloadAndWait();
    bool called = false;
    {
        // The caller is destroyed before the answer arrives, so the callback is skipped. The list
        // is still updated.
        QObject caller;
        store.deleteShot(QUrl::fromLocalFile(gone), &caller, [&](bool) { called = true; });
    }
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(called);
    EXPECT_TRUE(store.all().isEmpty());
}

TEST_F(ScreenshotStoreTest, GroupsMatchGamesByFileSafeTitleNewestFirst) {
    shot(QStringLiteral("Ember Vale- Dusk-Dawn 2025-03-07 21.04.09.png"));
    shot(QStringLiteral("A-B 2025-03-05 10.00.00.png"));
    shot(QStringLiteral("A-B 2025-03-08 10.00.00.png"));
    shot(QStringLiteral("Unknown Game 2025-03-06 10.00.00.png"));
    reloadAndWait();
    const GameEntry ember = game(QStringLiteral("Ember Vale: Dusk/Dawn"));
    const GameEntry colon = game(QStringLiteral("A:B"));
    const GameEntry slash = game(QStringLiteral("A/B"));
    // A game matches a group when its file-safe title equals the group id. Groups come newest shot
    // first: A-B (03-08), Ember (03-07), Unknown (03-06).
    const QList<ScreenshotGroup> groups = store.groups({slash, ember, colon});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].id, QStringLiteral("A-B"));
    // "A/B" and "A:B" both map to "A-B". The game that comes first in the given list takes the
    // group.
    EXPECT_EQ(groups[0].title, QStringLiteral("A/B")); // the first of the two games wins
    EXPECT_EQ(groups[0].game->id, slash.id);
    EXPECT_EQ(groups[0].shots.size(), 2);
    EXPECT_GT(groups[0].shots[0].date, groups[0].shots[1].date);
    EXPECT_EQ(groups[1].id, QStringLiteral("Ember Vale- Dusk-Dawn"));
    EXPECT_EQ(groups[1].title, QStringLiteral("Ember Vale: Dusk/Dawn"));
    EXPECT_EQ(groups[1].game->id, ember.id);
    EXPECT_EQ(groups[2].id, QStringLiteral("Unknown Game"));
    EXPECT_EQ(groups[2].title, QStringLiteral("Unknown Game"));
    // A group with no matching game uses its id as title and has no game.
    EXPECT_FALSE(groups[2].game);
    // The other order of the library gives the other game.
    EXPECT_EQ(store.groups({colon, slash}).first().title, QStringLiteral("A:B"));
}

TEST_F(ScreenshotStoreTest, ComposedAndDecomposedTitlesAreOneGroupAndOneGame) {
    shot(QStringLiteral("Caf\u00e9 2025-03-07 21.04.09.png"));
    shot(QStringLiteral("Cafe\u0301 2025-03-06 21.04.09.png"));
    reloadAndWait();
    const GameEntry cafe = game(QStringLiteral("Cafe\u0301"));
    // Composed and decomposed forms of é are treated as equal, both when grouping and when
    // matching games.
    const QList<ScreenshotGroup> groups = store.groups({cafe});
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].shots.size(), 2);
    EXPECT_EQ(groups[0].game->id, cafe.id);
}

TEST_F(ScreenshotStoreTest, GroupsFollowTheListingAndTheLibrary) {
    shot(QStringLiteral("One 2025-03-07 21.04.09.png"));
    reloadAndWait();
    // groups() is worked out from the current listing and the games passed in on every call, so
    // changes to either show at once.
    QList<GameEntry> games{game(QStringLiteral("Two"))};
    EXPECT_FALSE(store.groups(games).first().game);
    games.append(game(QStringLiteral("One"))); // the library changed
    EXPECT_EQ(store.groups(games).first().title, QStringLiteral("One"));
    games[1].title = QStringLiteral("Renamed");
    // Once renamed, the game no longer matches the "One" group.
    EXPECT_FALSE(store.groups(games).first().game);
    shot(QStringLiteral("Two 2025-03-08 21.04.09.png"));
    reloadAndWait(); // the listing changed
    EXPECT_EQ(store.groups(games).size(), 2);
}

// A title starting with "." and one of 300 bytes are written, listed and grouped with their game.
TEST_F(ScreenshotStoreTest, HiddenAndOverlongTitlesKeepTheirShotsAndGames) {
    const GameEntry hack = game(QStringLiteral(".hack//Infection"));
    // 40 × "Épopée " is 9 bytes × 40 = 360, plus 4 for the emoji: 364 bytes, so the name is cut.
    // The match still works because the game's title is cut the same way.
    const GameEntry longTitle = game(QStringLiteral("\u00c9pop\u00e9e ").repeated(40) + QStringLiteral("\U0001F3AE"));
    ASSERT_GT(longTitle.title.toUtf8().size(), 300);
    const QDateTime time(QDate(2025, 3, 7), QTime(21, 4, 9));
    for (const GameEntry& g : {hack, longTitle}) {
        // Written with QFile under the name a capture would use, rather than the fixture's own
        // name.
        QFile file(ScreenshotStore::folder() + QLatin1Char('/') + screenshotFileName(g.title.toString(), time));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.write(png());
    }
    reloadAndWait();
    ASSERT_EQ(store.all().size(), 2);
    const QList<ScreenshotGroup> groups = store.groups({hack, longTitle});
    ASSERT_EQ(groups.size(), 2);
    for (const ScreenshotGroup& group : groups) {
        ASSERT_TRUE(group.game);
        EXPECT_EQ(group.title, group.game->title);
        // The time is still read from the end of the cut name.
        EXPECT_EQ(group.shots.first().date, Date::fromDateTime(time));
    }
}

} // namespace
} // namespace quelm::test
