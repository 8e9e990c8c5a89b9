/*
 * Tests how the current language is picked, which locale it formats with, how texts are looked up
 * and how counted texts take their plural forms. The plain TEST cases call the pure functions with
 * explicit languages, tags or regions. The L10nTest cases start with no current language, store a
 * raw value under "appLanguage" or set the fake system's languages and region, and only then call
 * currentLanguage(). That order matters because the first call fixes the language until
 * setCurrentLanguage replaces it. Translation tables are built per language on first lookup, and
 * isTranslationTableBuilt lets tests check which tables exist.
 */
#include "L10nFixture.h"

#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrent>
#include <numeric>

using namespace quelm;
using quelm::test::L10nTest;

namespace {

// Takes a QVariant so tests can store integers, booleans or a null value as well as strings, and
// check that none of them is read as a language.
void storeLanguage(const QVariant& value) { UserDefaults::standard().set(QStringLiteral("appLanguage"), value); }

} // namespace

// The raw values are listed in the same order as allAppLanguages(), so index i pairs each language
// with its raw value in both directions.
TEST(AppLanguageTest, RawValuesRoundTripAndNothingElseIsALanguage) {
    const QStringList raws{"en", "fr", "it", "de", "es", "pt-BR"};
    ASSERT_EQ(allAppLanguages().size(), raws.size());
    for (int i = 0; i < raws.size(); ++i) {
        EXPECT_EQ(rawValue(allAppLanguages()[i]), raws[i]);
        EXPECT_EQ(appLanguageFromRaw(raws[i]), allAppLanguages()[i]);
    }
    // Only an exact raw value names a language: different case, surrounding spaces, an underscore,
    // a region on a language that has none, and bare "pt" all give nullopt.
    for (const char* other : {"pt", "PT-BR", "pt-br", "fr-FR", "EN", " en", "en ", "", "Italian", "pt_BR"})
        EXPECT_EQ(appLanguageFromRaw(QString::fromUtf8(other)), std::nullopt) << other;
}

// The expected results read the system tags in order and take the first whose language part is
// supported, whatever its region or case. If none matches, the result is English.
TEST(AppLanguageTest, PreferredLanguageFollowsTheFirstMatchingTag) {
    struct Case {
        QStringList tags;
        AppLanguage expected;
    };
    // For example, {"zh-Hans-CN", "ko", "it-IT", "de"} gives Italian because it-IT comes before
    // de. The empty list gives English, and "" and "C" are passed over on the way to "de-AT".
    const Case cases[] = {
        {{"fr-FR"}, AppLanguage::french},
        {{"pt-PT"}, AppLanguage::portuguese},
        {{"pt-BR"}, AppLanguage::portuguese},
        {{"de-CH"}, AppLanguage::german},
        {{"ja-JP", "fr-FR"}, AppLanguage::french},
        {{"zh-Hans-CN", "ko", "it-IT", "de"}, AppLanguage::italian},
        {{"FR-ca"}, AppLanguage::french},
        {{"EN-gb", "fr-FR"}, AppLanguage::english},
        {{"es-419"}, AppLanguage::spanish},
        {{"ja-JP"}, AppLanguage::english},
        {{}, AppLanguage::english},
        {{"", "C", "de-AT"}, AppLanguage::german},
    };
    for (const Case& c : cases) EXPECT_EQ(preferredLanguage(c.tags), c.expected) << c.tags.join(',').toStdString();
}

// The stored "it" wins even though the system prefers French.
TEST_F(L10nTest, StoredChoiceWinsOverTheSystem) {
    preferSystemLanguages({"fr-FR"});
    storeLanguage(QStringLiteral("it"));
    EXPECT_EQ(currentLanguage(), AppLanguage::italian);
}

// Each value is stored in a new home, so each one is read on a fresh first use rather than after
// an earlier iteration has already fixed the language.
TEST_F(L10nTest, AnyOtherStoredValueFallsBackToTheSystem) {
    preferSystemLanguages({"de-DE"});
    for (const QVariant& stored : {QVariant(QStringLiteral("pt")), QVariant(QStringLiteral("Italian")),
                                   QVariant(QStringLiteral("FR")), QVariant(qint64(3)), QVariant(true), QVariant()}) {
        // The TempHome lasts only for this iteration, and every unusable stored value falls back
        // to the system's German.
        test::TempHome freshStart; // a home whose settings have not been read yet
        storeLanguage(stored);
        EXPECT_EQ(currentLanguage(), AppLanguage::german) << stored.toString().toStdString();
    }
}

// Once the first call has fixed Spanish, a newly stored "fr" and a system preference for German
// change nothing. Only setCurrentLanguage replaces the language.
TEST_F(L10nTest, CurrentLanguageIsMadeOnceThenOnlyReplacedExplicitly) {
    storeLanguage(QStringLiteral("es"));
    EXPECT_EQ(currentLanguage(), AppLanguage::spanish);
    storeLanguage(QStringLiteral("fr"));
    preferSystemLanguages({"de"});
    EXPECT_EQ(currentLanguage(), AppLanguage::spanish);
    setCurrentLanguage(AppLanguage::portuguese);
    EXPECT_EQ(currentLanguage(), AppLanguage::portuguese);
}

// Sixty-four concurrent first calls must all see the same language. The second pass checks that
// every thread gets the same German table object, so the table is built only once.
TEST_F(L10nTest, FirstUseFromManyThreadsGivesOneAnswer) {
    storeLanguage(QStringLiteral("de"));
    QList<int> indexes(64);
    std::iota(indexes.begin(), indexes.end(), 0);
    const QList<AppLanguage> seen = QtConcurrent::blockingMapped(indexes, [](int) { return currentLanguage(); });
    for (AppLanguage language : seen) EXPECT_EQ(language, AppLanguage::german);
    const QList<const TranslationTable*> tables =
        QtConcurrent::blockingMapped(indexes, [](int) { return &germanTranslations(); });
    for (const TranslationTable* table : tables) EXPECT_EQ(table, &germanTranslations());
}

// Each expected locale is language_REGION when the system region is in allowedRegions(language),
// and the language's first allowed region otherwise. For example, Portuguese with "DE" gives
// pt_BR, the first of BR, PT, AO, MZ. German with lowercase "ch" gives de_DE, because only "CH"
// matches.
TEST(AppLocaleTest, SystemRegionWhenAllowedElseTheLanguagesFirst) {
    struct Case {
        AppLanguage language;
        const char* region;
        const char* expected;
    };
    const Case cases[] = {
        {AppLanguage::portuguese, "PT", "pt_PT"}, {AppLanguage::portuguese, "DE", "pt_BR"},
        {AppLanguage::english, "DE", "en_US"},    {AppLanguage::spanish, "US", "es_US"},
        {AppLanguage::french, "BE", "fr_BE"},     {AppLanguage::english, "", "en_US"},
        {AppLanguage::english, "GB", "en_GB"},    {AppLanguage::german, "ch", "de_DE"},
        {AppLanguage::german, "CH", "de_CH"},     {AppLanguage::italian, "FR", "it_IT"},
        {AppLanguage::spanish, "MX", "es_MX"},    {AppLanguage::french, "CA", "fr_CA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appLocale(c.language, QString::fromUtf8(c.region)).name(), QString::fromUtf8(c.expected)) << c.region;
}

// The first entry of each list is the fallback region that the previous test expects: US, FR, IT,
// DE, ES and BR.
TEST(AppLocaleTest, RegionTablesAreThoseOfTheLanguages) {
    EXPECT_EQ(allowedRegions(AppLanguage::english), (QStringList{"US", "GB", "AU", "CA", "IE", "NZ"}));
    EXPECT_EQ(allowedRegions(AppLanguage::french), (QStringList{"FR", "BE", "CH", "CA", "LU", "MC"}));
    EXPECT_EQ(allowedRegions(AppLanguage::italian), (QStringList{"IT", "CH", "SM"}));
    EXPECT_EQ(allowedRegions(AppLanguage::german), (QStringList{"DE", "AT", "CH", "LU", "LI"}));
    EXPECT_EQ(allowedRegions(AppLanguage::spanish).size(), 21);
    EXPECT_EQ(allowedRegions(AppLanguage::spanish).first(), "ES");
    EXPECT_EQ(allowedRegions(AppLanguage::spanish).last(), "US");
    EXPECT_EQ(allowedRegions(AppLanguage::portuguese), (QStringList{"BR", "PT", "AO", "MZ"}));
}

// The texts come from the one Portuguese table, while the locale follows the system region. The
// region is read again on each appLocale() call, so changing it to "DE" switches to pt_BR straight
// away.
TEST_F(L10nTest, PortugalPreferenceGetsBrazilianTextsAndAPortugueseLocale) {
    preferSystemLanguages({"pt-PT"});
    setSystemRegion("PT");
    EXPECT_EQ(currentLanguage(), AppLanguage::portuguese);
    EXPECT_EQ(localized("Quit Quelm"), "Sair do Quelm");
    EXPECT_EQ(appLocale().name(), "pt_PT");
    setSystemRegion("DE");
    EXPECT_EQ(appLocale().name(), "pt_BR");
}

// A lookup matches the key exactly. A text differing only by case, spacing, straight instead of
// curly quotes or a trailing period, or any unknown text, comes back as it was passed.
TEST_F(L10nTest, LocalizedMissesReturnTheEnglishTextUnchanged) {
    setCurrentLanguage(AppLanguage::french);
    EXPECT_EQ(localized("Home"), "Accueil");
    EXPECT_EQ(localized("Where is “%@” now?"), "Où se trouve « %@ » maintenant ?");
    for (const char* miss :
         {"home", "HOME", "Home ", " Home", "Where is \"%@\" now?", "Quit Quelm.", "A text no screen shows", ""})
        EXPECT_EQ(localized(QString::fromUtf8(miss)), QString::fromUtf8(miss)) << miss;
}

// The short duration texts are the same in every language, including their printf placeholders.
TEST_F(L10nTest, QuitInGermanAndShortDurationsEverywhere) {
    setCurrentLanguage(AppLanguage::german);
    EXPECT_EQ(localized("Quit Quelm"), "Quelm beenden");
    for (AppLanguage language : allAppLanguages()) {
        setCurrentLanguage(language);
        EXPECT_EQ(localized("< 1 min"), "< 1 min") << rawValue(language).toStdString();
        EXPECT_EQ(localized("%ld h %02ld min"), "%ld h %02ld min") << rawValue(language).toStdString();
    }
}

// Count 1 takes "one" in every language. Count 0 takes "one" only in French and Portuguese, so
// French shows "0 jeu" but English shows "0 games". A negative count takes "other".
TEST(PluralFormTest, OneIsOneCountInMostLanguagesAndZeroTooInFrenchAndPortuguese) {
    struct Case {
        AppLanguage language;
        qint64 count;
        PluralForm form;
    };
    const Case cases[] = {
        {AppLanguage::english, 1, PluralForm::one},    {AppLanguage::english, 0, PluralForm::other},
        {AppLanguage::english, 2, PluralForm::other},  {AppLanguage::english, 21, PluralForm::other},
        {AppLanguage::german, 1, PluralForm::one},     {AppLanguage::german, 0, PluralForm::other},
        {AppLanguage::italian, 1, PluralForm::one},    {AppLanguage::spanish, 0, PluralForm::other},
        {AppLanguage::french, 0, PluralForm::one},     {AppLanguage::french, 1, PluralForm::one},
        {AppLanguage::french, 2, PluralForm::other},   {AppLanguage::portuguese, 0, PluralForm::one},
        {AppLanguage::portuguese, 1, PluralForm::one}, {AppLanguage::portuguese, 323, PluralForm::other},
        {AppLanguage::english, -1, PluralForm::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pluralForm(c.language, c.count), c.form) << rawValue(c.language).toStdString() << " " << c.count;
}

// The shown forms keep their "%ld"; only the words around it change with the count.
TEST_F(L10nTest, CountedTextsTakeTheFormOfTheirCount) {
    struct Case {
        AppLanguage language;
        const char* key;
        qint64 count;
        const char* shown;
    };
    const Case cases[] = {
        {AppLanguage::english, "%ld consoles", 1, "%ld console"},
        {AppLanguage::english, "%ld consoles", 2, "%ld consoles"},
        {AppLanguage::english, "%ld tool(s) missing to build.", 6, "%ld tools missing to build."},
        {AppLanguage::english, "%ld new game(s) found", 323, "%ld new games found"},
        {AppLanguage::english, "%ld new game(s) found", 1, "%ld new game found"},
        {AppLanguage::english, "%ld items moved. These couldn't be: %@", 1, "%ld item moved. These couldn't be: %@"},
        {AppLanguage::english, "%ld emulators found on your Mac", 3, "%ld emulators found on your computer"},
        {AppLanguage::german, "%ld consoles", 1, "%ld Konsole"},
        {AppLanguage::german, "%ld consoles", 0, "%ld Konsolen"},
        {AppLanguage::french, "%ld new game(s) found", 0, "%ld nouveau jeu trouvé"},
        {AppLanguage::french, "%ld new game(s) found", 323, "%ld nouveaux jeux trouvés"},
        {AppLanguage::italian, "%ld update(s) available", 1, "%ld aggiornamento disponibile"},
        {AppLanguage::spanish, "%ld tool(s) missing to build.", 6, "Faltan %ld herramientas para compilar."},
        {AppLanguage::portuguese, "%ld games", 0, "%ld jogo"},
        // A text without counted forms is its plain translation.
        {AppLanguage::german, "Quit Quelm", 2, "Quelm beenden"},
        {AppLanguage::english, "Show in Finder", 1, "Show in Files"},
    };
    // Each case sets its own language, so cases in different languages can sit side by side in one
    // table.
    for (const Case& c : cases) {
        setCurrentLanguage(c.language);
        EXPECT_EQ(localizedCount(c.key, c.count), QString::fromUtf8(c.shown))
            << rawValue(c.language).toStdString() << " " << c.key << " " << c.count;
    }
}

// A sentence with two counts takes each count's form: "1 game and 3 emulators", and in French 0 takes
// the singular too.
TEST_F(L10nTest, ATextWithTwoCountsTakesTheFormOfEach) {
    // This key holds two counts, so its counted forms hold one form for each count's plural form.
    const char* key = "Done: %ld games and %ld emulators found in the folder.";
    struct Case {
        AppLanguage language;
        qint64 games, emulators;
        const char* shown;
    };
    const Case cases[] = {
        {AppLanguage::english, 1, 1, "Done: 1 game and 1 emulator found in the folder."},
        {AppLanguage::english, 1, 3, "Done: 1 game and 3 emulators found in the folder."},
        {AppLanguage::english, 12, 1, "Done: 12 games and 1 emulator found in the folder."},
        {AppLanguage::english, 0, 0, "Done: 0 games and 0 emulators found in the folder."},
        {AppLanguage::german, 1, 2, "Fertig: 1 Spiel und 2 Emulatoren im Ordner gefunden."},
        {AppLanguage::french, 0, 2, "Terminé : 0 jeu et 2 émulateurs trouvés dans le dossier."},
        {AppLanguage::portuguese, 5, 1, "Pronto: 5 jogos e 1 emulador encontrados na pasta."},
    };
    for (const Case& c : cases) {
        setCurrentLanguage(c.language);
        // localizedCount picks the words for both counts but leaves the "%ld" placeholders, which
        // format then fills with the same two numbers.
        EXPECT_EQ(format(localizedCount(key, c.games, c.emulators), c.games, c.emulators), QString::fromUtf8(c.shown))
            << rawValue(c.language).toStdString();
    }
    // A text with one count asked for two forms, or the other way round, is its plain translation.
    setCurrentLanguage(AppLanguage::german);
    // "%ld consoles" has one count, so asking for two counts gives its plain German translation
    // instead of a counted form.
    EXPECT_EQ(localizedCount("%ld consoles", 1, 1), "%ld Konsolen");
    // Likewise, a two-count key asked for with a single count gives the same text as
    // localized(key).
    EXPECT_EQ(localizedCount(key, 1), localized(key));
}

// The state of every table is recorded before English is first used, so the test can show that
// only the English table is built.
TEST_F(L10nTest, EnglishShowsThisSystemsWordsAndBuildsOnlyItsOwnTable) {
    QList<bool> before;
    // A snapshot is needed because earlier tests in the same process may already have built some
    // tables.
    for (AppLanguage language : allAppLanguages()) before.append(isTranslationTableBuilt(language));
    setCurrentLanguage(AppLanguage::english);
    EXPECT_EQ(localized("Home"), "Home");
    EXPECT_EQ(localized("Quit Quelm"), "Quit Quelm");
    // The key stays the text as written; what is shown names this system's things.
    EXPECT_EQ(localized("Show in Finder"), "Show in Files");
    EXPECT_EQ(localized("%ld emulators found on your Mac"), "%ld emulators found on your computer");
    // The English table holds only the texts shown differently from their keys; "Home" falls
    // through as a miss.
    EXPECT_FALSE(translations(AppLanguage::english).contains("Home")); // only the texts shown otherwise
    // The loop starts at 1 because index 0 is English, whose table this test builds.
    for (int i = 1; i < allAppLanguages().size(); ++i)
        EXPECT_EQ(isTranslationTableBuilt(allAppLanguages()[i]), before[i]);
    EXPECT_TRUE(isTranslationTableBuilt(AppLanguage::english));
}

// Each table is compared with its state before the lookup, not with false, because earlier tests
// in the same process may have built it.
TEST_F(L10nTest, ALookupBuildsOnlyItsOwnLanguagesTable) {
    // Each test runs in its own process under ctest; when run together, earlier tests may have built some.
    QList<bool> before;
    for (AppLanguage language : allAppLanguages()) before.append(isTranslationTableBuilt(language));
    setCurrentLanguage(AppLanguage::italian);
    EXPECT_EQ(localized("Oops"), "Ops");
    EXPECT_TRUE(isTranslationTableBuilt(AppLanguage::italian));
    for (int i = 0; i < allAppLanguages().size(); ++i) {
        if (allAppLanguages()[i] != AppLanguage::italian) {
            EXPECT_EQ(isTranslationTableBuilt(allAppLanguages()[i]), before[i]);
        }
    }
    // Switching keeps the old table and builds the new one.
    setCurrentLanguage(AppLanguage::spanish);
    // Switching to Spanish builds its table while keeping the Italian one, so both stay built
    // afterwards.
    EXPECT_EQ(localized("Oops"), "Uy");
    EXPECT_TRUE(isTranslationTableBuilt(AppLanguage::italian));
    EXPECT_TRUE(isTranslationTableBuilt(AppLanguage::spanish));
}
