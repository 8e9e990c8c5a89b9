#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelm {

// The libretro thumbnail repository of a console ("ps2" -> "Sony_-_PlayStation_2"); nothing for a
// console without box art (jaguarcd, ps4, switch, switch2, native, unknown ids).
std::optional<QString> boxartRepository(QStringView consoleID);
// The whole table, console id to repository, in table order.
const std::vector<std::pair<QString, QString>>& boxartRepositories();

// The system names tried, in order, for a console's downloaded logo; empty for none.
QStringList logoNames(QStringView consoleID);

// The key under which titles and box-art file names are compared: a trailing ".png" dropped, every
// "(...)" and "[...]" group removed, "&" read as "and", then searchKey. Pure; any thread.
QString boxartMatchKey(const QString& text);

// The keys a title is matched under: its match key and, for a title with "&", the key of the title as
// the box-art lists write it, where "&" (like "*/:\`<>?|") became "_" and so counts for nothing
// ("SingStar R&B" -> "singstarrandb" and "singstarrb", the key of "SingStar R_B (Europe).png").
QStringList boxartTitleKeys(const QString& title);

// Region preference of a box-art file name: France 0, Europe 1, World 2, USA 3, other 4 (first hit in
// this order, case-sensitive, on the whole name).
int regionRank(QStringView fileName);

// A box-art list prepared for matching many titles: the match key and region rank of every name are
// made once, with indexes for exact keys and for three-character pieces of keys. Immutable once made,
// so it may be shared between threads.
class BoxartIndex {
public:
    explicit BoxartIndex(QStringList names);
    BoxartIndex(const BoxartIndex&) = delete;
    BoxartIndex& operator=(const BoxartIndex&) = delete;
    const QStringList& names() const { return names_; }
    // The best file name for a title (see bestBoxartMatch), or nothing.
    std::optional<QString> bestMatch(const QString& title) const;

    // A near name: its place in the list, how far its key's length is from the title key's, its rank.
    struct Candidate {
        int index;
        int diff;
        int rank;
    };

private:
    struct Entry {
        std::u16string key;
        int length = 0; // in characters (code points)
        int rank = 4;
    };
    std::optional<int> exact(const std::u16string& t) const;
    void near(const std::u16string& t, int tLength, std::optional<Candidate>& best) const;

    QStringList names_;
    std::vector<Entry> entries_;
    std::unordered_map<std::u16string_view, std::vector<int>> byKey_;
    std::unordered_map<std::uint64_t, std::vector<int>> byTrigram_; // every piece of a key
    std::unordered_map<std::uint64_t, std::vector<int>> byFirstTrigram_; // the first piece of a key
};

// The file name of `names` that best matches `title`, under each of its keys (boxartTitleKeys) of 3
// characters or more:
// - names whose key equals one of the title's: the lowest region rank, then the earliest;
// - otherwise names whose key (3 characters or more) contains one of the title's keys or is contained
//   in it: the smallest difference of key lengths, then the lowest region rank, then the earliest.
// Builds a BoxartIndex for the one call; keep an index to match many titles against one list.
std::optional<QString> bestBoxartMatch(const QString& title, const QStringList& names);
// The same rule by a direct scan of the list, making every key anew (the reference for tests).
std::optional<QString> bestBoxartMatchByScan(const QString& title, const QStringList& names);

// Decoders of the GitHub trees answers and the list file. Each gives nothing for anything malformed.
// The "sha" of the first "Named_Boxarts" element of a tree answer.
std::optional<QString> namedBoxartsSha(const QByteArray& treeJson);
// The "path" texts ending in ".png" of a tree answer, in order.
std::optional<QStringList> boxartNamesFromTree(const QByteArray& treeJson);
// A list file: a JSON array of texts.
std::optional<QStringList> decodeBoxartListFile(const QByteArray& json);
// The list file's contents: a compact JSON array of texts.
QByteArray encodeBoxartListFile(const QStringList& names);

// Percent-encodes a file name as one path segment: unreserved characters and "!$&'()*+,;=:@" stay,
// everything else (the "/" included) is encoded.
QByteArray encodePathSegment(const QString& name);

} // namespace quelm
