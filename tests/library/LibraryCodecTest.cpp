#include "library/LibraryCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace quelm;

namespace {

const char* const kFiveKeys =
    R"({"id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E","title":"Ico","consoleID":"ps2","path":"\/games\/Ico.iso","addedAt":700000000.25})";

QByteArray arrayOf(const QByteArray& object) { return "[" + object + "]"; }

// The five-key object with `replacement` put in place of `needle`.
QByteArray variant(const char* needle, const char* replacement) {
    QByteArray o(kFiveKeys);
    const qsizetype at = o.indexOf(needle);
    EXPECT_GE(at, 0) << needle;
    o.replace(at, qsizetype(strlen(needle)), replacement);
    return arrayOf(o);
}

// The five-key object with extra members added at its end.
QByteArray withMembers(const char* members) {
    QByteArray o(kFiveKeys);
    o.chop(1);
    return arrayOf(o + "," + members + "}");
}

GameEntry fullEntry() {
    GameEntry g;
    g.id = QUuid::fromString(QStringLiteral("{0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0}"));
    g.title = QStringLiteral("Élan \"Vital\" / Ünïcødé 🎮\tTab\\");
    g.consoleID = QStringLiteral("gc");
    g.path = QStringLiteral("/Users/me/Games/GC/Élan.rvz");
    g.addedAt = Date::fromSecondsSinceReference(723456789.123456);
    g.lastPlayed = Date::fromSecondsSinceReference(-12.5);
    GameSettings s;
    s.resolutionScale = 3;
    s.fps60 = true;
    s.widescreen = false;
    s.showFPS = true;
    s.fullScreen = false;
    s.quality = QualityPreset::maximum;
    g.settings = s;
    g.sourceFolder = QStringLiteral("/Volumes/Disk/roms");
    g.playSeconds = 12345.678;
    g.sessionCount = 9007199254740993LL; // not representable as a double
    g.lastSessionSeconds = 0.1;
    g.daily = DailyPlay{{QStringLiteral("2024-01-31"), 60.0}, {QStringLiteral("2024-02-01"), 1e-7}};
    g.favorite = false;
    g.status = GameStatus::backlog;
    g.stateSavedAt = Date::fromSecondsSinceReference(1e9);
    g.statePath = QStringLiteral("/tmp/a.state");
    return g;
}

} // namespace

TEST(LibraryCodec, EmptyLibraryIsAnEmptyArray) {
    EXPECT_EQ(encodeGames({}), QByteArray("[]"));
    const auto decoded = decodeGames("[]");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isEmpty());
    EXPECT_TRUE(decodeGames(" \n[ ]\t"));
    // A byte order mark before the array is skipped; one inside a text is a character of it.
    const auto marked = decodeGames("\xEF\xBB\xBF" + variant(R"("title":"Ico")", "\"title\":\"\xEF\xBB\xBFIco\""));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->first().title, QStringLiteral("\uFEFFIco"));
}

TEST(LibraryCodec, FiveKeyEntryRoundTripsWithNothingAdded) {
    const auto decoded = decodeGames(arrayOf(kFiveKeys));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1);
    const GameEntry& g = decoded->first();
    EXPECT_EQ(uuidText(g.id), QStringLiteral("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E"));
    EXPECT_EQ(g.path, QStringLiteral("/games/Ico.iso"));
    EXPECT_EQ(g.addedAt.secondsSinceReference, 700000000.25);
    EXPECT_FALSE(g.lastPlayed || g.settings || g.sourceFolder || g.playSeconds || g.sessionCount ||
                 g.lastSessionSeconds || g.daily || g.favorite || g.status || g.stateSavedAt || g.statePath);
    EXPECT_EQ(encodeGames(*decoded), arrayOf(kFiveKeys));
}

TEST(LibraryCodec, FullEntryRoundTripsExactly) {
    const GameEntry g = fullEntry();
    const auto bytes = encodeGames({g, g});
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->contains('\n'));
    EXPECT_FALSE(bytes->contains(" :"));
    EXPECT_TRUE(bytes->contains(R"("path":"\/Users\/me\/Games\/GC\/)")) << bytes->constData();
    EXPECT_TRUE(bytes->contains(R"("sessionCount":9007199254740993)"));
    EXPECT_TRUE(bytes->contains(R"("status":"To finish")"));
    EXPECT_TRUE(bytes->contains(R"("quality":"maximum")"));
    EXPECT_TRUE(bytes->contains(R"("stateSavedAt":1000000000,)")) << "integral numbers are written as integers";
    EXPECT_TRUE(bytes->contains(R"("lastPlayed":-12.5)"));
    EXPECT_TRUE(bytes->contains(R"("id":"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0")"));

    // Any other JSON reader sees the same document.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &err);
    ASSERT_EQ(err.error, QJsonParseError::NoError);
    const QJsonObject o = doc.array().at(0).toObject();
    EXPECT_EQ(o.value(QStringLiteral("title")).toString(), g.title);
    EXPECT_EQ(o.value(QStringLiteral("addedAt")).toDouble(), g.addedAt.secondsSinceReference);

    const auto decoded = decodeGames(*bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2);
    EXPECT_EQ(decoded->at(0), g);
    EXPECT_EQ(qHash(decoded->at(1)), qHash(g));
    EXPECT_EQ(encodeGames(*decoded), bytes);
}

TEST(LibraryCodec, RepeatedConsolesAndFoldersAreReadOnceAndDaysSizedExactly) {
    // A big library holds one console and one source folder for thousands of games: they are kept as
    // one shared text each, and a game's days take the room they need. Past the pool's bound texts are
    // still read, each on its own.
    QList<GameEntry> games;
    for (int i = 0; i < 1100; ++i) {
        GameEntry g =
            GameEntry::make(QStringLiteral("Game %1").arg(i), i % 2 ? QStringLiteral("ps2") : QStringLiteral("gc"),
                            QStringLiteral("/g/%1.iso").arg(i));
        g.sourceFolder = i < 10 ? QStringLiteral("/roms") : QStringLiteral("/roms/%1").arg(i);
        g.daily = DailyPlay{{"2026-01-01", 1}, {"2026-01-02", 2}, {"2026-01-03", 3}};
        games.append(g);
    }
    const std::optional<QList<GameEntry>> read = decodeGames(*encodeGames(games));
    ASSERT_TRUE(read);
    ASSERT_EQ(*read, games);
    EXPECT_TRUE((*read)[1].consoleID.isSharedWith((*read)[1099].consoleID));
    EXPECT_TRUE((*read)[0].sourceFolder.packed().isSharedWith((*read)[9].sourceFolder.packed()));
    EXPECT_EQ((*read)[1099].sourceFolder, QStringLiteral("/roms/1099"));
    EXPECT_EQ((*read)[5].daily->capacity(), 3);
}

TEST(LibraryCodec, ABigLibraryReadsAndWritesBackByteIdentical) {
    // Big enough for the reader's list and texts to be given memory in huge pages: every game reads as
    // it was written, and the file written again is the same, byte for byte; a second read in the same
    // process (the memory given back and taken again) reads the same.
    QList<GameEntry> games;
    std::mt19937_64 random(11);
    for (int i = 0; i < 12000; ++i) {
        GameEntry g = fullEntry();
        g.id = QUuid::createUuid();
        g.title = (i % 5 ? QStringLiteral("Game \"%1\" / Ünïcødé 🎮") : QStringLiteral("Plain %1")).arg(i);
        g.path = QStringLiteral("/Users/me/Games/%1/%2.iso").arg(i % 7).arg(g.title.toString());
        g.playSeconds = std::bit_cast<double>(random() >> 2); // any finite bit pattern
        g.lastSessionSeconds = double(random() % 100000) / 7;
        DailyPlay daily;
        for (int d = 0; d < i % 13; ++d) daily.insert(DailyPlay::dayText(20250101 + d), double(random() % 5000) / 3);
        if (i % 11 == 0) daily.insert(QStringLiteral("total"), 1);
        g.daily = daily;
        if (i % 3) g.statePath.reset();
        games.append(g);
    }
    const std::optional<QByteArray> file = encodeGames(games);
    ASSERT_TRUE(file);
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<QList<GameEntry>> read = decodeGames(*file);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), games.size());
        EXPECT_TRUE(*read == games);
        EXPECT_GE(read->capacity(), read->size());
        EXPECT_EQ(encodeGames(*read), file);
    }
}

TEST(LibraryCodec, TheListReadHoldsExactlyItsGames) {
    // The games are not counted before they are read: the list grows as they come and is fitted to them
    // at the end, so a big library keeps no spare room, and moving the records as it grows loses nothing.
    for (const int count : {0, 1, 7, 1000, 5000}) {
        QList<GameEntry> games;
        for (int i = 0; i < count; ++i) {
            GameEntry g = fullEntry();
            g.id = QUuid::createUuid();
            g.title = QStringLiteral("Game %1").arg(i);
            g.path = QStringLiteral("/games/Game %1.iso").arg(i);
            games.append(g);
        }
        const std::optional<QByteArray> file = encodeGames(games);
        ASSERT_TRUE(file);
        const std::optional<QList<GameEntry>> read = decodeGames(*file);
        ASSERT_TRUE(read) << count;
        EXPECT_EQ(read->capacity(), read->size()) << count;
        EXPECT_TRUE(*read == games) << count;
    }
}

namespace {

// The same file with a member the record does not know first in its first game. The reader reads the
// layout its writer makes straight from the characters and leaves any other file to the full JSON
// parser; a member it does not know is such a file, so this reads `file` the other way.
QByteArray forTheParser(const QByteArray& file) {
    const qsizetype first = file.indexOf('{');
    EXPECT_GE(first, 0);
    return file.left(first + 1) + "\"unknown\":[0]," + file.mid(first + 1);
}

// Reads `file` both ways: the same games, or refused both ways.
void expectBothWaysAlike(const QByteArray& file, const char* what) {
    const auto direct = decodeGames(file);
    const auto parsed = decodeGames(forTheParser(file));
    ASSERT_EQ(bool(direct), bool(parsed)) << what << ": " << file.left(300).constData();
    if (!direct) return;
    EXPECT_TRUE(*direct == *parsed) << what << ": " << file.left(300).constData();
    // Byte for byte as well (a zero's sign, every text's form).
    EXPECT_EQ(encodeGames(*direct), encodeGames(*parsed)) << what;
}

} // namespace

TEST(LibraryCodec, TheQuickReadingReadsWhatTheParserReads) {
    // Games with numbers of every size and form, texts with every escape and character, and the same
    // file with blanks between its values, with its numbers written otherwise, and with escapes the
    // writer does not make.
    QList<GameEntry> games;
    std::mt19937_64 random(7);
    const double numbers[] = {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 1e22,
                              9007199254740993.0, -123456.789, 700000000.123456789};
    for (int i = 0; i < 300; ++i) {
        GameEntry g = fullEntry();
        g.id = QUuid::createUuid();
        g.title = QStringLiteral("T\"%1\\ \t/ É 🎮").arg(i).left(1 + i % 14);
        g.path = QStringLiteral("/g/%1/%2.iso").arg(i % 3).arg(g.title.toString());
        g.addedAt = Date::fromSecondsSinceReference(numbers[i % std::size(numbers)]);
        g.playSeconds = std::bit_cast<double>(random() >> 2);
        g.sessionCount = i % 2 ? std::numeric_limits<qint64>::min() + i : std::numeric_limits<qint64>::max() - i;
        if (i % 4 == 0) g.settings.reset();
        if (i % 5 == 0) g.daily.reset();
        games.append(g);
    }
    const QByteArray file = *encodeGames(games);
    expectBothWaysAlike(file, "as written");
    QByteArray blanks = file;
    blanks.replace(",", " ,\n\t").replace(":", "\r: ").replace("{", "{ ").replace("}", " }");
    expectBothWaysAlike(" \n[ " + blanks.mid(1, blanks.size() - 2) + " ]\n", "blanks between values");
    QByteArray numbersOtherwise = file;
    numbersOtherwise.replace("\"addedAt\":", "\"addedAt\":1E2,\"addedAt\":")
        .replace("\"playSeconds\":", "\"playSeconds\":-0.5e+3,\"playSeconds\":");
    expectBothWaysAlike(numbersOtherwise, "numbers written otherwise");
    QByteArray escapes = file;
    escapes.replace("\"title\":\"T", "\"title\":\"\\u0054");
    expectBothWaysAlike(escapes, "unicode escapes");
    QByteArray keyEscapes = file;
    keyEscapes.replace("\"consoleID\"", "\"console\\u0049D\"");
    expectBothWaysAlike(keyEscapes, "escaped keys");
    QByteArray integersOtherwise = file;
    integersOtherwise.replace("\"resolutionScale\":3", "\"resolutionScale\":3.0");
    expectBothWaysAlike(integersOtherwise, "integers with a fraction");
}

TEST(LibraryCodec, CountsFlagsStatusesAndSettingsRoundTripAtTheirExtremes) {
    // Every value these fields can hold in the file reads back as it was and writes back the same bytes;
    // a field that is absent stays absent, apart from a zero or false that is written.
    struct Case {
        const char* name;
        std::function<void(GameEntry&)> change;
        const char* written; // in the file, or nullptr for nothing written
    };
    const auto settings = [](qint64 scale, std::optional<bool> fullScreen, std::optional<QualityPreset> quality) {
        GameSettings s;
        s.resolutionScale = scale;
        s.fps60 = scale % 2 != 0;
        s.widescreen = true;
        s.fullScreen = fullScreen;
        s.quality = quality;
        return s;
    };
    const Case cases[] = {
        {"no count", [](GameEntry&) {}, nullptr},
        {"count 0", [](GameEntry& g) { g.sessionCount = 0; }, R"("sessionCount":0)"},
        {"count -1", [](GameEntry& g) { g.sessionCount = -1; }, R"("sessionCount":-1)"},
        {"count min", [](GameEntry& g) { g.sessionCount = std::numeric_limits<qint64>::min(); },
         R"("sessionCount":-9223372036854775808)"},
        {"count max", [](GameEntry& g) { g.sessionCount = std::numeric_limits<qint64>::max(); },
         R"("sessionCount":9223372036854775807)"},
        {"count with the numbers' unset bits", [](GameEntry& g) { g.sessionCount = qint64(0x7FF4'0000'5155'454Cull); },
         R"("sessionCount":9219994338498790732)"},
        {"favorite false", [](GameEntry& g) { g.favorite = false; }, R"("favorite":false)"},
        {"favorite true", [](GameEntry& g) { g.favorite = true; }, R"("favorite":true)"},
        {"playing", [](GameEntry& g) { g.status = GameStatus::playing; }, R"("status":"Playing")"},
        {"backlog", [](GameEntry& g) { g.status = GameStatus::backlog; }, R"("status":"To finish")"},
        {"completed", [](GameEntry& g) { g.status = GameStatus::completed; }, R"("status":"Completed")"},
        {"default settings", [](GameEntry& g) { g.settings = GameSettings{}; },
         R"("settings":{"resolutionScale":1,"fps60":false,"widescreen":false,"showFPS":false})"},
        {"settings at the smallest scale, windowed",
         [&](GameEntry& g) {
             g.settings = settings(std::numeric_limits<qint64>::min(), false, QualityPreset::minimum);
         },
         R"("settings":{"resolutionScale":-9223372036854775808,"fps60":false,"widescreen":true,"showFPS":false,"fullScreen":false,"quality":"minimum"})"},
        {"settings at the largest scale, full screen",
         [&](GameEntry& g) { g.settings = settings(std::numeric_limits<qint64>::max(), true, QualityPreset::maximum); },
         R"("settings":{"resolutionScale":9223372036854775807,"fps60":true,"widescreen":true,"showFPS":false,"fullScreen":true,"quality":"maximum"})"},
        {"settings with the launcher's choices",
         [&](GameEntry& g) { g.settings = settings(0, std::nullopt, std::nullopt); },
         R"("settings":{"resolutionScale":0,"fps60":false,"widescreen":true,"showFPS":false})"},
        {"settings at medium", [&](GameEntry& g) { g.settings = settings(2, std::nullopt, QualityPreset::medium); },
         R"("settings":{"resolutionScale":2,"fps60":false,"widescreen":true,"showFPS":false,"quality":"medium"})"},
    };
    QList<GameEntry> games;
    for (const Case& c : cases) {
        GameEntry g;
        g.id = QUuid::fromString(QStringLiteral("{7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E}"));
        g.title = QString::fromUtf8(c.name);
        g.consoleID = QStringLiteral("ps2");
        g.path = QStringLiteral("/g/x.iso");
        g.addedAt = Date::fromSecondsSinceReference(1);
        c.change(g);
        const std::optional<QByteArray> bytes = encodeGames({g});
        ASSERT_TRUE(bytes) << c.name;
        for (const char* key : {"\"sessionCount\"", "\"favorite\"", "\"status\"", "\"settings\""}) {
            if (!c.written || !QByteArray(c.written).startsWith(key)) EXPECT_FALSE(bytes->contains(key)) << c.name;
        }
        if (c.written) EXPECT_TRUE(bytes->contains(c.written)) << c.name << "\n" << bytes->constData();
        const auto back = decodeGames(*bytes);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->first(), g) << c.name;
        EXPECT_EQ(qHash(back->first()), qHash(g)) << c.name;
        EXPECT_EQ(encodeGames(*back), bytes) << c.name;
        games.append(g);
    }
    // Together, every pair distinct.
    for (qsizetype i = 0; i < games.size(); ++i)
        for (qsizetype j = i + 1; j < games.size(); ++j)
            if (games[i].title != games[j].title) {
                GameEntry a = games[i], b = games[j];
                a.title = b.title;
                EXPECT_NE(a, b) << cases[i].name << " / " << cases[j].name;
            }
}

TEST(LibraryCodec, NonFiniteNumbersRefuseToEncode) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const double v : bad) {
        GameEntry g = fullEntry();
        g.playSeconds = v;
        EXPECT_FALSE(encodeGames({g}));
        g = fullEntry();
        g.lastSessionSeconds = v;
        EXPECT_FALSE(encodeGames({g}));
        g = fullEntry();
        g.daily->insert(QStringLiteral("2024-03-01"), v);
        EXPECT_FALSE(encodeGames({g}));
        g = fullEntry();
        g.addedAt = Date::fromSecondsSinceReference(v);
        EXPECT_FALSE(encodeGames({g}));
        g = fullEntry();
        g.stateSavedAt = Date::fromSecondsSinceReference(v);
        EXPECT_FALSE(encodeGames({g}));
    }
}

TEST(LibraryCodec, DoublesUseTheShortestExactForm) {
    GameEntry g = fullEntry();
    for (const double v : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -0.0, 123456789012.5, 1e21}) {
        g.playSeconds = v;
        const auto bytes = encodeGames({g});
        ASSERT_TRUE(bytes);
        const auto back = decodeGames(*bytes);
        ASSERT_TRUE(back) << bytes->constData();
        EXPECT_EQ(*back->first().playSeconds, v);
    }
    g.playSeconds = 0.1;
    EXPECT_TRUE(encodeGames({g})->contains(R"("playSeconds":0.1,)"));
}

TEST(LibraryCodec, EitherSlashFormAndAnyKeyOrderRead) {
    const QByteArray text =
        R"([{"addedAt":1,"path":"/a/b\/c","consoleID":"ps1","title":"T\/U","id":"7c2b7c7e-0d0a-4b8e-9e55-2a1a2b3c4d5e"}])";
    const auto decoded = decodeGames(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->first().path, QStringLiteral("/a/b/c"));
    EXPECT_EQ(decoded->first().title, QStringLiteral("T/U"));
    EXPECT_EQ(uuidText(decoded->first().id), QStringLiteral("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E"));
}

TEST(LibraryCodec, OptionalValuesMissingOrNullReadAsUnset) {
    const auto decoded = decodeGames(withMembers(
        R"("favorite":null,"lastPlayed":null,"settings":null,"daily":null,"status":null,"statePath":null,"sessionCount":null)"));
    ASSERT_TRUE(decoded);
    const GameEntry& g = decoded->first();
    EXPECT_FALSE(g.favorite || g.lastPlayed || g.settings || g.daily || g.status || g.statePath || g.sessionCount);

    const auto settings = decodeGames(withMembers(
        R"("settings":{"resolutionScale":2,"fps60":false,"widescreen":true,"showFPS":false,"fullScreen":null,"quality":null})"));
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->first().settings);
    EXPECT_EQ(settings->first().settings->resolutionScale, 2);
    EXPECT_FALSE(settings->first().settings->fullScreen);
    EXPECT_FALSE(settings->first().settings->quality);
}

TEST(LibraryCodec, UnknownKeysAreIgnored) {
    const auto decoded = decodeGames(withMembers(
        R"("coverColor":{"r":[1,2,{"x":null}],"s":"\u00e9\ud83c\udfae"},"rating":-1.5e3,"beta":true,"settings":{"resolutionScale":1,"fps60":true,"widescreen":false,"showFPS":false,"shader":"crt"})"));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->first().settings->fps60);
}

TEST(LibraryCodec, TextsWithEscapesAndUnicodeRead) {
    const auto decoded = decodeGames(variant(R"("title":"Ico")", R"("title":"a\"b\\c\n\u00e9\u4e2d\ud83c\udfae Zoë")"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->first().title, QStringLiteral("a\"b\\c\né中🎮 Zoë"));
}

// Accented texts in every text field, the first of them a path read before any other accented text,
// each longer than the ones before: the reader widens each into scratch room that grows (and moves) as
// it goes, and every text reads back exactly, whatever order the compiler evaluates a call's arguments in
// (a Clang build once read the first from a null buffer, the later ones from freed room).
TEST(LibraryCodec, AccentedTitlesAndPathsReadExactlyAsTheirScratchRoomGrows) {
    QList<GameEntry> games;
    QString grown = QStringLiteral("é");
    for (int i = 0; i < 12; ++i) {
        GameEntry g = GameEntry::make(i == 0 ? QStringLiteral("Ico") : grown + QStringLiteral(" Ünïcødé"),
                                      i == 0 ? QStringLiteral("ps2") : QStringLiteral("pçs") + QString::number(i),
                                      QStringLiteral("/Jeux/%1/%2 中文 🎮.iso").arg(grown).arg(i));
        if (i % 2) g.sourceFolder = QStringLiteral("/Sauvegardes/%1").arg(grown);
        if (i % 3) g.statePath = QStringLiteral("/États/%1.état").arg(grown);
        games.append(g);
        grown += grown; // 1, 2, 4 … 2048 characters
    }
    const std::optional<QByteArray> bytes = encodeGames(games);
    ASSERT_TRUE(bytes);
    QString error;
    const auto decoded = decodeGames(*bytes, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    ASSERT_EQ(decoded->size(), games.size());
    for (qsizetype i = 0; i < games.size(); ++i) EXPECT_EQ(decoded->at(i), games[i]) << i;
    // The smallest such file, as a hand-written library holds it.
    const auto single = decodeGames(variant(R"("\/games\/Ico.iso")", R"("\/jeux\/é.iso")"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->first().path, QStringLiteral("/jeux/é.iso"));
}

TEST(LibraryCodec, ATitleInsideItsPathIsKeptAsAViewOfItsCharacters) {
    // A title is usually its file's name or a part of it: it then costs a view of the path's characters.
    const struct {
        const char* needle;
        const char* replacement;
        const char* title;
        bool view;
    } cases[] = {
        {R"("title":"Ico")", R"("title":"Ico")", "Ico", true},
        {R"("title":"Ico")", R"("title":"games")", "games", true},
        {R"("title":"Ico")", R"("title":"Shadow")", "Shadow", false}, // not in the path
        {R"("title":"Ico")", R"("title":"\u0049co")", "Ico", true}, // written with an escape
        {R"("title":"Ico","consoleID":"ps2","path":"\/games\/Ico.iso")",
         R"("path":"\/games\/Ico.iso","consoleID":"ps2","title":"Ico")", "Ico", true}, // path first
        {R"("title":"Ico")", R"("title":"Ico","title":"Ic")", "Ic", true}, // the last of two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        const QByteArray file = variant(c.needle, c.replacement);
        const auto decoded = decodeGames(file);
        ASSERT_TRUE(decoded);
        const GameEntry& g = decoded->first();
        EXPECT_EQ(g.title, QString::fromUtf8(c.title));
        EXPECT_EQ(g.path, QStringLiteral("/games/Ico.iso"));
        EXPECT_EQ(g.title.isView(), c.view);
        EXPECT_EQ(qHash(g.title, 3), qHash(PackedText(QString::fromUtf8(c.title)), 3));
        const auto again = decodeGames(*encodeGames(*decoded));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *decoded);
    }
}

TEST(LibraryCodec, TooLongTextsAreReadCutAndWrittenBackWhole) {
    // No title or path is longer than 4096 characters: a longer text (a file edited by hand) is read as
    // its first 4096 (not splitting a pair), the rest of the game as it is, and written back whole.
    const QString pair = QStringLiteral("🎮");
    const struct {
        const char* field;
        QString whole;
        qsizetype readSize;
    } cases[] = {
        {"title", QString(5 * 1024 * 1024, QLatin1Char('t')), 4096},
        {"title", QString(4095, QLatin1Char('a')) + pair + QStringLiteral("b"), 4095}, // the pair would be split
        {"title", QString(3000, QChar(0x4E2D)), 3000}, // more bytes, not more characters: read whole
        {"path", QStringLiteral("/g/") + QString(9000, QChar(0xE9)), 4096},
        {"consoleID", QString(4097, QLatin1Char('c')), 4096},
        {"sourceFolder", QString(4000, QChar(0x4E2D)) + QString(200, QLatin1Char('s')), 4096},
        {"statePath", QString(70000, QLatin1Char('s')), 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of " + std::to_string(c.whole.size()));
        QJsonObject game = QJsonDocument::fromJson(kFiveKeys).object();
        game.insert(QLatin1String(c.field), c.whole);
        game.insert(QStringLiteral("favorite"), true);
        const QByteArray file = QJsonDocument(QJsonArray{game}).toJson(QJsonDocument::Compact);
        const auto decoded = decodeGames(file);
        ASSERT_TRUE(decoded);
        const GameEntry& g = decoded->first();
        const QString field = QString::fromLatin1(c.field);
        const PackedText read = field == u"title"          ? g.title
                                : field == u"path"         ? g.path
                                : field == u"consoleID"    ? g.consoleID
                                : field == u"sourceFolder" ? *g.sourceFolder
                                                           : *g.statePath;
        EXPECT_EQ(read.size(), c.readSize);
        EXPECT_EQ(read, c.whole.left(c.readSize));
        EXPECT_EQ(read.isCut(), c.readSize < c.whole.size());
        EXPECT_EQ(g.id, QUuid::fromString(QStringLiteral("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E")));
        EXPECT_TRUE(g.isFavorite());
        const QJsonObject written = QJsonDocument::fromJson(*encodeGames(*decoded)).array().first().toObject();
        EXPECT_EQ(written, game);
        // A text given anew is written as it is given.
        GameEntry renamed = g;
        renamed.title = QStringLiteral("Ico");
        renamed.path = QStringLiteral("/g/Ico.iso");
        const QJsonObject again = QJsonDocument::fromJson(*encodeGames({renamed})).array().first().toObject();
        EXPECT_EQ(again.value(QStringLiteral("title")), QStringLiteral("Ico"));
        EXPECT_EQ(again.value(QStringLiteral("path")), QStringLiteral("/g/Ico.iso"));
    }
}

TEST(LibraryCodec, TextsReadToExactlyTheirLength) {
    // Every form a text can take in the file reads to the same characters, with no room to spare (a big
    // library keeps every title and path).
    const struct {
        const char* json;
        QString text;
    } cases[] = {
        {R"("Ico")", QStringLiteral("Ico")},
        {R"("")", QStringLiteral("")},
        {R"("\/games\/Ico.iso")", QStringLiteral("/games/Ico.iso")},
        {R"("Pokémon Édition")", QStringLiteral("Pokémon Édition")},
        {R"("\/Pokémon\/中文\/🎮.iso")", QStringLiteral("/Pokémon/中文/🎮.iso")},
        {R"("🎮")", QStringLiteral("🎮")},
        {R"("\ud83c\udfae\u00e9\u0041\t")", QStringLiteral("🎮éA\t")},
        {R"("\"\\\/\b\f\n\r\t")", QStringLiteral("\"\\/\b\f\n\r\t")},
        {R"("a\u0000b")", QStringView(u"a\u0000b", 3).toString()},
    };
    const struct {
        const char* needle;
        const char* key;
        PackedText GameEntry::*field;
    } fields[] = {
        {R"("title":"Ico")", "title", &GameEntry::title},
        {R"("path":"\/games\/Ico.iso")", "path", &GameEntry::path},
    };
    for (const auto& c : cases) {
        for (const auto& f : fields) {
            const QByteArray member = QByteArray("\"") + f.key + "\":" + c.json;
            const auto decoded = decodeGames(variant(f.needle, member.constData()));
            ASSERT_TRUE(decoded) << f.key << " " << c.json;
            const PackedText& read = decoded->first().*f.field;
            EXPECT_EQ(read, c.text) << f.key << " " << c.json;
            // A text sits beside the game's other texts in one shared block, whatever its form in the
            // file. Latin-1 text takes a byte a character.
            const PackedText& other = &f == &fields[0] ? decoded->first().path : decoded->first().title;
            EXPECT_EQ(PackedText::shareBlock(read, other), !read.isEmpty()) << f.key << " " << c.json;
            EXPECT_EQ(read.isLatin1(),
                      std::all_of(c.text.begin(), c.text.end(), [](QChar ch) { return ch.unicode() < 0x100; }))
                << f.key << " " << c.json;
        }
        const auto decoded = decodeGames(withMembers((QByteArray(R"("statePath":)") + c.json).constData()));
        ASSERT_TRUE(decoded) << c.json;
        EXPECT_EQ(decoded->first().statePath, c.text) << c.json;
    }
}

namespace {

// The text of a JSON string literal as a general reader reads it (the Qt JSON parser).
QString generalText(const QByteArray& literal) {
    const QJsonDocument doc = QJsonDocument::fromJson("[" + literal + "]");
    EXPECT_TRUE(doc.isArray()) << literal.constData();
    return doc.array().at(0).toString();
}

// The five-key game with `literal` as every text: title, console, path, source folder, state path and
// a key of its play record.
QByteArray everyTextIs(const QByteArray& literal) {
    return "[{\"id\":\"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E\",\"title\":" + literal + ",\"consoleID\":" + literal +
           ",\"path\":" + literal + ",\"addedAt\":1,\"sourceFolder\":" + literal + ",\"daily\":{" + literal +
           ":5},\"statePath\":" + literal + "}]";
}

} // namespace

TEST(LibraryCodec, EveryTextFieldReadsEveryFormAsAGeneralReaderDoes) {
    // Plain runs long enough to be read in blocks, with the character that ends a block's plain run at
    // each place within and across blocks; every escape; characters of two, three and four bytes; the
    // same written as \u escapes; a backslash before text that would be an escape if read twice.
    std::vector<QByteArray> literals = {
        R"("")",
        R"("a")",
        R"("\/")",
        R"("\"\\\/\b\f\n\r\t")",
        R"("\u0000\u001f\u00e9\u4e2d\ud83c\udfae\uFFFF")",
        R"("\\u0041")",
        R"("\u00e9\\u0041")",
        R"("é\\é\\\/")",
        R"("\ud83c\udfae\\🎮")",
        "\"Pok\xC3\xA9mon \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\xAE\"",
        R"("\/Users\/player\/Quelm\/Games\/PS2\/The Legend of Game 12 (Europe) (En,Fr,De).iso")",
    };
    const QByteArray specials[] = {
        R"(\/)", R"(\")", R"(\\)", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x8E\xAE", R"(\u00e9)", R"(\ud83c\udfae)"};
    for (int at = 0; at <= 40; ++at) {
        for (const QByteArray& special : specials)
            literals.push_back("\"" + QByteArray(at, 'x') + special + QByteArray(40 - at, 'y') + "\"");
        literals.push_back("\"" + QByteArray(at, 'z') + "\"");
    }
    // Long texts, whose characters of two units come where the reader needs more room.
    for (int length = 220; length <= 300; length += 3)
        literals.push_back("\"" + QByteArray(length, 'w') + "\xF0\x9F\x8E\xAE\\\\\xF0\x9F\x8E\xAE" +
                           QByteArray(length, 'v') + "\"");
    for (const QByteArray& literal : literals) {
        const QString expected = generalText(literal);
        const auto decoded = decodeGames(everyTextIs(literal));
        ASSERT_TRUE(decoded) << literal.constData();
        const GameEntry& g = decoded->first();
        EXPECT_EQ(g.title, expected) << literal.constData();
        EXPECT_EQ(g.consoleID, expected) << literal.constData();
        EXPECT_EQ(g.path, expected) << literal.constData();
        EXPECT_EQ(g.sourceFolder, expected) << literal.constData();
        EXPECT_EQ(g.statePath, expected) << literal.constData();
        ASSERT_TRUE(g.daily) << literal.constData();
        EXPECT_EQ(g.daily->value(expected, -1), 5) << literal.constData();
        EXPECT_FALSE(g.statePath->isNull()) << literal.constData(); // an empty text is still set
        // Read as a string, ended as every string is (a UTF-16 text hands out its own characters).
        EXPECT_EQ(g.title.toString().utf16()[g.title.size()], 0) << literal.constData();
        EXPECT_EQ(g.path.toString().utf16()[g.path.size()], 0) << literal.constData();
    }
}

TEST(LibraryCodec, BadTextsAreReportedWhereTheyGoWrong) {
    // Each bad text in each field: the message names the byte where reading stopped.
    const struct {
        QByteArray literal;
        QString message; // %1: the offset of the text's opening quote in the file
        int offset; // from the opening quote
    } cases[] = {
        {"\"ab\x01z\"", QStringLiteral("malformed JSON at byte %1"), 3},
        {"\"" + QByteArray(20, 'a') + "\x1f\"", QStringLiteral("malformed JSON at byte %1"), 21},
        {"\"ab\\qz\"", QStringLiteral("malformed JSON at byte %1"), 4},
        {"\"ab\\u12G4\"", QStringLiteral("malformed JSON at byte %1"), 7},
        {"\"ab\\ud83cz\"", QStringLiteral("invalid \\u escape (unpaired surrogate) at byte %1"), 9},
        {"\"ab\\ud83c\\u0041\"", QStringLiteral("invalid \\u escape (unpaired surrogate) at byte %1"), 15},
        {"\"ab\\udfae\"", QStringLiteral("invalid \\u escape (unpaired surrogate) at byte %1"), 9},
        {"\"ab\xC3(z\"", QStringLiteral("invalid UTF-8 at byte %1"), 3},
        {"\"" + QByteArray(17, 'a') + "\xC0\x80\"", QStringLiteral("invalid UTF-8 at byte %1"), 18},
        {"\"ab\xE0\x80\x80\"", QStringLiteral("invalid UTF-8 at byte %1"), 3},
        {"\"ab\xED\xA0\x80\"", QStringLiteral("invalid UTF-8 at byte %1"), 3},
        {"\"ab\xF4\x90\x80\x80\"", QStringLiteral("invalid UTF-8 at byte %1"), 3},
        {"\"ab\xFF\"", QStringLiteral("invalid UTF-8 at byte %1"), 3},
    };
    const char* const fields[] = {"title", "consoleID", "path"};
    for (const auto& c : cases) {
        for (const char* field : fields) {
            const QByteArray text = variant((QByteArray("\"") + field + "\":").constData(),
                                            (QByteArray("\"") + field + "\":" + c.literal + ",\"x\":").constData());
            const qsizetype quote = text.indexOf(QByteArray("\"") + field + "\":") + qsizetype(strlen(field)) + 3;
            QString error;
            EXPECT_FALSE(decodeGames(text, &error)) << field << " " << c.literal.constData();
            EXPECT_EQ(error, c.message.arg(quote + c.offset)) << field << " " << c.literal.constData();
        }
        const QByteArray text = withMembers((QByteArray("\"sourceFolder\":") + c.literal).constData());
        QString error;
        EXPECT_FALSE(decodeGames(text, &error)) << c.literal.constData();
        EXPECT_EQ(error, c.message.arg(text.indexOf("\"sourceFolder\":") + 15 + c.offset)) << c.literal.constData();
    }
    // A text the file ends in.
    QString error;
    EXPECT_FALSE(
        decodeGames(R"([{"id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E","title":"abcdefghijklmnopqrstuvwxyz)", &error));
    EXPECT_EQ(error, QStringLiteral("the JSON text ends too early"));
}

TEST(LibraryCodec, KeysReadTheSameInAnyOrderAndForm) {
    // The writer's order is only the likely one: any order, blanks around the colons, keys written with
    // escapes and keys nobody knows read to the same game; a key given twice keeps its last value.
    const QByteArray id = R"("id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E")";
    const QByteArray inOrder =
        "[{" + id +
        R"(,"title":"Ico","consoleID":"ps2","path":"\/g\/Ico.iso","addedAt":1.5,"lastPlayed":2,"settings":{"resolutionScale":2,"fps60":true,"widescreen":false,"showFPS":false,"fullScreen":true,"quality":"maximum"},"sourceFolder":"\/roms","playSeconds":3,"sessionCount":4,"lastSessionSeconds":5,"daily":{"2024-01-31":6,"2024-02-01":7},"favorite":true,"status":"Playing","stateSavedAt":8,"statePath":"\/s"}])";
    const auto expected = decodeGames(inOrder);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(expected->first().settings && expected->first().daily && expected->first().status);
    EXPECT_EQ(expected->first().settings->quality, QualityPreset::maximum);
    const QByteArray others[] = {
        "[{" +
            QByteArray(
                R"("statePath":"\/s","stateSavedAt":8,"status":"Playing","favorite":true,"daily":{"2024-02-01":7,"2024-01-31":6},"lastSessionSeconds":5,"sessionCount":4,"playSeconds":3,"sourceFolder":"\/roms","settings":{"quality":"maximum","fullScreen":true,"showFPS":false,"widescreen":false,"fps60":true,"resolutionScale":2},"lastPlayed":2,"addedAt":1.5,"path":"\/g\/Ico.iso","consoleID":"ps2","title":"Ico",)") +
            id + "}]",
        "[ { " + id +
            R"( , "title" : "Ico" , "consoleID" :"ps2", "path": "\/g\/Ico.iso","addedAt" :1.5,"lastPlayed":2,"settings":{ "resolutionScale" : 2 ,"fps60":true,"widescreen":false,"showFPS":false,"fullScreen":true,"quality":"maximum"},"sourceFolder":"\/roms","playSeconds":3,"sessionCount":4,"lastSessionSeconds":5,"daily":{ "2024-01-31" : 6 , "2024-02-01":7 },"favorite":true,"status":"Playing","stateSavedAt":8,"statePath":"\/s" } ] )",
        "[{" + id +
            R"(,"t\u0069tle":"Ico","consoleID":"ps2","p\u0061th":"\/g\/Ico.iso","addedAt":1.5,"lastPlayed":2,"settings":{"resolutionScale":2,"fps60":true,"widescreen":false,"showFPS":false,"fullScreen":true,"quality":"maximum"},"sourceFolder":"\/roms","playSeconds":3,"sessionCount":4,"lastSessionSeconds":5,"daily":{"2024-01-31":6,"2024\u002d02-01":7},"favorite":true,"status":"Playing","stateSavedAt":8,"statePath":"\/s"}])",
        "[{\"zz\":[1,{\"title\":2}]," + id +
            R"(,"title":"Other","unknown":"x","title":"Ico","consoleID":"ps2","path":"\/g\/Ico.iso","addedAt":1.5,"lastPlayed":2,"settings":{"resolutionScale":2,"fps60":true,"widescreen":false,"showFPS":false,"fullScreen":true,"quality":"maximum"},"sourceFolder":"\/roms","playSeconds":3,"sessionCount":4,"lastSessionSeconds":5,"daily":{"2024-01-31":6,"2024-02-01":7},"x":null,"favorite":true,"status":"Playing","stateSavedAt":8,"statePath":"\/s","zzz":{}}])",
    };
    for (const QByteArray& text : others) {
        const auto decoded = decodeGames(text);
        ASSERT_TRUE(decoded) << text.constData();
        EXPECT_EQ(*decoded, *expected) << text.constData();
    }
}

TEST(LibraryCodec, IdsWrittenAnyOtherWayReadAsBefore) {
    const QUuid expected = QUuid::fromString(QStringLiteral("{7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E}"));
    // With escapes, a JSON string all the same.
    const auto escaped = decodeGames(variant("7C2B7C7E-0D0A", R"(\u0037C2B7C7E\u002d0D0A)"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->first().id, expected);
    // Anything but a hexadecimal digit at any place, or a hyphen missing: not a UUID.
    const QByteArray good = "7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E";
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char bad : {'g', 'G', '/', ':', '@', '`', ' ', '-', '0'}) {
            QByteArray id = good;
            if (id[at] == bad) continue;
            if (bad == '0' && id[at] != '-') continue; // a digit where a digit goes is fine
            id[at] = bad;
            QString error;
            EXPECT_FALSE(decodeGames(variant(good.constData(), id.constData()), &error)) << id.constData();
            EXPECT_EQ(error, QStringLiteral("game 1: \"id\" is not a UUID")) << id.constData();
        }
    }
}

TEST(LibraryCodec, KeysAreMatchedWhole) {
    // Keys that share a known key's length, first letters or spelling up to case are someone else's:
    // ignored, never read into a field.
    const char* const lookalikes[] = {
        R"("Id":"not an id")",   R"("ix":"x")",          R"("titl":1)",         R"("dailY":{"x":1})",
        R"("paths":"x")",        R"("pat":"x")",         R"("statuS":"Nope")",  R"("added_t":"x")",
        R"("settingS":7)",       R"("favorit3":"x")",    R"("consoleId":1)",    R"("statePatH":1)",
        R"("lastPlayeD":"x")",   R"("playSecondz":"x")", R"("sourceFoldeR":1)", R"("sessionCounT":"x")",
        R"("stateSavedAT":"x")", R"("sXurceFolder":1)",  R"("seXsionCount":1)", R"("lastSessionSecondZ":1)",
        R"("titles":"x")",       R"("sessionCounts":1)",
    };
    const auto plain = decodeGames(arrayOf(kFiveKeys));
    ASSERT_TRUE(plain);
    for (const char* member : lookalikes) {
        const auto decoded = decodeGames(withMembers(member));
        ASSERT_TRUE(decoded) << member;
        EXPECT_EQ(*decoded, *plain) << member;
    }
}

TEST(LibraryCodec, IdsReadInEitherCase) {
    const auto upper = decodeGames(arrayOf(kFiveKeys));
    const auto lower =
        decodeGames(variant("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E", "7c2b7c7e-0d0a-4b8e-9e55-2a1a2b3c4d5e"));
    ASSERT_TRUE(upper);
    ASSERT_TRUE(lower);
    EXPECT_EQ(upper->first().id, QUuid::fromString(QStringLiteral("{7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E}")));
    EXPECT_EQ(lower->first().id, upper->first().id);
}

TEST(LibraryCodec, IntegersMayBeWrittenWithFractionOrExponent) {
    const auto decoded = decodeGames(withMembers(
        R"("sessionCount":3.0,"settings":{"resolutionScale":2e0,"fps60":true,"widescreen":false,"showFPS":false})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->first().sessionCount, 3);
    EXPECT_EQ(decoded->first().settings->resolutionScale, 2);
}

// Every case makes the whole file unreadable: nothing of it is used.
TEST(LibraryCodec, StrictnessTable) {
    const QByteArray good = arrayOf(kFiveKeys);
    const QByteArray second = good.left(good.size() - 1) + "," + QByteArray(kFiveKeys) + "]";
    ASSERT_TRUE(decodeGames(second));

    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"missing addedAt", variant(R"(,"addedAt":700000000.25)", "")},
        {"missing id", variant(R"("id":"7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E",)", "")},
        {"missing title", variant(R"("title":"Ico",)", "")},
        {"missing consoleID", variant(R"("consoleID":"ps2",)", "")},
        {"missing path", variant(R"("path":"\/games\/Ico.iso",)", "")},
        {"null required", variant(R"("title":"Ico")", R"("title":null)")},
        {"title a number", variant(R"("title":"Ico")", R"("title":5)")},
        {"path an array", variant(R"("path":"\/games\/Ico.iso")", R"("path":["a"])")},
        {"addedAt a string", variant("700000000.25", R"("700000000.25")")},
        {"addedAt a bool", variant("700000000.25", "true")},
        {"lastPlayed a string", withMembers(R"("lastPlayed":"yesterday")")},
        {"favorite a number", withMembers(R"("favorite":1)")},
        {"favorite a string", withMembers(R"("favorite":"true")")},
        {"playSeconds a bool", withMembers(R"("playSeconds":true)")},
        {"sessionCount fraction", withMembers(R"("sessionCount":2.5)")},
        {"sessionCount too large", withMembers(R"("sessionCount":9223372036854775808)")},
        {"daily an array", withMembers(R"("daily":[1])")},
        {"daily value a string", withMembers(R"("daily":{"2024-01-01":"60"})")},
        {"daily value null", withMembers(R"("daily":{"2024-01-01":null})")},
        {"status lower case", withMembers(R"("status":"playing")")},
        {"status case differs", withMembers(R"("status":"To Finish")")},
        {"status unknown", withMembers(R"("status":"Abandoned")")},
        {"status a number", withMembers(R"("status":1)")},
        {"quality capitalised",
         withMembers(
             R"("settings":{"resolutionScale":1,"fps60":true,"widescreen":false,"showFPS":false,"quality":"Maximum"})")},
        {"settings lacks showFPS", withMembers(R"("settings":{"resolutionScale":1,"fps60":true,"widescreen":false})")},
        {"settings fps60 null",
         withMembers(R"("settings":{"resolutionScale":1,"fps60":null,"widescreen":false,"showFPS":false})")},
        {"settings scale fraction",
         withMembers(R"("settings":{"resolutionScale":1.5,"fps60":true,"widescreen":false,"showFPS":false})")},
        {"settings a string", withMembers(R"("settings":"default")")},
        {"id braces", variant("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E", "{7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E}")},
        {"id short", variant("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E", "7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5")},
        {"id not hex", variant("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E", "7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5G")},
        {"id no hyphens", variant("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E", "7C2B7C7E0D0A4B8E9E552A1A2B3C4D5E")},
        {"id a number", variant(R"("7C2B7C7E-0D0A-4B8E-9E55-2A1A2B3C4D5E")", "42")},
        {"element not an object", "[" + QByteArray(kFiveKeys) + ",3]"},
        {"top level an object", kFiveKeys},
        {"trailing comma", "[" + QByteArray(kFiveKeys) + ",]"},
        {"trailing text", good + "x"},
        {"truncated", good.left(good.size() - 3)},
        {"empty file", ""},
        {"NaN literal", variant("700000000.25", "NaN")},
        {"leading zero", variant("700000000.25", "0700000000")},
        {"number out of range", variant("700000000.25", "1e400")},
        {"lone surrogate", variant(R"("title":"Ico")", R"("title":"\ud83c")")},
        {"raw control character", variant(R"("title":"Ico")", "\"title\":\"I\x01co\"")},
        {"invalid UTF-8", variant(R"("title":"Ico")", "\"title\":\"I\xC3\x28o\"")},
        {"bad escape", variant(R"("title":"Ico")", R"("title":"\q")")},
        {"deep nesting", withMembers(("\"x\":" + QByteArray(1000, '[') + QByteArray(1000, ']')).constData())},
        {"unknown value malformed", withMembers(R"("x":[1,{"y":tru}])")},
        {"unknown value with a bad escape", withMembers(R"("x":{"y":["\q"]})")},
        {"unknown key with a bad escape", withMembers(R"("\ud800x":1)")},
        {"unknown number out of range", withMembers(R"("x":-1e999)")},
        {"another array after the array", good + ",[]"},
        {"a closing bracket too many", good + "]"},
        {"byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + good},
        {"missing comma between members", variant(R"(,"consoleID")", R"( "consoleID")")},
        {"missing colon", variant(R"("consoleID":)", R"("consoleID" )")},
    };
    for (const Case& c : cases) {
        QString error;
        const auto decoded = decodeGames(c.text, &error);
        EXPECT_FALSE(decoded) << c.name << ": " << c.text.constData();
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(LibraryCodec, ErrorNamesTheProblem) {
    QString error;
    EXPECT_FALSE(decodeGames(variant(R"(,"addedAt":700000000.25)", ""), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("addedAt"))) << error.toStdString();
    EXPECT_FALSE(decodeGames(withMembers(R"("status":"playing")"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("playing"))) << error.toStdString();
}

// Damaged files never crash the reader, and whatever it does accept writes back to the same records.
TEST(LibraryCodec, MutatedFilesAreRejectedOrReadConsistently) {
    const QByteArray good = *encodeGames({fullEntry(), fullEntry()});
    std::mt19937 rng(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(rng() % quint32(bytes.size()));
            switch (rng() % 3) {
            case 0: bytes[at] = char(rng() % 256); break;
            case 1: bytes.remove(at, 1 + qsizetype(rng() % 8)); break;
            default: bytes.insert(at, char(" \"{}[],:\\0e-.nu"[rng() % 15])); break;
            }
        }
        const auto decoded = decodeGames(bytes);
        // Read straight from the characters or by the parser, the file is read alike.
        if (bytes.startsWith("[{")) expectBothWaysAlike(bytes, "mutated");
        if (!decoded) continue;
        ++accepted;
        const auto again = encodeGames(*decoded);
        if (!again) continue;
        EXPECT_EQ(decodeGames(*again), decoded);
    }
    EXPECT_LT(accepted, 3000);
}
