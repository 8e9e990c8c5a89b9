/*
 * Keeps the process's interface language and answers translated texts in it. currentLanguage()
 * caches the chosen language in one atomic word tagged with the settings store's number, and
 * remakes it under a mutex when that store changes; setCurrentLanguage() overwrites the word. Each
 * language's translation table and counted-form table is built a single time, on first lookup,
 * under std::call_once. They are read from resource files, with the built-in rows used when a
 * translation file is absent. localized() and localizedCount() read these tables for the current
 * language, and appLocale() pairs the language with one of its allowed regions.
 */
#include "l10n/Localization.h"
#include "l10n/LanguageNames.h"

#include "platform/RawValues.h"
#include "platform/SystemLocale.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace quelm {

namespace {

// Must equal the number of AppLanguage cases: the slot arrays and the region table are indexed by
// the enum's integer value.
constexpr int kLanguageCount = 6;

// Relies on the enum's declaration order, english 0 through portuguese 5.
int indexOf(AppLanguage language) { return static_cast<int>(language); }

// ---- The current language ----

// The language together with the settings it was made for: the standard settings store's number in the
// upper bits, the language's index + 1 in the low byte; 0 while not yet made. A language made for
// settings that have since been replaced (another home folder) is made again on its next use.
std::atomic<quint64> gCurrentLanguage{0};

// Example: french (index 1) with settings number 3 gives (3 << 8) | 2 = 770. The +1 keeps every
// made entry nonzero, so 0 can still mean not yet made.
quint64 languageEntry(AppLanguage language, quint64 settings) {
    return (settings << 8) | quint64(indexOf(language) + 1);
}
// A function-local static exists before its first use from any thread; this mutex serialises
// remaking and replacing the current language.
QMutex& currentLanguageMutex() {
    static QMutex mutex;
    return mutex;
}

// A stored choice that is not exactly one of the six raw values falls through to the system's
// preferred languages.
AppLanguage initialLanguage() {
    if (const auto stored = UserDefaults::standard().string(QStringLiteral("appLanguage"))) {
        if (const auto language = appLanguageFromRaw(*stored)) return *language;
    }
    return preferredLanguage();
}

// ---- Tables ----

struct TableSlot {
    // once guards the single build of table; built is set after the build, so
    // isTranslationTableBuilt can report it without going through call_once.
    std::once_flag once;
    TranslationTable table;
    std::atomic<bool> built{false};
};

// Built at first call and indexed by indexOf(language); the slots live until the process ends, so
// returned table references stay valid.
std::array<TableSlot, kLanguageCount>& tableSlots() {
    static std::array<TableSlot, kLanguageCount> slots;
    return slots;
}

// Splits a translation file into its pairs. Lines without a tab are not pairs and are skipped; a
// line break of either convention ends a line.
QList<TranslationPair> parsePairs(const QByteArray& data) {
    QList<TranslationPair> pairs;
    pairs.reserve(kTranslationCount);
    const QString text = QString::fromUtf8(data);
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        // Only the first tab splits the line: the key is what precedes it and the translation is
        // everything after it, later tabs included. Example: "Home\tAccueil" gives ("Home",
        // "Accueil"), and "\tX" gives an empty key.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        pairs.append({line.left(tab).toString(), line.mid(tab + 1).toString()});
    }
    return pairs;
}

std::optional<QByteArray> readResource(const QString& path) {
    QFile file(path);
    // A missing or unreadable resource gives nothing, so callers can tell an absent file from an
    // empty one.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void buildTable(AppLanguage language, TranslationTable& table) {
    // Reads the pairs afresh; tableFor runs this once per language.
    const QList<TranslationPair> pairs = translationPairs(language);
    table.reserve(kTranslationCount);
    for (const auto& [key, translation] : pairs) {
        // An empty translation would blank the text on screen: the English text is shown instead.
        // A repeated key keeps its first translation.
        if (translation.isEmpty() || table.contains(key)) continue;
        table.insert(key, translation);
    }
}

const TranslationTable& tableFor(AppLanguage language) {
    TableSlot& slot = tableSlots()[indexOf(language)];
    // call_once builds the table once even when threads race, and later callers get the same table
    // without locking. If the build throws, the flag stays unset and the next call tries again.
    // The release store pairs with the acquire load in isTranslationTableBuilt.
    std::call_once(slot.once, [&] {
        buildTable(language, slot.table);
        slot.built.store(true, std::memory_order_release);
    });
    return slot.table;
}

// The counted forms of each language, made on first use like the tables.
struct PluralSlot {
    std::once_flag once;
    QHash<QString, QStringList> forms; // two forms for one count, four for two
};

std::array<PluralSlot, kLanguageCount>& pluralSlots() {
    static std::array<PluralSlot, kLanguageCount> slots;
    return slots;
}

const QHash<QString, QStringList>& pluralsFor(AppLanguage language) {
    PluralSlot& slot = pluralSlots()[indexOf(language)];
    // Filled once per language from the plurals resource; the number of forms is not checked here
    // but by each localizedCount overload.
    std::call_once(slot.once, [&] {
        for (const CountedForms& row : countedForms(language)) {
            // A row missing a form shows the plain translation rather than a blank.
            const bool whole =
                std::none_of(row.forms.begin(), row.forms.end(), [](const QString& f) { return f.isEmpty(); });
            // A later row with a key already taken is dropped, so the first complete row for a key
            // wins.
            if (!whole || slot.forms.contains(row.key)) continue;
            slot.forms.insert(row.key, row.forms);
        }
    });
    return slot.forms;
}

} // namespace

// ---- AppLanguage ----

QString languageOwnName(AppLanguage language) {
    switch (language) {
    case AppLanguage::english: return QStringLiteral("English");
    case AppLanguage::french: return QStringLiteral("Français");
    case AppLanguage::italian: return QStringLiteral("Italiano");
    case AppLanguage::german: return QStringLiteral("Deutsch");
    case AppLanguage::spanish: return QStringLiteral("Español");
    case AppLanguage::portuguese: return QStringLiteral("Português (Brasil)");
    }
    // Reached only for a value outside the enum's cases, which gives an empty string.
    return {};
}

namespace {
// Pairs each language with its raw value; rawValue and appLanguageFromRaw both search this one
// table.
constexpr RawName<AppLanguage> kAppLanguageNames[] = {
    {AppLanguage::english, u"en"}, {AppLanguage::french, u"fr"},  {AppLanguage::italian, u"it"},
    {AppLanguage::german, u"de"},  {AppLanguage::spanish, u"es"}, {AppLanguage::portuguese, u"pt-BR"},
};
} // namespace

QString rawValue(AppLanguage language) { return rawValueIn(kAppLanguageNames, language, u"en"); }

std::optional<AppLanguage> appLanguageFromRaw(const QString& raw) { return fromRawValueIn(kAppLanguageNames, raw); }

const QList<AppLanguage>& allAppLanguages() {
    static const QList<AppLanguage> all{AppLanguage::english, AppLanguage::french,  AppLanguage::italian,
                                        AppLanguage::german,  AppLanguage::spanish, AppLanguage::portuguese};
    return all;
}

const QStringList& allowedRegions(AppLanguage language) {
    // One list per language, in enum order, with the default region first. CA, CH, LU and US
    // appear under more than one language, so the same system region can be kept with several
    // languages.
    static const std::array<QStringList, kLanguageCount> regions{
        QStringList{"US", "GB", "AU", "CA", "IE", "NZ"},
        QStringList{"FR", "BE", "CH", "CA", "LU", "MC"},
        QStringList{"IT", "CH", "SM"},
        QStringList{"DE", "AT", "CH", "LU", "LI"},
        QStringList{"ES", "MX", "AR", "CO", "CL", "PE", "VE", "EC", "GT", "CU", "BO",
                    "DO", "HN", "PY", "SV", "NI", "CR", "PA", "UY", "PR", "US"},
        QStringList{"BR", "PT", "AO", "MZ"},
    };
    return regions[indexOf(language)];
}

// ---- Current and preferred language ----

AppLanguage currentLanguage() {
    const quint64 settings = UserDefaults::standard().instanceNumber();
    const auto isCurrent = [settings](quint64 entry) { return entry != 0 && (entry >> 8) == settings; };
    // Double-checked: the lock-free load serves the usual case. Only an entry that is empty or
    // tagged with another settings number takes the mutex, and it is checked again there, so
    // racing threads make it once.
    quint64 entry = gCurrentLanguage.load(std::memory_order_acquire);
    if (!isCurrent(entry)) {
        QMutexLocker lock(&currentLanguageMutex());
        entry = gCurrentLanguage.load(std::memory_order_acquire);
        if (!isCurrent(entry)) {
            entry = languageEntry(initialLanguage(), settings);
            gCurrentLanguage.store(entry, std::memory_order_release);
        }
    }
    // Decodes the low byte. Example: 770 & 0xff = 2, and 2 − 1 = 1, which is french.
    return static_cast<AppLanguage>(int(entry & 0xff) - 1);
}

void setCurrentLanguage(AppLanguage language) {
    // Tags the entry with the present settings number so currentLanguage accepts it as it is.
    // Taking the mutex orders this store against a concurrent remake.
    QMutexLocker lock(&currentLanguageMutex());
    gCurrentLanguage.store(languageEntry(language, UserDefaults::standard().instanceNumber()),
                           std::memory_order_release);
}

AppLanguage preferredLanguage() { return preferredLanguage(SystemLocale::shared().preferredLanguages()); }

// Tags are lowercased and compared by their first two letters with each language's raw value, and
// the first tag in list order that matches decides. Example: ["ja-JP", "pt-PT"] gives portuguese,
// because "pt-pt" starts with "pt".
AppLanguage preferredLanguage(const QStringList& languageTags) {
    for (const QString& original : languageTags) {
        const QString tag = original.toLower();
        if (tag.startsWith(QLatin1String("en"))) return AppLanguage::english;
        for (AppLanguage language : allAppLanguages()) {
            if (tag.startsWith(rawValue(language).left(2))) return language;
        }
    }
    return AppLanguage::english;
}

// ---- Locale ----

QLocale appLocale() { return appLocale(currentLanguage(), SystemLocale::shared().region()); }

QLocale appLocale(AppLanguage language, const QString& systemRegion) {
    const QStringList& allowed = allowedRegions(language);
    // Example: french with "BE" gives fr_BE, and with "US" it gives fr_FR. Portuguese uses "pt",
    // so "BR" gives pt_BR. An empty region is in no list and takes the default.
    const QString region = allowed.contains(systemRegion) ? systemRegion : allowed.first();
    return QLocale(rawValue(language).left(2) + QLatin1Char('_') + region);
}

// ---- Lookup ----

QString localized(const QString& text) {
    // A text absent from the table comes back unchanged; this includes a text whose translation
    // was blank and was skipped at build time.
    const TranslationTable& table = tableFor(currentLanguage());
    const auto it = table.constFind(text);
    return it == table.constEnd() ? text : it.value();
}

// Example: French 0 → one and 2 → other; English 0 → other. A negative count takes other in every
// language.
PluralForm pluralForm(AppLanguage language, qint64 count) {
    switch (language) {
    case AppLanguage::french:
    case AppLanguage::portuguese: return count == 0 || count == 1 ? PluralForm::one : PluralForm::other;
    case AppLanguage::english:
    case AppLanguage::italian:
    case AppLanguage::german:
    case AppLanguage::spanish: break;
    }
    return count == 1 ? PluralForm::one : PluralForm::other;
}

QString localizedCount(const QString& text, qint64 count) {
    const AppLanguage language = currentLanguage();
    const auto& forms = pluralsFor(language);
    const auto it = forms.constFind(text);
    // A key with the wrong number of forms for this overload, such as four forms asked with one
    // count, falls back to the plain lookup.
    if (it == forms.constEnd() || it->size() != 2) return localized(text);
    return (*it)[pluralForm(language, count) == PluralForm::one ? 0 : 1];
}

QString localizedCount(const QString& text, qint64 first, qint64 second) {
    const AppLanguage language = currentLanguage();
    const auto& forms = pluralsFor(language);
    const auto it = forms.constFind(text);
    if (it == forms.constEnd() || it->size() != 4) return localized(text);
    const int firstForm = pluralForm(language, first) == PluralForm::one ? 0 : 1;
    const int secondForm = pluralForm(language, second) == PluralForm::one ? 0 : 1;
    // The index 2·first + second picks one·one, one·other, other·one or other·other. Example:
    // English with 1 and 3 gives 2·0 + 1 = 1, the one·other form.
    return (*it)[2 * firstForm + secondForm];
}

// Each accessor builds its table on first call through tableFor and shares it with translations().
const TranslationTable& frenchTranslations() { return tableFor(AppLanguage::french); }
const TranslationTable& italianTranslations() { return tableFor(AppLanguage::italian); }
const TranslationTable& germanTranslations() { return tableFor(AppLanguage::german); }
const TranslationTable& spanishTranslations() { return tableFor(AppLanguage::spanish); }
const TranslationTable& portugueseTranslations() { return tableFor(AppLanguage::portuguese); }
const TranslationTable& translations(AppLanguage language) { return tableFor(language); }

bool isTranslationTableBuilt(AppLanguage language) {
    // Reads the flag only; it never starts a build.
    return tableSlots()[indexOf(language)].built.load(std::memory_order_acquire);
}

// ---- Table data ----

const QStringList& translationKeys() {
    // Read once per process: blank lines are dropped, and a missing resource leaves the list empty
    // for the rest of the run.
    static const QStringList keys = [] {
        QStringList list;
        list.reserve(kTranslationCount);
        if (const auto data = readResource(QStringLiteral(":/l10n/keys.txt"))) {
            const QString text = QString::fromUtf8(*data);
            for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
                if (!line.isEmpty()) list.append(line.toString());
            }
        }
        return list;
    }();
    return keys;
}

QString translationFilePath(AppLanguage language) {
    return QStringLiteral(":/l10n/translations/") + rawValue(language) + QStringLiteral(".tsv");
}

bool hasTranslationFile(AppLanguage language) { return QFile::exists(translationFilePath(language)); }

QList<TranslationPair> translationPairs(AppLanguage language) {
    // A present translation file replaces the built-in rows entirely. English without a file has
    // no pairs, so its table is empty and every text shows as written.
    if (const auto data = readResource(translationFilePath(language))) return parsePairs(*data);
    if (language == AppLanguage::english) return {};
    QList<TranslationPair> pairs;
    for (const TellingRow& row : tellingRows())
        pairs.append({QString::fromUtf8(row.key), tellingTranslation(row, language)});
    return pairs;
}

QList<CountedForms> countedForms(AppLanguage language) {
    QList<CountedForms> rows;
    // Every tab splits a line here. Only lines of 3 or 5 fields (a key plus two or four forms) are
    // kept, so blank lines are skipped. Empty forms are kept in the result; pluralsFor drops such
    // rows.
    const auto data = readResource(QStringLiteral(":/l10n/plurals/") + rawValue(language) + QStringLiteral(".tsv"));
    if (!data) return rows;
    const QString text = QString::fromUtf8(*data);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QList<QStringView> fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3 && fields.size() != 5) continue;
        CountedForms row{fields[0].toString(), {}};
        for (qsizetype i = 1; i < fields.size(); ++i) row.forms << fields[i].toString();
        rows.append(row);
    }
    return rows;
}

const QList<TellingRow>& tellingRows() {
    // Fields follow TellingRow's order: key, French, Italian, German, Spanish, Portuguese.
    // translationPairs falls back to these rows when a language has no file.
    static const QList<TellingRow> rows{
        {"Home", "Accueil", "Home", "Start", "Inicio", "Início"},
        {"Oops", "Oups", "Ops", "Hoppla", "Uy", "Opa"},
        {"%ld playable game(s)", "%ld jeu(x) jouable(s)", "Giochi giocabili: %ld", "Spielbare Spiele: %ld",
         "Juegos jugables: %ld", "Jogos jogáveis: %ld"},
        {"%ld new game(s) found", "%ld nouveau(x) jeu(x) trouvé(s)", "Nuovi giochi trovati: %ld",
         "Neue Spiele gefunden: %ld", "Juegos nuevos encontrados: %ld", "Novos jogos encontrados: %ld"},
        {"Where is “%@” now?", "Où se trouve « %@ » maintenant ?", "Dove si trova ora “%@”?", "Wo ist „%@“ jetzt?",
         "¿Dónde está “%@” ahora?", "Onde está “%@” agora?"},
        {"Downloading the game from iCloud…", "Téléchargement du jeu depuis iCloud…", "Download del gioco da iCloud…",
         "Spiel wird aus iCloud geladen …", "Descargando el juego de iCloud…", "Baixando o jogo do iCloud…"},
        {"Game file not found", "Fichier du jeu introuvable", "File del gioco non trovato", "Spieldatei nicht gefunden",
         "Archivo del juego no encontrado", "Arquivo do jogo não encontrado"},
        {"Unknown console.", "Console inconnue.", "Console sconosciuta.", "Unbekannte Konsole.", "Consola desconocida.",
         "Console desconhecido."},
        {"Quit Quelm", "Quitter Quelm", "Esci da Quelm", "Quelm beenden", "Salir de Quelm", "Sair do Quelm"},
        {"< 1 min", "< 1 min", "< 1 min", "< 1 min", "< 1 min", "< 1 min"},
        {"%ld h %02ld min", "%ld h %02ld min", "%ld h %02ld min", "%ld h %02ld min", "%ld h %02ld min",
         "%ld h %02ld min"},
        {"Emulated controller: “Wii U GamePad”.", "Emulated controller : « Wii U GamePad ».",
         "Emulated controller: “Wii U GamePad”.", "Emulated controller: „Wii U GamePad“.",
         "Emulated controller: “Wii U GamePad”.", "Emulated controller: “Wii U GamePad”."},
    };
    return rows;
}

QString tellingTranslation(const TellingRow& row, AppLanguage language) {
    switch (language) {
    case AppLanguage::english: return QString::fromUtf8(row.key);
    case AppLanguage::french: return QString::fromUtf8(row.french);
    case AppLanguage::italian: return QString::fromUtf8(row.italian);
    case AppLanguage::german: return QString::fromUtf8(row.german);
    case AppLanguage::spanish: return QString::fromUtf8(row.spanish);
    case AppLanguage::portuguese: return QString::fromUtf8(row.portuguese);
    }
    // Covers a value outside the enum's cases by giving the key itself.
    return QString::fromUtf8(row.key);
}

} // namespace quelm
