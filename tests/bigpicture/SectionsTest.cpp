// The sections beside the grid: grid columns and clicks, the console picker, the settings rows, the
// social page, the update overlay's buttons and the profile's screenshots with their deletion.

#include "bigpicture/BigPictureFixture.h"
#include "gamepage/GamePageData.h"

#include "bigpicture/BPSectionsModel.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "media/ArtworkStore.h"
#include "platform/Browser.h"
#include "platform/UserDefaults.h"
#include "settings/CommunityLinks.h"
#include "settings/SettingsValues.h"
#include "support/fakes/FakeBrowser.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

using SectionsTest = BigPictureTest;

// Writes the stored tile size directly, bypassing the settings row, so tests can place
// out-of-range values such as 7 or -1.
void setTileSize(qint64 size) { UserDefaults::standard().set(QStringLiteral("bpTileSize"), size); }

// ---- Games grid -------------------------------------------------------------------------------------

TEST_F(SectionsTest, GridColumnsFollowTheWidthAndTheClampedTileSize) {
    struct Case {
        double width;
        qint64 size;
        int columns;
    };
    // Each case takes 10 off the width and divides by the clamped tile width plus 22. The result
    // is rounded up, and the column count is never below 3. Tile size 1 gives the 172 divisor.
    const Case cases[] = {
        {600, 1, 4}, // 590 / 172 = 3.43, rounded up
        {300, 1, 3}, // 2 raised to 3
        {1200, 7, 6}, // 7 acts as 2 (200 pt): 1190 / 222 = 5.36
        {1200, 2, 6}, {1200, -1, 9}, // -1 acts as 0 (120 pt): 1190 / 142 = 8.38
        {1200, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.size);
        EXPECT_EQ(BPSectionsModel::gridColumnsFor(c.width, c.size), c.columns);
    }
    // Tile sizes are clamped to the range 0 to 2 before the width is looked up, so 7 gets the
    // largest width and -1 the smallest.
    EXPECT_EQ(BPSectionsModel::tileWidthFor(7), 200);
    EXPECT_EQ(BPSectionsModel::tileWidthFor(-1), 120);
}

TEST_F(SectionsTest, TheColumnCountIsWrittenOnlyWhenItChanges) {
    setTileSize(1);
    appear();
    QSignalSpy changed(model.get(), &BigPictureModel::changed);
    // 590 / 172 = 3.43 gives 4 columns; this is the first write, so one changed signal.
    model->sections().updateGridColumns(600);
    EXPECT_EQ(state().gridColumns, 4);
    EXPECT_EQ(changed.size(), 1);
    // 591 / 172 = 3.44 still gives 4, so nothing is written and no signal is sent.
    model->sections().updateGridColumns(601);
    EXPECT_EQ(changed.size(), 1);
    setTileSize(7);
    // Size 7 acts as 2: 591 / 222 = 2.66, rounded up to 3.
    model->sections().updateGridColumns(601);
    EXPECT_EQ(state().gridColumns, 3);
}

TEST_F(SectionsTest, AFirstClickSelectsASecondOpens) {
    addNumberedGames(6);
    // Focus is put on the top bar's exit item before the click.
    appear().mutableState().topFocus = BPTopItem::exit();
    // The first tap on a tile only selects it; the second tap on the same tile opens the prelaunch
    // page for that game.
    model->sections().tapGame(3);
    EXPECT_EQ(model->selection()->position, 3);
    EXPECT_FALSE(state().prelaunch);
    model->sections().tapGame(3);
    EXPECT_TRUE(state().prelaunch);
    // With no console filter, grid position 3 is the fourth game in title order.
    EXPECT_EQ(state().pageGame, library->titleSortedGames()[3].id);
}

// The 60 FPS tag shows only for a ps3 game whose path ends in .iso and has fps60 set. A favorite
// that is running gets FAVORITE, then PLAYING, in that order. An unknown console gets no tag.
TEST_F(SectionsTest, StatusTagRules) {
    struct Case {
        const char* console;
        const char* path;
        bool fps60;
        bool favorite;
        bool running;
        QStringList tags;
    };
    const Case cases[] = {
        {"ps3", "/g/a.iso", true, false, false, {QStringLiteral("60 FPS")}},
        {"ps3", "/g/a.app", true, false, false, {}},
        {"x360", "/g/a.iso", true, false, false, {}},
        {"ps3", "/g/a.iso", false, true, true, {QStringLiteral("FAVORITE"), QStringLiteral("PLAYING")}},
        {"nope", "/g/a.iso", true, false, false, {}},
    };
    for (const Case& c : cases) {
        GameEntry game =
            GameEntry::make(QStringLiteral("A"), QString::fromLatin1(c.console), QString::fromLatin1(c.path));
        GameSettings settings;
        settings.fps60 = c.fps60;
        game.settings = settings;
        game.favorite = c.favorite;
        QStringList texts;
        // Collects only the tag texts, so the comparison ignores any other BannerTag fields.
        for (const BannerTag& tag : bannerStatusTags(game, c.running)) texts.append(tag.text);
        EXPECT_EQ(texts, c.tags) << c.console << " " << c.path;
    }
}

// ---- Console filter ---------------------------------------------------------------------------------

TEST_F(SectionsTest, AnEmptyLibraryOffersOnlyAllConsoles) {
    // An empty library still offers the "All consoles" entry, with no console and a count of 0.
    appear().sections().openPicker();
    const QList<PickerEntry> entries = model->sections().pickerEntriesWithCounts();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0], (PickerEntry{std::nullopt, 0}));
    // Arrows cannot leave the single entry; A closes the picker without setting a filter.
    for (PadEvent e : {PadEvent::left, PadEvent::right, PadEvent::up, PadEvent::down}) model->handle(e);
    EXPECT_EQ(state().pickerIndex, 0);
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(state().consoleFilter);
    EXPECT_FALSE(state().picker);
}

TEST_F(SectionsTest, PickerMovesOverTwelveEntries) {
    // Eleven consoles with games: "All consoles" and eleven entries.
    const char* consoles[] = {"ps1", "ps2", "ps3", "psp", "gc", "wii", "n64", "nes", "snes", "gba", "dc"};
    for (const char* console : consoles) addGames({{console, console}});
    appear().sections().openPicker();
    ASSERT_EQ(model->sections().pickerEntriesWithCounts().size(), 12);
    struct Step {
        int from;
        PadEvent event;
        int to;
    };
    // The steps imply rows of five entries in index order. Right and left move by one index and
    // stop at 0 and 11. Down adds five but stops at the last entry (9 goes to 11, not 14). Up
    // takes five away, or stays put on the top row. The picker stays open throughout.
    const Step steps[] = {
        {4, PadEvent::right, 5}, {4, PadEvent::down, 9}, {9, PadEvent::down, 11},   {11, PadEvent::up, 6},
        {3, PadEvent::up, 3},    {0, PadEvent::left, 0}, {11, PadEvent::right, 11},
    };
    for (const Step& s : steps) {
        model->mutableState().pickerIndex = s.from;
        model->handle(s.event);
        EXPECT_EQ(state().pickerIndex, s.to) << s.from;
        EXPECT_TRUE(state().picker);
    }
    // Details and the shelf buttons leave the picker open; Y closes it without choosing a filter.
    for (PadEvent e : {PadEvent::details, PadEvent::prevShelf, PadEvent::nextShelf}) model->handle(e);
    EXPECT_TRUE(state().picker);
    model->handle(PadEvent::favorite);
    EXPECT_FALSE(state().picker);
    EXPECT_FALSE(state().consoleFilter);
}

TEST_F(SectionsTest, PickerCountsAndEachFilterKeepsItsPosition) {
    addGames({{"A", "ps2"}, {"B", "ps2"}, {"C", "ps2"}, {"D", "gc"}, {"E", "gc"}});
    appear();
    const QList<PickerEntry> entries = model->sections().pickerEntriesWithCounts();
    ASSERT_EQ(entries.size(), 3);
    // Entry 0 is "All consoles" and counts every game, here 5. The ps2 entry is looked up by
    // console, because its index is not fixed.
    EXPECT_EQ(entries[0].count, 5);
    int ps2 = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].console == QStringLiteral("ps2")) ps2 = i;
    ASSERT_GE(ps2, 1);
    EXPECT_EQ(entries[ps2].count, 3);

    model->handle(PadEvent::right); // All: position 1
    // A newly chosen filter starts at position 0.
    model->sections().pickConsoleFilter(QStringLiteral("ps2"));
    EXPECT_EQ(model->selection()->position, 0);
    // Two steps right within ps2 reach the third ps2 game, C.
    model->handle(PadEvent::right);
    model->handle(PadEvent::right);
    EXPECT_EQ(selectedTitle(), QStringLiteral("C"));
    // Each filter keeps its own position: "All" returns to B at position 1, and ps2 returns to C.
    model->sections().pickConsoleFilter(std::nullopt);
    EXPECT_EQ(selectedTitle(), QStringLiteral("B"));
    model->sections().pickConsoleFilter(QStringLiteral("ps2"));
    EXPECT_EQ(selectedTitle(), QStringLiteral("C"));
    // Reopening the picker starts on the active filter's entry; closing it keeps the filter.
    model->sections().openPicker();
    EXPECT_EQ(state().pickerIndex, ps2);
    model->sections().closePicker();
    EXPECT_EQ(state().consoleFilter, QStringLiteral("ps2"));
}

// ---- Settings ---------------------------------------------------------------------------------------

class SettingsSectionTest : public BigPictureTest {
protected:
    // Builds the screen once per test, then puts the settings section on the given row. The row's
    // enum value is its index.
    void onRow(BPSettingRow row) {
        if (!model) appear();
        model->selectSection(BPSection::settings);
        model->mutableState().settingsIndex = int(row);
    }
    // Reads a stored boolean default by key.
    static bool flag(const char* key) { return UserDefaults::standard().boolValue(QString::fromLatin1(key)); }
};

TEST_F(SettingsSectionTest, StepTable) {
    struct Case {
        BPSettingRow row;
        std::function<void()> before;
        PadEvent event;
        std::function<bool()> after;
        const char* what;
    };
    // The language row wraps at both ends, with English first and Portuguese last. Tile size and
    // quality stop at their ends. An out-of-range stored size of 5 stepped left is stored as 2.
    // The inverted switches store the opposite of what they show: choosing Off stores skip = true,
    // and On stores skip = false.
    const Case cases[] = {
        {BPSettingRow::language, [this] { appState->setLanguage(AppLanguage::portuguese); }, PadEvent::right,
         [this] { return appState->language() == AppLanguage::english; }, "right wraps to English"},
        {BPSettingRow::language, [this] { appState->setLanguage(AppLanguage::english); }, PadEvent::left,
         [this] { return appState->language() == AppLanguage::portuguese; }, "left wraps to Portuguese"},
        {BPSettingRow::tileSize, [] { setTileSize(0); }, PadEvent::left, [] { return bigPictureTileSize() == 0; },
         "small stays"},
        {BPSettingRow::tileSize, [] { setTileSize(2); }, PadEvent::right, [] { return bigPictureTileSize() == 2; },
         "large stays"},
        {BPSettingRow::tileSize, [] { setTileSize(5); }, PadEvent::left, [] { return bigPictureTileSize() == 2; },
         "5 stepped left stores 2"},
        {BPSettingRow::quality, [] { setDefaultQualityPreset(QualityPreset::minimum); }, PadEvent::left,
         [] { return defaultQualityPreset() == QualityPreset::minimum; }, "minimum stays"},
        {BPSettingRow::quality, [] { setDefaultQualityPreset(QualityPreset::maximum); }, PadEvent::right,
         [] { return defaultQualityPreset() == QualityPreset::maximum; }, "maximum stays"},
        {BPSettingRow::fps60, [] { setDefault60FPS(false); }, PadEvent::right, [] { return default60FPS(); },
         "right is On"},
        {BPSettingRow::fps60, [] { setDefault60FPS(false); }, PadEvent::left, [] { return !default60FPS(); },
         "left is Off"},
        {BPSettingRow::fps60, [] { setDefault60FPS(true); }, PadEvent::confirm, [] { return !default60FPS(); },
         "A inverts"},
        {BPSettingRow::intro, [] { setInvertedSwitch(QStringLiteral("skipLogoIntro"), true); }, PadEvent::left,
         [] { return flag("skipLogoIntro"); }, "Off stores skip"},
        {BPSettingRow::intro, [] { setInvertedSwitch(QStringLiteral("skipLogoIntro"), true); }, PadEvent::confirm,
         [] { return flag("skipLogoIntro"); }, "A turns the logo off"},
        {BPSettingRow::banner, [] { setInvertedSwitch(QStringLiteral("skipXboxBanner"), false); }, PadEvent::right,
         [] { return !flag("skipXboxBanner"); }, "right is On"},
        {BPSettingRow::banner, [] { setInvertedSwitch(QStringLiteral("skipXboxBanner"), false); }, PadEvent::left,
         [] { return flag("skipXboxBanner"); }, "left stores skip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onRow(c.row);
        c.before();
        // settingsTick must rise on every handled step, even when the value stays at an end, and
        // the step must not open an option menu.
        const int tick = state().settingsTick;
        model->handle(c.event);
        EXPECT_TRUE(c.after());
        EXPECT_GT(state().settingsTick, tick);
        EXPECT_FALSE(state().settingsMenu);
    }
}

TEST_F(SettingsSectionTest, AStoredSizeOutsideTheListShowsAndOpensOnTheNearest) {
    setTileSize(5);
    onRow(BPSettingRow::tileSize);
    // A stored 5 is shown as the nearest listed size, "Large covers", and its menu opens on index
    // 2. Opening the menu writes nothing back.
    EXPECT_EQ(model->sections().settingValueLabel(BPSettingRow::tileSize), QStringLiteral("Large covers"));
    model->handle(PadEvent::confirm);
    ASSERT_EQ(state().settingsMenu, BPSettingRow::tileSize);
    EXPECT_EQ(state().settingsMenuIndex, 2);
    EXPECT_EQ(model->sections().settingOptions(BPSettingRow::tileSize)->current, 2);
    EXPECT_EQ(bigPictureTileSize(), 5); // nothing written by opening
}

TEST_F(SettingsSectionTest, OptionListsOpenOnTheCurrentValueAndCloseWithoutApplying) {
    appState->setLanguage(AppLanguage::german);
    onRow(BPSettingRow::language);
    model->handle(PadEvent::confirm);
    // The language menu opens with German, at index 3, already highlighted.
    EXPECT_EQ(state().settingsMenuIndex, 3);
    model->handle(PadEvent::down);
    // The down move is discarded: B applies nothing.
    model->handle(PadEvent::back); // closes, applies nothing, stays in Big Picture
    EXPECT_FALSE(state().settingsMenu);
    EXPECT_EQ(appState->language(), AppLanguage::german);
    EXPECT_TRUE(appState->bigPicture());

    model->handle(PadEvent::confirm);
    // Right on the open menu closes it.
    model->handle(PadEvent::right);
    EXPECT_FALSE(state().settingsMenu);
    model->handle(PadEvent::confirm);
    // Moving through the list stops at its ends: nine downs reach index 5, the last of six, and
    // nine ups reach 0.
    for (int i = 0; i < 9; ++i) model->handle(PadEvent::down);
    EXPECT_EQ(state().settingsMenuIndex, 5);
    for (int i = 0; i < 9; ++i) model->handle(PadEvent::up);
    EXPECT_EQ(state().settingsMenuIndex, 0);
    model->handle(PadEvent::down);
    // Option 1 is applied on confirm: French.
    model->handle(PadEvent::confirm);
    EXPECT_FALSE(state().settingsMenu);
    EXPECT_EQ(appState->language(), AppLanguage::french);
    // B with no menu open leaves Big Picture. The language is set back to English because it
    // outlives this test.
    model->handle(PadEvent::back);
    EXPECT_FALSE(appState->bigPicture());
    appState->setLanguage(AppLanguage::english);
}

TEST_F(SettingsSectionTest, ClicksOnRowsAndOptions) {
    setTileSize(1);
    onRow(BPSettingRow::language);
    // Tapping a row both selects it and opens its option menu; row 1 is the tile size row.
    model->sections().tapSettingsRow(1);
    EXPECT_EQ(state().settingsIndex, 1);
    EXPECT_EQ(state().settingsMenu, BPSettingRow::tileSize);
    // Picking an option applies it and closes the menu.
    model->sections().pickSettingOption(BPSettingRow::tileSize, 0);
    EXPECT_FALSE(state().settingsMenu);
    EXPECT_EQ(bigPictureTileSize(), 0);
    // Tapping the guide row opens the guide at its first article.
    model->sections().tapSettingsRow(int(BPSettingRow::guide));
    EXPECT_TRUE(state().guideOpen);
    EXPECT_EQ(state().guideIndex, 0);
}

TEST_F(SettingsSectionTest, GuideOpensAtTheFirstArticleAndLeftDoesNothing) {
    onRow(BPSettingRow::guide);
    // A stale guide index of 4 is planted to show that opening the guide resets it.
    model->mutableState().guideIndex = 4;
    model->handle(PadEvent::left);
    EXPECT_FALSE(state().guideOpen);
    model->handle(PadEvent::right);
    EXPECT_TRUE(state().guideOpen);
    EXPECT_EQ(state().guideIndex, 0);
}

TEST_F(SettingsSectionTest, UpLeavesForTheTabAndDownStopsAtAllSettings) {
    onRow(BPSettingRow::language);
    model->handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::settings));
    model->mutableState().topFocus.reset();
    for (int i = 0; i < 12; ++i) model->handle(PadEvent::down);
    // Twelve downs stop at index 7, the last row.
    EXPECT_EQ(state().settingsIndex, 7);
}

TEST_F(SettingsSectionTest, AllSettingsLeavesAndOpensTheSheetHalfASecondLater) {
    // Runs the same path with and without a pending Big Picture switch. The settings sheet must
    // open 0.5 s after confirming: not at 0.49 s, but by 0.51 s. This holds even after the model
    // is destroyed. The switch is cleared at the end of each pass so the next one starts clean.
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        applyBigPicture(*appState, true);
        appState->setSettings(std::nullopt);
        onRow(BPSettingRow::more);
        if (pending) appState->bigPictureSwitch().pending = true;
        model->handle(PadEvent::confirm);
        model.reset(); // the screen goes away with Big Picture: the sheet still opens
        clock.scheduler.advance(0.49);
        EXPECT_FALSE(appState->settings());
        clock.scheduler.advance(0.02);
        EXPECT_EQ(appState->settings(), SettingsSection::general);
        appState->bigPictureSwitch() = {};
    }
}

// ---- Social -----------------------------------------------------------------------------------------

TEST_F(SectionsTest, SocialFocusMovesOverTwoRowsOfFourWithoutWrap) {
    appear().selectSection(BPSection::social);
    struct Step {
        int from;
        PadEvent event;
        int to;
    };
    // The card grid is two rows of four, indices 0-3 and 4-7. Down adds four, up takes four away,
    // and down on the bottom row stays put. Left and right stop at row edges, for example 3 right
    // stays 3 and 4 left stays 4. Inside a row they move by one.
    const Step steps[] = {{0, PadEvent::left, 0}, {0, PadEvent::right, 1}, {3, PadEvent::right, 3},
                          {1, PadEvent::down, 5}, {5, PadEvent::up, 1},    {5, PadEvent::down, 5},
                          {4, PadEvent::left, 4}, {7, PadEvent::right, 7}, {6, PadEvent::left, 5}};
    for (const Step& s : steps) {
        model->mutableState().socialIndex = s.from;
        model->handle(s.event);
        EXPECT_EQ(state().socialIndex, s.to) << s.from;
    }
    // Up from the top row moves focus to the social tab and clears the card focus.
    model->mutableState().socialIndex = 2;
    model->handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::social));
    EXPECT_FALSE(model->sections().socialFocus());
}

TEST_F(SectionsTest, AOnADonationChoiceOpensTheDonationPage) {
    FakeBrowser browser;
    // Puts the fake browser in place of the real one for this scope, so opened URLs are recorded
    // and not opened.
    ScopedService<Browser> inPlace(browser);
    appear().selectSection(BPSection::social);
    model->handle(PadEvent::confirm); // a feature card: nothing
    EXPECT_TRUE(browser.opened.isEmpty());
    // Indices 4 to 7 are the donation choices; each one opens the same donation page, and none
    // leaves Big Picture.
    for (int choice = 4; choice < 8; ++choice) {
        model->mutableState().socialIndex = choice;
        model->handle(PadEvent::confirm);
    }
    ASSERT_EQ(browser.opened.size(), 4);
    for (const QUrl& url : browser.opened) EXPECT_EQ(url, donationPageURL());
    EXPECT_TRUE(appState->bigPicture());
}

// ---- Update overlay ---------------------------------------------------------------------------------

class UpdateLayerTest : public BigPictureTest {
protected:
    BigPictureModel& open() {
        // Builds a model whose update hooks read and write this fixture's fields. Skipping clears
        // the offer, so it stops being offered. Advancing by kOfferDelay lets the delayed overlay
        // appear.
        model = make();
        BigPictureHooks hooks;
        hooks.offeredVersion = [this] { return offer ? std::optional(offer->version) : std::nullopt; };
        hooks.updateOffer = [this] { return offer; };
        hooks.installUpdate = [this] { ++installs; };
        hooks.skipUpdate = [this] {
            ++skips;
            offer.reset();
        };
        hooks.dismissedVersion = [this] { return dismissed; };
        hooks.setDismissedVersion = [this](std::optional<QString> v) { dismissed = std::move(v); };
        model->setHooks(hooks);
        model->onAppear();
        clock.scheduler.advance(BigPictureModel::kOfferDelay);
        return *model;
    }
    // The default offer is version 2.0 with one note.
    std::optional<BPUpdateOffer> offer = BPUpdateOffer{QStringLiteral("2.0"), {QStringLiteral("Faster")}};
    int installs = 0;
    int skips = 0;
};

TEST_F(UpdateLayerTest, AInstallsOnlyWhenAvailableAndNoGameRuns) {
    addNumberedGames(1);
    open();
    ASSERT_TRUE(state().updateOpen);
    // While the update is downloading, A and Y both do nothing.
    offer->phase = BPUpdateOffer::Phase::downloading;
    model->handle(PadEvent::confirm);
    model->handle(PadEvent::favorite);
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(skips, 0);
    offer->phase = BPUpdateOffer::Phase::available;
    // Once the update is available, A installs it, and the overlay stays open.
    model->handle(PadEvent::confirm);
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(state().updateOpen);
    // With a game running, A is refused but Y still skips, which also closes the overlay.
    play(library->games().first(), false); // with a game running, A does nothing; Y still skips
    model->handle(PadEvent::confirm);
    EXPECT_EQ(installs, 1);
    model->handle(PadEvent::favorite);
    EXPECT_EQ(skips, 1);
    EXPECT_FALSE(state().updateOpen);
}

TEST_F(UpdateLayerTest, BRecordsTheVersionSoItIsNotOfferedAgain) {
    // B stores the offered version as dismissed. After the screen disappears and reappears, the
    // same version is not offered again.
    open().handle(PadEvent::back);
    EXPECT_FALSE(state().updateOpen);
    EXPECT_EQ(dismissed, QStringLiteral("2.0"));
    model->onDisappear();
    open();
    EXPECT_FALSE(state().updateOpen);
}

TEST_F(UpdateLayerTest, AFailureKeepsTheOverlayOpenOnItsRelease) {
    open();
    offer->phase = BPUpdateOffer::Phase::failed;
    offer->message = QStringLiteral("Updates aren't available in this build.");
    // A failed offer stays open even when the release is withdrawn. A and Y are ignored, and only
    // Menu closes it, without leaving Big Picture.
    model->releaseChanged(std::nullopt); // the updater took the release away
    EXPECT_TRUE(state().updateOpen);
    model->handle(PadEvent::confirm);
    model->handle(PadEvent::favorite);
    EXPECT_EQ(installs + skips, 0);
    EXPECT_TRUE(state().updateOpen);
    model->handle(PadEvent::menu);
    EXPECT_FALSE(state().updateOpen);
    EXPECT_TRUE(appState->bigPicture());
}

// ---- Profile ----------------------------------------------------------------------------------------

class ProfileSectionTest : public BigPictureTest {
protected:
    // Points XDG_DATA_HOME into the test home, so the screenshot folder and the Trash are created
    // there. The previous value is kept so it can be restored.
    ProfileSectionTest()
        : oldDataHome_(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(home(QStringLiteral(".local/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
        QDir().mkpath(ScreenshotStore::folder());
    }
    ~ProfileSectionTest() override {
        // The model is released and background work drained while the test data home is still in
        // place, before the variable is restored. An unset variable (null) is unset again rather
        // than set to empty.
        model.reset();
        Background::waitUntilIdle();
        if (oldDataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome_);
    }
    // `count` shots of `title`, the first the newest.
    void shots(const QString& title, int count, int day = 1) {
        // Each shot's name gets a minute counting down from 59, so the first file written has the
        // latest timestamp. The day is zero-padded to two digits.
        for (int i = 0; i < count; ++i)
            writeFile(ScreenshotStore::folder() + QStringLiteral("/%1 2026-03-%2 10.%3.00.png")
                                                      .arg(title)
                                                      .arg(day, 2, 10, QLatin1Char('0'))
                                                      .arg(59 - i, 2, 10, QLatin1Char('0')),
                      png());
    }
    BigPictureModel& profile() {
        // Attaches the store before entering the profile section, then reloads it and waits for
        // the background scan to finish.
        appear().sections().setScreenshots(&store);
        model->selectSection(BPSection::profile);
        store.reload();
        EXPECT_TRUE(Background::waitUntilIdle());
        return *model;
    }
    static QByteArray png() {
        // A small real PNG encoded in memory, so the store can read each file as an image.
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The Trash location under the data home, as laid out by the freedesktop trash spec; trashed()
    // counts the files in it.
    static QString trash() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files"); }
    int trashed() const { return int(QDir(trash()).entryList(QDir::Files).size()); }
    void deleteFocused() {
        // Y opens the delete confirmation and A confirms it; the move to the Trash runs in the
        // background.
        model->handle(PadEvent::favorite);
        ASSERT_TRUE(state().profileDelete);
        model->handle(PadEvent::confirm);
        ASSERT_TRUE(Background::waitUntilIdle());
        waitUntil([] { return true; });
    }
    QByteArray oldDataHome_;
    ScreenshotStore store;
};

TEST_F(ProfileSectionTest, TheSevenShotGridKeepsToItsRows) {
    shots(QStringLiteral("Ico"), 7);
    profile();
    ASSERT_EQ(model->sections().profileGroups().size(), 1);
    struct Step {
        int from;
        PadEvent event;
        std::optional<int> to;
    };
    // Seven shots in rows of three: 0-2, 3-5 and 6. Down adds three but stops at the last shot,
    // and up takes three away. Right stops at the end of a row. Left from the first column leaves
    // the grid (3 left clears the shot), while left elsewhere moves by one.
    const Step steps[] = {{2, PadEvent::down, 5},  {5, PadEvent::down, 6},  {6, PadEvent::down, 6},
                          {2, PadEvent::right, 2}, {5, PadEvent::right, 5}, {3, PadEvent::left, std::nullopt},
                          {4, PadEvent::left, 3},  {4, PadEvent::up, 1},    {0, PadEvent::right, 1}};
    for (const Step& s : steps) {
        model->mutableState().profileShot = s.from;
        model->handle(s.event);
        EXPECT_EQ(state().profileShot, s.to) << s.from;
    }
    model->mutableState().profileShot = 1;
    // Up from the top row goes to the tab, and down from the tab returns to the same shot. B
    // clears the shot but stays in Big Picture.
    model->handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::profile));
    model->handle(PadEvent::down); // the top bar gives the focus back
    EXPECT_EQ(state().profileShot, 1);
    model->handle(PadEvent::back);
    EXPECT_FALSE(state().profileShot);
    EXPECT_TRUE(appState->bigPicture());
}

TEST_F(ProfileSectionTest, TheViewerStopsAtItsEnds) {
    shots(QStringLiteral("Ico"), 3);
    profile().sections().openShot(0);
    EXPECT_TRUE(model->sections().viewerShot());
    // In the viewer, left at the first shot stays put and up and down are ignored. Right stops at
    // the last shot, 2. Closing the viewer keeps the shot it showed.
    for (PadEvent e : {PadEvent::left, PadEvent::up, PadEvent::down}) model->handle(e);
    EXPECT_EQ(state().profileShot, 0);
    for (int i = 0; i < 5; ++i) model->handle(PadEvent::right);
    EXPECT_EQ(state().profileShot, 2);
    model->handle(PadEvent::back);
    EXPECT_FALSE(state().profileViewer);
    EXPECT_EQ(state().profileShot, 2);
}

TEST_F(ProfileSectionTest, DeletingMovesTheFileToTheTrashAndKeepsThePlace) {
    shots(QStringLiteral("Ico"), 5);
    profile();
    model->mutableState().profileShot = 2;
    const QUrl middle = model->sections().profileGroups()[0].shots[2].url;
    // Deleting the middle of five keeps position 2, which now holds the next shot.
    deleteFocused();
    EXPECT_FALSE(QFile::exists(middle.toLocalFile()));
    EXPECT_EQ(trashed(), 1);
    EXPECT_EQ(state().profileShot, 2);
    EXPECT_EQ(model->sections().profileGroups()[0].shots.size(), 4);

    // Deleting the last shot while the viewer is open moves to the new last one, at index 2, and
    // the viewer stays open.
    model->mutableState().profileShot = 3; // the last
    model->sections().openShot(3);
    deleteFocused();
    EXPECT_EQ(trashed(), 2);
    EXPECT_EQ(state().profileShot, 2);
    EXPECT_TRUE(state().profileViewer); // an open viewer shows the new last one
}

TEST_F(ProfileSectionTest, DeletingTheOnlyShotOfTheLastGroupChoosesTheNewLastGroup) {
    // Two groups: the first title has two shots on a later day, and the second title has one shot
    // on an earlier day.
    shots(QStringLiteral("Ico"), 2, 3);
    shots(QStringLiteral("Rez"), 1, 1);
    profile();
    ASSERT_EQ(model->sections().profileGroups().size(), 2);
    // Down selects the second group. Its only shot is then opened in the viewer and deleted. The
    // group disappears, selection moves to group 0, and the shot and viewer are cleared.
    model->handle(PadEvent::down);
    EXPECT_EQ(model->sections().profileSelected(), 1);
    model->handle(PadEvent::confirm); // into the grid
    model->handle(PadEvent::confirm); // the viewer
    deleteFocused();
    EXPECT_EQ(trashed(), 1);
    EXPECT_EQ(model->sections().profileGroups().size(), 1);
    EXPECT_EQ(state().profileGroup, 0);
    EXPECT_FALSE(state().profileShot);
    EXPECT_FALSE(state().profileViewer);
}

TEST_F(ProfileSectionTest, DeletingTheOnlyScreenshotLeavesTheEmptyPage) {
    shots(QStringLiteral("Ico"), 1);
    // Right from the group list enters the grid at shot 0.
    profile().handle(PadEvent::right);
    EXPECT_EQ(state().profileShot, 0);
    model->handle(PadEvent::confirm);
    EXPECT_TRUE(state().profileViewer);
    deleteFocused();
    EXPECT_EQ(trashed(), 1);
    EXPECT_TRUE(model->sections().profileGroups().isEmpty());
    // With no shots left, both the viewer and the shot focus are cleared, and up still reaches the
    // profile tab.
    EXPECT_FALSE(state().profileViewer || state().profileShot);
    model->handle(PadEvent::up);
    EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::profile));
}

TEST_F(ProfileSectionTest, DeleteTrashesTheShotItShowedEvenAfterAReload) {
    shots(QStringLiteral("Ico"), 3, 5);
    profile();
    model->mutableState().profileShot = 1;
    const QUrl shown = model->sections().profileGroups()[0].shots[1].url;
    // The confirmation remembers the URL of the shot it was opened for.
    model->handle(PadEvent::favorite);
    // A newer shot arrives: every position moves by one.
    shots(QStringLiteral("Ico"), 1, 9);
    store.reload();
    ASSERT_TRUE(Background::waitUntilIdle());
    ASSERT_EQ(model->sections().profileGroups()[0].shots.size(), 4);
    ASSERT_NE(model->sections().profileGroups()[0].shots[1].url, shown);
    ASSERT_EQ(model->sections().deleteShotURL(), shown);
    model->handle(PadEvent::confirm);
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(QFile::exists(shown.toLocalFile()));
    EXPECT_EQ(trashed(), 1);
    EXPECT_EQ(model->sections().profileGroups()[0].shots.size(), 3);
}

TEST_F(ProfileSectionTest, TheViewerAndTheConfirmationCloseWhenTheirShotIsGone) {
    shots(QStringLiteral("Ico"), 2);
    profile().sections().openShot(1);
    model->handle(PadEvent::favorite);
    ASSERT_TRUE(model->sections().deleteShotURL());
    // The file goes away behind the program's back.
    QFile::remove(model->sections().deleteShotURL()->toLocalFile());
    QFile::remove(model->sections().profileGroups()[0].shots[0].url.toLocalFile());
    store.reload();
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(state().profileDelete);
    EXPECT_FALSE(state().profileViewer);
    model->handle(PadEvent::confirm); // nothing to delete: no crash, no Trash
    EXPECT_EQ(trashed(), 0);
}

TEST_F(ProfileSectionTest, GroupsAreWorkedOutOncePerChange) {
    shots(QStringLiteral("Ico"), 3);
    profile();
    const QList<ScreenshotGroup>* first = &model->sections().profileGroups();
    // The list's data pointer is kept to show that moving the focus does not rebuild the groups.
    const auto data = first->constData();
    for (int i = 0; i < 5; ++i) model->handle(PadEvent::down);
    EXPECT_EQ(model->sections().profileGroups().constData(), data);
    // A library change rebuilds them, and the group is now matched to the newly added game.
    addGames({{"Ico", "ps2"}}); // the library changed: matched anew
    EXPECT_TRUE(model->sections().profileGroups()[0].game.has_value());
}

} // namespace

// Covers come in one by one while the grid scrolls: the tiles repaint themselves, and the screen around
// them (backdrop, game page) is redrawn only when the selected game's own cover comes or changes.
TEST_F(SectionsTest, OnlyTheSelectedGamesCoverRedrawsTheScreen) {
    // The first of the three games in title order is selected when the screen appears.
    addGames({{"Alpha", "snes"}, {"Beta", "snes"}, {"Gamma", "snes"}});
    artwork = std::make_unique<ArtworkStore>();
    model = std::make_unique<BigPictureModel>(*library, *appState, *controller, artwork.get());
    model->onAppear();
    ASSERT_EQ(model->selection()->game.title, QStringLiteral("Alpha"));
    QSignalSpy redraws(model.get(), &BigPictureModel::changed);
    QImage cover(60, 90, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::darkCyan);

    // Covers for unselected games cause at most one changed signal.
    artwork->storeCover(cover, gameTitled(QStringLiteral("Beta")).id);
    artwork->storeCover(cover, gameTitled(QStringLiteral("Gamma")).id);
    const qsizetype afterOthers = redraws.count();
    EXPECT_LE(afterOthers, 1); // at most once, for the selected game's missing cover heard of first

    // The selected game's cover arriving redraws the screen once.
    artwork->storeCover(cover, gameTitled(QStringLiteral("Alpha")).id);
    EXPECT_EQ(redraws.count(), afterOthers + 1);
    // A new cover for an unselected game does not redraw.
    artwork->storeCover(cover.copy(), gameTitled(QStringLiteral("Beta")).id);
    EXPECT_EQ(redraws.count(), afterOthers + 1);
    QImage other = cover.copy();
    other.fill(Qt::darkRed);
    // Different pixels for the selected game's cover redraw again.
    artwork->storeCover(other, gameTitled(QStringLiteral("Alpha")).id);
    EXPECT_EQ(redraws.count(), afterOthers + 2);
    // The model is released here, while the ArtworkStore it points to still exists.
    model.reset();
}
