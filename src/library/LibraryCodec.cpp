#include "library/LibraryCodec.h"

#include "platform/JsonWriter.h"

#include <QStringDecoder>
#include <QUuid>

#include <simdjson.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelm {

// =====================================================================================================
// Writer
// =====================================================================================================

namespace {

using Writer = JsonWriter;
using ObjectWriter = JsonObjectWriter;

void writeSettings(Writer& w, const GameSettings& s) {
    ObjectWriter o(w);
    o.integer("resolutionScale", s.resolutionScale);
    o.boolean("fps60", s.fps60);
    o.boolean("widescreen", s.widescreen);
    o.boolean("showFPS", s.showFPS);
    o.boolean("fullScreen", s.fullScreen);
    if (s.quality) o.string("quality", rawValue(*s.quality));
    o.close();
}

bool writeDaily(Writer& w, const DailyPlay& daily) {
    w.raw('{');
    bool first = true, finite = true;
    daily.forEachEntry(
        [&](qint32 packed, double seconds) {
            char key[13] = {'"'};
            DailyPlay::writeDayText(packed, key + 1);
            key[11] = '"';
            key[12] = ':';
            if (!first) w.raw(',');
            first = false;
            w.raw(std::string_view(key, 13));
            finite = w.number(seconds) && finite;
        },
        [&](const QString& key, double seconds) {
            if (!first) w.raw(',');
            first = false;
            w.string(key);
            w.raw(':');
            finite = w.number(seconds) && finite;
        });
    w.raw('}');
    return finite;
}

// A game's text, straight from the form it is kept in; a text cut when it was read, whole.
void writeText(ObjectWriter& o, std::string_view key, const PackedText& text) {
    if (text.isCut()) {
        const QByteArrayView whole = text.wholeUtf8();
        o.string(key, QString::fromUtf8(whole.data(), whole.size()));
        return;
    }
    text.visit([&](auto chars) { o.string(key, chars); });
}
void writeText(ObjectWriter& o, std::string_view key, const OptionalText& text) {
    if (text) writeText(o, key, text.packed());
}

bool writeGame(Writer& w, const GameEntry& g) {
    ObjectWriter o(w);
    o.uuid("id", g.id);
    writeText(o, "title", g.title);
    writeText(o, "consoleID", g.consoleID);
    writeText(o, "path", g.path);
    if (!o.date("addedAt", g.addedAt) || !o.date("lastPlayed", g.lastPlayed)) return false;
    if (g.settings) writeSettings(o.member("settings"), *g.settings);
    writeText(o, "sourceFolder", g.sourceFolder);
    if (!o.number("playSeconds", g.playSeconds)) return false;
    o.integer("sessionCount", g.sessionCount);
    if (!o.number("lastSessionSeconds", g.lastSessionSeconds)) return false;
    if (g.daily && !writeDaily(o.member("daily"), *g.daily)) return false;
    o.boolean("favorite", g.favorite);
    if (g.status) o.string("status", rawValue(*g.status));
    if (!o.date("stateSavedAt", g.stateSavedAt)) return false;
    writeText(o, "statePath", g.statePath);
    o.close();
    return true;
}

} // namespace

std::optional<QByteArray> encodeGames(const QList<GameEntry>& games) {
    Writer w(games.size() * 640 + 64);
    w.raw('[');
    for (qsizetype i = 0; i < games.size(); ++i) {
        if (i) w.raw(',');
        if (!writeGame(w, games[i])) return std::nullopt;
    }
    w.raw(']');
    return w.take();
}

// =====================================================================================================
// Reader: simdjson's On-Demand parser, walked into the records directly (no document in between). Its
// answers to bad input are turned into the reader's own: the kind of problem and the byte where it is.
// =====================================================================================================

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

static_assert(FileContents::kSpareBytes >= simdjson::SIMDJSON_PADDING, "the parser looks this far past the end");

// Unknown values nested deeper than this make the file unreadable.
constexpr int kMaxDepth = 256;

// A game's texts are read up to this many characters (no path the system opens is longer, nor any
// title a screen shows or sorts); a longer one is cut there and kept whole for writing it back.
constexpr qsizetype kLongestText = 4096;

enum class GameKey {
    other,
    id,
    title,
    consoleID,
    path,
    addedAt,
    lastPlayed,
    settings,
    sourceFolder,
    playSeconds,
    sessionCount,
    lastSessionSeconds,
    daily,
    favorite,
    status,
    stateSavedAt,
    statePath,
};

// The game field a key names (exactly, case-sensitively), found by its length and first letter.
GameKey gameKey(std::string_view k) {
    const auto is = [&](std::string_view name, GameKey key) { return k == name ? key : GameKey::other; };
    switch (k.size()) {
    case 2: return is("id", GameKey::id);
    case 4: return is("path", GameKey::path);
    case 5: return k[0] == 't' ? is("title", GameKey::title) : is("daily", GameKey::daily);
    case 6: return is("status", GameKey::status);
    case 7: return is("addedAt", GameKey::addedAt);
    case 8: return k[0] == 's' ? is("settings", GameKey::settings) : is("favorite", GameKey::favorite);
    case 9: return k[0] == 'c' ? is("consoleID", GameKey::consoleID) : is("statePath", GameKey::statePath);
    case 10: return is("lastPlayed", GameKey::lastPlayed);
    case 11: return is("playSeconds", GameKey::playSeconds);
    case 12:
        if (k[0] != 's') return GameKey::other;
        if (k[1] == 'o') return is("sourceFolder", GameKey::sourceFolder);
        return k[2] == 's' ? is("sessionCount", GameKey::sessionCount) : is("stateSavedAt", GameKey::stateSavedAt);
    case 18: return is("lastSessionSeconds", GameKey::lastSessionSeconds);
    default: return GameKey::other;
    }
}

bool isAscii(std::string_view s) {
    // Eight bytes at a time, then the rest.
    quint64 any = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, s.data() + i, 8);
        any |= word;
    }
    for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
    return (any & 0x8080808080808080ull) == 0;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The value of each hexadecimal digit (either case) by its byte, -1 for any other byte: looked up, as
// the digits of ids are too random to branch on.
constexpr auto kHexValues = [] {
    std::array<qint8, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[size_t(c)] = c >= '0' && c <= '9'   ? qint8(c - '0')
                            : c >= 'a' && c <= 'f' ? qint8(c - 'a' + 10)
                            : c >= 'A' && c <= 'F' ? qint8(c - 'A' + 10)
                                                   : qint8(-1);
    }
    return values;
}();

int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// The id written as exactly 8-4-4-4-12 hexadecimal digits (either case; no braces, no blanks), or
// nothing.
std::optional<QUuid> uuidOf(std::string_view s) {
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return std::nullopt;
    // Where each of the 16 bytes' two digits stand.
    static constexpr quint8 kDigits[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    char bytes[16];
    for (int i = 0; i < 16; ++i) {
        const int high = hexValue(s[kDigits[i]]), low = hexValue(s[kDigits[i] + 1]);
        if ((high | low) < 0) return std::nullopt;
        bytes[i] = char(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

// Where the text starting at `p` stops being plain characters: the first quote, backslash or control
// character (the zero bytes after a file's end among them). Eight bytes at a time: each test marks its
// bytes in their top bit, and the lowest mark is always a true one.
static_assert(std::endian::native == std::endian::little, "the bytes of a word are taken in memory order");

// How many of the eight bytes of `w` (in memory order) come before the first such stop: 8 for none.
size_t stopIn(quint64 w) {
    constexpr quint64 kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    const quint64 quote = w ^ (kOnes * '"'), backslash = w ^ (kOnes * '\\');
    const quint64 stops = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | ((w - kOnes * 0x20) & ~w);
    return size_t(std::countr_zero(stops & kTops)) >> 3;
}
const char* stringStop(const char* p) {
    for (;; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if (const size_t plain = stopIn(w); plain < 8) return p + plain;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Decoder {
public:
    Decoder(const FileContents& text, od::parser& parser)
        : parser_(parser),
          begin_(text.data()),
          end_(text.data() + text.size()) {}

    // Reads the games in pieces of about kPieceBytes, each parsed on its own as the list of its games,
    // so that the parser's index and texts stay in the processor's caches and its room is made once
    // whatever the size of the file (read whole, a 100,000-game file cost three times as much a game
    // as 10,000: the parser's fresh memory, and everything it wrote, went out to main memory and back).
    // The text is cut where one game ends and the next begins ("},{" outside any string); a cut made
    // elsewhere by such characters inside a text leaves a piece that does not parse. False for any
    // problem, with nothing told: the file is then read whole, which says what is wrong and where.
    bool decodeInPieces(QList<GameEntry>& games) {
        const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        const char* from = begin_;
        if (end_ - from >= 3 && std::memcmp(from, "\xEF\xBB\xBF", 3) == 0) from += 3;
        while (from < end_ && isSpace(*from)) ++from;
        const char* to = end_;
        while (to > from && isSpace(to[-1])) --to;
        if (to - from < 2 || *from != '[' || to[-1] != ']') return false;
        ++from, --to; // the games, between the brackets
        const std::string_view all(from, size_t(to - from));

        // Where the pieces end, and how many games there are at most (each "},{" between two games).
        static constexpr std::string_view kBetween = "},{";
        std::vector<size_t> cuts;
        qsizetype most = all.find_first_not_of(" \n\r\t") == std::string_view::npos ? 0 : 1;
        size_t pieceStart = 0;
        for (size_t at = all.find(kBetween); at != std::string_view::npos; at = all.find(kBetween, at + 3)) {
            ++most;
            if (at + 1 - pieceStart >= kPieceBytes) {
                cuts.push_back(at + 1);
                pieceStart = at + 2;
            }
        }
        cuts.push_back(all.size());
        games.reserve(most);

        size_t start = 0;
        for (const size_t cut : cuts) {
            const std::string_view piece = all.substr(start, cut - start);
            start = cut + 1; // past the comma
            // The piece as a list of its own, with the parser's spare bytes after it.
            piece_.resize(piece.size() + 2 + simdjson::SIMDJSON_PADDING);
            piece_[0] = '[';
            std::memcpy(piece_.data() + 1, piece.data(), piece.size());
            piece_[piece.size() + 1] = ']';
            std::memset(piece_.data() + piece.size() + 2, 0, simdjson::SIMDJSON_PADDING);
            od::document doc;
            if (parser_.iterate(piece_.data(), piece.size() + 2, piece_.size()).get(doc)) return false;
            doc_ = &doc;
            od::array list;
            if (doc.get_array().get(list)) return false;
            for (auto element : list) {
                od::object object;
                if (std::move(element).get_object().get(object)) return false;
                GameEntry& game = games.emplace_back();
                if (!readGame(object, game, games.size())) return false;
            }
            if (const char* rest = nullptr; !doc.current_location().get(rest)) return false;
            doc_ = nullptr;
        }
        // Fewer games than "},{" told: some were characters inside a text.
        if (games.size() < games.capacity()) games.squeeze();
        return true;
    }

    // Reads the file straight from its characters: a file as the writer lays it out (blanks between
    // the values allowed) whose keys are all the record's own, without escapes, and whose texts hold
    // no escape but the simple ones (\" \\ \/ \b \f \n \r \t). Reading these few shapes directly costs
    // much less than the parser's two passes (finding every structural character, then walking them).
    // False for anything else, with nothing told: the parser then reads the file and says what is
    // wrong and where. It reads no further than the zero bytes after the end, which stop every scan.
    bool decodeDirect(QList<GameEntry>& games) {
        const char* p = begin_;
        if (end_ - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
        if (!simdjson::validate_utf8(p, size_t(end_ - p))) return false;
        at_ = p;
        skipBlanks();
        if (!take('[')) return false;
        // At most one game more than there are "},{" between two games: the list is made once.
        const std::string_view rest(at_, size_t(end_ - at_));
        static constexpr std::string_view kBetween = "},{";
        qsizetype most = 1;
        for (size_t i = rest.find(kBetween); i != std::string_view::npos; i = rest.find(kBetween, i + 3)) ++most;
        skipBlanks();
        if (!take(']')) {
            games.reserve(most);
            for (;;) {
                skipBlanks();
                GameEntry& game = games.emplace_back();
                if (!directGame(game, games.size())) return false;
                skipBlanks();
                if (take(',')) continue;
                if (take(']')) break;
                return false;
            }
        }
        skipBlanks();
        if (at_ != end_) return false;
        if (games.size() < games.capacity()) games.squeeze();
        return true;
    }

    void skipBlanks() {
        while (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t') ++at_;
    }
    bool take(char c) {
        if (*at_ != c) return false;
        ++at_;
        return true;
    }
    bool takeWord(std::string_view word) {
        if (std::memcmp(at_, word.data(), word.size()) != 0) return false;
        at_ += word.size();
        return true;
    }

    // A string's UTF-8 text; in `room` when it holds an escape.
    bool directString(std::string_view& out, std::string& room) {
        if (!take('"')) return false;
        const char* from = at_;
        const char* p = stringStop(from);
        if (*p == '"') {
            out = std::string_view(from, size_t(p - from));
            at_ = p + 1;
            return true;
        }
        // Copied eight bytes at a time, each escape replaced as it comes (the paths' "\/" most of all).
        // The room grows ahead of what is written, so that a whole eight bytes always fit.
        size_t written = size_t(p - from);
        if (room.size() < written + 16) room.resize(written + 64);
        std::memcpy(room.data(), from, written);
        for (;;) {
            if (*p != '\\') break;
            char unescaped;
            switch (p[1]) {
            case '"': unescaped = '"'; break;
            case '\\': unescaped = '\\'; break;
            case '/': unescaped = '/'; break;
            case 'b': unescaped = '\b'; break;
            case 'f': unescaped = '\f'; break;
            case 'n': unescaped = '\n'; break;
            case 'r': unescaped = '\r'; break;
            case 't': unescaped = '\t'; break;
            default: return false; // \u, or not an escape
            }
            room[written++] = unescaped;
            p += 2;
            for (;;) {
                if (room.size() < written + 16) room.resize(2 * room.size() + 16);
                quint64 w;
                std::memcpy(&w, p, 8);
                std::memcpy(room.data() + written, &w, 8);
                const size_t plain = stopIn(w);
                written += plain;
                p += plain;
                if (plain < 8) break;
            }
        }
        if (*p != '"') return false; // a control character, or the end
        out = std::string_view(room.data(), written);
        at_ = p + 1;
        return true;
    }

    // A member's name written without escapes, then its colon.
    bool directKey(std::string_view& name) {
        skipBlanks();
        if (!take('"')) return false;
        const char* p = stringStop(at_);
        if (*p != '"') return false;
        name = std::string_view(at_, size_t(p - at_));
        at_ = p + 1;
        skipBlanks();
        if (!take(':')) return false;
        skipBlanks();
        return true;
    }

    // After a member: true with `done` when the object closes, true for a comma.
    bool directNext(bool& done) {
        skipBlanks();
        if (take(',')) return true;
        done = take('}');
        return done;
    }

    // The extent of a number as JSON writes it; false when there is none.
    bool numberEnd(const char*& end, bool& integral) const {
        const char* p = at_;
        if (*p == '-') ++p;
        if (*p == '0')
            ++p;
        else if (isDigit(*p))
            while (isDigit(*p)) ++p;
        else
            return false;
        integral = true;
        if (*p == '.') {
            integral = false;
            if (!isDigit(*++p)) return false;
            while (isDigit(*p)) ++p;
        }
        if (*p == 'e' || *p == 'E') {
            integral = false;
            ++p;
            if (*p == '+' || *p == '-') ++p;
            if (!isDigit(*p)) return false;
            while (isDigit(*p)) ++p;
        }
        end = p;
        return true;
    }
    bool directNumber(double& out) {
        const char* end;
        bool integral;
        if (!numberEnd(end, integral)) return false;
        // Rounded to the nearest double, as the parser does; out of range is left to the parser to tell.
        const auto [stop, ec] = std::from_chars(at_, end, out);
        if (ec != std::errc() || stop != end) return false;
        at_ = end;
        return true;
    }
    // A plain integer; one written with a fraction or an exponent is left to the parser.
    bool directInteger(qint64& out) {
        const char* end;
        bool integral;
        if (!numberEnd(end, integral) || !integral) return false;
        const auto [stop, ec] = std::from_chars(at_, end, out);
        if (ec != std::errc() || stop != end) return false;
        at_ = end;
        return true;
    }
    bool directBool(bool& out) {
        if (takeWord("true")) return (out = true);
        if (takeWord("false")) return !(out = false);
        return false;
    }
    bool directDate(Date& out) {
        double seconds;
        if (!directNumber(seconds)) return false;
        out = Date::fromSecondsSinceReference(seconds);
        return true;
    }
    // An optional field: null (unset) or what `read` makes of the value.
    template <typename O, typename Read>
    bool directOptional(O& out, Read read) {
        if (takeWord("null")) {
            out.reset();
            return true;
        }
        typename O::value_type value{};
        if (!read(value)) return false;
        out = std::move(value);
        return true;
    }
    bool directOptionalText(OptionalText& out, PackedText (Decoder::*make)(std::string_view)) {
        if (takeWord("null")) {
            out.reset();
            return true;
        }
        std::string_view utf8;
        if (!directString(utf8, room_)) return false;
        out = (this->*make)(utf8);
        return true;
    }
    template <typename E>
    bool directRawValue(std::optional<E> (*fromRawValue)(QStringView), E& out) {
        std::string_view utf8;
        if (!directString(utf8, room_)) return false;
        const std::optional<E> value = rawValueOf(utf8, fromRawValue);
        if (!value) return false;
        out = *value;
        return true;
    }

    bool directSettings(GameSettings& out) {
        if (!take('{')) return false;
        GameSettings s;
        unsigned seen = 0;
        skipBlanks();
        for (bool done = take('}'); !done;) {
            std::string_view name;
            if (!directKey(name)) return false;
            bool ok = false;
            if (name == "resolutionScale") {
                seen |= 1;
                qint64 scale;
                ok = directInteger(scale);
                s.resolutionScale = scale;
            } else if (name == "fps60") {
                seen |= 2;
                ok = directBool(s.fps60);
            } else if (name == "widescreen") {
                seen |= 4;
                ok = directBool(s.widescreen);
            } else if (name == "showFPS") {
                seen |= 8;
                ok = directBool(s.showFPS);
            } else if (name == "fullScreen") {
                ok = directOptional(s.fullScreen, [&](bool& b) { return directBool(b); });
            } else if (name == "quality") {
                ok = directOptional(
                    s.quality, [&](QualityPreset& q) { return directRawValue(&qualityPresetFromRawValue, q); });
            }
            if (!ok || !directNext(done)) return false;
        }
        if (seen != 15) return false;
        out = s;
        return true;
    }

    bool directDaily(DailyPlay& out) {
        if (!take('{')) return false;
        scratchDays_.clear();
        skipBlanks();
        for (bool done = take('}'); !done;) {
            std::string_view name;
            double seconds;
            if (!directKey(name) || !directNumber(seconds)) return false;
            if (const std::optional<qint32> packed = DailyPlay::packedDay(name))
                scratchDays_.push_back(DailyPlay::Day{*packed, seconds});
            else
                out.insert(stringOf(name), seconds);
            if (!directNext(done)) return false;
        }
        out.setDays(scratchDays_, days_);
        return true;
    }

    bool directGame(GameEntry& g, qsizetype index) {
        gameIndex_ = index;
        if (!take('{')) return false;
        unsigned seen = 0;
        std::string_view title;
        skipBlanks();
        for (bool done = take('}'); !done;) {
            std::string_view name;
            if (!directKey(name)) return false;
            const GameKey key = gameKey(name);
            if (key >= GameKey::id && key <= GameKey::addedAt) seen |= 1u << (int(key) - int(GameKey::id));
            bool ok = false;
            std::string_view utf8;
            switch (key) {
            case GameKey::id:
                if (directString(utf8, room_)) {
                    const std::optional<QUuid> id = uuidOf(utf8);
                    if ((ok = bool(id))) g.id = *id;
                }
                break;
            case GameKey::title: ok = directString(title, titleRoom_); break;
            case GameKey::consoleID:
                if ((ok = directString(utf8, room_))) g.consoleID = sharedTextOf(utf8);
                break;
            case GameKey::path:
                if ((ok = directString(utf8, pathRoom_))) g.path = pathOf(utf8);
                break;
            case GameKey::addedAt: ok = directDate(g.addedAt); break;
            case GameKey::lastPlayed: ok = directOptional(g.lastPlayed, [&](Date& d) { return directDate(d); }); break;
            case GameKey::settings:
                ok = directOptional(g.settings, [&](GameSettings& s) { return directSettings(s); });
                break;
            case GameKey::sourceFolder: ok = directOptionalText(g.sourceFolder, &Decoder::sharedTextOf); break;
            case GameKey::playSeconds:
                ok = directOptional(g.playSeconds, [&](double& d) { return directNumber(d); });
                break;
            case GameKey::sessionCount:
                ok = directOptional(g.sessionCount, [&](qint64& n) { return directInteger(n); });
                break;
            case GameKey::lastSessionSeconds:
                ok = directOptional(g.lastSessionSeconds, [&](double& d) { return directNumber(d); });
                break;
            case GameKey::daily: ok = directOptional(g.daily, [&](DailyPlay& d) { return directDaily(d); }); break;
            case GameKey::favorite: ok = directOptional(g.favorite, [&](bool& b) { return directBool(b); }); break;
            case GameKey::status:
                ok = directOptional(
                    g.status, [&](GameStatus& s) { return directRawValue(&gameStatusFromRawValue, s); });
                break;
            case GameKey::stateSavedAt:
                ok = directOptional(g.stateSavedAt, [&](Date& d) { return directDate(d); });
                break;
            case GameKey::statePath: ok = directOptionalText(g.statePath, &Decoder::pathOf); break;
            case GameKey::other: break; // left to the parser, which checks what it holds
            }
            if (!ok || !directNext(done)) return false;
        }
        if (seen != 0x1F) return false;
        g.title = titleOf(title, g.path);
        return true;
    }

    // `count`: the games are counted first, so that the list is made once at its size. The count walks
    // the parser's index of the text (not the text), a small part of the reading; growing the list
    // instead moved every record several times (most of the time of a 100,000-game file, where the
    // records no longer fit in the processor's caches), and fitting it at the end once more.
    bool decode(QList<GameEntry>& games, bool count = true) {
        // A UTF-8 byte order mark is tolerated.
        const char* start = begin_;
        if (end_ - start >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
        const auto length = size_t(end_ - start);
        od::document doc;
        if (const error_code e = parser_.iterate(start, length, length + FileContents::kSpareBytes).get(doc))
            return failure(e, nullptr);
        doc_ = &doc;
        od::json_type type{};
        if (const error_code e = doc.type().get(type)) return failure(e, start);
        if (type != od::json_type::array) return fail(QStringLiteral("the library must be a JSON array"));
        od::array list;
        if (const error_code e = doc.get_array().get(list)) return failure(e, start);
        if (count) {
            size_t inFile = 0;
            // A file the count cannot walk is read without it, so that the reading says where it is
            // damaged.
            if (list.count_elements().get(inFile)) return decode(games, false);
            games.reserve(qsizetype(inFile));
        }
        for (auto element : list) {
            od::value value;
            if (const error_code e = std::move(element).get(value)) return failure(e, location());
            if (!typeOf(value, type)) return false;
            if (type != od::json_type::object)
                return fail(QStringLiteral("game %1 is not a JSON object").arg(games.size() + 1));
            od::object object;
            if (const error_code e = value.get_object().get(object)) return failure(e, location());
            GameEntry& game = games.emplace_back();
            if (!readGame(object, game, games.size())) return false;
        }
        // Anything after the array.
        if (const char* rest = nullptr; !doc.current_location().get(rest)) return malformedAt(rest);
        if (!count) games.squeeze();
        return true;
    }

    const QString& error() const { return error_; }

private:
    // ---- problems -----------------------------------------------------------------------------------

    bool fail(const QString& message) {
        if (error_.isEmpty()) error_ = message;
        return false;
    }

    qint64 offset(const char* at) const { return qint64(at - begin_); }

    bool malformedAt(const char* at) {
        if (!at || at >= end_) return fail(QStringLiteral("the JSON text ends too early"));
        return fail(QStringLiteral("malformed JSON at byte %1").arg(offset(at)));
    }

    // Where the parser stands (null at the end of the text or when it cannot tell).
    const char* location() {
        const char* at = nullptr;
        if (!doc_ || doc_->current_location().get(at)) return nullptr;
        return at;
    }

    // The parser's error `e`, met at `at` (null when unknown), told as the reader tells it.
    bool failure(error_code e, const char* at) {
        switch (e) {
        case simdjson::UTF8_ERROR: return invalidUtf8();
        case simdjson::UNESCAPED_CHARS: return malformedAt(unescapedControl());
        case simdjson::EMPTY:
        case simdjson::UNCLOSED_STRING: return fail(QStringLiteral("the JSON text ends too early"));
        case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
            return fail(QStringLiteral("the JSON text ends too early, or goes on after the list of games"));
        case simdjson::DEPTH_ERROR: return fail(QStringLiteral("JSON nested too deeply"));
        case simdjson::MEMALLOC: return fail(QStringLiteral("there is not enough memory to read the library"));
        case simdjson::CAPACITY: return fail(QStringLiteral("the library file is too large to read"));
        default: return malformedAt(at ? at : location());
        }
    }

    // The first byte that does not begin a valid UTF-8 character.
    bool invalidUtf8() {
        for (const char* p = begin_; p < end_;) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                ++p;
                continue;
            }
            const ptrdiff_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (end_ - p < n || !simdjson::validate_utf8(p, size_t(n)))
                return fail(QStringLiteral("invalid UTF-8 at byte %1").arg(offset(p)));
            p += n;
        }
        return fail(QStringLiteral("invalid UTF-8"));
    }

    // The first control character inside a string.
    const char* unescapedControl() const {
        bool inString = false;
        for (const char* p = begin_; p < end_; ++p) {
            const char c = *p;
            if (!inString) {
                inString = c == '"';
            } else if (c == '\\') {
                ++p;
            } else if (c == '"') {
                inString = false;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return p;
            }
        }
        return nullptr;
    }

    // The parser's error `e` for the string whose opening quote is at `quote`: a bad escape is told
    // where it goes wrong.
    bool stringFailure(error_code e, const char* quote) {
        if (e != simdjson::STRING_ERROR) return failure(e, quote);
        const auto surrogate = [&](const char* at) {
            return fail(QStringLiteral("invalid \\u escape (unpaired surrogate) at byte %1").arg(offset(at)));
        };
        // Four hexadecimal digits at `at`: their value, or -1 with the problem told.
        const auto hex4 = [&](const char* at) -> int {
            int value = 0;
            for (int i = 0; i < 4; ++i) {
                if (at + i >= end_ || !isHexDigit(at[i])) {
                    malformedAt(at + i);
                    return -1;
                }
                const char c = at[i];
                value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            }
            return value;
        };
        for (const char* p = quote + 1; p < end_ && *p != '"';) {
            if (*p != '\\') {
                ++p;
                continue;
            }
            if (p + 1 >= end_) return malformedAt(p + 1);
            const char escaped = p[1];
            if (escaped && std::strchr("\"\\/bfnrt", escaped)) {
                p += 2;
                continue;
            }
            if (escaped != 'u') return malformedAt(p + 1);
            const int unit = hex4(p + 2);
            if (unit < 0) return false;
            p += 6;
            if (unit >= 0xDC00 && unit <= 0xDFFF) return surrogate(p);
            if (unit < 0xD800 || unit > 0xDBFF) continue;
            if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') return surrogate(p);
            const int low = hex4(p + 2);
            if (low < 0) return false;
            p += 6;
            if (low < 0xDC00 || low > 0xDFFF) return surrogate(p);
        }
        return malformedAt(quote);
    }

    // The parser's error `e` for the number at `at`.
    bool numberFailure(error_code e, const char* at) {
        if (e == simdjson::NUMBER_ERROR) {
            double value;
            if (std::from_chars(at, end_, value).ec == std::errc::result_out_of_range)
                return fail(QStringLiteral("number out of range at byte %1").arg(offset(at)));
        }
        return malformedAt(at);
    }

    bool wrongType(const char* key, const char* expected) {
        return fail(QStringLiteral("game %1: \"%2\" is not %3")
                        .arg(gameIndex_)
                        .arg(QLatin1String(key), QLatin1String(expected)));
    }

    // ---- values ---------------------------------------------------------------------------------------

    static const char* tokenOf(od::value& v) { return v.raw_json_token().data(); }

    bool typeOf(od::value& v, od::json_type& type) {
        if (const error_code e = v.type().get(type)) return failure(e, location());
        return true;
    }

    bool expect(od::value& v, od::json_type wanted, const char* key, const char* expected) {
        od::json_type type{};
        if (!typeOf(v, type)) return false;
        return type == wanted || wrongType(key, expected);
    }

    // Whether the value is null (then stepped over); false with `ok` cleared when it is malformed.
    bool isNull(od::value& v, bool& ok) {
        od::json_type type{};
        if (!typeOf(v, type)) return !(ok = false);
        if (type != od::json_type::null) return false;
        bool null = false;
        if (v.is_null().get(null) || !null) ok = malformedAt(tokenOf(v));
        return true;
    }

    // An optional field: null (unset) or what `read` makes of the value.
    template <typename O, typename Read>
    bool readOptional(od::value& v, O& out, Read read) {
        bool ok = true;
        if (isNull(v, ok)) {
            if (ok) out.reset();
            return ok;
        }
        if (!ok) return false;
        typename O::value_type value{};
        if (!read(value)) return false;
        out = std::move(value);
        return true;
    }

    // The UTF-8 text of a string (escapes replaced), valid while the parser lives (`room`: until the
    // room is used again). Most texts hold no escape and are read where they stand in the file, and
    // the forward slashes every path is written with ("\/") are replaced into `room` when it is
    // given, both without the parser's copy; any other text as the parser unescapes it. (The parser
    // has checked that every string of the text is closed, holds no control character and is UTF-8.)
    bool readUtf8(od::value& v, const char* key, std::string_view& out, std::string* room = nullptr) {
        if (const std::string_view token = v.raw_json_token(); !token.empty() && token[0] == '"') {
            const char* const from = token.data() + 1;
            const char* p = from;
            while (*p != '"' && *p != '\\') ++p;
            std::string_view text;
            if (*p == '"') {
                text = std::string_view(from, size_t(p - from));
            } else if (room) {
                room->clear();
                const char* run = from;
                while (*p == '\\' && p[1] == '/') {
                    room->append(run, size_t(p - run)).push_back('/');
                    run = p += 2;
                    while (*p != '"' && *p != '\\') ++p;
                }
                if (*p == '"') text = std::string_view(room->append(run, size_t(p - run)));
            }
            od::raw_json_string raw;
            if (text.data() && !v.get_raw_json_string().get(raw)) {
                out = text;
                return true;
            }
        }
        const error_code e = v.get_string().get(out);
        if (!e) return true;
        // A value of another type is left where it was: the type check says what it is instead.
        if (e == simdjson::INCORRECT_TYPE && !expect(v, od::json_type::string, key, "a string")) return false;
        return stringFailure(e, tokenOf(v));
    }

    // UTF-8 text (checked by the parser) as UTF-16, in units_: valid until the next call. The buffer
    // may move when it grows, so the result is taken whole before its characters are used (never
    // `f(units_.data(), widen(…))`, whose arguments may be evaluated in either order).
    std::u16string_view widen(std::string_view utf8) {
        const auto bytes = QByteArrayView(utf8.data(), qsizetype(utf8.size()));
        units_.resize(size_t(utf8Decoder_.requiredSpace(bytes.size())));
        const QChar* end = utf8Decoder_.appendToBuffer(reinterpret_cast<QChar*>(units_.data()), bytes);
        return std::u16string_view(units_.data(), size_t(end - reinterpret_cast<const QChar*>(units_.data())));
    }
    static qsizetype sizeOf(std::u16string_view units) { return qsizetype(units.size()); }
    // The maker's texts of widened characters, taken as one argument.
    PackedText textOf(std::u16string_view units) { return texts_.text(units.data(), sizeOf(units)); }
    PackedText pathTextOf(std::u16string_view units) { return texts_.pathText(units.data(), sizeOf(units)); }
    PackedText textWithinOf(const PackedText& host, std::u16string_view units) {
        return texts_.textWithin(host, units.data(), sizeOf(units));
    }

    // A game's text, made beside the others read from the file.
    PackedText textOf(std::string_view utf8) {
        if (utf8.size() > size_t(kLongestText)) return longTextOf(utf8);
        if (isAscii(utf8)) return texts_.text(QLatin1StringView(utf8.data(), qsizetype(utf8.size())));
        return textOf(widen(utf8));
    }

    // A text of more bytes than kLongestText characters: cut there when it has more characters (its
    // units up to the bound, not inside a pair), kept whole in the cut text.
    PackedText longTextOf(std::string_view utf8) {
        const QByteArrayView whole(utf8.data(), qsizetype(utf8.size()));
        if (isAscii(utf8)) {
            units_.resize(size_t(kLongestText));
            for (qsizetype i = 0; i < kLongestText; ++i) units_[size_t(i)] = char16_t(utf8[size_t(i)]);
            return PackedText::cut(units_.data(), kLongestText, whole);
        }
        const std::u16string_view units = widen(utf8);
        if (sizeOf(units) <= kLongestText) return textOf(units);
        qsizetype size = kLongestText;
        if (QChar::isHighSurrogate(units[size_t(size - 1)])) --size;
        return PackedText::cut(units.data(), size, whole);
    }

    // A path: its folder kept once a block for the games of one folder (PackedTextMaker::pathText()).
    bool readPath(od::value& v, const char* key, PackedText& out) {
        std::string_view utf8;
        if (!readUtf8(v, key, utf8, &pathRoom_)) return false;
        out = pathOf(utf8);
        return true;
    }
    PackedText pathOf(std::string_view utf8) {
        if (utf8.size() > size_t(kLongestText)) return longTextOf(utf8);
        if (isAscii(utf8)) return texts_.pathText(QLatin1StringView(utf8.data(), qsizetype(utf8.size())));
        return pathTextOf(widen(utf8));
    }

    QString stringOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

    // The same for a value many games repeat (their console, the folder they came from): equal texts
    // share one text instead of each game holding its own copy.
    bool readSharedText(od::value& v, const char* key, PackedText& out) {
        std::string_view utf8;
        if (!readUtf8(v, key, utf8)) return false;
        out = sharedTextOf(utf8);
        return true;
    }
    PackedText sharedTextOf(std::string_view utf8) {
        if (utf8.size() > size_t(kLongestText)) return longTextOf(utf8);
        // The texts met lately are found first by a quick look at their first and last bytes.
        Shared*& recent = recent_[recentSlot(utf8)];
        if (recent && recent->first == utf8) return recent->second.copy();
        if (const auto seen = shared_.find(utf8); seen != shared_.end()) {
            recent = &*seen;
            return seen->second.copy();
        }
        PackedText text = textOf(utf8);
        // Bounded: a file whose every game has its own folder shares nothing and keeps no more.
        if (shared_.size() < kMaxSharedTexts) recent = &*shared_.try_emplace(std::string(utf8), text).first;
        return text;
    }
    // A text's first and last bytes (up to eight each, read whole, not byte by byte), mixed.
    static size_t recentSlot(std::string_view text) {
        const size_t n = text.size();
        const char* p = text.data();
        quint64 first = 0, last = 0;
        if (n >= 8) {
            std::memcpy(&first, p, 8);
            std::memcpy(&last, p + n - 8, 8);
        } else if (n >= 4) {
            quint32 a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            first = a, last = b;
        } else {
            for (size_t i = 0; i < n; ++i) first = first << 8 | quint8(p[i]);
        }
        return size_t(((first * 0x9E3779B97F4A7C15ull) ^ (last * 0xC2B2AE3D27D4EB4Full) ^ n) >> 58) % kRecentSlots;
    }

    template <typename Read>
    bool readOptionalText(od::value& v, OptionalText& out, Read read) {
        bool ok = true;
        if (isNull(v, ok)) {
            if (ok) out.reset();
            return ok;
        }
        if (!ok) return false;
        PackedText text;
        if (!read(text)) return false;
        out = text;
        return true;
    }

    bool readNumber(od::value& v, const char* key, double& out) {
        const error_code e = v.get_double().get(out);
        if (!e) return true;
        if (e == simdjson::INCORRECT_TYPE && !expect(v, od::json_type::number, key, "a number")) return false;
        return numberFailure(e, tokenOf(v));
    }

    // A number that holds a 64-bit integer (3, 3.0 and 3e2 do).
    bool readInteger(od::value& v, const char* key, qint64& out) {
        if (!expect(v, od::json_type::number, key, "an integer")) return false;
        const char* at = tokenOf(v);
        int64_t integer = 0;
        const error_code e = v.get_int64().get(integer);
        if (!e) {
            out = integer;
            return true;
        }
        if (e != simdjson::INCORRECT_TYPE && e != simdjson::NUMBER_OUT_OF_RANGE) return numberFailure(e, at);
        // Written with a fraction or an exponent, or beyond 64 bits.
        double value = 0;
        if (const error_code de = v.get_double().get(value)) return numberFailure(de, at);
        if (value != std::trunc(value) || value < -9.223372036854775808e18 || value >= 9.223372036854775808e18)
            return wrongType(key, "a 64-bit integer");
        out = qint64(value);
        return true;
    }

    bool readDate(od::value& v, const char* key, Date& out) {
        double seconds;
        if (!readNumber(v, key, seconds)) return false;
        out = Date::fromSecondsSinceReference(seconds);
        return true;
    }

    bool readBool(od::value& v, const char* key, bool& out) {
        const error_code e = v.get_bool().get(out);
        if (!e) return true;
        if (e == simdjson::INCORRECT_TYPE && !expect(v, od::json_type::boolean, key, "true or false")) return false;
        return malformedAt(tokenOf(v));
    }

    bool readUuid(od::value& v, QUuid& out) {
        std::string_view text;
        if (!readUtf8(v, "id", text)) return false;
        const std::optional<QUuid> id = uuidOf(text);
        if (!id) return fail(QStringLiteral("game %1: \"id\" is not a UUID").arg(gameIndex_));
        out = *id;
        return true;
    }

    // The value of an enumeration whose raw value (all are short ASCII texts) is `utf8`, or nothing.
    template <typename E>
    static std::optional<E> rawValueOf(std::string_view utf8, std::optional<E> (*fromRawValue)(QStringView)) {
        char16_t units[32];
        if (utf8.size() > std::size(units) || !isAscii(utf8)) return std::nullopt;
        for (size_t i = 0; i < utf8.size(); ++i) units[i] = char16_t(utf8[i]);
        return fromRawValue(QStringView(units, qsizetype(utf8.size())));
    }

    // A string holding one of an enumeration's raw values.
    template <typename E>
    bool readRawValue(od::value& v, const char* key, std::optional<E> (*fromRawValue)(QStringView), E& out) {
        std::string_view utf8;
        if (!readUtf8(v, key, utf8)) return false;
        const std::optional<E> value = rawValueOf(utf8, fromRawValue);
        if (!value)
            return fail(
                QStringLiteral("game %1: unknown %2 \"%3\"").arg(gameIndex_).arg(QLatin1String(key), stringOf(utf8)));
        out = *value;
        return true;
    }

    // The name of an object's member: where it stands in the file when it holds no escape, else as the
    // parser unescapes it.
    bool keyOf(od::field& field, std::string_view& name) {
        const char* raw = field.key().raw();
        // Keys are short: one pass to the closing quote, which stops at the first backslash.
        const char* p = raw;
        while (p < end_ && *p != '"' && *p != '\\') ++p;
        if (p < end_ && *p == '"') {
            name = std::string_view(raw, size_t(p - raw));
            return true;
        }
        if (const error_code e = field.unescaped_key().get(name)) return stringFailure(e, raw - 1);
        return true;
    }

    // Calls `member(name, value)` for each member of the object; stops at the first that fails.
    template <typename Member>
    bool forEachMember(od::object& object, Member member) {
        for (auto each : object) {
            od::field field;
            if (const error_code e = std::move(each).get(field)) return failure(e, location());
            std::string_view name;
            if (!keyOf(field, name) || !member(name, field.value())) return false;
        }
        return true;
    }

    bool objectOf(od::value& v, const char* key, od::object& out) {
        if (!expect(v, od::json_type::object, key, "an object")) return false;
        const char* at = tokenOf(v);
        if (const error_code e = v.get_object().get(out)) return failure(e, at);
        return true;
    }

    // A value no field reads: checked whole all the same, so a damaged file is never half read.
    bool checkValue(od::value& v, int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("JSON nested too deeply"));
        od::json_type type{};
        if (!typeOf(v, type)) return false;
        const char* at = tokenOf(v);
        switch (type) {
        case od::json_type::object: {
            od::object object;
            if (const error_code e = v.get_object().get(object)) return failure(e, at);
            return forEachMember(object,
                                 [&](std::string_view, od::value& member) { return checkValue(member, depth + 1); });
        }
        case od::json_type::array: {
            od::array array;
            if (const error_code e = v.get_array().get(array)) return failure(e, at);
            for (auto element : array) {
                od::value value;
                if (const error_code e = std::move(element).get(value)) return failure(e, location());
                if (!checkValue(value, depth + 1)) return false;
            }
            return true;
        }
        case od::json_type::string: {
            std::string_view text;
            if (const error_code e = v.get_string().get(text)) return stringFailure(e, at);
            return true;
        }
        case od::json_type::number: {
            double number;
            if (const error_code e = v.get_double().get(number)) return numberFailure(e, at);
            return true;
        }
        case od::json_type::boolean: {
            bool flag;
            if (v.get_bool().get(flag)) return malformedAt(at);
            return true;
        }
        case od::json_type::null: {
            bool ok = true;
            isNull(v, ok);
            return ok;
        }
        }
        return malformedAt(at);
    }

    bool readDaily(od::value& v, DailyPlay& out) {
        od::object object;
        if (!objectOf(v, "daily", object)) return false;
        // The days are gathered first and the record is made once, at exactly their number, beside the
        // other games' records; keys kept as text go in as they come.
        scratchDays_.clear();
        const bool read = forEachMember(object, [&](std::string_view name, od::value& value) {
            double seconds;
            if (!readNumber(value, "daily", seconds)) return false;
            if (const std::optional<qint32> packed = DailyPlay::packedDay(name))
                scratchDays_.push_back(DailyPlay::Day{*packed, seconds});
            else
                out.insert(stringOf(name), seconds);
            return true;
        });
        if (!read) return false;
        out.setDays(scratchDays_, days_);
        return true;
    }

    bool readSettings(od::value& v, GameSettings& out) {
        od::object object;
        if (!objectOf(v, "settings", object)) return false;
        GameSettings s;
        unsigned seen = 0;
        const bool read = forEachMember(object, [&](std::string_view name, od::value& value) {
            if (name == "resolutionScale") {
                seen |= 1;
                qint64 scale;
                if (!readInteger(value, "resolutionScale", scale)) return false;
                s.resolutionScale = scale;
                return true;
            }
            if (name == "fps60") return (seen |= 2), readBool(value, "fps60", s.fps60);
            if (name == "widescreen") return (seen |= 4), readBool(value, "widescreen", s.widescreen);
            if (name == "showFPS") return (seen |= 8), readBool(value, "showFPS", s.showFPS);
            if (name == "fullScreen")
                return readOptional(value, s.fullScreen, [&](bool& b) { return readBool(value, "fullScreen", b); });
            if (name == "quality")
                return readOptional(value, s.quality, [&](QualityPreset& q) {
                    return readRawValue(value, "quality", &qualityPresetFromRawValue, q);
                });
            return checkValue(value, 2);
        });
        if (!read) return false;
        static const char* const names[] = {"resolutionScale", "fps60", "widescreen", "showFPS"};
        for (int i = 0; i < 4; ++i) {
            if (!(seen & (1u << i)))
                return fail(
                    QStringLiteral("game %1: \"settings\" lacks \"%2\"").arg(gameIndex_).arg(QLatin1String(names[i])));
        }
        out = s;
        return true;
    }

    // A title is usually its file's name, or a part of it: then it is kept as a view of the path's
    // characters.
    PackedText titleOf(std::string_view utf8, const PackedText& path) {
        if (utf8.size() > size_t(kLongestText)) return longTextOf(utf8);
        if (isAscii(utf8)) return texts_.textWithin(path, QLatin1StringView(utf8.data(), qsizetype(utf8.size())));
        return textWithinOf(path, widen(utf8));
    }

    bool readGame(od::object& object, GameEntry& g, qsizetype index) {
        gameIndex_ = index;
        unsigned seen = 0;
        std::optional<std::string_view> title; // kept once the path is known (see below)
        const bool read = forEachMember(object, [&](std::string_view name, od::value& v) {
            const GameKey key = gameKey(name);
            if (key >= GameKey::id && key <= GameKey::addedAt) seen |= 1u << (int(key) - int(GameKey::id));
            switch (key) {
            case GameKey::id: return readUuid(v, g.id);
            case GameKey::title: {
                std::string_view text;
                if (!readUtf8(v, "title", text)) return false;
                title = text;
                return true;
            }
            case GameKey::consoleID: return readSharedText(v, "consoleID", g.consoleID);
            case GameKey::path: return readPath(v, "path", g.path);
            case GameKey::addedAt: return readDate(v, "addedAt", g.addedAt);
            case GameKey::lastPlayed:
                return readOptional(v, g.lastPlayed, [&](Date& d) { return readDate(v, "lastPlayed", d); });
            case GameKey::settings:
                return readOptional(v, g.settings, [&](GameSettings& s) { return readSettings(v, s); });
            case GameKey::sourceFolder:
                return readOptionalText(v, g.sourceFolder,
                                        [&](PackedText& t) { return readSharedText(v, "sourceFolder", t); });
            case GameKey::playSeconds:
                return readOptional(v, g.playSeconds, [&](double& d) { return readNumber(v, "playSeconds", d); });
            case GameKey::sessionCount:
                return readOptional(v, g.sessionCount, [&](qint64& n) { return readInteger(v, "sessionCount", n); });
            case GameKey::lastSessionSeconds:
                return readOptional(v, g.lastSessionSeconds,
                                    [&](double& d) { return readNumber(v, "lastSessionSeconds", d); });
            case GameKey::daily: return readOptional(v, g.daily, [&](DailyPlay& d) { return readDaily(v, d); });
            case GameKey::favorite:
                return readOptional(v, g.favorite, [&](bool& b) { return readBool(v, "favorite", b); });
            case GameKey::status:
                return readOptional(
                    v, g.status, [&](GameStatus& s) { return readRawValue(v, "status", &gameStatusFromRawValue, s); });
            case GameKey::stateSavedAt:
                return readOptional(v, g.stateSavedAt, [&](Date& d) { return readDate(v, "stateSavedAt", d); });
            case GameKey::statePath:
                return readOptionalText(v, g.statePath, [&](PackedText& t) { return readPath(v, "statePath", t); });
            case GameKey::other: break;
            }
            return checkValue(v, 1);
        });
        if (!read) return false;
        if (title) g.title = titleOf(*title, g.path);
        static const char* const names[] = {"id", "title", "consoleID", "path", "addedAt"};
        for (int i = 0; i < 5; ++i) {
            if (!(seen & (1u << i)))
                return fail(QStringLiteral("game %1 lacks \"%2\"").arg(index).arg(QLatin1String(names[i])));
        }
        return true;
    }

    od::parser& parser_;
    const char* begin_;
    const char* end_;
    od::document* doc_ = nullptr;
    QString error_;
    qsizetype gameIndex_ = 0;
    QStringDecoder utf8Decoder_{QStringDecoder::Utf8,
                                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    std::vector<char16_t> units_;
    std::vector<char> piece_; // the piece of the file being read, as a list of its own
    std::string pathRoom_; // a path read with its slashes unescaped
    std::string titleRoom_; // a title read with escapes, kept until its path is read
    std::string room_; // any other text read with escapes
    const char* at_ = nullptr; // where the direct reading stands
    static constexpr size_t kPieceBytes = 64 * 1024;
    static constexpr size_t kMaxSharedTexts = 1024;
    // Keyed by their own copies: the parser's texts last only until it reads the next piece.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, PackedTextCopies, TextHash, std::equal_to<>> shared_;
    using Shared = std::pair<const std::string, PackedTextCopies>;
    static constexpr size_t kRecentSlots = 64;
    std::array<Shared*, kRecentSlots> recent_{}; // entries of shared_ (whose places never move)
    std::vector<DailyPlay::Day> scratchDays_;
    DailyPlayBlocks days_; // the games' play records, side by side
    PackedTextMaker texts_; // the games' own texts, side by side
};

} // namespace

std::optional<QList<GameEntry>> decodeGames(const FileContents& text, QString* error) {
    // simdjson's parser is made to be used again: its buffers are kept for the next file read on this
    // thread, unless they grew past the size of a large library (a 100,000-game file gives them back).
    constexpr size_t kKeptCapacity = 16 * 1024 * 1024;
    thread_local od::parser parser;
    QList<GameEntry> games;
    bool read = false;
    {
        Decoder decoder(text, parser);
        read = decoder.decodeDirect(games);
    }
    if (!read) {
        games = {};
        Decoder decoder(text, parser);
        read = decoder.decodeInPieces(games);
    }
    if (!read) {
        // Damaged, or laid out otherwise: read whole, and told where it goes wrong.
        games = {};
        Decoder decoder(text, parser);
        read = decoder.decode(games);
        if (!read && error) *error = decoder.error();
    }
    if (parser.capacity() > kKeptCapacity) parser = od::parser();
    if (!read) return std::nullopt;
    return games;
}

std::optional<QList<GameEntry>> decodeGames(QByteArrayView bytes, QString* error) {
    return decodeGames(FileContents::copyOf(bytes), error);
}

} // namespace quelm
