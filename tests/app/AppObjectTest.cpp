/*
 * Tests the app object's startup path: migrateLegacySettings copies keys from the legacy defaults
 * domain into the standard one without overwriting existing keys, and records a flag so it runs
 * once. QuelmApp makes its five stores only when readStores is first called, in a fixed order and
 * only after migration, while the screenshot store is made with the app object itself. Further
 * tests check that the library is wired to the guide, statistics, donation nudge and folder
 * organiser, and that appShortVersion reads a version string or falls back to a dash. Fixture
 * tests inherit AppTest's stores, fake window service, guide and quit.
 */
#include "app/QuelmApp.h"

#include "AppFixture.h"

#include "emulators/Emulators.h"
#include "feedback/QuelmStats.h"
#include "guide/GuideOverlay.h"
#include "media/ScreenshotStore.h"
#include "settings/DonationNudge.h"
#include "settings/FolderOrganizer.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class AppObjectTest : public test::AppTest {
protected:
    // Writes straight into the domain under the legacy identifier, which is where
    // migrateLegacySettings reads from.
    static void writeLegacy(const QVariantMap& values) {
        UserDefaults legacy(QString::fromLatin1(UserDefaults::kLegacyIdentifier));
        legacy.setValues(values);
    }
};

// Legacy holds three keys and the standard domain already has appLanguage "de", so romFolders and
// skipLogoIntro arrive while appLanguage stays "de" instead of the legacy "fr".
TEST_F(AppObjectTest, MigrationCopiesMissingKeysKeepsExistingOnesAndSetsTheFlag) {
    writeLegacy({{QStringLiteral("romFolders"), QVariantList{QStringLiteral("/games")}},
                 {QStringLiteral("skipLogoIntro"), true},
                 {QStringLiteral("appLanguage"), QStringLiteral("fr")}});
    UserDefaults::standard().set(QStringLiteral("appLanguage"), QStringLiteral("de"));

    migrateLegacySettings();

    auto& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.stringList(QStringLiteral("romFolders")), QStringList{QStringLiteral("/games")});
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("skipLogoIntro")));
    EXPECT_EQ(defaults.string(QStringLiteral("appLanguage")), QStringLiteral("de")); // kept
    // isBool is checked before boolValue so the flag is proven to be stored as a real bool, not
    // merely as a value that reads as true.
    EXPECT_TRUE(defaults.isBool(QStringLiteral("migratedFromLegacyIdentifier")));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("migratedFromLegacyIdentifier")));

    // Once done, a later start copies nothing more.
    writeLegacy({{QStringLiteral("hideSetupReminder"), true}});
    // The flag is already set, so the newly written legacy key hideSetupReminder must not be
    // copied.
    migrateLegacySettings();
    EXPECT_FALSE(defaults.contains(QStringLiteral("hideSetupReminder")));
}

TEST_F(AppObjectTest, MigrationWithoutALegacyDomainOnlySetsTheFlag) {
    migrateLegacySettings();
    const QVariantMap all = UserDefaults::standard().dictionaryRepresentation();
    // Comparing the full key list, not just the flag, catches any other key written during a
    // migration that had nothing to copy.
    EXPECT_EQ(all.keys(), QStringList{QStringLiteral("migratedFromLegacyIdentifier")});
}

// When the legacy domain is itself the UserDefaults service in place, migration would copy a
// domain onto itself, so it does nothing and leaves the flag unset.
TEST_F(AppObjectTest, MigrationUnderTheLegacyIdentifierCopiesNothingAndLeavesTheFlagUnset) {
    writeLegacy({{QStringLiteral("skipLogoIntro"), true}});
    {
        UserDefaults legacy(QString::fromLatin1(UserDefaults::kLegacyIdentifier));
        // Until the block ends, UserDefaults::standard() resolves to legacy, so the contains check
        // below reads the legacy domain.
        test::ScopedService<UserDefaults> underTheLegacyIdentifier{legacy};
        migrateLegacySettings();
        EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("migratedFromLegacyIdentifier")));
    }

    // A later run under the program's own identifier still copies.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("skipLogoIntro")));
    // With the real standard domain back and skipLogoIntro still absent, this run performs the
    // copy.
    migrateLegacySettings();
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("skipLogoIntro")));
}

TEST_F(AppObjectTest, StoresAreMadeOnFirstReadInTheirOrderAfterTheMigration) {
    writeLegacy({{QStringLiteral("nxnativePath"), QStringLiteral("/legacy/nxnative")}});
    QuelmApp app;
    EXPECT_TRUE(app.creationOrder().isEmpty()); // nothing before the window content is built

    QStringList migratedWhenMade;
    // A store name is recorded only if the migration flag is already set when that store is made,
    // so migratedWhenMade equal to order proves migration ran before each store.
    app.onStoreCreated = [&](const QString& name) {
        if (UserDefaults::standard().boolValue(QStringLiteral("migratedFromLegacyIdentifier")))
            migratedWhenMade << name;
    };
    app.readStores();
    const QStringList order{QStringLiteral("BuildStore"), QStringLiteral("LibraryStore"), QStringLiteral("AppState"),
                            QStringLiteral("ArtworkStore"), QStringLiteral("ControllerInput")};
    EXPECT_EQ(app.creationOrder(), order);
    EXPECT_EQ(migratedWhenMade, order);
    // The build store sees the path that exists only in the legacy domain, which works only
    // because migration came first.
    EXPECT_EQ(app.buildStore().nxnativePath(), QStringLiteral("/legacy/nxnative")); // read the copied setting

    app.readStores(); // a second read makes nothing new
    EXPECT_EQ(app.creationOrder(), order);
    // The library's scan and pending tasks are allowed to finish before the test ends.
    test::waitUntil([&] { return app.library().pendingTasks() == 0 && !app.library().scanning(); });
}

TEST_F(AppObjectTest, TheLibraryReachesTheGuideStatisticsDonationPromptAndOrganiser) {
    QuelmApp app;
    LibraryStore& library = app.library();
    test::waitUntil([&] { return library.pendingTasks() == 0 && !library.scanning(); });

    // The library's LaunchGuide is the app's GuideOverlay, reached through the static_cast.
    EXPECT_EQ(&library.guide(), static_cast<LaunchGuide*>(&app.guide()));
    EXPECT_EQ(app.stats().library(), &library);
    // The library's emulators answer guideHandlesStates for "pcsx2" exactly as the static
    // Emulators table does.
    EXPECT_EQ(library.emulators().guideHandlesStates(QStringLiteral("pcsx2")),
              Emulators::guideHandlesStates(QStringLiteral("pcsx2")));
    // A session of 50 earns no thanks and one of 2700 does, so the nudge's threshold lies between
    // the two.
    Q_EMIT library.sessionEnded(QStringLiteral("Okami"), 50); // too short for a thanks
    EXPECT_FALSE(app.nudge().thanks());
    Q_EMIT library.sessionEnded(QStringLiteral("Okami"), 2700);
    ASSERT_TRUE(app.nudge().thanks());
    EXPECT_EQ(app.nudge().thanks()->title, QStringLiteral("Okami"));

    // A game added to an organised library goes to the automatic placement.
    UserDefaults::standard().set(QStringLiteral("folderOrganized"), true);
    // With folderOrganized on, adding a game makes the organiser busy at once; advancing the fake
    // scheduler by 1.5 lets its work go ahead until busy clears.
    library.add(QStringLiteral("New"), QStringLiteral("ps2"),
                test::writeFile(home(QStringLiteral("Roms/new.iso")), "x"));
    EXPECT_TRUE(app.organizer().busy());
    clock.scheduler.advance(1.5);
    EXPECT_TRUE(test::waitUntil([&] { return !app.organizer().busy(); }));
}

TEST_F(AppObjectTest, TheAppObjectMakesTheScreenshotStoreWithItsThumbnails) {
    // The shot is written before the app object exists, so only a later reload can find it.
    const QString shot =
        test::writeFile(ScreenshotStore::folder() + QStringLiteral("/Okami 2025-03-07 21.04.09.png"), "x");
    QuelmApp app;
    ScreenshotStore& screenshots = app.screenshots();
    // Repeated calls return the same store.
    EXPECT_EQ(&app.screenshots(), &screenshots); // one store for the life of the app object
    EXPECT_TRUE(app.creationOrder().isEmpty()); // made with the app object, not as one of the five stores
    // It lists nothing until its first reload, then the folder's shots.
    EXPECT_FALSE(screenshots.loaded());
    EXPECT_TRUE(screenshots.all().isEmpty());
    // reload is asynchronous, so loaded() is awaited before the list is read.
    screenshots.reload();
    ASSERT_TRUE(test::waitUntil([&] { return screenshots.loaded(); }));
    ASSERT_EQ(screenshots.all().size(), 1);
    EXPECT_EQ(screenshots.all().first().url, QUrl::fromLocalFile(shot));
    // The store's thumbnail cache is capped at ThumbnailCache::kMaxCostBytes.
    EXPECT_EQ(screenshots.thumbnails().maxCost(), ThumbnailCache::kMaxCostBytes);
}

// A string under the key is returned as is, while a number (7) or a missing key gives "—". With no
// argument, the function yields the build's QUELM_VERSION.
TEST(AppShortVersion, ReadsTheInfoDictionaryOrGivesADash) {
    EXPECT_EQ(appShortVersion({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.3")}}),
              QStringLiteral("2.3"));
    EXPECT_EQ(appShortVersion({{QStringLiteral("CFBundleShortVersionString"), 7}}), QStringLiteral("—"));
    EXPECT_EQ(appShortVersion(QVariantMap{}), QStringLiteral("—"));
    EXPECT_EQ(appShortVersion(), QStringLiteral(QUELM_VERSION));
}

} // namespace
