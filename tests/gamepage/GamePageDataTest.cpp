// What a game's pages show: the statistics tiles, the Info & files items on game fixtures, the banner's
// tags and the Controller tab's columns.

#include "gamepage/GamePageData.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/InstalledVersion.h"
#include "feedback/BugReport.h"
#include "l10n/DateTexts.h"
#include "library/Console.h"
#include "platform/Background.h"
#include "support/ScopedService.h"
#include "support/ScopedTimeZone.h"
#include "support/SfoBytes.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

QStringList values(const QList<GameFact>& facts) {
    QStringList out;
    for (const GameFact& f : facts) out.append(f.value);
    return out;
}

QStringList labels(const QList<GameFact>& facts) {
    QStringList out;
    for (const GameFact& f : facts) out.append(f.label);
    return out;
}

QString valueOf(const QList<GameFact>& facts, const QString& label) {
    for (const GameFact& f : facts)
        if (f.label == label) return f.value;
    return QStringLiteral("<none>");
}

// Each tile test sets a fixed current time, so "Today", "Last 7 days" and "Last played" depend
// only on the game's data and not on when the test runs.
class StatsTilesTest : public HomeTest {
protected:
    // The constructor body runs after every member is built, so systemTimeZone() already reports
    // the zone set by `zone` when noon on the fixed day is turned into the current time.
    StatsTilesTest() {
        clock.scheduler.setNow(
            Date::fromDateTime(QDateTime(QDate(2026, 3, 31), QTime(12, 0), QTimeZone::systemTimeZone())));
    }
    // Declared before `clock`, so it is constructed first and destroyed last, and the clock never
    // runs under a different zone.
    ScopedTimeZone zone{"Europe/Paris"};
    ScopedManualScheduler clock;
};

// A fresh entry has zero play time and no sessions, so all eight tiles show: minute tiles read "0
// min", the count reads "0", the session tiles that need data read "—", and "Last played" reads
// "Never"; only "Added" depends on the entry.
TEST_F(StatsTilesTest, AGameNeverPlayed) {
    const GameEntry game =
        GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), home(QStringLiteral("Ico.iso")));
    const QList<GameFact> tiles = statsTiles(game);
    // labels() keeps order, so this pins the tile order as well as the set of tiles.
    EXPECT_EQ(labels(tiles),
              (QStringList{QStringLiteral("Total play time"), QStringLiteral("Sessions"),
                           QStringLiteral("Last session"), QStringLiteral("Average session"), QStringLiteral("Today"),
                           QStringLiteral("Last 7 days"), QStringLiteral("Last played"), QStringLiteral("Added")}));
    EXPECT_EQ(values(tiles), (QStringList{QStringLiteral("0 min"), QStringLiteral("0"), QStringLiteral("—"),
                                          QStringLiteral("—"), QStringLiteral("0 min"), QStringLiteral("0 min"),
                                          QStringLiteral("Never"), abbreviatedDateText(game.addedAt)}));
}

// Worked numbers: 5400 s over 4 sessions is 1350 s, which is 22.5 min and shows as "22 min". 5400
// s is shown as "1 h 30 min", and the 3600 s last session as "1 h 00 min", with the minutes padded
// to two digits.
TEST_F(StatsTilesTest, AverageOverSessionsAndNoAverageWithoutOne) {
    GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), home(QStringLiteral("Ico.iso")));
    game.playSeconds = 5400;
    game.sessionCount = 4;
    game.lastSessionSeconds = 3600;
    EXPECT_EQ(valueOf(statsTiles(game), QStringLiteral("Average session")), QStringLiteral("22 min"));
    EXPECT_EQ(valueOf(statsTiles(game), QStringLiteral("Total play time")), QStringLiteral("1 h 30 min"));
    EXPECT_EQ(valueOf(statsTiles(game), QStringLiteral("Last session")), QStringLiteral("1 h 00 min"));
    // With zero sessions there is no divisor, so the average tile falls back to "—" even though
    // the play time is still 5400 s.
    game.sessionCount = 0;
    EXPECT_EQ(valueOf(statsTiles(game), QStringLiteral("Average session")), QStringLiteral("—"));
    EXPECT_EQ(valueOf(statsTiles(game), QStringLiteral("Sessions")), QStringLiteral("0"));
}

TEST_F(StatsTilesTest, YesterdayCountsInTheWeekNotToday) {
    GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), home(QStringLiteral("Ico.iso")));
    // Relative to the fixed now, these keys are the day before, exactly seven days back, the day
    // after, and an unparsable key. Only the first, 600 s (10 min), falls inside the window.
    game.daily = DailyPlay{{QStringLiteral("2026-03-30"), 600},
                           {QStringLiteral("2026-03-24"), 6000},
                           {QStringLiteral("2026-04-01"), 6000},
                           {QStringLiteral("not-a-day"), 6000}};
    // Last played is set one day, 86400 s, before now, so the "Last played" tile is compared with
    // relativeDateText for that moment.
    game.lastPlayed = clock.scheduler.now().addingSeconds(-86400);
    const QList<GameFact> tiles = statsTiles(game);
    // Nothing is stored under today's key, so yesterday's 600 s must not leak into "Today".
    EXPECT_EQ(valueOf(tiles, QStringLiteral("Today")), QStringLiteral("0 min"));
    EXPECT_EQ(valueOf(tiles, QStringLiteral("Last 7 days")), QStringLiteral("10 min"))
        << "seven days back, a future day and a malformed key never count";
    EXPECT_EQ(valueOf(tiles, QStringLiteral("Last played")), relativeDateText(*game.lastPlayed));
}

// The window counts calendar-day keys, so its length must not change with the clock shift.
TEST_F(StatsTilesTest, AWeekAcrossTheChangeToSummerTimeHoldsSevenDays) {
    // Summer time began on 29 March 2026 in Paris: one of the seven days is 23 hours long.
    GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), home(QStringLiteral("Ico.iso")));
    DailyPlay daily;
    // One minute is stored on each of eight days, from eight days up to today. A seven-day window
    // must pick the seven most recent days (420 s) and skip the oldest.
    for (int day = 24; day <= 31; ++day) daily.insert(QStringLiteral("2026-03-%1").arg(day), 60);
    game.daily = daily;
    // A one-day window holds only today's key, so it gives 60 s.
    EXPECT_DOUBLE_EQ(recentPlaySeconds(game, 7), 7 * 60.0);
    EXPECT_DOUBLE_EQ(recentPlaySeconds(game, 1), 60.0);
    EXPECT_EQ(valueOf(statsTiles(game), QStringLiteral("Last 7 days")), QStringLiteral("7 min"));
}

// ---- Info & files --------------------------------------------------------------------------------

class InfoItemsTest : public HomeTest {
protected:
    // The fixture keeps its own Lookup and installs it as the service for the test's lifetime.
    // Later assignments to `emulators.installedEmulator` change what the code under test sees.
    Emulators::Lookup emulators = Emulators::programLookup();
    ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};

    // Each value gets one trailing NUL byte before being packed, so the strings are stored
    // NUL-terminated.
    static QByteArray sfo(const QList<std::pair<QByteArray, QByteArray>>& entries) {
        QList<SfoItem> items;
        for (const auto& [k, v] : entries) items.append({k, v + QByteArray(1, '\0')});
        return sfoBytes(items);
    }
    // A PS4 game folder with its PARAM.SFO (when `serial` is given) and eboot.bin.
    QString ps4Game(const QString& name, const std::optional<QByteArray>& serial, const QByteArray& version = "01.00") {
        const QString folder = home(QStringLiteral("games/") + name);
        // Without a serial the param file is written with unparsable bytes, which exercises the
        // path where a file exists but cannot be read.
        if (serial)
            writeFile(folder + QStringLiteral("/sce_sys/param.sfo"),
                      sfo({{"TITLE_ID", *serial}, {"APP_VER", version}, {"TITLE", "Game"}}));
        else
            writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), "not a param file");
        // The returned eboot.bin path becomes the game's path, so the code under test must find
        // sce_sys/param.sfo relative to it.
        return writeFile(folder + QStringLiteral("/eboot.bin"), "ELF");
    }
    // An emulator bundle found for every console, with a version when given.
    void emulatorFound(const QString& name, const std::optional<QString>& version) {
        // The bundle gets an Info.plist with CFBundleName. CFBundleShortVersionString is added
        // only when a version is given, which is how the "Runs with" version is tested.
        const QString bundle = home(QStringLiteral("Apps/") + name + QStringLiteral(".app"));
        QString plist = QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                       "<key>CFBundleName</key><string>%1</string>")
                            .arg(name);
        if (version) plist += QStringLiteral("<key>CFBundleShortVersionString</key><string>%1</string>").arg(*version);
        plist += QStringLiteral("</dict></plist>");
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist.toUtf8());
        // Captures by value, so the lambda stays valid after this call returns. It reports the
        // console's first listed emulator (value(0) gives a default when the list is empty) with
        // this name and bundle, whatever the console is.
        emulators.installedEmulator = [name, bundle](const Console& console) -> std::optional<FoundEmulator> {
            return FoundEmulator{console.emulators.value(0), name, bundle};
        };
    }
    // Reports no emulator for any console, so the "Runs with" row can only come from a native app.
    void noEmulator() {
        emulators.installedEmulator = [](const Console&) -> std::optional<FoundEmulator> { return std::nullopt; };
    }
    // This builds the state synchronously instead of through InfoLookup. Size is fixed at "4 KB"
    // so results do not depend on the real file size; readings are read directly from the game's
    // sources.
    QList<GameFact> itemsOf(const GameEntry& game) {
        InfoState state;
        state.size = QStringLiteral("4 KB");
        state.readings = readInfo(infoSources(game));
        return infoItems(game, state);
    }
};

// This is the full PS4 case. With readings and a found emulator, all nine rows appear in this
// order.
TEST_F(InfoItemsTest, APS4GameWithItsParamFile) {
    emulatorFound(QStringLiteral("shadPS4"), QStringLiteral("0.9.0"));
    const GameEntry game = GameEntry::make(QStringLiteral("Bloodborne"), QStringLiteral("ps4"),
                                           ps4Game(QStringLiteral("CUSA00900"), QByteArray("CUSA00900")));
    const QList<GameFact> items = itemsOf(game);
    EXPECT_EQ(labels(items),
              (QStringList{QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Console"),
                           QStringLiteral("Runs with"), QStringLiteral("Game ID"), QStringLiteral("Version"),
                           QStringLiteral("Update"), QStringLiteral("DLC"), QStringLiteral("Added")}));
    EXPECT_EQ(valueOf(items, QStringLiteral("File")), QStringLiteral("eboot.bin"));
    EXPECT_EQ(valueOf(items, QStringLiteral("Runs with")), QStringLiteral("shadPS4 0.9.0"));
    EXPECT_EQ(valueOf(items, QStringLiteral("Game ID")), QStringLiteral("CUSA00900"));
    EXPECT_EQ(valueOf(items, QStringLiteral("Version")), QStringLiteral("01.00"));
    // No sibling "-UPDATE" folder and no DLC exist, so Update reads "None" and DLC reads "0"
    // instead of the rows being absent.
    EXPECT_EQ(valueOf(items, QStringLiteral("Update")), QStringLiteral("None"));
    EXPECT_EQ(valueOf(items, QStringLiteral("DLC")), QStringLiteral("0"));
    EXPECT_EQ(valueOf(items, QStringLiteral("Added")), longDateText(game.addedAt));
}

// When the param file cannot be read, Game ID and Version disappear, but Update and DLC still show
// because they come from the folders beside the game.
TEST_F(InfoItemsTest, APS4GameWhoseParamFileCannotBeReadStillShowsUpdateAndDLC) {
    emulatorFound(QStringLiteral("shadPS4"), std::nullopt);
    const QString path = ps4Game(QStringLiteral("Broken"), std::nullopt);
    const QList<GameFact> items = itemsOf(GameEntry::make(QStringLiteral("Broken"), QStringLiteral("ps4"), path));
    EXPECT_EQ(valueOf(items, QStringLiteral("Runs with")), QStringLiteral("shadPS4")) << "no version in the bundle";
    // This is absent, not "—": unlike the PS3 case, no id was read at all.
    EXPECT_EQ(valueOf(items, QStringLiteral("Game ID")), QStringLiteral("<none>"));
    EXPECT_EQ(valueOf(items, QStringLiteral("Version")), QStringLiteral("<none>"));
    EXPECT_EQ(valueOf(items, QStringLiteral("Update")), QStringLiteral("None"));
    EXPECT_EQ(valueOf(items, QStringLiteral("DLC")), QStringLiteral("0"));
}

TEST_F(InfoItemsTest, AnUpdateWithoutAVersionIsInstalledOneWithAVersionIsThatVersion) {
    emulatorFound(QStringLiteral("shadPS4"), std::nullopt);
    const QString path = ps4Game(QStringLiteral("CUSA00900"), QByteArray("CUSA00900"));
    // The update sits in a sibling folder named after the game folder plus "-UPDATE". Its param
    // file has a TITLE but no APP_VER.
    writeFile(home(QStringLiteral("games/CUSA00900-UPDATE/sce_sys/param.sfo")), sfo({{"TITLE", "Update"}}));
    const GameEntry game = GameEntry::make(QStringLiteral("Bloodborne"), QStringLiteral("ps4"), path);
    EXPECT_EQ(valueOf(itemsOf(game), QStringLiteral("Update")), QStringLiteral("Installed"));
    // The same file is rewritten with a version. itemsOf rereads the sources on each call, so the
    // new contents are picked up.
    writeFile(home(QStringLiteral("games/CUSA00900-UPDATE/sce_sys/param.sfo")), sfo({{"APP_VER", "01.10"}}));
    EXPECT_EQ(valueOf(itemsOf(game), QStringLiteral("Update")), QStringLiteral("Version 01.10"));
    // Once an update carries a version, the Version row shows the update's 01.10 instead of the
    // base game's 01.00.
    EXPECT_EQ(valueOf(itemsOf(game), QStringLiteral("Version")), QStringLiteral("01.10")) << "the update's version";
}

TEST_F(InfoItemsTest, APS3GameShowsItsIdButNeverUpdateOrDLC) {
    emulatorFound(QStringLiteral("RPCS3"), QStringLiteral("0.0.30"));
    const QString root = home(QStringLiteral("games/Souls"));
    // For PS3 the param file is under PS3_GAME, two levels above the EBOOT.BIN that serves as the
    // game's path.
    writeFile(root + QStringLiteral("/PS3_GAME/PARAM.SFO"), sfo({{"TITLE_ID", "BLUS30443"}, {"TITLE", "Souls"}}));
    const QString eboot = writeFile(root + QStringLiteral("/PS3_GAME/USRDIR/EBOOT.BIN"), "SCE");
    const QList<GameFact> items = itemsOf(GameEntry::make(QStringLiteral("Souls"), QStringLiteral("ps3"), eboot));
    EXPECT_EQ(valueOf(items, QStringLiteral("Game ID")), QStringLiteral("BLUS30443"));
    // An id read with no APP_VER still produces a Version row, using the "—" placeholder.
    EXPECT_EQ(valueOf(items, QStringLiteral("Version")), QStringLiteral("—")) << "an id read without a version";
    // For ps3, the Update and DLC rows are left out entirely, unlike PS4, where they show "None"
    // and "0".
    EXPECT_EQ(valueOf(items, QStringLiteral("Update")), QStringLiteral("<none>"));
    EXPECT_EQ(valueOf(items, QStringLiteral("DLC")), QStringLiteral("<none>"));
}

TEST_F(InfoItemsTest, AnAppBundleRunsNativelyAndAConsoleWithoutEmulatorHasNoRunsWithRow) {
    noEmulator();
    const QString app = writeFile(home(QStringLiteral("Apps/Celeste.app/Contents/Info.plist")), "<plist/>");
    const GameEntry native =
        GameEntry::make(QStringLiteral("Celeste"), QStringLiteral("ps2"), home(QStringLiteral("Apps/Celeste.app")));
    // A path to a .app bundle shows the native text even though no emulator is found and the
    // console is ps2.
    EXPECT_EQ(valueOf(itemsOf(native), QStringLiteral("Runs with")), QStringLiteral("Native app, no emulator"));
    (void)app;

    const GameEntry ps2 =
        GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), writeFile(home(QStringLiteral("Ico.iso")), "x"));
    // With no emulator and no app bundle, the row is omitted rather than shown empty.
    EXPECT_EQ(valueOf(itemsOf(ps2), QStringLiteral("Runs with")), QStringLiteral("<none>"));
    // Console ids are compared whole and case-sensitively.
    const GameEntry upper =
        GameEntry::make(QStringLiteral("Ico"), QStringLiteral("PS4"), home(QStringLiteral("x.bin")));
    // An unknown console id also drops the Console row and all reading-based rows. Only the three
    // rows that need no console remain.
    EXPECT_EQ(labels(itemsOf(upper)),
              (QStringList{QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Added")}));
}

// The "Runs with" row reads an emulator's version as the problem report does, however it was installed:
// Debian's package (its epoch left out), an AppImage's name, a Flatpak's metadata.
TEST_F(InfoItemsTest, RunsWithShowsTheVersionTheReportShowsForEveryKindOfInstall) {
    // This fake package manager claims ownership only of paths ending in /dolphin-emu and gives a
    // Debian-style version with an epoch. Every other path has no owning package.
    struct Packages final : Emulators::PackageManager {
        std::optional<QString> versionOfOwner(const QString& path) override {
            if (path.endsWith(QLatin1String("/dolphin-emu"))) return QStringLiteral("1:5.0-17995-1");
            return std::nullopt;
        }
    } packages;
    ScopedService<Emulators::PackageManager> packagesInPlace{packages};
    const QString flatpak = home(QStringLiteral(".local/share/flatpak/app/io.mgba.mGBA"));
    writeFile(flatpak + QStringLiteral("/current/active/files/share/metainfo/io.mgba.mGBA.metainfo.xml"),
              "<component><releases><release version=\"0.10.2\"/></releases></component>");
    // Each case pairs a console, the emulator name and install path the lookup reports, and the
    // text expected both on the page and in the report. The last case has no version source
    // anywhere, so only the name shows.
    const struct {
        QString consoleID, name, app, shown;
    } cases[] = {
        {QStringLiteral("gc"), QStringLiteral("Dolphin"), writeFile(home(QStringLiteral("usr/games/dolphin-emu")), "x"),
         QStringLiteral("Dolphin 5.0-17995-1")},
        {QStringLiteral("gba"), QStringLiteral("mGBA"),
         writeFile(home(QStringLiteral("Applications/mGBA-0.10.3-x86_64.AppImage")), "x"),
         QStringLiteral("mGBA 0.10.3")},
        {QStringLiteral("gba"), QStringLiteral("mGBA"), flatpak, QStringLiteral("mGBA 0.10.2")},
        {QStringLiteral("gba"), QStringLiteral("mGBA"), writeFile(home(QStringLiteral("bin/mgba-qt")), "x"),
         QStringLiteral("mGBA")},
    };
    for (const auto& c : cases) {
        // Captures `c` by reference. This holds because the lookup is replaced on each iteration
        // and used only within that iteration's body.
        emulators.installedEmulator = [&c](const Console& console) -> std::optional<FoundEmulator> {
            return FoundEmulator{console.emulators.value(0), c.name, c.app};
        };
        const GameEntry game = GameEntry::make(QStringLiteral("Game"), c.consoleID, home(QStringLiteral("game.iso")));
        // Both checks must give the same text for each case, so the page and the problem report
        // cannot drift apart.
        EXPECT_EQ(valueOf(itemsOf(game), QStringLiteral("Runs with")), c.shown) << c.app.toStdString();
        EXPECT_EQ(BugReport::emulatorDescription(game), c.shown) << "the report: " << c.app.toStdString();
    }
}

// Before any readings exist, even a found emulator gives no "Runs with" row (compare the nine rows
// once readings are present).
TEST_F(InfoItemsTest, BeforeTheReadersAnswerOnlyFileSizeConsoleAndAddedShow) {
    emulatorFound(QStringLiteral("shadPS4"), std::nullopt);
    const GameEntry game = GameEntry::make(QStringLiteral("Bloodborne"), QStringLiteral("ps4"),
                                           ps4Game(QStringLiteral("CUSA00900"), QByteArray("CUSA00900")));
    // A default InfoState has no readings, and its size is the "…" placeholder.
    const QList<GameFact> items = infoItems(game, InfoState{});
    EXPECT_EQ(labels(items), (QStringList{QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Console"),
                                          QStringLiteral("Added")}));
    EXPECT_EQ(valueOf(items, QStringLiteral("Size")), QStringLiteral("…"));
}

// These pin the text for each patch status: a found patch is prefixed with "Found: ", an empty
// unavailable reason becomes "None", a given reason is shown as is, and checking shows "…".
TEST_F(InfoItemsTest, PatchTexts) {
    EXPECT_EQ(infoPatchText(FPSPatch::Status::available(QStringLiteral("60 FPS"))), QStringLiteral("Found: 60 FPS"));
    EXPECT_EQ(infoPatchText(FPSPatch::Status::unavailable(QString())), QStringLiteral("None"));
    EXPECT_EQ(infoPatchText(FPSPatch::Status::unavailable(QStringLiteral("No patch."))), QStringLiteral("No patch."));
    EXPECT_EQ(infoPatchText(FPSPatch::Status::checking()), QStringLiteral("…"));
}

// The two files differ in size (5000 and 9000 bytes), so the size that finally appears shows which
// game's answer was kept.
TEST_F(InfoItemsTest, TheLookupResetsForEachGameAndDropsLateAnswers) {
    noEmulator();
    const GameEntry first = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"),
                                            writeFile(home(QStringLiteral("Ico.iso")), QByteArray(5000, 'x')));
    const GameEntry second = GameEntry::make(QStringLiteral("Rez"), QStringLiteral("ps2"),
                                             writeFile(home(QStringLiteral("Rez.iso")), QByteArray(9000, 'x')));
    InfoLookup lookup;
    lookup.start(first, {});
    lookup.start(second, {}); // before the first answers
    // Starting a new game resets the state to placeholders at once, without waiting for either
    // answer.
    EXPECT_EQ(lookup.state().size, QStringLiteral("…"));
    EXPECT_FALSE(lookup.state().readings);
    EXPECT_FALSE(lookup.state().patch);
    // This drains the background work, then the queued events. waitUntil then polls in case the
    // result arrives later still.
    Background::waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([&] { return lookup.state().size != QStringLiteral("…"); }));
    // A size starting with "9" proves that the second game's answer was kept. The first game's
    // size would start with "5".
    EXPECT_TRUE(lookup.state().size.startsWith(QStringLiteral("9"))) << lookup.state().size.toStdString();
    EXPECT_TRUE(lookup.state().readings);
}

// These pin exact column widths for two window sizes. Both a narrow window and a short one give a
// side column of 220.
TEST(GameScreenColumnsTest, CoverAndSideCardWidths) {
    EXPECT_EQ(gameScreenColumns(1600, 1000), (GameScreenColumns{432, 668}));
    EXPECT_EQ(gameScreenColumns(2400, 1000), (GameScreenColumns{520, 750}));
    EXPECT_EQ(gameScreenColumns(700, 400).side, 220);
    EXPECT_EQ(gameScreenColumns(1600, 200).side, 220);
}

// The second argument marks the game as playing, which adds the PLAYING tag after the others.
TEST(BannerTagsTest, SixtyFPSThenFavouriteThenPlaying) {
    GameEntry game = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/Ico.iso"));
    GameSettings s;
    s.fps60 = true;
    game.settings = s;
    game.favorite = true;
    QStringList texts;
    // Only the tag texts are compared, in order.
    for (const BannerTag& t : bannerStatusTags(game, true)) texts.append(t.text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("60 FPS"), QStringLiteral("FAVORITE"), QStringLiteral("PLAYING")}));
    // For a console id that is not known, the 60 FPS tag is dropped, leaving only FAVORITE, since
    // playing is now false.
    game.consoleID = QStringLiteral("zx81");
    EXPECT_EQ(bannerStatusTags(game, false).size(), 1) << "no 60 FPS tag for an unknown console";
    game.consoleID = QStringLiteral("ps2");
    // A .app path on a known console with the 60 FPS setting still gets no 60 FPS tag, so FAVORITE
    // comes first.
    game.path = QStringLiteral("/Applications/Ico.app");
    EXPECT_EQ(bannerStatusTags(game, false).first().text, QStringLiteral("FAVORITE"));
}

} // namespace
