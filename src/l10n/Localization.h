#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace quelm {

// The interface languages, in the order the settings list them.
enum class AppLanguage { english, french, italian, german, spanish, portuguese };

// "en", "fr", "it", "de", "es", "pt-BR".
QString rawValue(AppLanguage language);
// Exactly one of the six raw values (case-sensitive); nothing for any other text ("pt", "PT-BR", "fr-FR").
std::optional<AppLanguage> appLanguageFromRaw(const QString& raw);
// All six, in case order.
const QList<AppLanguage>& allAppLanguages();
// The regions a language's formatting locale may use, first one the default.
const QStringList& allowedRegions(AppLanguage language);

// The interface language of the process. Made once on first use (thread-safe): the stored
// "appLanguage" choice when it is one of the six raw values, else preferredLanguage(). Made again
// only when the standard settings are replaced (another home folder).
AppLanguage currentLanguage();
// Replaces the current language (main thread). The next lookup uses it.
void setCurrentLanguage(AppLanguage language);

// The language the system's preferred-language list (SystemLocale) suggests; english when nothing matches.
AppLanguage preferredLanguage();
// The same rule over a given list of language tags ("fr-FR", "en-US", ...).
AppLanguage preferredLanguage(const QStringList& languageTags);

// The formatting locale of the current language: "<2 letters>_<region>" with the system's region when
// the language allows it, else the language's first allowed region.
QLocale appLocale();
// The same rule for a given language and region code ("FR", "US", or empty).
QLocale appLocale(AppLanguage language, const QString& systemRegion);

// The text in the current language as this system shows it; the English text itself when it has no
// translation. English has a table too: the texts whose words name things of another system are shown in
// this system's words ("Show in Finder" reads "Show in Files"); the key stays the English text as written.
// Exact, case-sensitive lookup of the whole text.
QString localized(const QString& text);
// The same for a UTF-8 text.
inline QString localized(const char* text) { return localized(QString::fromUtf8(text)); }

// The form a counted text takes. English, German, Italian and Spanish take `one` for 1 only; French and
// Brazilian Portuguese for 0 and 1 ("0 console", "0 jogo"); every other count takes `other`.
enum class PluralForm { one, other };
PluralForm pluralForm(AppLanguage language, qint64 count);

// A counted text in the current language, in the form its count takes: "%ld consoles" reads
// "%ld console" for 1 and "%ld Konsolen" for 3 in German. The caller fills the placeholders as for
// localized(text). A text without counted forms is looked up as by localized(text).
QString localizedCount(const QString& text, qint64 count);
inline QString localizedCount(const char* text, qint64 count) { return localizedCount(QString::fromUtf8(text), count); }
// The same for a text with two counts, in the form both take: "Done: %ld games and %ld emulators found
// in the folder." reads "Done: 1 game and 3 emulators…" for 1 and 3.
QString localizedCount(const QString& text, qint64 first, qint64 second);
inline QString localizedCount(const char* text, qint64 first, qint64 second) {
    return localizedCount(QString::fromUtf8(text), first, second);
}

using TranslationTable = QHash<QString, QString>;
using TranslationPair = std::pair<QString, QString>;

// The five tables, each built on its first use only.
const TranslationTable& frenchTranslations();
const TranslationTable& italianTranslations();
const TranslationTable& germanTranslations();
const TranslationTable& spanishTranslations();
const TranslationTable& portugueseTranslations();

// The table of a language (for english, the texts shown otherwise on this system).
const TranslationTable& translations(AppLanguage language);

// The English texts of the tables, in table order.
const QStringList& translationKeys();

// The list a language's table is filled from, in order: the language's translation file when the
// program carries one, else the built-in rows. Read afresh on every call (for checks, not lookups).
QList<TranslationPair> translationPairs(AppLanguage language);
// True when the program carries the translation file of a (translated) language.
bool hasTranslationFile(AppLanguage language);
// The resource path of a language's translation file (":/l10n/translations/<raw>.tsv").
QString translationFilePath(AppLanguage language);
// The rows that every table carries even without its file: key, then fr, it, de, es, pt-BR.
struct TellingRow {
    const char* key;
    const char* french;
    const char* italian;
    const char* german;
    const char* spanish;
    const char* portuguese;
};
const QList<TellingRow>& tellingRows();
QString tellingTranslation(const TellingRow& row, AppLanguage language);

// The counted forms of a language, read afresh from the program's ":/l10n/plurals/<raw>.tsv" (for
// checks, not lookups): the key, then its forms. A text with one count has two, for `one` and `other`;
// a text with two counts has four, the first count's form then the second's: one·one, one·other,
// other·one, other·other.
struct CountedForms {
    QString key;
    QStringList forms;
};
QList<CountedForms> countedForms(AppLanguage language);

// Whether a language's table has been built in this process.
bool isTranslationTableBuilt(AppLanguage language);

// A first guess at a table's size, which grows past it (the translation tests count the keys).
inline constexpr int kTranslationCount = 1206;

} // namespace quelm
