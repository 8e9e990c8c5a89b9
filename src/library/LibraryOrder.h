#pragma once

// The orders of games and texts: title order (the one comparator of the program), the plain orders of
// games, and the folder organiser's plan order.

#include "library/GameEntry.h"
#include "library/PackedText.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <concepts>

class QCollator;
class QLocale;

namespace quelm {

// Title order: a localised, case-insensitive comparison of the titles by the rules of the system
// locale; digit runs compare as text ("Game 10" before "Game 2"). The one comparator of the program.
bool titleLessThan(const QString& a, const QString& b);
bool titleLessThan(QStringView a, QStringView b);
// The same for two games' titles, without making strings of them.
template <std::same_as<PackedText> Text>
bool titleLessThan(const Text& a, const Text& b) {
    return a.withUtf16(
        [&](QStringView av) { return b.withUtf16([&](QStringView bv) { return titleLessThan(av, bv); }); });
}
// The locale whose rules title order follows (the system's; English rules stand in for the bare "C").
QLocale titleLocale();
// A collator with the title-order settings for `locale`.
QCollator titleCollatorFor(const QLocale& locale);
// Sorts in title order, stable (equal titles keep their order).
void sortByTitle(QList<GameEntry>& games);
QList<GameEntry> sortedByTitle(QList<GameEntry> games);
// The two plain orders of games, for stable sorts: by title (titleLessThan), and by last play (most
// recent first; an unset date counts as the most distant past, with no tie-break).
bool titleOrder(const GameEntry& a, const GameEntry& b);
bool lastPlayedOrder(const GameEntry& a, const GameEntry& b);
// Last-played order: newest first, never played last; stable.
void sortByLastPlayed(QList<GameEntry>& games);
// Added order: newest first; stable.
void sortByAdded(QList<GameEntry>& games);
// Plan order of the folder organiser: by group, then by title, both in plain text order (canonically
// equivalent texts equal, otherwise by Unicode scalar values; case-sensitive).
bool planOrderLessThan(const QString& groupA, const QString& titleA, const QString& groupB, const QString& titleB);
// Plain text order of two texts as above: below zero when `a` comes first. Texts in composed form (nearly
// all) are compared as they stand, without a copy.
int plainTextCompare(QStringView a, QStringView b);
inline int plainTextCompare(const QString& a, const QString& b) {
    return plainTextCompare(QStringView(a), QStringView(b));
}
int plainTextCompare(const PackedText& a, const PackedText& b);

} // namespace quelm
