#include "library/LibraryOrder.h"

#include "library/LibraryStore.h"

#include "l10n/Localization.h"
#include "library/TitleText.h"
#include "platform/TextFormat.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace quelm {

QLocale titleLocale() {
    // The "C" locale of a bare system has no collation rules of its own (it would put "Élan" after
    // "Zelda"): the common language-neutral rules of English stand in for it.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

QCollator titleCollatorFor(const QLocale& locale) {
    QCollator c(locale);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    return c;
}

namespace {

// One collator per thread: the system locale's rules, case-insensitive, digits compared as text.
const QCollator& titleCollator() {
    thread_local const QCollator collator = titleCollatorFor(titleLocale());
    return collator;
}

} // namespace

bool titleLessThan(const QString& a, const QString& b) { return titleCollator().compare(a, b) < 0; }
bool titleLessThan(QStringView a, QStringView b) { return titleCollator().compare(a, b) < 0; }

bool titleOrder(const GameEntry& a, const GameEntry& b) { return titleLessThan(a.title, b.title); }

bool lastPlayedOrder(const GameEntry& a, const GameEntry& b) {
    if (!a.lastPlayed) return false;
    if (!b.lastPlayed) return true;
    return a.lastPlayed->secondsSinceReference > b.lastPlayed->secondsSinceReference;
}

void sortByTitle(QList<GameEntry>& games) { std::stable_sort(games.begin(), games.end(), titleOrder); }

QList<GameEntry> sortedByTitle(QList<GameEntry> games) {
    sortByTitle(games);
    return games;
}

void sortByLastPlayed(QList<GameEntry>& games) { std::stable_sort(games.begin(), games.end(), lastPlayedOrder); }

void sortByAdded(QList<GameEntry>& games) {
    std::stable_sort(games.begin(), games.end(), [](const GameEntry& a, const GameEntry& b) {
        return a.addedAt.secondsSinceReference > b.addedAt.secondsSinceReference;
    });
}

namespace {

// Whether the text is in normalisation form C (nearly every text is): asked without making a copy.
bool isComposed(QStringView text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return false;
    const UBool composed =
        unorm2_isNormalized(nfc, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    return U_SUCCESS(status) && composed;
}

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

int plainTextCompare(QStringView a, QStringView b) {
    // By Unicode scalar values (not UTF-16 units) of the composed forms.
    if (isComposed(a) && isComposed(b))
        return sign(u_strCompare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                                 reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), true));
    const QString na = a.toString().normalized(QString::NormalizationForm_C);
    const QString nb = b.toString().normalized(QString::NormalizationForm_C);
    return sign(u_strCompare(reinterpret_cast<const UChar*>(na.utf16()), int32_t(na.size()),
                             reinterpret_cast<const UChar*>(nb.utf16()), int32_t(nb.size()), true));
}

int plainTextCompare(const PackedText& a, const PackedText& b) {
    // Latin-1 text is composed, and its characters order as its bytes do.
    if (a.isLatin1() && b.isLatin1()) {
        return a.visitLatin1([&](QLatin1StringView av) {
            return b.visitLatin1([&](QLatin1StringView bv) {
                const auto* ab = reinterpret_cast<const uchar*>(av.data());
                const auto* bb = reinterpret_cast<const uchar*>(bv.data());
                const auto order = std::lexicographical_compare_three_way(ab, ab + av.size(), bb, bb + bv.size());
                return order < 0 ? -1 : (order > 0 ? 1 : 0);
            });
        });
    }
    return a.withUtf16(
        [&](QStringView av) { return b.withUtf16([&](QStringView bv) { return plainTextCompare(av, bv); }); });
}

bool planOrderLessThan(const QString& groupA, const QString& titleA, const QString& groupB, const QString& titleB) {
    const int g = plainTextCompare(groupA, groupB);
    if (g != 0) return g < 0;
    return plainTextCompare(titleA, titleB) < 0;
}

QString gameDiscText(const LibraryStore& library, const GameEntry& game) {
    // The file name first: most games name no disc, and then the library need not be looked at.
    const QString number = discNumber(game.path.toString());
    if (number.isEmpty()) return {};
    // Equal titles lie side by side in the title order (a list the library keeps between calls).
    const QList<GameEntry> sorted = library.titleSortedGames();
    const auto [from, to] =
        std::equal_range(sorted.begin(), sorted.end(), game,
                         [](const GameEntry& a, const GameEntry& b) { return titleLessThan(a.title, b.title); });
    if (to - from < 2) return {};
    return format(localized(QStringLiteral("Disc %@")), number);
}

} // namespace quelm
