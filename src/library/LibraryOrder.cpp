#include "library/LibraryStore.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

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

int plainTextCompare(const QString& a, const QString& b) {
    const QString na = a.normalized(QString::NormalizationForm_C);
    const QString nb = b.normalized(QString::NormalizationForm_C);
    const QList<uint> ua = na.toUcs4();
    const QList<uint> ub = nb.toUcs4();
    const auto r = std::lexicographical_compare_three_way(ua.cbegin(), ua.cend(), ub.cbegin(), ub.cend());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool planOrderLessThan(const QString& groupA, const QString& titleA, const QString& groupB, const QString& titleB) {
    const int g = plainTextCompare(groupA, groupB);
    if (g != 0) return g < 0;
    return plainTextCompare(titleA, titleB) < 0;
}

} // namespace quelm
