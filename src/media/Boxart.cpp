/*
 * Matches game titles to box-art file names from the libretro thumbnail lists, and decodes the
 * GitHub tree answers and the cached list file. Titles and file names are both reduced to match
 * keys. A BoxartIndex makes every name's key, region rank and three-character pieces once.
 * bestMatch then prefers an exact key hit with the lowest region rank, and only without one falls
 * back to the nearest key that contains a title key or is contained in it. bestBoxartMatchByScan
 * applies the same rule by scanning the whole list.
 */
#include "media/Boxart.h"

#include "library/TitleText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace quelm {

namespace {

// Copies the UTF-16 code units unchanged, so a character outside the BMP stays a surrogate pair of
// two units.
std::u16string toU16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

// Counts code points by skipping the second half of each surrogate pair: "a😀" is three units but
// two characters.
int characterCount(std::u16string_view s) {
    int n = 0;
    for (char16_t c : s)
        if (!QChar::isLowSurrogate(c)) ++n;
    return n;
}

// Packs three consecutive UTF-16 code units into the low 48 bits, one distinct number per piece;
// the caller must ensure three units are readable from p.
std::uint64_t trigram(const char16_t* p) {
    return (std::uint64_t(p[0]) << 32) | (std::uint64_t(p[1]) << 16) | std::uint64_t(p[2]);
}

// Removes every "(...)" and "[...]" group (no nesting), as a left-to-right regular-expression
// replacement of \([^\)]*\)|\[[^\]]*\] would.
QString withoutGroups(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A bracket with no closer later in the text is kept as an ordinary character, so "Tetris
        // (USA" comes through whole.
        if (c == u'(' || c == u'[') {
            const QChar close = c == u'(' ? u')' : u']';
            const qsizetype end = text.indexOf(close, i + 1);
            if (end >= 0) {
                // Scanning resumes after the closer, so "Tetris (USA) [!]" becomes "Tetris  ",
                // with both spaces kept.
                i = end + 1;
                continue;
            }
        }
        out.append(c);
        ++i;
    }
    return out;
}

using Candidate = BoxartIndex::Candidate;

// A strict order: ties on every field return false both ways, so whichever candidate was kept
// first stays.
bool better(const Candidate& a, const Candidate& b) {
    if (a.diff != b.diff) return a.diff < b.diff;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.index < b.index;
}

std::optional<QJsonArray> treeOf(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue tree = doc.object().value(QStringLiteral("tree"));
    if (!tree.isArray()) return std::nullopt;
    const QJsonArray array = tree.toArray();
    // A single non-object element rejects the whole answer, so callers can read each element with
    // toObject.
    for (const QJsonValue& element : array)
        if (!element.isObject()) return std::nullopt;
    return array;
}

} // namespace

const std::vector<std::pair<QString, QString>>& boxartRepositories() {
    // Built once, on first use; the rows keep their order, and boxartRepository returns the first
    // row with a matching id.
    static const std::vector<std::pair<QString, QString>> table = [] {
        const char* rows[][2] = {
            {"a2600", "Atari_-_2600"},
            {"a5200", "Atari_-_5200"},
            {"nes", "Nintendo_-_Nintendo_Entertainment_System"},
            {"sms", "Sega_-_Master_System_-_Mark_III"},
            {"a7800", "Atari_-_7800"},
            {"tg16", "NEC_-_PC_Engine_-_TurboGrafx_16"},
            {"genesis", "Sega_-_Mega_Drive_-_Genesis"},
            {"tgcd", "NEC_-_PC_Engine_CD_-_TurboGrafx-CD"},
            {"gb", "Nintendo_-_Game_Boy"},
            {"lynx", "Atari_-_Lynx"},
            {"snes", "Nintendo_-_Super_Nintendo_Entertainment_System"},
            {"gg", "Sega_-_Game_Gear"},
            {"cdi", "Philips_-_CD-i"},
            {"segacd", "Sega_-_Mega-CD_-_Sega_CD"},
            {"jaguar", "Atari_-_Jaguar"},
            {"32x", "Sega_-_32X"},
            {"saturn", "Sega_-_Saturn"},
            {"ps1", "Sony_-_PlayStation"},
            {"vb", "Nintendo_-_Virtual_Boy"},
            {"n64", "Nintendo_-_Nintendo_64"},
            {"gbc", "Nintendo_-_Game_Boy_Color"},
            {"dc", "Sega_-_Dreamcast"},
            {"ps2", "Sony_-_PlayStation_2"},
            {"gba", "Nintendo_-_Game_Boy_Advance"},
            {"gc", "Nintendo_-_GameCube"},
            {"xbox", "Microsoft_-_Xbox"},
            {"nds", "Nintendo_-_Nintendo_DS"},
            {"psp", "Sony_-_PlayStation_Portable"},
            {"x360", "Microsoft_-_Xbox_360"},
            {"wii", "Nintendo_-_Wii"},
            {"ps3", "Sony_-_PlayStation_3"},
            {"3ds", "Nintendo_-_Nintendo_3DS"},
            {"wiiu", "Nintendo_-_Wii_U"},
        };
        std::vector<std::pair<QString, QString>> out;
        for (const auto& row : rows) out.emplace_back(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
        return out;
    }();
    return table;
}

std::optional<QString> boxartRepository(QStringView consoleID) {
    for (const auto& [id, repository] : boxartRepositories())
        if (id == consoleID) return repository;
    return std::nullopt;
}

QStringList logoNames(QStringView consoleID) {
    // These consoles have no row in the table, so their logo names are given directly.
    if (consoleID == u"switch" || consoleID == u"switch2")
        return {QStringLiteral("Nintendo - Nintendo Switch"), QStringLiteral("Nintendo - Switch")};
    if (consoleID == u"jaguarcd") return {QStringLiteral("Atari - Jaguar CD"), QStringLiteral("Atari - Jaguar")};
    if (consoleID == u"wii") return {QStringLiteral("Nintendo - Wii")};
    if (const auto repository = boxartRepository(consoleID)) {
        QString name = *repository;
        // Repository names use "_" for spaces: "Sony_-_PlayStation_2" becomes "Sony - PlayStation
        // 2".
        name.replace(u'_', u' ');
        return {name};
    }
    return {};
}

namespace {

QString withoutExtensionAndGroups(const QString& text) {
    // Only a lowercase ".png" is dropped, and groups are removed after it, so "Doom (USA).png"
    // becomes "Doom ".
    return withoutGroups(text.endsWith(QLatin1String(".png")) ? text.left(text.size() - 4) : text);
}

} // namespace

QString boxartMatchKey(const QString& text) {
    QString s = withoutExtensionAndGroups(text);
    // Done before searchKey, so "R&B" keeps its letters as "RandB".
    s.replace(u'&', QLatin1String("and"));
    return searchKey(s);
}

QStringList boxartTitleKeys(const QString& title) {
    // The match key always comes first; bestMatch tries an exact hit under any of the keys before
    // it tries a near one.
    QStringList keys{boxartMatchKey(title)};
    // searchKey drops "&" and "_" alike: the key of the title as the lists write it.
    if (title.contains(u'&')) {
        const QString asListed = searchKey(withoutExtensionAndGroups(title));
        // Added only when it differs, so a key is never tried twice.
        if (asListed != keys.first()) keys << asListed;
    }
    return keys;
}

int regionRank(QStringView fileName) {
    // Checked in preference order on the whole name, so "Game (Europe, USA)" ranks 1 and "Game
    // (France, Europe)" ranks 0.
    if (fileName.contains(u"France")) return 0;
    if (fileName.contains(u"Europe")) return 1;
    if (fileName.contains(u"World")) return 2;
    if (fileName.contains(u"USA")) return 3;
    return 4;
}

BoxartIndex::BoxartIndex(QStringList names)
    : names_(std::move(names)) {
    // Every entry is made before any view into a key is taken: the views must not move.
    entries_.reserve(size_t(names_.size()));
    for (const QString& name : std::as_const(names_)) {
        Entry entry;
        // The key is stored as UTF-16 so it can be compared by code unit and cut into pieces for
        // the trigram indexes.
        entry.key = toU16(boxartMatchKey(name));
        entry.length = characterCount(entry.key);
        entry.rank = regionRank(name);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < int(entries_.size()); ++i) {
        const std::u16string& key = entries_[size_t(i)].key;
        // Names with equal keys share one list, in ascending index order.
        byKey_[std::u16string_view(key)].push_back(i);
        // Keys of fewer than three code units have no piece, so only an exact hit can find them.
        if (key.size() < 3) continue;
        byFirstTrigram_[trigram(key.data())].push_back(i);
        seen.clear();
        for (size_t p = 0; p + 3 <= key.size(); ++p) seen.push_back(trigram(key.data() + p));
        std::sort(seen.begin(), seen.end());
        // Duplicate pieces are dropped, so a key appears once in each piece's list: "aaaa" has the
        // piece "aaa" twice but is listed under it once.
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (std::uint64_t g : seen) byTrigram_[g].push_back(i);
    }
}

std::optional<int> BoxartIndex::exact(const std::u16string& t) const {
    const auto found = byKey_.find(std::u16string_view(t));
    if (found == byKey_.end()) return std::nullopt;
    int best = -1;
    for (int i : found->second)
        if (best < 0 || entries_[size_t(i)].rank < entries_[size_t(best)].rank) best = i;
    return best;
}

void BoxartIndex::near(const std::u16string& t, int tLength, std::optional<Candidate>& best) const {
    auto consider = [&](int i) {
        const Entry& e = entries_[size_t(i)];
        // diff is the distance in characters: title key "zelda" (5) against "legendofzelda" (13)
        // gives 8.
        const Candidate c{i, std::abs(e.length - tLength), e.rank};
        if (!best || better(c, *best)) best = c;
    };

    // Keys that contain t: every one of them holds each three-character piece of t, so the rarest
    // piece's keys are the only ones to check.
    const std::vector<int>* rarest = nullptr;
    for (size_t p = 0; p + 3 <= t.size(); ++p) {
        const auto found = byTrigram_.find(trigram(t.data() + p));
        // A piece of t that no key holds means no key contains t, so the first search is skipped
        // entirely.
        if (found == byTrigram_.end()) {
            rarest = nullptr;
            break;
        }
        if (!rarest || found->second.size() < rarest->size()) rarest = &found->second;
    }
    // A title key shorter than three code units leaves rarest empty, and then nothing is checked
    // here.
    if (rarest)
        for (int i : *rarest)
            if (entries_[size_t(i)].key.find(t) != std::u16string::npos) consider(i);

    // Keys contained in t: a key of three characters or more that is a run of t begins with the
    // three-character piece of t where the run starts.
    const std::u16string_view tv(t);
    for (size_t start = 0; start + 3 <= t.size(); ++start) {
        const auto found = byFirstTrigram_.find(trigram(t.data() + start));
        if (found == byFirstTrigram_.end()) continue;
        for (int i : found->second) {
            const Entry& e = entries_[size_t(i)];
            // Only keys strictly shorter than t are taken here, because a key of equal length that
            // matches is t itself, which is an exact hit; the bounds test keeps substr inside t.
            if (e.length >= 3 && e.key.size() < t.size() && start + e.key.size() <= t.size() &&
                tv.substr(start, e.key.size()) == std::u16string_view(e.key))
                consider(i);
        }
    }
}

std::optional<QString> BoxartIndex::bestMatch(const QString& title) const {
    // Title keys shorter than three characters are left out of both the exact and the near search.
    std::vector<std::pair<std::u16string, int>> keys; // each key of 3 characters or more, with its length
    for (const QString& key : boxartTitleKeys(title)) {
        std::u16string t = toU16(key);
        const int length = characterCount(t);
        if (length >= 3) keys.emplace_back(std::move(t), length);
    }
    std::optional<int> found;
    for (const auto& [t, length] : keys)
        if (const auto i = exact(t)) {
            const auto rank = [&](int k) { return entries_[size_t(k)].rank; };
            // Exact hits across all title keys are compared on rank and then index, the same order
            // as the scan's.
            if (!found || rank(*i) < rank(*found) || (rank(*i) == rank(*found) && *i < *found)) found = i;
        }
    if (!found) {
        std::optional<Candidate> best;
        // One best candidate is shared by all title keys, so the nearest key under either wins.
        for (const auto& [t, length] : keys) near(t, length, best);
        if (best) found = best->index;
    }
    if (!found) return std::nullopt;
    return names_.at(*found);
}

std::optional<QString> bestBoxartMatch(const QString& title, const QStringList& names) {
    // A title that cannot match anything returns before the index for the whole list is built.
    if (boxartMatchKey(title).size() < 3) return std::nullopt;
    return BoxartIndex(names).bestMatch(title);
}

std::optional<QString> bestBoxartMatchByScan(const QString& title, const QStringList& names) {
    std::optional<Candidate> exact;
    std::optional<Candidate> near;
    for (const QString& t : boxartTitleKeys(title)) {
        const int tLength = characterCount(toU16(t));
        if (tLength < 3) continue;
        for (int i = 0; i < names.size(); ++i) {
            const QString key = boxartMatchKey(names.at(i));
            const int length = characterCount(toU16(key));
            const Candidate c{i, std::abs(length - tLength), regionRank(names.at(i))};
            // The key is rebuilt for every name and every title key. An equal key is an exact hit,
            // and any exact hit wins over all near ones.
            if (key == t) {
                if (!exact || c.rank < exact->rank || (c.rank == exact->rank && c.index < exact->index)) exact = c;
            } else if (length >= 3 && (key.contains(t) || t.contains(key))) {
                if (!near || better(c, *near)) near = c;
            }
        }
    }
    if (exact) return names.at(exact->index);
    if (near) return names.at(near->index);
    return std::nullopt;
}

std::optional<QString> namedBoxartsSha(const QByteArray& treeJson) {
    const auto tree = treeOf(treeJson);
    if (!tree) return std::nullopt;
    for (const QJsonValue& element : *tree) {
        const QJsonObject object = element.toObject();
        const QJsonValue path = object.value(QStringLiteral("path"));
        // The first element whose path is exactly "Named_Boxarts" decides the result; if its sha
        // is not text, the result is nothing and later elements are not searched.
        if (path.isString() && path.toString() == QLatin1String("Named_Boxarts")) {
            const QJsonValue sha = object.value(QStringLiteral("sha"));
            if (!sha.isString()) return std::nullopt;
            return sha.toString();
        }
    }
    return std::nullopt;
}

std::optional<QStringList> boxartNamesFromTree(const QByteArray& treeJson) {
    const auto tree = treeOf(treeJson);
    if (!tree) return std::nullopt;
    QStringList names;
    for (const QJsonValue& element : *tree) {
        const QJsonValue path = element.toObject().value(QStringLiteral("path"));
        // Elements without a text path are skipped, not treated as malformed, unlike a non-object
        // element.
        if (!path.isString()) continue;
        const QString name = path.toString();
        if (name.endsWith(QLatin1String(".png"))) names.append(name);
    }
    return names;
}

std::optional<QStringList> decodeBoxartListFile(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QStringList names;
    const QJsonArray array = doc.array();
    names.reserve(array.size());
    for (const QJsonValue& value : array) {
        // A single non-text element rejects the whole file, so a damaged cache yields nothing
        // rather than a partial list.
        if (!value.isString()) return std::nullopt;
        names.append(value.toString());
    }
    return names;
}

QByteArray encodeBoxartListFile(const QStringList& names) {
    // decodeBoxartListFile reads this output back as the same list.
    return QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact);
}

QByteArray encodePathSegment(const QString& name) {
    // Spaces and "/" are encoded while the listed characters and parentheses stay, so "Doom
    // (USA).png" becomes "Doom%20(USA).png".
    return QUrl::toPercentEncoding(name, QByteArrayLiteral("!$&'()*+,;=:@"));
}

} // namespace quelm
