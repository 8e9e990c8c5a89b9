#include "library/LibraryFile.h"

#include "library/LibraryFileNumbers.h"
#include "library/PackedText.h"
#include "library/QuelmFolder.h"
#include "platform/FileContents.h"
#include "platform/Files.h"
#include "platform/JsonWriter.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// A game's text, straight from the form it is kept in.
void writeText(ObjectWriter& o, std::string_view key, const PackedText& text) {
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
// Reader: a strict JSON reader that fills the records directly (no intermediate document).
// =====================================================================================================

namespace {

constexpr int kMaxDepth = 256;

enum GameKeyBit : unsigned {
    kId = 1u << 0,
    kTitle = 1u << 1,
    kConsoleID = 1u << 2,
    kPath = 1u << 3,
    kAddedAt = 1u << 4,
};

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

// The game's keys in the order the writer writes them, as they stand in the file with their colon.
struct WrittenKey {
    std::string_view text;
    GameKey key;
};
constexpr WrittenKey kWrittenKeys[] = {
    {"\"id\":", GameKey::id},
    {"\"title\":", GameKey::title},
    {"\"consoleID\":", GameKey::consoleID},
    {"\"path\":", GameKey::path},
    {"\"addedAt\":", GameKey::addedAt},
    {"\"lastPlayed\":", GameKey::lastPlayed},
    {"\"settings\":", GameKey::settings},
    {"\"sourceFolder\":", GameKey::sourceFolder},
    {"\"playSeconds\":", GameKey::playSeconds},
    {"\"sessionCount\":", GameKey::sessionCount},
    {"\"lastSessionSeconds\":", GameKey::lastSessionSeconds},
    {"\"daily\":", GameKey::daily},
    {"\"favorite\":", GameKey::favorite},
    {"\"status\":", GameKey::status},
    {"\"stateSavedAt\":", GameKey::stateSavedAt},
    {"\"statePath\":", GameKey::statePath},
};

static_assert(std::ranges::all_of(kWrittenKeys,
                                  [](const WrittenKey& k) { return k.text.size() >= 4 && k.text.size() <= 24; }),
              "Reader::sameBytes() compares 4 to 24 bytes");

class Reader {
public:
    Reader(const char* data, qsizetype size)
        : begin_(data),
          p_(data),
          end_(data + size) {}

    bool readGames(QList<GameEntry>& games) {
        // A UTF-8 byte order mark is tolerated.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        ws();
        if (!expect('[', "the library must be a JSON array")) return false;
        games.reserve(roomForGames(games.size(), countGames()));
        // Filled from start to end once: mapped in one go rather than a page fault at a time.
        prepareForFilling(games.data() + games.size(), size_t(games.capacity() - games.size()) * sizeof(GameEntry));
        // The games' texts and play records are allocated next, all kept: their memory is made ready in
        // big steps too (see keepRoom()).
        textsFrom_ = p_;
        keepRoom();
        if (!closedAt(']')) {
            for (;;) {
                ws();
                if (peek() != '{') {
                    if (!atValueStart()) return syntax();
                    return fail(QStringLiteral("game %1 is not a JSON object").arg(games.size() + 1));
                }
                GameEntry& g = games.emplace_back();
                if (!readGame(g, games.size())) return false;
                if (games.size() % 256 == 0) keepRoom();
                const Next next = afterItem(']');
                if (next == Next::failed) return false;
                if (next == Next::closed) break;
            }
        }
        ws();
        if (p_ != end_) return syntax();
        rooms_.clear(); // what they did not hand out goes back
        return true;
    }

    const QString& error() const { return error_; }

private:
    // The memory made ready for the games' texts and days stays ahead of them: when what the rooms made
    // so far is nearly taken, another one is made for what the rest of the file will need at the rate
    // seen so far (at first, half the file's size: a library with play records takes a little more, one
    // of long paths and little else about as much as the file).
    void keepRoom() {
        constexpr size_t kAhead = 1024 * 1024;
        const size_t taken = heapTaken_ + texts_.bytesMade();
        if (roomMade_ > taken + kAhead) return;
        const auto read = size_t(p_ - textsFrom_), left = size_t(end_ - p_);
        const double perByte = read >= 64 * 1024 ? double(taken) / double(read) : 0.5;
        const size_t wanted = size_t(perByte * double(left)) + kAhead;
        rooms_.push_back(std::make_unique<AllocationRoom>(wanted));
        roomMade_ = taken + wanted; // also when none could be made: not asked again at once
    }

    // Counts a block of `bytes` kept by a game, as the allocator sizes it.
    void taken(size_t bytes) { heapTaken_ += (bytes + 8 + 15) & ~size_t(15); }
    void takenText(const QString& text) { taken(16 + 2 * (size_t(text.size()) + 1)); }

private:
    // Every game has exactly one "consoleID" key: counting them sizes the list once (a title holding the
    // text only makes the reservation a little larger). The key's capital I is rare elsewhere in the file
    // (ids are hexadecimal), so the search runs at the speed of memchr and looks at the key's other
    // letters only where it finds one.
    qsizetype countGames() const {
        static constexpr std::string_view key = "\"consoleID\"";
        constexpr size_t capital = 8; // key[8] == 'I'
        qsizetype count = 0;
        if (size_t(end_ - p_) < key.size()) return 0;
        const char* at = p_ + capital;
        while (at < end_) {
            const auto* hit = static_cast<const char*>(std::memchr(at, 'I', size_t(end_ - at)));
            if (!hit) break;
            if (size_t(end_ - hit) >= key.size() - capital && std::memcmp(hit - capital, key.data(), key.size()) == 0)
                ++count;
            at = hit + 1;
        }
        return count;
    }

    // Room for `count` more games, exactly: every byte of the list is made ready at once (see
    // prepareForFilling()), so room to spare would stay resident for nothing (rounding a 100,000-game
    // list up to whole huge pages kept up to 2 MB of it). The whole huge pages inside the list still
    // become huge pages; only its ends are ordinary pages.
    static qsizetype roomForGames(qsizetype present, qsizetype count) { return present + count; }

private:
    // ---- low level ----------------------------------------------------------------------------------

    char peek() const { return p_ < end_ ? *p_ : '\0'; }

    void ws() {
        if (p_ < end_ && quint8(*p_) > quint8(' ')) return; // the usual case: no blanks
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool fail(const QString& message) {
        if (error_.isEmpty()) error_ = message;
        return false;
    }

    bool syntax() {
        if (p_ >= end_) return fail(QStringLiteral("the JSON text ends too early"));
        return fail(QStringLiteral("malformed JSON at byte %1").arg(qint64(p_ - begin_)));
    }

    bool expect(char c, const char* message) {
        if (peek() == c) {
            ++p_;
            return true;
        }
        if (message && atValueStart()) return fail(QString::fromUtf8(message));
        return syntax();
    }

    bool atValueStart() const {
        const char c = peek();
        return c == '{' || c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' ||
               c == 'n';
    }

    // Whether the text at `at` starts with `word` (at least 4 and at most 24 bytes, all of which are
    // there to read): a few overlapping loads instead of a call to memcmp.
    static bool sameBytes(const char* at, std::string_view word) {
        const size_t n = word.size();
        const auto load = [](const char* p, auto& v) { std::memcpy(&v, p, sizeof v); };
        if (n < 8) {
            quint32 a0, a1, b0, b1;
            load(at, a0), load(at + n - 4, a1), load(word.data(), b0), load(word.data() + n - 4, b1);
            return ((a0 ^ b0) | (a1 ^ b1)) == 0;
        }
        quint64 a0, a1, a2, b0, b1, b2;
        load(at, a0), load(at + n - 8, a2), load(word.data(), b0), load(word.data() + n - 8, b2);
        if (n <= 16) return ((a0 ^ b0) | (a2 ^ b2)) == 0;
        load(at + 8, a1), load(word.data() + 8, b1);
        return ((a0 ^ b0) | (a1 ^ b1) | (a2 ^ b2)) == 0;
    }

    bool literal(std::string_view word) {
        if (size_t(end_ - p_) >= word.size() && std::memcmp(p_, word.data(), word.size()) == 0) {
            p_ += word.size();
            return true;
        }
        return syntax();
    }

    // Steps over plain characters (printable ASCII other than the quote and the backslash) eight at a
    // time, and stops at or before the first other byte.
    void skipPlain() {
        constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        while (end_ - p_ >= 8) {
            quint64 v;
            std::memcpy(&v, p_, 8);
            const quint64 quote = v ^ (ones * '"'), backslash = v ^ (ones * '\\');
            // A zero byte in `quote` or `backslash`, a byte below 0x20, or one with its high bit set.
            const quint64 special =
                ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((v - ones * 0x20) & ~v) | v;
            if (special & highs) return;
            p_ += 8;
        }
    }

    // Reads a JSON string at p_ (which must be at '"'). `out` views the UTF-8 text, either in the input
    // itself or, when it held escapes, in `scratch`. Without Copy a string with escapes is only checked
    // and stepped over (`out` is then left empty and `scratch` untouched).
    template <bool Copy = true>
    bool string(std::string_view& out, std::string& scratch) {
        if (peek() != '"') return syntax();
        ++p_;
        const char* start = p_;
        // Fast path: no escapes.
        while (p_ < end_) {
            skipPlain();
            if (p_ >= end_) break;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, size_t(p_ - start));
                ++p_;
                return true;
            }
            if (c == '\\') break;
            if (c < 0x20) return syntax();
            if (c < 0x80) {
                ++p_;
            } else if (!utf8Sequence()) {
                return false;
            }
        }
        if (p_ >= end_) return syntax();
        if constexpr (Copy) scratch.assign(start, size_t(p_ - start));
        while (p_ < end_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                if constexpr (Copy)
                    out = scratch;
                else
                    out = {};
                return true;
            }
            if (c < 0x20) return syntax();
            if (c == '\\') {
                ++p_;
                if (p_ >= end_) return syntax();
                const char e = *p_++;
                char plain;
                switch (e) {
                case '"': plain = '"'; break;
                case '\\': plain = '\\'; break;
                case '/': plain = '/'; break;
                case 'b': plain = '\b'; break;
                case 'f': plain = '\f'; break;
                case 'n': plain = '\n'; break;
                case 'r': plain = '\r'; break;
                case 't': plain = '\t'; break;
                case 'u': {
                    char32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        char32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail(surrogateMessage());
                        p_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail(surrogateMessage());
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail(surrogateMessage());
                    }
                    if constexpr (Copy) appendUtf8(scratch, cp);
                    continue;
                }
                default: --p_; return syntax();
                }
                if constexpr (Copy) scratch.push_back(plain);
                continue;
            }
            if (c < 0x80) {
                // The run of plain characters up to the next quote, escape or control in one go.
                const char* run = p_;
                ++p_;
                skipPlain();
                while (p_ < end_) {
                    const unsigned char r = static_cast<unsigned char>(*p_);
                    if (r == '"' || r == '\\' || r < 0x20 || r >= 0x80) break;
                    ++p_;
                }
                if constexpr (Copy) scratch.append(run, size_t(p_ - run));
            } else {
                const char* s = p_;
                if (!utf8Sequence()) return false;
                if constexpr (Copy) scratch.append(s, size_t(p_ - s));
            }
        }
        return syntax();
    }

    QString surrogateMessage() const {
        return QStringLiteral("invalid \\u escape (unpaired surrogate) at byte %1").arg(qint64(p_ - begin_));
    }

    bool hex4(char32_t& cp) {
        if (end_ - p_ < 4) return syntax();
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return syntax();
            cp = (cp << 4) | char32_t(d);
            ++p_;
        }
        return true;
    }

    static void appendUtf8(std::string& s, char32_t cp) {
        if (cp < 0x80) {
            s.push_back(char(cp));
        } else if (cp < 0x800) {
            s.push_back(char(0xC0 | (cp >> 6)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(char(0xE0 | (cp >> 12)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(char(0xF0 | (cp >> 18)));
            s.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(char(0x80 | (cp & 0x3F)));
        }
    }

    // Validates one multi-byte UTF-8 sequence at p_ and steps over it.
    bool utf8Sequence() {
        const auto* s = reinterpret_cast<const unsigned char*>(p_);
        const auto* e = reinterpret_cast<const unsigned char*>(end_);
        const unsigned char c = s[0];
        int n = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else
            return invalidUtf8();
        if (e - s <= n) return invalidUtf8();
        for (int i = 1; i <= n; ++i) {
            if ((s[i] & 0xC0) != 0x80) return invalidUtf8();
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return invalidUtf8();
        p_ += n + 1;
        return true;
    }

    bool invalidUtf8() { return fail(QStringLiteral("invalid UTF-8 at byte %1").arg(qint64(p_ - begin_))); }

    // A JSON number token at p_, validated against the JSON grammar.
    bool numberToken(std::string_view& token, bool& integral) {
        const char* s = p_;
        if (peek() == '-') ++p_;
        if (peek() == '0') {
            ++p_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') ++p_;
        } else {
            return syntax();
        }
        integral = true;
        if (peek() == '.') {
            integral = false;
            ++p_;
            if (!(peek() >= '0' && peek() <= '9')) return syntax();
            while (peek() >= '0' && peek() <= '9') ++p_;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++p_;
            if (peek() == '+' || peek() == '-') ++p_;
            if (!(peek() >= '0' && peek() <= '9')) return syntax();
            while (peek() >= '0' && peek() <= '9') ++p_;
        }
        token = std::string_view(s, size_t(p_ - s));
        return true;
    }

    // A number. The usual one is read by std::from_chars straight from the file; what from_chars reads
    // that JSON does not allow (leading zeros, "1.", ".5", "inf", "nan") and every failure go the
    // careful way below, which checks the token first and reports exactly where it is wrong.
    bool number(double& v) {
        if (const char* e = library_numbers::quickDecimal(p_, end_, v)) {
            p_ = e;
            return true;
        }
        const auto r = std::from_chars(p_, end_, v);
        if (r.ec == std::errc() && jsonNumberText(p_, r.ptr) && std::isfinite(v) &&
            !(r.ptr < end_ && (*r.ptr == '.' || *r.ptr == 'e' || *r.ptr == 'E' || isDigit(*r.ptr)))) {
            p_ = r.ptr;
            return true;
        }
        return checkedNumber(v);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Whether the text from_chars read, [s, e), is written as JSON writes numbers (from_chars itself
    // makes sure of the exponent's digits).
    static bool jsonNumberText(const char* s, const char* e) {
        if (s < e && *s == '-') ++s;
        if (s == e || !isDigit(*s)) return false;
        if (*s == '0' && s + 1 < e && isDigit(s[1])) return false;
        while (s < e && isDigit(*s)) ++s;
        return !(s < e && *s == '.' && (s + 1 == e || !isDigit(s[1])));
    }

    bool checkedNumber(double& v) {
        std::string_view token;
        bool integral;
        const char* at = p_;
        if (!numberToken(token, integral)) return false;
        const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
        if (r.ec != std::errc() || !std::isfinite(v)) {
            p_ = at;
            return fail(QStringLiteral("number out of range at byte %1").arg(qint64(at - begin_)));
        }
        return true;
    }

    // A number token that must hold a 64-bit integer (3, 3.0 and 3e2 do). `range` tells a valid
    // number that is not such an integer from a malformed one.
    bool integer(qint64& v, bool& range) {
        std::string_view token;
        bool integral;
        range = false;
        if (!numberToken(token, integral)) return false;
        if (integral) {
            const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
            if (r.ec == std::errc()) return true;
        } else {
            double d;
            const auto r = std::from_chars(token.data(), token.data() + token.size(), d);
            if (r.ec == std::errc() && std::isfinite(d) && d == std::trunc(d) && d >= -9.223372036854775808e18 &&
                d < 9.223372036854775808e18) {
                v = qint64(d);
                return true;
            }
        }
        range = true;
        return false;
    }

    bool skipValue(int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("JSON nested too deeply"));
        ws();
        switch (peek()) {
        case '{': ++p_; return readMembers([&](std::string_view) { return skipValue(depth + 1); });
        case '[': {
            ++p_;
            if (closedAt(']')) return true;
            for (;;) {
                if (!skipValue(depth + 1)) return false;
                if (const Next next = afterItem(']'); next != Next::more) return next == Next::closed;
            }
        }
        case '"': {
            std::string_view s;
            return string<false>(s, scratch_);
        }
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: {
            std::string_view token;
            bool integral;
            return numberToken(token, integral);
        }
        }
    }

    // ---- typed values ---------------------------------------------------------------------------------

    bool wrongType(const char* key, const char* expected) {
        return fail(QStringLiteral("game %1: \"%2\" is not %3")
                        .arg(gameIndex_)
                        .arg(QLatin1String(key), QLatin1String(expected)));
    }

    // Blanks, then `close` taken when it is there (an empty array or object).
    bool closedAt(char close) {
        ws();
        if (peek() != close) return false;
        ++p_;
        return true;
    }

    // After an element or a member (blanks skipped): a comma is taken and more follow; otherwise `close`
    // must follow.
    enum class Next { more, closed, failed };
    Next afterItem(char close) {
        ws();
        if (peek() == ',') {
            ++p_;
            return Next::more;
        }
        return expect(close, nullptr) ? Next::closed : Next::failed;
    }

    // The text of checked UTF-8 (escapes already replaced: a backslash in it is a backslash). ASCII is
    // widened as it is; other text is decoded into a string of exactly its length (a general decoder
    // sizes for the worst case and keeps the slack).
    static QString toQString(std::string_view s) {
        qsizetype units = 0;
        bool ascii = true;
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            ascii = ascii && c < 0x80;
            units += c < 0x80 || c >= 0xC0 ? (c >= 0xF0 ? 2 : 1) : 0; // continuation bytes count nothing
        }
        if (ascii) return QString::fromLatin1(s.data(), qsizetype(s.size()));
        QString text(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        const auto* b = reinterpret_cast<const unsigned char*>(s.data());
        const auto* e = b + s.size();
        while (b < e) {
            const unsigned char c = *b;
            if (c < 0x80) {
                *out++ = c;
                ++b;
            } else {
                b += widenMultiByte(b, out);
            }
        }
        return text;
    }

    // One checked character of two to four UTF-8 bytes at `b` written at `out` as one or two UTF-16
    // units; the bytes it took.
    static int widenMultiByte(const unsigned char* b, char16_t*& out) {
        const unsigned char c = b[0];
        if (c >= 0xF0) {
            const char32_t cp = (char32_t(c & 0x07) << 18) | (char32_t(b[1] & 0x3F) << 12) |
                                (char32_t(b[2] & 0x3F) << 6) | char32_t(b[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            return 4;
        }
        if (c >= 0xE0) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
            return 3;
        }
        *out++ = char16_t(((c & 0x1F) << 6) | (b[1] & 0x3F));
        return 2;
    }

    // A key at p_. Keys are nearly always plain names: such a key is viewed where it stands, with one
    // short loop; any other goes through the full string reader.
    bool key(std::string_view& out) {
        if (p_ < end_ && *p_ == '"') {
            const char* s = p_ + 1;
            const char* q = s;
            while (q < end_ && isNameByte(*q)) ++q;
            if (q < end_ && *q == '"') {
                out = std::string_view(s, size_t(q - s));
                p_ = q + 1;
                return true;
            }
        }
        return string(out, keyScratch_);
    }

    static bool isNameByte(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

    // 1 when the value at p_ is null (stepped over), 0 when it is something else, -1 when it is malformed.
    int nullState() {
        if (peek() != 'n') return 0;
        return literal("null") ? 1 : -1;
    }

    // The members of the object at p_, its '{' already stepped over: `member` gets each key with p_ at its
    // value, and reads the value.
    template <typename Member>
    bool readMembers(Member member) {
        if (closedAt('}')) return true;
        for (;;) {
            ws();
            std::string_view k;
            if (!key(k)) return false;
            ws();
            if (!expect(':', nullptr)) return false;
            ws();
            if (!member(k)) return false;
            if (const Next next = afterItem('}'); next != Next::more) return next == Next::closed;
        }
    }

    // Null (no value) or what `read` makes of the value at p_.
    template <typename O, typename Read>
    bool readOptional(O& out, Read read) {
        if (const int n = nullState()) {
            if (n > 0) out.reset();
            return n > 0;
        }
        typename O::value_type value{};
        if (!read(value)) return false;
        out = std::move(value);
        return true;
    }

    // A string holding one of an enumeration's raw values.
    template <typename E>
    bool readRawValue(const char* key, std::optional<E> (*fromRawValue)(QStringView), E& out) {
        QString raw;
        if (!readString(key, raw)) return false;
        const std::optional<E> value = fromRawValue(raw);
        if (!value)
            return fail(QStringLiteral("game %1: unknown %2 \"%3\"").arg(gameIndex_).arg(QLatin1String(key)).arg(raw));
        out = *value;
        return true;
    }

    // Reads the string at p_ (its opening quote) as UTF-16 into units_ in one pass: plain ASCII widened
    // sixteen bytes at a time, the short escapes and checked multi-byte UTF-8 as they come. Returns the
    // number of units with p_ past the closing quote, or -1 with p_ where it was for what it leaves to
    // the general reader, which reads it or reports exactly what is wrong: a \u escape, a control
    // character, anything but UTF-8, the end of the text.
    qsizetype quickText() {
        const char* q = p_ + 1;
        size_t n = 0;
        for (;;) {
            // Room for a block of sixteen and what may follow it (at most two units).
            if (n + 32 > unitCapacity_) growUnits(n + 32);
            char16_t* out = units_.get() + n;
#ifdef __SSE2__
            if (end_ - q >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                // A quote, a backslash, or a byte below 0x20 or from 0x80 (negative as a signed byte).
                const __m128i special = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                    _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
                const auto mask = unsigned(_mm_movemask_epi8(special));
                if (mask == 0) {
                    q += 16;
                    n += 16;
                    continue;
                }
                const int plain = std::countr_zero(mask);
                q += plain;
                n += size_t(plain);
                out += plain;
            } else
#endif
            {
                // Fewer than sixteen bytes are left: one at a time.
                while (q < end_) {
                    const auto c = static_cast<unsigned char>(*q);
                    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                    *out++ = c;
                    ++q;
                    ++n;
                }
                if (q >= end_) return -1;
            }
            const auto c = static_cast<unsigned char>(*q);
            if (c == '"') {
                p_ = q + 1;
                return qsizetype(n);
            }
            if (c == '\\') {
                if (end_ - q < 2) return -1;
                switch (q[1]) {
                case '"': *out = u'"'; break;
                case '\\': *out = u'\\'; break;
                case '/': *out = u'/'; break;
                case 'b': *out = u'\b'; break;
                case 'f': *out = u'\f'; break;
                case 'n': *out = u'\n'; break;
                case 'r': *out = u'\r'; break;
                case 't': *out = u'\t'; break;
                default: return -1;
                }
                q += 2;
                ++n;
                continue;
            }
            if (c < 0x80) return -1; // a control character
            // A multi-byte sequence: the shortest form of a character other than a surrogate.
            const auto* b = reinterpret_cast<const unsigned char*>(q);
            const auto left = end_ - q;
            if (c >= 0xC2 && c <= 0xDF) {
                if (left < 2 || (b[1] & 0xC0) != 0x80) return -1;
                *out = char16_t(((c & 0x1F) << 6) | (b[1] & 0x3F));
                q += 2;
                ++n;
            } else if (c >= 0xE0 && c <= 0xEF) {
                if (left < 3 || (b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80) return -1;
                const char16_t unit = char16_t(((c & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
                if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF)) return -1;
                *out = unit;
                q += 3;
                ++n;
            } else if (c >= 0xF0 && c <= 0xF4) {
                if (left < 4 || (b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80 || (b[3] & 0xC0) != 0x80) return -1;
                const char32_t cp = (char32_t(c & 0x07) << 18) | (char32_t(b[1] & 0x3F) << 12) |
                                    (char32_t(b[2] & 0x3F) << 6) | char32_t(b[3] & 0x3F);
                if (cp < 0x10000 || cp > 0x10FFFF) return -1;
                out[0] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out[1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
                q += 4;
                n += 2;
            } else {
                return -1;
            }
        }
    }

    void growUnits(size_t wanted) {
        const size_t capacity = std::max(wanted, unitCapacity_ * 2);
        auto grown = std::make_unique_for_overwrite<char16_t[]>(capacity);
        std::memcpy(grown.get(), units_.get(), unitCapacity_ * sizeof(char16_t));
        units_ = std::move(grown);
        unitCapacity_ = capacity;
    }

    QString unitsText(qsizetype n) const { return QString(reinterpret_cast<const QChar*>(units_.get()), n); }

    bool readString(const char* key, QString& out) {
        if (peek() != '"') return atValueStart() ? wrongType(key, "a string") : syntax();
        if (const qsizetype n = quickText(); n >= 0) {
            out = unitsText(n);
            return true;
        }
        const char* start = p_ + 1;
        std::string_view s;
        if (!string<false>(s, scratch_)) return false;
        if (s.data() == start)
            out = toQString(s); // no escapes: the text as it stands in the file
        else
            out = textOfEscaped(start, p_ - 1);
        takenText(out);
        return true;
    }

    // A game's title: read in one pass, it is kept once the game's path is known, as a view of the
    // path's characters when they hold it (a title is usually its file's name, or a part of it).
    bool readTitle(PackedText& out) {
        if (peek() != '"') return atValueStart() ? wrongType("title", "a string") : syntax();
        if (const qsizetype n = quickText(); n >= 0) {
            titleUnits_.assign(units_.get(), units_.get() + n);
            titlePending_ = true;
            return true;
        }
        titlePending_ = false;
        return readString("title", out);
    }

    // The same kept as a game keeps it: read in one pass, it goes straight into the shared blocks.
    bool readString(const char* key, PackedText& out) {
        if (peek() != '"') return atValueStart() ? wrongType(key, "a string") : syntax();
        if (const qsizetype n = quickText(); n >= 0) {
            out = texts_.text(units_.get(), n);
            return true;
        }
        QString text;
        if (!readString(key, text)) return false;
        out = PackedText(text);
        return true;
    }

    // The text of a string whose escapes were checked by string(), from the file's bytes between its
    // quotes: one string of exactly its length, filled in one pass (no UTF-8 copy in between).
    static QString textOfEscaped(const char* from, const char* to) {
        qsizetype units = 0;
        for (const char* q = from; q < to;) {
            const auto c = static_cast<unsigned char>(*q);
            if (c == '\\') {
                if (q[1] == 'u') {
                    // A pair of escapes for one character beyond the first plane counts two, as it is.
                    q += 6;
                } else {
                    q += 2;
                }
                ++units;
            } else if (c < 0x80) {
                ++q;
                ++units;
            } else {
                const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                q += n;
                units += n == 4 ? 2 : 1;
            }
        }
        QString text(units, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (const char* q = from; q < to;) {
            const auto c = static_cast<unsigned char>(*q);
            if (c == '\\') {
                const char e = q[1];
                q += 2;
                switch (e) {
                case 'b': *out++ = u'\b'; break;
                case 'f': *out++ = u'\f'; break;
                case 'n': *out++ = u'\n'; break;
                case 'r': *out++ = u'\r'; break;
                case 't': *out++ = u'\t'; break;
                case 'u': {
                    char16_t unit = 0;
                    for (int i = 0; i < 4; ++i) unit = char16_t((unit << 4) | hexValue(q[i]));
                    q += 4;
                    *out++ = unit;
                    break;
                }
                default: *out++ = char16_t(static_cast<unsigned char>(e)); break; // " \ /
                }
            } else if (c < 0x80) {
                // A run of plain characters up to the next escape or multi-byte character.
                *out++ = c;
                ++q;
                while (q < to) {
                    const auto r = static_cast<unsigned char>(*q);
                    if (r == '\\' || r >= 0x80) break;
                    *out++ = r;
                    ++q;
                }
            } else {
                q += widenMultiByte(reinterpret_cast<const unsigned char*>(q), out);
            }
        }
        return text;
    }

    // The value of a hexadecimal digit; 0x10 for any other byte.
    static constexpr auto kHexDigit = [] {
        std::array<quint8, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = c >= '0' && c <= '9'   ? quint8(c - '0')
                           : c >= 'a' && c <= 'f' ? quint8(c - 'a' + 10)
                           : c >= 'A' && c <= 'F' ? quint8(c - 'A' + 10)
                                                  : quint8(0x10);
        return t;
    }();

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    }

    // Null (no value) or the text `read` makes of the value at p_.
    template <typename Read>
    bool readOptionalText(OptionalText& out, Read read) {
        if (const int n = nullState()) {
            if (n > 0) out.reset();
            return n > 0;
        }
        PackedText value;
        if (!read(value)) return false;
        out = value;
        return true;
    }

    bool readOptionalString(const char* key, OptionalText& out) {
        return readOptionalText(out, [&](PackedText& v) { return readString(key, v); });
    }

    // The same for a value many games repeat (their console, the folder they came from): equal texts
    // share one string instead of each game holding its own copy.
    bool readSharedString(const char* key, PackedText& out) {
        if (peek() != '"') return atValueStart() ? wrongType(key, "a string") : syntax();
        std::u16string_view text;
        QString slow;
        const qsizetype n = quickText();
        if (n >= 0) {
            text = std::u16string_view(units_.get(), size_t(n));
        } else {
            std::string_view s;
            if (!string(s, scratch_)) return false;
            slow = toQString(s);
            text = std::u16string_view(reinterpret_cast<const char16_t*>(slow.utf16()), size_t(slow.size()));
        }
        if (const auto seen = shared_.find(text); seen != shared_.end()) {
            out = seen->second;
            return true;
        }
        out = n >= 0 ? texts_.text(units_.get(), n) : PackedText(slow);
        // Bounded: a file whose every game has its own folder shares nothing and keeps no more.
        if (shared_.size() < kMaxSharedTexts) shared_.emplace(std::u16string(text), out);
        return true;
    }

    bool readOptionalSharedString(const char* key, OptionalText& out) {
        return readOptionalText(out, [&](PackedText& v) { return readSharedString(key, v); });
    }

    bool readNumber(const char* key, double& out) {
        const char c = peek();
        if (!(c == '-' || (c >= '0' && c <= '9'))) return atValueStart() ? wrongType(key, "a number") : syntax();
        return number(out);
    }

    template <typename O>
    bool readOptionalNumber(const char* key, O& out) {
        return readOptional(out, [&](double& v) { return readNumber(key, v); });
    }

    bool readInteger(const char* key, qint64& out) {
        const char c = peek();
        if (!(c == '-' || (c >= '0' && c <= '9'))) return atValueStart() ? wrongType(key, "an integer") : syntax();
        bool range;
        if (integer(out, range)) return true;
        return range ? wrongType(key, "a 64-bit integer") : false;
    }

    template <typename O>
    bool readOptionalInteger(const char* key, O& out) {
        return readOptional(out, [&](qint64& v) { return readInteger(key, v); });
    }

    bool readDate(const char* key, Date& out) {
        double v;
        if (!readNumber(key, v)) return false;
        out = Date::fromSecondsSinceReference(v);
        return true;
    }

    template <typename O>
    bool readOptionalDate(const char* key, O& out) {
        return readOptional(out, [&](Date& v) { return readDate(key, v); });
    }

    bool readBool(const char* key, bool& out) {
        if (peek() == 't') {
            out = true;
            return literal("true");
        }
        if (peek() == 'f') {
            out = false;
            return literal("false");
        }
        return atValueStart() ? wrongType(key, "true or false") : syntax();
    }

    template <typename O>
    bool readOptionalBool(const char* key, O& out) {
        return readOptional(out, [&](bool& v) { return readBool(key, v); });
    }

    bool readUuid(QUuid& out) {
        // The usual form, 36 hexadecimal digits and hyphens between quotes, is read where it stands.
        if (end_ - p_ >= 38 && p_[0] == '"' && p_[37] == '"' && p_[9] == '-' && p_[14] == '-' && p_[19] == '-' &&
            p_[24] == '-') {
            static constexpr int kDigitAt[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
            quint8 bytes[16];
            int invalid = 0;
            for (int i = 0; i < 16; ++i) {
                const int high = kHexDigit[static_cast<unsigned char>(p_[kDigitAt[i]])];
                const int low = kHexDigit[static_cast<unsigned char>(p_[kDigitAt[i] + 1])];
                invalid |= high | low;
                bytes[i] = quint8((high << 4) | low);
            }
            if (!(invalid & 0x10)) {
                out = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
                p_ += 38;
                return true;
            }
        }
        if (peek() != '"') return atValueStart() ? wrongType("id", "a string") : syntax();
        std::string_view s;
        if (!string(s, scratch_)) return false;
        // Exactly 8-4-4-4-12 hexadecimal digits (either case); no braces, no blanks.
        bool ok = s.size() == 36;
        for (size_t i = 0; ok && i < s.size(); ++i) {
            const char c = s[i];
            if (i == 8 || i == 13 || i == 18 || i == 23)
                ok = c == '-';
            else
                ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }
        if (!ok) return fail(QStringLiteral("game %1: \"id\" is not a UUID").arg(gameIndex_));
        quint8 bytes[16];
        for (int i = 0, at = 0; i < 16; ++i) {
            if (at == 8 || at == 13 || at == 18 || at == 23) ++at;
            bytes[i] = quint8((hexValue(s[size_t(at)]) << 4) | hexValue(s[size_t(at) + 1]));
            at += 2;
        }
        out = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
        return true;
    }

    template <typename O>
    bool readOptionalStatus(O& out) {
        return readOptional(out, [&](GameStatus& v) { return readRawValue("status", &gameStatusFromRawValue, v); });
    }

    template <typename O>
    bool readOptionalQuality(O& out) {
        return readOptional(out,
                            [&](QualityPreset& v) { return readRawValue("quality", &qualityPresetFromRawValue, v); });
    }

    bool readOptionalDaily(OptionalDaily& out) {
        return readOptional(out, [&](DailyPlay& v) { return readDaily(v); });
    }

    bool readDaily(DailyPlay& out) {
        if (peek() != '{') return atValueStart() ? wrongType("daily", "an object") : syntax();
        ++p_;
        // The days are gathered first and the record is made once, at exactly their number (no room to
        // spare in every game, and no second look at the text); keys kept as text go in as they come.
        scratchDays_.clear();
        // As readMembers(), with a day written as the writer writes it ("2024-01-31":) taken where it
        // stands.
        if (!closedAt('}')) {
            for (;;) {
                ws();
                double seconds;
                if (end_ - p_ > 13 && p_[0] == '"' && p_[5] == '-' && p_[8] == '-' && p_[11] == '"' && p_[12] == ':') {
                    const auto digit = [&](int at) { return unsigned(p_[at] - '0'); };
                    const unsigned y0 = digit(1), y1 = digit(2), y2 = digit(3), y3 = digit(4), m0 = digit(6),
                                   m1 = digit(7), d0 = digit(9), d1 = digit(10);
                    if ((y0 <= 9) & (y1 <= 9) & (y2 <= 9) & (y3 <= 9) & (m0 <= 9) & (m1 <= 9) & (d0 <= 9) & (d1 <= 9)) {
                        const auto packed = qint32(((y0 * 10 + y1) * 10 + y2) * 10 + y3) * 10000 +
                                            qint32(m0 * 10 + m1) * 100 +
                                            qint32(d0 * 10 + d1); // as DailyPlay::packedDay() packs it
                        p_ += 13;
                        ws();
                        if (!readNumber("daily", seconds)) return false;
                        scratchDays_.push_back(DailyPlay::Day{packed, seconds});
                        goto next;
                    }
                }
                {
                    std::string_view k;
                    if (!key(k)) return false;
                    ws();
                    if (!expect(':', nullptr)) return false;
                    ws();
                    if (!readNumber("daily", seconds)) return false;
                    if (const std::optional<qint32> packed = DailyPlay::packedDay(k))
                        scratchDays_.push_back(DailyPlay::Day{*packed, seconds});
                    else
                        out.insert(toQString(k), seconds);
                }
            next:
                if (const Next after = afterItem('}'); after == Next::failed)
                    return false;
                else if (after == Next::closed)
                    break;
            }
        }
        // Side by side with the other games' records; one with text keys or very many days gets a block of
        // its own.
        const size_t made = days_.bytesMade();
        out.setDays(scratchDays_, days_);
        if (out.inSharedBlock())
            heapTaken_ += days_.bytesMade() - made; // a new shared block, when this record began one
        else if (!scratchDays_.empty())
            taken(out.heapBytes());
        return true;
    }

    template <typename O>
    bool readOptionalSettings(O& out) {
        return readOptional(out, [&](GameSettings& v) { return readSettings(v); });
    }

    bool readSettings(GameSettings& out) {
        if (peek() != '{') return atValueStart() ? wrongType("settings", "an object") : syntax();
        ++p_;
        GameSettings s;
        unsigned seen = 0;
        const bool read = readMembers([&](std::string_view k) {
            bool ok;
            if (k == "resolutionScale") {
                qint64 scale;
                ok = readInteger("resolutionScale", scale);
                s.resolutionScale = scale;
                seen |= 1;
            } else if (k == "fps60") {
                ok = readBool("fps60", s.fps60);
                seen |= 2;
            } else if (k == "widescreen") {
                ok = readBool("widescreen", s.widescreen);
                seen |= 4;
            } else if (k == "showFPS") {
                ok = readBool("showFPS", s.showFPS);
                seen |= 8;
            } else if (k == "fullScreen") {
                ok = readOptionalBool("fullScreen", s.fullScreen);
            } else if (k == "quality") {
                ok = readOptionalQuality(s.quality);
            } else {
                ok = skipValue(1);
            }
            return ok;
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

    bool readGame(GameEntry& g, qsizetype index) {
        gameIndex_ = index;
        titlePending_ = false;
        ++p_; // '{'
        unsigned seen = 0;
        const auto value = [&](GameKey k) {
            switch (k) {
            case GameKey::id: seen |= kId; return readUuid(g.id);
            case GameKey::title: seen |= kTitle; return readTitle(g.title);
            case GameKey::consoleID: seen |= kConsoleID; return readSharedString("consoleID", g.consoleID);
            case GameKey::path: seen |= kPath; return readString("path", g.path);
            case GameKey::addedAt: seen |= kAddedAt; return readDate("addedAt", g.addedAt);
            case GameKey::lastPlayed: return readOptionalDate("lastPlayed", g.lastPlayed);
            case GameKey::settings: return readOptionalSettings(g.settings);
            case GameKey::sourceFolder: return readOptionalSharedString("sourceFolder", g.sourceFolder);
            case GameKey::playSeconds: return readOptionalNumber("playSeconds", g.playSeconds);
            case GameKey::sessionCount: return readOptionalInteger("sessionCount", g.sessionCount);
            case GameKey::lastSessionSeconds: return readOptionalNumber("lastSessionSeconds", g.lastSessionSeconds);
            case GameKey::daily: return readOptionalDaily(g.daily);
            case GameKey::favorite: return readOptionalBool("favorite", g.favorite);
            case GameKey::status: return readOptionalStatus(g.status);
            case GameKey::stateSavedAt: return readOptionalDate("stateSavedAt", g.stateSavedAt);
            case GameKey::statePath: return readOptionalString("statePath", g.statePath);
            case GameKey::other: break;
            }
            return skipValue(1);
        };
        // As readMembers(), with each key first looked for where the writer puts it: the key after the
        // last one read, or one of the optional keys after it. Any other key, or a key written another
        // way (with blanks before its colon, with escapes), is read and dispatched the general way.
        bool read = true;
        size_t next = 0;
        if (!closedAt('}')) {
            for (;;) {
                ws();
                GameKey k = GameKey::other;
                bool known = false;
                for (size_t i = next; i < std::size(kWrittenKeys); ++i) {
                    const std::string_view text = kWrittenKeys[i].text; // "name":
                    if (size_t(end_ - p_) > text.size() && p_[1] == text[1] && sameBytes(p_, text)) {
                        k = kWrittenKeys[i].key;
                        p_ += text.size();
                        next = i + 1;
                        known = true;
                        break;
                    }
                }
                if (!known) {
                    std::string_view name;
                    if (!key(name)) return false;
                    ws();
                    if (!expect(':', nullptr)) return false;
                    k = gameKey(name);
                }
                ws();
                if (!value(k)) return false;
                const Next next = afterItem('}');
                if (next == Next::more) continue;
                read = next == Next::closed;
                break;
            }
        }
        if (!read) return false;
        if (titlePending_) {
            g.title = texts_.textWithin(g.path, titleUnits_.data(), qsizetype(titleUnits_.size()));
            titlePending_ = false;
        }
        static const char* const names[] = {"id", "title", "consoleID", "path", "addedAt"};
        for (int i = 0; i < 5; ++i) {
            if (!(seen & (1u << i)))
                return fail(QStringLiteral("game %1 lacks \"%2\"").arg(index).arg(QLatin1String(names[i])));
        }
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    QString error_;
    qsizetype gameIndex_ = 0;
    std::string scratch_;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    static constexpr size_t kMaxSharedTexts = 1024;
    std::unordered_map<std::u16string, PackedText, TextHash, std::equal_to<>> shared_;
    std::unique_ptr<char16_t[]> units_ = std::make_unique_for_overwrite<char16_t[]>(256);
    size_t unitCapacity_ = 256;
    std::string keyScratch_;
    std::vector<DailyPlay::Day> scratchDays_;
    DailyPlayBlocks days_; // the games' play records, side by side
    PackedTextMaker texts_; // the games' own texts, side by side
    std::vector<char16_t> titleUnits_; // the title of the game being read, until its path is known
    bool titlePending_ = false;
    const char* textsFrom_ = nullptr;
    size_t heapTaken_ = 0; // the blocks the games read so far keep, about
    size_t roomMade_ = 0; // the memory made ready for them so far
    std::vector<std::unique_ptr<AllocationRoom>> rooms_;
};

} // namespace

std::optional<QList<GameEntry>> decodeGames(const QByteArray& bytes, QString* error) {
    Reader reader(bytes.constData(), bytes.size());
    QList<GameEntry> games;
    if (!reader.readGames(games)) {
        if (error) *error = reader.error();
        return std::nullopt;
    }
    return games;
}

// =====================================================================================================
// Files
// =====================================================================================================

QString libraryFilePath() {
    const QString folder = Files::supportFolder();
    Files::makeFolder(folder); // a failure shows later as a failed read or write
    return folder + QStringLiteral("/library.json");
}

std::optional<QString> portableRelativePath(const QString& path, const QString& root) {
    const QString p = Files::standardized(path);
    const QString r = Files::standardized(root);
    if (!p.startsWith(QLatin1Char('/')) || !r.startsWith(QLatin1Char('/'))) return std::nullopt;

    // Fast path: the exact text prefix.
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    if (p.size() > prefix.size() && p.startsWith(prefix)) return p.mid(prefix.size());

    // Canonically equivalent spellings (composed or decomposed accents) count as equal: compare the
    // folder segments in normalised form and keep the rest of the path as it is written.
    const QStringList rootParts = r.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList pathParts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pathParts.size() <= rootParts.size()) return std::nullopt;
    for (qsizetype i = 0; i < rootParts.size(); ++i) {
        if (rootParts[i] == pathParts[i]) continue;
        if (rootParts[i].normalized(QString::NormalizationForm_C) !=
            pathParts[i].normalized(QString::NormalizationForm_C))
            return std::nullopt;
    }
    return pathParts.mid(rootParts.size()).join(QLatin1Char('/'));
}

QList<GameEntry> portableCopy(const QList<GameEntry>& games, const QString& root) {
    QList<GameEntry> copy = games;
    for (GameEntry& g : copy) {
        if (auto relative = portableRelativePath(g.path, root)) g.path = *relative;
    }
    return copy;
}

namespace {

// The Quelm folder when something exists at its path.
std::optional<QString> existingQuelmFolder() {
    const QString root = quelmFolderPath();
    if (root.isEmpty() || !Files::exists(root)) return std::nullopt;
    return root;
}

bool writePortable(const QString& root, const QList<GameEntry>& games) {
    const std::optional<QByteArray> bytes = encodeGames(portableCopy(games, root));
    if (!bytes) return false;
    return Files::atomicWrite(portableLibraryPath(root), *bytes);
}

} // namespace

bool writePortableLibraryFile(const QList<GameEntry>& games) {
    const std::optional<QString> root = existingQuelmFolder();
    if (!root) return false;
    return writePortable(*root, games);
}

LibraryFile::LibraryFile(QString path)
    : path_(std::move(path)) {}

std::optional<QString> LibraryFile::moveAside(const QString& path, const QString& tag) const {
    return moveAside_ ? moveAside_(path, tag) : Files::moveAsideDated(path, tag);
}

LibraryFile::LoadResult LibraryFile::load() {
    LoadResult result;
    blocked_ = false;
    blockedLogged_ = false;
    unreachable_ = false;
    loadWasUnreadable_ = false;
    portablePreserved_ = false;

    if (!Files::exists(path_)) {
        result.status = LoadStatus::firstStart;
        return result;
    }

    QString problem;
    bool readFailed = false;
    if (std::optional<FileContents> contents = FileContents::read(path_, &problem)) {
        if (std::optional<QList<GameEntry>> games = decodeGames(contents->bytes(), &problem)) {
            result.games = std::move(*games);
            result.status = LoadStatus::loaded;
            return result;
        }
    } else {
        readFailed = true;
    }

    if (readFailed) {
        // Not read at all (a link to a disk that is not mounted yet, no permission): the file may be
        // perfectly good, so it stays where it is and nothing is saved over it in this run.
        problem_ = problem;
        result.problem = problem;
        result.status = LoadStatus::unreachable;
        blocked_ = true;
        unreachable_ = true;
        Log::system(QStringLiteral("The library file %1 could not be read (%2). It is left as it is, and changes to "
                                   "the library are not saved until Quelm is started again with the file readable.")
                        .arg(path_, problem));
        return result;
    }

    // Unreadable: keep its contents out of the way of every later save.
    loadWasUnreadable_ = true;
    problem_ = problem;
    result.problem = problem;
    if (std::optional<QString> aside = moveAside(path_, QStringLiteral("unreadable"))) {
        Log::system(
            QStringLiteral("The library file %1 could not be read (%2). It was kept as %3; the library starts empty.")
                .arg(path_, problem, *aside));
        result.status = LoadStatus::movedAside;
        result.movedAsideTo = aside;
    } else {
        Log::system(
            QStringLiteral("The library file %1 could not be read (%2) and could not be moved aside. It is left "
                           "as it is, and changes to the library are not saved until it can be moved.")
                .arg(path_, problem));
        result.status = LoadStatus::unreadable;
        blocked_ = true;
    }
    return result;
}

bool LibraryFile::retryMoveAside() {
    if (unreachable_) return false; // never read: never moved or replaced
    if (!Files::exists(path_)) {
        blocked_ = false; // the file was removed by someone else: nothing left to protect
        return true;
    }
    if (std::optional<QString> aside = moveAside(path_, QStringLiteral("unreadable"))) {
        Log::system(QStringLiteral("The unreadable library file %1 was kept as %2.").arg(path_, *aside));
        blocked_ = false;
        return true;
    }
    return false;
}

bool LibraryFile::save(const QList<GameEntry>& games) {
    bool written = false;
    if (blocked_ && !retryMoveAside()) {
        if (!blockedLogged_) {
            Log::system(QStringLiteral("The library was not saved: the unreadable file %1 is still in place and is not "
                                       "overwritten.")
                            .arg(path_));
            blockedLogged_ = true;
        }
    } else if (const std::optional<QByteArray> bytes = encodeGames(games)) {
        QString error;
        written = Files::atomicWrite(path_, *bytes, &error);
        if (!written) Log::system(QStringLiteral("The library could not be saved to %1: %2").arg(path_, error));
    } else {
        Log::system(QStringLiteral("The library could not be saved: a number in it is not finite."));
    }

    if (UserDefaults::standard().boolValue(QStringLiteral("folderOrganized"))) writePortableLibrary(games);
    return written;
}

bool LibraryFile::writePortableLibrary(const QList<GameEntry>& games) {
    // While the unreadable library file could not be moved aside, the library in memory is not the
    // user's: its mirror must not be replaced either.
    if (blocked_) return false;
    const std::optional<QString> root = existingQuelmFolder();
    if (!root) return false;

    if (loadWasUnreadable_ && !portablePreserved_) {
        // The library started empty after an unreadable file; the portable copy may now be the only
        // readable copy of the user's library. Keep it before it is first replaced.
        const QString target = portableLibraryPath(*root);
        if (Files::exists(target)) {
            const std::optional<QString> aside = moveAside(target, QStringLiteral("before-recovery"));
            if (!aside) {
                Log::system(
                    QStringLiteral("The portable library %1 was not updated: it could not be kept aside.").arg(target));
                return false;
            }
            Log::system(QStringLiteral("The portable library %1 was kept as %2.").arg(target, *aside));
        }
        portablePreserved_ = true;
    }
    return writePortable(*root, games);
}

} // namespace quelm
