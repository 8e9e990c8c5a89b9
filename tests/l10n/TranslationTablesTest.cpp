#include "L10nFixture.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// The keys of src/l10n/keys.txt: one more for each new key. (Kept here rather than in the widely included
// Localization.h, whose every change builds the whole program again.)
constexpr int kTranslationKeyCount = 1297;

// The placeholders of a text in order. A "%" that starts none of the known placeholders is listed as
// itself with the character after it, so a stray one shows up as a difference.
QStringList placeholders(const QString& text) {
    static const QStringList known{"%%", "%02ld", "%ld", "%d", "%@"};
    QStringList found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) continue;
        bool matched = false;
        for (const QString& token : known) {
            if (QStringView(text).mid(i).startsWith(token)) {
                found.append(token);
                i += token.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched) found.append(text.mid(i, 2));
    }
    return found;
}

QList<AppLanguage> translatedLanguages() {
    return {AppLanguage::french, AppLanguage::italian, AppLanguage::german, AppLanguage::spanish,
            AppLanguage::portuguese};
}

} // namespace

TEST(TranslationKeysTest, KeysAreTheTableOrderWithoutRepeats) {
    const QStringList& keys = translationKeys();
    ASSERT_EQ(keys.size(), kTranslationKeyCount);
    EXPECT_EQ(keys.first(), "Home");
    EXPECT_TRUE(keys.contains("Quit Quelm"));
    EXPECT_EQ(keys.last(), "Press Return to close this window.") << "the key list is read to its end";
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    for (const QString& key : keys) EXPECT_EQ(key, key.trimmed()) << "blank around " << key.toStdString();
}

TEST(PlaceholderTest, PlaceholdersAreReadInOrder) {
    EXPECT_EQ(placeholders("%ld h %02ld min"), (QStringList{"%ld", "%02ld"}));
    EXPECT_EQ(placeholders("Downloading… %ld%%"), (QStringList{"%ld", "%%"}));
    EXPECT_EQ(placeholders("“%@” (%d)"), (QStringList{"%@", "%d"}));
    EXPECT_EQ(placeholders("50 % off"), (QStringList{"% "}));
    EXPECT_EQ(placeholders("no placeholder"), QStringList{});
}

class TranslationTableTest : public ::testing::TestWithParam<AppLanguage> {};

TEST_P(TranslationTableTest, TellingRowsAreInTheTable) {
    const AppLanguage language = GetParam();
    const TranslationTable& table = translations(language);
    for (const TellingRow& row : tellingRows()) {
        const QString key = QString::fromUtf8(row.key);
        ASSERT_TRUE(table.contains(key)) << key.toStdString();
        EXPECT_EQ(table.value(key), tellingTranslation(row, language)) << key.toStdString();
    }
}

TEST_P(TranslationTableTest, EveryKeyInOrderWithItsPlaceholders) {
    const AppLanguage language = GetParam();
    if (!hasTranslationFile(language))
        GTEST_SKIP() << "no translation file " << translationFilePath(language).toStdString() << " yet";

    const QList<TranslationPair> pairs = translationPairs(language);
    const QStringList& keys = translationKeys();
    EXPECT_EQ(pairs.size(), keys.size());

    QSet<QString> seen;
    const qsizetype common = std::min(pairs.size(), keys.size());
    int reported = 0;
    for (qsizetype i = 0; i < common; ++i) {
        const auto& [key, translation] = pairs[i];
        if (key != keys[i]) {
            ADD_FAILURE() << "line " << i + 1 << ": key \"" << key.toStdString() << "\", expected \""
                          << keys[i].toStdString() << "\"";
            if (++reported > 10) break;
            continue;
        }
        EXPECT_FALSE(seen.contains(key)) << "repeated key \"" << key.toStdString() << "\"";
        seen.insert(key);
        EXPECT_FALSE(translation.trimmed().isEmpty()) << "empty translation of \"" << key.toStdString() << "\"";
        EXPECT_EQ(placeholders(translation), placeholders(key))
            << "\"" << key.toStdString() << "\" -> \"" << translation.toStdString() << "\"";
    }

    // The table holds every pair.
    EXPECT_EQ(translations(language).size(), kTranslationKeyCount);
}

TEST_P(TranslationTableTest, TellingRowsOfTheFileAreAsGiven) {
    const AppLanguage language = GetParam();
    if (!hasTranslationFile(language))
        GTEST_SKIP() << "no translation file " << translationFilePath(language).toStdString() << " yet";
    const QList<TranslationPair> pairs = translationPairs(language);
    QHash<QString, QString> byKey;
    for (const auto& [key, translation] : pairs) byKey.insert(key, translation);
    for (const TellingRow& row : tellingRows())
        EXPECT_EQ(byKey.value(QString::fromUtf8(row.key)), tellingTranslation(row, language)) << row.key;
}

TEST_P(TranslationTableTest, TheNamedTableIsTheLanguagesTable) {
    const AppLanguage language = GetParam();
    const TranslationTable* named = nullptr;
    switch (language) {
    case AppLanguage::french: named = &frenchTranslations(); break;
    case AppLanguage::italian: named = &italianTranslations(); break;
    case AppLanguage::german: named = &germanTranslations(); break;
    case AppLanguage::spanish: named = &spanishTranslations(); break;
    case AppLanguage::portuguese: named = &portugueseTranslations(); break;
    case AppLanguage::english: break;
    }
    EXPECT_EQ(named, &translations(language));
    EXPECT_TRUE(isTranslationTableBuilt(language));
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationTableTest, ::testing::ValuesIn(translatedLanguages()),
                         [](const ::testing::TestParamInfo<AppLanguage>& info) {
                             return rawValue(info.param).remove(QLatin1Char('-')).toStdString();
                         });

// The counted forms: every language gives the same keys of the key list, in its order, and both forms keep
// the key's placeholders; no form names another system's things.
TEST(CountedFormsTest, EveryLanguageCountsTheSameKeysWithTheirPlaceholders) {
    static const QRegularExpression foreign(QStringLiteral("[⌘⌥⌃⇧]|\\bFinder\\b|\\bMacs?\\b|macOS|Homebrew"));
    const QStringList& keys = translationKeys();
    QStringList englishKeys;
    for (const CountedForms& row : countedForms(AppLanguage::english)) englishKeys << row.key;
    ASSERT_FALSE(englishKeys.isEmpty());
    for (AppLanguage language : allAppLanguages()) {
        const std::string raw = rawValue(language).toStdString();
        QStringList counted;
        qsizetype last = -1;
        for (const CountedForms& row : countedForms(language)) {
            counted << row.key;
            const qsizetype at = keys.indexOf(row.key);
            EXPECT_GT(at, last) << raw << ": not a key or out of order: " << row.key.toStdString();
            last = std::max(last, at);
            // Two forms for a text with one count, four (each count's form) for a text with two.
            EXPECT_TRUE(row.forms.size() == 2 || (row.forms.size() == 4 && row.key.count(QLatin1String("%ld")) == 2))
                << raw << ": " << row.key.toStdString();
            for (const QString& form : row.forms) {
                EXPECT_EQ(placeholders(form), placeholders(row.key)) << raw << ": \"" << form.toStdString() << "\"";
                EXPECT_FALSE(foreign.match(form).hasMatch()) << raw << ": \"" << form.toStdString() << "\"";
            }
        }
        EXPECT_EQ(counted, englishKeys) << raw;
    }
}

// Every text that counts things takes the form of its count, in every language: a key with a count
// ("%ld") has its two forms in all six plural tables unless its number counts no things (a unit, a code,
// a percentage, a step, a total in brackets); and no text shown, counted form or plain translation,
// writes both forms at once with bracketed endings ("jouable(s)", "jeu(x)", "Datei(en)").
TEST(CountedFormsTest, EveryTextThatCountsThingsHasItsFormsInEveryLanguage) {
    static const QSet<QString> countsNoThings{
        QStringLiteral("%ld byte"), // the singular of "%ld bytes", chosen by its caller
        QStringLiteral("%ld h %02ld min"),
        QStringLiteral("%ld min"),
        QStringLiteral("Closes by itself in %ld s, no need to press ⌘Q"),
        QStringLiteral("Downloading… %ld%%"),
        QStringLiteral("Install all (%ld)"),
        QStringLiteral("Moving… %ld / %ld"),
        QStringLiteral("Quelm's report service didn't accept it (error %ld). You can try again, or send it by Mail."),
        QStringLiteral("See all changes (%ld)"),
        QStringLiteral("Step %ld/%ld · %@"),
        QStringLiteral("The build failed (code %ld). Check the log."),
        QStringLiteral("Try Homebrew for %ld of them"),
        QStringLiteral("Update v%ld"),
    };
    static const QRegularExpression bracketedEnding(QStringLiteral("\\w\\((?:s|x|es|e|n|en|i|a|o|as|os|er|nen)\\)"));
    QSet<QString> counted;
    for (const CountedForms& row : countedForms(AppLanguage::english)) counted.insert(row.key);
    int countingKeys = 0;
    for (const QString& key : translationKeys()) {
        if (!key.contains(QLatin1String("%ld")) || countsNoThings.contains(key)) continue;
        ++countingKeys;
        EXPECT_TRUE(counted.contains(key)) << "no counted forms: " << key.toStdString();
    }
    for (const QString& key : countsNoThings) EXPECT_TRUE(translationKeys().contains(key)) << key.toStdString();
    EXPECT_GE(countingKeys, 30);
    for (AppLanguage language : allAppLanguages()) {
        const std::string raw = rawValue(language).toStdString();
        for (const CountedForms& row : countedForms(language))
            for (const QString& form : row.forms)
                EXPECT_FALSE(bracketedEnding.match(form).hasMatch()) << raw << ": \"" << form.toStdString() << "\"";
        const TranslationTable& table = translations(language);
        for (const QString& key : translationKeys()) {
            if (counted.contains(key)) continue; // shown only in its counted forms
            const QString shown = table.value(key, key);
            EXPECT_FALSE(bracketedEnding.match(shown).hasMatch()) << raw << ": \"" << shown.toStdString() << "\"";
        }
    }
}

// No text shown on this system names another system's things: no Command, Option or Control glyph as a
// key name, no Finder, Mac, macOS, Homebrew, Xcode, Dock, iPhone or iPad, and no System Settings by its
// name in any language. The English texts are walked as shown (through the English table), the others in
// their tables. Only the native Switch build's options are left out: a system without the build's tool
// chain never shows them (the window's walk of its screens, LinuxWordsTest, checks that).
TEST(ShownWordsTest, NoTextNamesAnotherSystemsThings) {
    static const QRegularExpression foreign(
        QStringLiteral("[⌘⌥⌃⇧]|\\bFinder\\b|\\bMacs?\\b|macOS|Homebrew|\\bbrew\\b|Xcode|\\bDock\\b|iPhone|iPad|"
                       // the Mac's mail program by its name, and its script files' extension
                       "(?<![-\\w@.])Mail\\b|\\.command\\b|"
                       "System Settings|Réglages Système|Impostazioni di Sistema|Systemeinstellungen|"
                       "Ajustes del Sistema|Ajustes do Sistema"));
    const QSet<QString> buildOptions{
        QStringLiteral("iPhone / iPad (.ipa)"),
        QStringLiteral("FPS counter on the iPhone"),
        QStringLiteral("Put the .ipa on your iPhone with a sideloading tool (AltStore, Sideloadly…). iPhone 15 Pro or "
                       "newer, iOS 26 or later."),
    };
    for (const QString& key : buildOptions) EXPECT_TRUE(translationKeys().contains(key)) << key.toStdString();
    int walked = 0;
    for (AppLanguage language : allAppLanguages()) {
        const TranslationTable& table = translations(language);
        for (const QString& key : translationKeys()) {
            if (buildOptions.contains(key)) {
                ++walked;
                continue;
            }
            const QString shown = table.value(key, key);
            ++walked;
            const QRegularExpressionMatch match = foreign.match(shown);
            EXPECT_FALSE(match.hasMatch()) << rawValue(language).toStdString() << ": \"" << shown.toStdString()
                                           << "\" names \"" << match.captured(0).toStdString() << "\"";
        }
    }
    EXPECT_EQ(walked, kTranslationKeyCount * allAppLanguages().size());
}

// The English table holds only texts of the key list, in its order, with their placeholders.
TEST(ShownWordsTest, TheEnglishTableFollowsTheKeys) {
    ASSERT_TRUE(hasTranslationFile(AppLanguage::english));
    const QList<TranslationPair> pairs = translationPairs(AppLanguage::english);
    const QStringList& keys = translationKeys();
    qsizetype last = -1;
    for (const auto& [key, shown] : pairs) {
        const qsizetype at = keys.indexOf(key);
        ASSERT_GE(at, 0) << "not a key: " << key.toStdString();
        EXPECT_GT(at, last) << "out of order: " << key.toStdString();
        last = at;
        EXPECT_NE(shown, key) << "the same as its key: " << key.toStdString();
        EXPECT_EQ(placeholders(shown), placeholders(key)) << key.toStdString();
    }
}
