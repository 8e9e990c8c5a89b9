/*
 * Tests AppState, the shared state for tab, selected console, game page, glow, search, settings,
 * reports and language, plus two value types beside it. The fixture installs a fake SystemLocale
 * for the test's lifetime, so system languages and the stored appLanguage default can be set
 * separately. The cases cover: exact raw-value parsing of tabs, a fresh id for each ReportRequest,
 * the defaults of a new state, how tab changes close the game page, the signal order in
 * openConsole, language storage, and setters that signal only when a value changes.
 */
#include "library/AppState.h"

#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeSystemLocale.h"
#include "ui/Palette.h"

#include <QSignalSpy>
#include <ostream>

#include "support/QStringPrinter.h"

using namespace quelm;

namespace {

// Dereferences the result of Console::find, so the id must name a console that find knows.
Console console(const char* id) { return *Console::find(QString::fromLatin1(id)); }

class AppStateTest : public quelm::test::HomeTest {
protected:
    FakeSystemLocale systemLocale; // prefers US English
    test::ScopedService<SystemLocale> systemLocaleInPlace{systemLocale};
};

} // namespace

// Raw values follow allAppTabs order both ways. Parsing is exact: a different case, a trailing
// space, an empty string or an unknown name all give nullopt.
TEST(AppTabTest, RawValuesInTopBarOrderAndExactParsing) {
    const QStringList raws{"Home", "Games", "Consoles", "Essentials", "Profile", "Social"};
    ASSERT_EQ(allAppTabs().size(), raws.size());
    for (int i = 0; i < raws.size(); ++i) {
        EXPECT_EQ(rawValue(allAppTabs()[i]), raws[i]);
        EXPECT_EQ(appTabFromRaw(raws[i]), allAppTabs()[i]);
    }
    for (const char* other : {"home", "GAMES", "Home ", "", "Settings"})
        EXPECT_EQ(appTabFromRaw(QString::fromUtf8(other)), std::nullopt) << other;
}

// Two requests made with identical arguments still get different ids and compare unequal, so
// equality takes the id into account.
TEST(ReportRequestTest, EachRequestIsNew) {
    const ReportRequest a = ReportRequest::make(std::nullopt, BugReport::Category::other);
    const ReportRequest b = ReportRequest::make(std::nullopt, BugReport::Category::other);
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
}

TEST_F(AppStateTest, AFreshStateStartsAtHomeAndLeavesTheGlowToTheWindow) {
    AppState state;
    EXPECT_EQ(state.tab(), AppTab::home);
    EXPECT_EQ(state.selectedConsole(), std::nullopt);
    EXPECT_FALSE(state.glow().isValid());
    EXPECT_TRUE(state.search().isEmpty());
    EXPECT_EQ(state.detailGame(), std::nullopt);
    EXPECT_FALSE(state.controllerTest() || state.onboarding() || state.bigPicture() || state.quitting());
    EXPECT_EQ(state.settings(), std::nullopt);
    EXPECT_EQ(state.report(), std::nullopt);
    EXPECT_EQ(state.language(), AppLanguage::english);
}

// openGame switches to Games. Setting the same tab again keeps the page. Leaving clears it with a
// single detailGameChanged signal, and coming back does not restore it.
TEST_F(AppStateTest, LeavingATabClosesTheGamePageAndStayingKeepsIt) {
    AppState state;
    const QUuid game = QUuid::createUuid();
    state.openGame(game);
    ASSERT_EQ(state.tab(), AppTab::games);
    ASSERT_EQ(state.detailGame(), game);

    state.setTab(AppTab::games);
    EXPECT_EQ(state.detailGame(), game);

    QSignalSpy detail(&state, &AppState::detailGameChanged);
    state.setTab(AppTab::home);
    EXPECT_EQ(state.detailGame(), std::nullopt);
    EXPECT_EQ(detail.count(), 1);

    state.setTab(AppTab::games);
    EXPECT_EQ(state.detailGame(), std::nullopt);
}

TEST_F(AppStateTest, OpenGameOverAStalePageShowsTheNewGame) {
    AppState state;
    const QUuid stale = QUuid::createUuid();
    const QUuid wanted = QUuid::createUuid();
    // The stale page is set while Home is shown, so openGame has to replace it rather than just
    // switch tabs.
    state.setDetailGame(stale); // left over while another tab is shown
    ASSERT_EQ(state.tab(), AppTab::home);
    state.openGame(wanted);
    EXPECT_EQ(state.tab(), AppTab::games);
    EXPECT_EQ(state.detailGame(), wanted);

    // Already on the Games tab: the page is replaced.
    const QUuid other = QUuid::createUuid();
    state.openGame(other);
    EXPECT_EQ(state.detailGame(), other);
}

TEST_F(AppStateTest, OpenConsoleSetsTheConsoleBeforeTheTab) {
    AppState state;
    const QUuid game = QUuid::createUuid();
    state.openGame(game);

    QStringList order;
    QObject::connect(&state, &AppState::selectedConsoleChanged, [&] { order << "console"; });
    QObject::connect(&state, &AppState::tabChanged, [&](AppTab tab) {
        order << "tab";
        // The console page is already chosen when the Consoles tab appears.
        EXPECT_EQ(tab, AppTab::consoles);
        EXPECT_EQ(state.selectedConsole()->id, QStringLiteral("ps2"));
    });
    // The console is set before the tab, so tabChanged listeners already see ps2. Because this
    // moves off Games, the open game page is closed too.
    state.openConsole(console("ps2"));
    EXPECT_EQ(order, (QStringList{"console", "tab"}));
    EXPECT_EQ(state.tab(), AppTab::consoles);
    EXPECT_EQ(state.detailGame(), std::nullopt); // leaving Games closed the game page
}

TEST_F(AppStateTest, OpenConsoleOnTheConsolesTabReplacesThePageAndKeepsTheGame) {
    AppState state;
    state.openConsole(console("gc"));
    const QUuid game = QUuid::createUuid();
    state.setDetailGame(game);
    QSignalSpy tabs(&state, &AppState::tabChanged);
    // Already on Consoles, only the console changes. No tabChanged fires, so the game page set
    // meanwhile survives.
    state.openConsole(console("switch2"));
    EXPECT_EQ(state.selectedConsole()->id, QStringLiteral("switch2"));
    EXPECT_EQ(state.tab(), AppTab::consoles);
    EXPECT_EQ(state.detailGame(), game);
    EXPECT_EQ(tabs.count(), 0);
}

TEST_F(AppStateTest, SettingTheLanguageMakesItCurrentAndStoresItEvenWhenUnchanged) {
    AppState state;
    ASSERT_FALSE(UserDefaults::standard().contains("appLanguage"));
    QSignalSpy languages(&state, &AppState::languageChanged);

    // Setting the current language still writes "en" to the defaults but emits no signal.
    state.setLanguage(AppLanguage::english);
    EXPECT_EQ(UserDefaults::standard().string("appLanguage"), QStringLiteral("en"));
    EXPECT_EQ(languages.count(), 0);

    // Switching to Portuguese makes it current, so localized text follows at once, and it is
    // stored as "pt-BR".
    state.setLanguage(AppLanguage::portuguese);
    EXPECT_EQ(currentLanguage(), AppLanguage::portuguese);
    EXPECT_EQ(UserDefaults::standard().string("appLanguage"), QStringLiteral("pt-BR"));
    EXPECT_EQ(localized("Oops"), "Opa");
    EXPECT_EQ(languages.count(), 1);

    UserDefaults::standard().remove("appLanguage");
    // The key was removed, so the repeat set of an unchanged language has to write it again.
    state.setLanguage(AppLanguage::portuguese);
    EXPECT_EQ(UserDefaults::standard().string("appLanguage"), QStringLiteral("pt-BR"));
}

TEST_F(AppStateTest, AFreshStateStartsInTheChosenLanguageOverTheSystems) {
    systemLocale.languages = QStringList{"fr-FR"};
    // The stored "de" wins over the system's fr-FR when a new state reads its starting language.
    UserDefaults::standard().set("appLanguage", QStringLiteral("de"));
    AppState state;
    EXPECT_EQ(state.language(), AppLanguage::german);
}

TEST_F(AppStateTest, FieldsPublishTheirChanges) {
    AppState state;
    QSignalSpy glow(&state, &AppState::glowChanged);
    // The second set repeats the same colour and must not signal, so the count stays 1. The two
    // settings changes are real changes, so both signal.
    state.setGlow(Palette::purple());
    state.setGlow(Palette::purple());
    EXPECT_EQ(glow.count(), 1);
    EXPECT_EQ(state.glow(), Palette::purple());

    QSignalSpy settings(&state, &AppState::settingsChanged);
    state.setSettings(SettingsSection::general);
    state.setSettings(std::nullopt);
    EXPECT_EQ(settings.count(), 2);

    QSignalSpy report(&state, &AppState::reportChanged);
    state.setReport(ReportRequest::make(std::nullopt, BugReport::Category::other));
    EXPECT_EQ(report.count(), 1);
    EXPECT_EQ(state.report()->category, BugReport::Category::other);

    QSignalSpy big(&state, &AppState::bigPictureChanged);
    state.setBigPicture(true);
    EXPECT_EQ(big.count(), 1);
    EXPECT_TRUE(state.bigPicture());

    // Fields other than the tab do not touch the game page.
    const QUuid game = QUuid::createUuid();
    state.openGame(game);
    state.setSearch("zelda");
    state.setQuitting(true);
    EXPECT_EQ(state.detailGame(), game);
}
