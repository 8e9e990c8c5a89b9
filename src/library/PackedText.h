#pragma once

#include <QAnyStringView>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <compare>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace quelm {

// A text a game keeps for as long as the library holds it (its title, its path), in eight bytes.
//
// A text of Latin-1 characters only (most titles and paths) is kept one byte a character; any other in
// UTF-16. Each text is a record in a block: a four-byte header (where the record sits in its block, its
// length and its form), then its characters. Texts read together from a file sit side by side in
// shared blocks of about 64 KB (see PackedTextMaker); a text made any other way has a block of its own.
// A block starts with the count of the texts that hold it and goes with the last of them, so a copy is
// a pointer and a count. A text never changes: assigning makes a new one.
//
// Two forms save the characters a reader sees again: a view keeps no characters of its own but points
// at another text's in its block (a title inside its path), and a joined path keeps only its file name
// and points at its folder inside an earlier path of its block (the games of one folder).
//
// A text read from a file may be cut (see cut()): it reads as its first characters everywhere, and keeps
// the whole text as it came only for writing it back.
//
// It compares, hashes and searches without becoming a QString; toString() makes one, a copy, for what
// needs a string. Like a QString it may be null (nothing given) or empty, and the two are equal.
class PackedText {
public:
    PackedText() noexcept = default;
    PackedText(const QString& text); // NOLINT: a game's text is given as a string
    explicit PackedText(QStringView text);
    explicit PackedText(QLatin1StringView text);
    PackedText(const char* utf8); // NOLINT: literals, as a QString takes them
    PackedText(const char16_t* text)
        : PackedText(QStringView(text)) {}
    PackedText(std::nullptr_t) = delete;

    PackedText(const PackedText& other) noexcept
        : r_(other.r_) {
        retain();
    }
    PackedText(PackedText&& other) noexcept
        : r_(std::exchange(other.r_, nullptr)) {}
    PackedText& operator=(const PackedText& other) noexcept {
        PackedText(other).swap(*this);
        return *this;
    }
    PackedText& operator=(PackedText&& other) noexcept {
        PackedText(std::move(other)).swap(*this);
        return *this;
    }
    ~PackedText() { release(); }
    void swap(PackedText& other) noexcept { std::swap(r_, other.r_); }

    bool isNull() const noexcept { return r_ == nullptr; }
    bool isEmpty() const noexcept { return size() == 0; }
    qsizetype size() const noexcept { return r_ ? qsizetype(length(*r_)) : 0; }
    // Whether the text is kept one byte a character (every character below U+0100).
    bool isLatin1() const noexcept { return !r_ || !wide(*r_); }

    // The characters, as they are kept: call with a QLatin1StringView or a QStringView, which `f` must
    // not keep (a joined path's characters are put together on the stack, or on the heap when long, for
    // the call).
    template <class F>
    decltype(auto) visit(F&& f) const {
        if (r_ && wide(*r_)) return std::forward<F>(f)(QStringView(wideChars(), size()));
        return visitLatin1(std::forward<F>(f));
    }
    // The same for a Latin-1 text (isLatin1()): `f` is called with a QLatin1StringView only.
    template <class F>
    decltype(auto) visitLatin1(F&& f) const {
        if (r_ && joined(*r_)) {
            return withRoom<char, kStackChars>(size(), [&](char* chars) {
                latin1Into(chars);
                return std::forward<F>(f)(QLatin1StringView(chars, size()));
            });
        }
        return std::forward<F>(f)(QLatin1StringView(latin1Chars(), size()));
    }
    // The characters as UTF-16, for what takes nothing else: a Latin-1 text is widened on the stack
    // (on the heap when long) for the call.
    template <class F>
    decltype(auto) withUtf16(F&& f) const {
        if (r_ && wide(*r_)) return std::forward<F>(f)(QStringView(wideChars(), size()));
        return withRoom<char16_t, kStackUnits>(size(), [&](char16_t* units) {
            widenInto(units);
            return std::forward<F>(f)(QStringView(units, size()));
        });
    }

    // The first `size` of the `units` (the whole text read, `whole` as UTF-8), for a text too long to
    // work with: it reads, compares and hashes as those characters, and keeps `whole` to be written
    // back (wholeUtf8()). `size` below the number of units, and not inside a surrogate pair.
    static PackedText cut(const char16_t* units, qsizetype size, QByteArrayView whole);
    // Whether the text was cut from a longer one.
    bool isCut() const noexcept { return r_ && (*r_ >> kLengthShift) == kLongLength && (r_[1] & kCutBit); }
    // A cut text's whole text as it was given (UTF-8); empty for any other.
    QByteArrayView wholeUtf8() const noexcept;

    // Calls `f` with the text of `text` made for a lookup (a hash's find): a short one is made on the
    // stack, with no allocation. `f` must not keep it or a copy of it.
    template <class F>
    static decltype(auto) forLookup(QStringView text, F&& f) {
        if (text.size() > kLookupUnits) return std::forward<F>(f)(PackedText(text));
        alignas(8) char room[kLookupRoom];
        PackedText made(lookupRecord(room, text));
        return std::forward<F>(f)(std::as_const(made));
    }

    // A new string holding a copy of the characters.
    QString toString() const;
    QByteArray toUtf8() const;
    QChar at(qsizetype i) const noexcept {
        if (r_ && wide(*r_)) return QChar(wideChars()[i]);
        if (r_ && joined(*r_)) {
            const Join j = joinOf(r_);
            return QChar(uchar(i < j.folderSize ? j.folder[i] : j.name[i - j.folderSize]));
        }
        return QChar(uchar(latin1Chars()[i]));
    }

    bool contains(QStringView needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.contains(needle, cs); });
    }
    bool contains(QLatin1StringView needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.contains(needle, cs); });
    }
    bool contains(QChar c, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.contains(c, cs); });
    }
    bool contains(const QString& needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return contains(QStringView(needle), cs);
    }
    bool startsWith(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.startsWith(s, cs); });
    }
    bool startsWith(QLatin1StringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.startsWith(s, cs); });
    }
    bool startsWith(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return startsWith(QStringView(s), cs);
    }
    bool startsWith(QChar c) const { return !isEmpty() && at(0) == c; }
    bool endsWith(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.endsWith(s, cs); });
    }
    bool endsWith(QLatin1StringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return v.endsWith(s, cs); });
    }
    bool endsWith(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return endsWith(QStringView(s), cs);
    }
    bool endsWith(QChar c) const { return !isEmpty() && at(size() - 1) == c; }
    // The same as QString's: 0 when equal, below zero when this one orders first.
    int compare(QAnyStringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return QAnyStringView::compare(v, other, cs); });
    }
    int compare(const PackedText& other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return visit([&](auto v) { return other.visit([&](auto o) { return QAnyStringView::compare(v, o, cs); }); });
    }
    QString toLower() const { return toString().toLower(); }
    QString toUpper() const { return toString().toUpper(); }
    std::string toStdString() const { return toUtf8().toStdString(); }

    friend bool operator==(const PackedText& a, const PackedText& b) noexcept {
        if (a.r_ == b.r_) return true;
        if (a.size() != b.size()) return false;
        return a.visit([&](auto av) { return b.equals(QAnyStringView(av)); });
    }
    friend bool operator==(const PackedText& a, const QString& b) noexcept { return a.equals(QStringView(b)); }
    friend bool operator==(const PackedText& a, QStringView b) noexcept { return a.equals(b); }
    friend bool operator==(const PackedText& a, QLatin1StringView b) noexcept { return a.equals(b); }
    friend bool operator==(const PackedText& a, const char* utf8) noexcept { return a.equals(QUtf8StringView(utf8)); }
    friend bool operator==(const PackedText& a, const char16_t* b) noexcept { return a.equals(QStringView(b)); }
    friend std::strong_ordering operator<=>(const PackedText& a, const PackedText& b) noexcept {
        return a.compare(b) <=> 0;
    }
    friend std::strong_ordering operator<=>(const PackedText& a, const QString& b) noexcept {
        return a.compare(QStringView(b)) <=> 0;
    }

    // Qt's hash of the characters as they are kept (a Latin-1 text's as a QLatin1StringView's, any other
    // as a QString's): a text has one form, so equal texts hash equal, and nothing is widened for it.
    friend size_t qHash(const PackedText& text, size_t seed = 0) noexcept { return text.hash(seed); }

    // The bytes the text takes beside the handle (its record; not its share of a block).
    size_t recordBytes() const noexcept;
    // Whether the text is a view of another text's characters (see PackedTextMaker::textWithin()).
    bool isView() const noexcept { return r_ && (*r_ & kFormBits) == kViewBit; }
    // Whether the text is a path kept as its file name and its folder's place in another path (see
    // PackedTextMaker::pathText()).
    bool isJoined() const noexcept { return r_ && joined(*r_); }
    // Whether the two are one record (a text shared, not only an equal one).
    bool isSharedWith(const PackedText& other) const noexcept { return r_ && r_ == other.r_; }
    // Whether two texts sit in one block (for the tests and the reader's measures).
    static bool shareBlock(const PackedText& a, const PackedText& b) noexcept;

private:
    friend class PackedTextMaker;
    friend class PackedTextCopies;
    // Header: bits 0-15 the record's place from the block's start in 4-byte steps, bit 16 set for
    // UTF-16, bit 17 for a view, both for a joined path, bits 18-31 the length; a length of kLongLength
    // means the real one follows in 4 bytes. A view (Latin-1 only) has no characters of its own: the 4
    // bytes after its header give where they are in its block, inside another text's (a title inside
    // its path). A joined path (Latin-1 only, never long) has, after its header, where its folder's
    // characters are in its block (2 bytes) and their number (2 bytes), then the characters after the
    // folder. A cut text (never a view nor joined) has the long form, kCutBit set in its length, and
    // after its characters the whole text's number of UTF-8 bytes (4 bytes) and those bytes.
    static constexpr quint32 kWideBit = 1u << 16;
    static constexpr quint32 kViewBit = 1u << 17;
    static constexpr quint32 kFormBits = kWideBit | kViewBit;
    static constexpr int kLengthShift = 18;
    static constexpr quint32 kLongLength = 0x3FFF;
    static constexpr quint32 kCutBit = 1u << 31;

    explicit PackedText(const quint32* record) noexcept
        : r_(record) {}
    static char* writeHeader(char* base, char* at, qsizetype size, bool wide) noexcept;
    static const quint32* writeRecord(char* base, char* at, const char16_t* units, qsizetype size, bool wide);
    static const quint32* ownRecord(const char16_t* units, qsizetype size, bool wide);
    // The bytes of the record of a text of `length` characters, a multiple of four.
    static size_t recordSize(qsizetype length, bool wide) noexcept {
        const size_t header = length >= qsizetype(kLongLength) ? 8 : 4;
        const size_t chars = wide ? size_t(length + 1) * 2 : size_t(length);
        return (header + chars + 3) & ~size_t(3);
    }

    // The record of every empty text that is not null: it has no block.
    static constexpr quint32 kEmptyRecord = 0;

    static bool wide(quint32 header) noexcept { return (header & kFormBits) == kWideBit; }
    static bool joined(quint32 header) noexcept { return (header & kFormBits) == kFormBits; }
    // A joined path's two runs of characters.
    struct Join {
        const char* folder;
        qsizetype folderSize;
        const char* name;
        qsizetype nameSize;
    };
    // The bytes of a joined path's record whose file name has `nameSize` characters.
    static size_t joinedRecordSize(size_t nameSize) noexcept { return (8 + nameSize + 3) & ~size_t(3); }
    static Join joinOf(const quint32* record) noexcept {
        quint16 at[2];
        std::memcpy(at, record + 1, sizeof at);
        const qsizetype total = qsizetype(*record >> kLengthShift);
        return {baseOf(record) + at[0], at[1], reinterpret_cast<const char*>(record + 2), total - at[1]};
    }
    static quint32 length(const quint32& header) noexcept {
        const quint32 n = header >> kLengthShift;
        return n == kLongLength ? (&header)[1] & ~kCutBit : n;
    }
    static const char* baseOf(const quint32* record) noexcept {
        return reinterpret_cast<const char*>(record) - size_t(*record & 0xFFFF) * 4;
    }
    // The characters of a text kept in one run (not a joined path).
    const void* chars() const noexcept {
        if ((*r_ & kFormBits) == kViewBit) return baseOf(r_) + r_[1];
        return r_ + ((*r_ >> kLengthShift) == kLongLength ? 2 : 1);
    }
    const char* latin1Chars() const noexcept { return r_ ? static_cast<const char*>(chars()) : ""; }
    const char16_t* wideChars() const noexcept { return static_cast<const char16_t*>(chars()); }

    // A block begins with the count of the texts that hold it (and the maker filling it); its records
    // follow.
    struct BlockCount {
        std::atomic<quint32> holders;
        quint32 unused = 0;
    };
    static constexpr size_t kCountBytes = sizeof(BlockCount);
    static BlockCount* blockOf(const quint32* record) noexcept {
        return std::launder(reinterpret_cast<BlockCount*>(const_cast<char*>(baseOf(record))));
    }
    // A new block of `bytes` (the count included), held once; null when there is no memory.
    static char* newBlock(size_t bytes) noexcept;
    static void retainBlock(BlockCount* block, quint32 holds = 1) noexcept {
        block->holders.fetch_add(holds, std::memory_order_relaxed);
    }
    static void releaseBlock(BlockCount* block, quint32 holds = 1) noexcept;
    static constexpr qsizetype kStackUnits = 256;
    static constexpr qsizetype kStackChars = 512;
    // Calls `f` with room for `n` elements: on the stack up to `Stack` of them, else on the heap.
    template <class T, qsizetype Stack, class F>
    static std::invoke_result_t<F, T*> withRoom(qsizetype n, F&& f) {
        T stack[Stack];
        std::unique_ptr<T[]> heap;
        T* room = n <= Stack ? stack : (heap = std::make_unique_for_overwrite<T[]>(size_t(n))).get();
        return std::forward<F>(f)(room);
    }
    static constexpr qsizetype kLookupUnits = 256;
    static constexpr size_t kLookupRoom = kCountBytes + 8 + 2 * (kLookupUnits + 1) + 8;
    // Makes in `room` a block that is never freed (it counts one holder more than there are) holding
    // the record of `text`; null for a null text.
    static const quint32* lookupRecord(char* room, QStringView text) noexcept;
    // Writes the characters of a Latin-1 text as UTF-16 to `out` (room for size() units).
    void widenInto(char16_t* out) const noexcept;
    // Writes the characters of a Latin-1 text to `out` (room for size() characters).
    void latin1Into(char* out) const noexcept;
    // Whether the text equals `other`, with no copy of a text kept in one run.
    bool equals(QAnyStringView other) const noexcept {
        return visit([&](auto v) { return QAnyStringView::equal(v, other); });
    }

    void retain() const noexcept {
        if (r_ && r_ != &kEmptyRecord) retainBlock(blockOf(r_));
    }
    void release() noexcept;
    size_t hash(size_t seed) const noexcept;

    const quint32* r_ = nullptr;
};
static_assert(sizeof(PackedText) == 8);

// Makes many texts side by side in shared blocks of about 64 KB, for a reader that makes thousands of
// them at once. A text of more than a quarter of a block gets one of its own.
class PackedTextMaker {
public:
    PackedTextMaker() = default;
    ~PackedTextMaker();
    PackedTextMaker(const PackedTextMaker&) = delete;
    PackedTextMaker& operator=(const PackedTextMaker&) = delete;

    // The text of the `size` UTF-16 units at `units`: Latin-1 when every unit fits in a byte.
    PackedText text(const char16_t* units, qsizetype size);
    // The text of Latin-1 characters.
    PackedText text(QLatin1StringView chars);
    // The same, kept as a view of `host`'s characters when they hold it: `host` made last by this
    // maker, both Latin-1 (a game's title inside its path costs 8 bytes instead of its characters; in
    // a joined path, only its file name is looked in).
    PackedText textWithin(const PackedText& host, const char16_t* units, qsizetype size);
    PackedText textWithin(const PackedText& host, QLatin1StringView chars);
    // A path: kept joined (its file name, and its folder's place in an earlier path of the same block)
    // when a path made before it in the block has the same folder, else as text() keeps it. The games
    // of one folder then keep their folder's characters once a block instead of once each.
    PackedText pathText(const char16_t* units, qsizetype size);
    PackedText pathText(QLatin1StringView chars);
    // The bytes of the blocks made so far.
    size_t bytesMade() const { return bytesMade_; }

    static constexpr qsizetype kBlockBytes = 64 * 1024 - 32;

private:
    void newBlock();
    void releaseBlock();
    // Counts one more text holding the block being filled: the block counts a number of holders ahead
    // when it is made (one change of its shared count instead of one a text), and gives back what
    // it did not use when it is left.
    void hold() noexcept { --holdsAhead_; }
    // Room for a record of `bytes` in the block being filled (a new one when it is full); null when
    // there is no memory for a block.
    char* roomFor(size_t bytes);

    PackedText::BlockCount* block_ = nullptr;
    char* base_ = nullptr; // where the records' places count from
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t bytesMade_ = 0;
    quint32 holdsAhead_ = 0;
    // The folders of the paths kept whole in the block being filled: their characters there (from the
    // block's start) and their number (0 in a free slot), placed by their length and last eight
    // characters (folderSlot()). A file's games come from a handful of folders, and games with a
    // folder of their own fill the rest.
    struct Folder {
        quint16 at;
        quint16 size;
    };
    static constexpr size_t kMostFolders = 64;
    static constexpr size_t kFolderSlots = 128;
    static size_t folderSlot(quint64 tail, size_t size) noexcept {
        return size_t(((tail ^ size) * 0x9E3779B97F4A7C15ull) >> 57) % kFolderSlots;
    }
    std::array<Folder, kFolderSlots> folders_{};
    size_t folderCount_ = 0;
};

// Copies of one text for many records (a console shared by thousands of games): the text's block
// counts its holders a thousand at a time instead of once a copy, and gives back the holds not used
// when this goes.
class PackedTextCopies {
public:
    explicit PackedTextCopies(PackedText text) noexcept
        : text_(std::move(text)) {}
    ~PackedTextCopies() {
        if (ahead_) PackedText::releaseBlock(PackedText::blockOf(text_.r_), ahead_);
    }
    PackedTextCopies(const PackedTextCopies&) = delete;
    PackedTextCopies& operator=(const PackedTextCopies&) = delete;

    const PackedText& text() const noexcept { return text_; }
    PackedText copy() noexcept {
        const quint32* r = text_.r_;
        if (!r || r == &PackedText::kEmptyRecord) return text_;
        if (ahead_ == 0) {
            PackedText::retainBlock(PackedText::blockOf(r), kAhead);
            ahead_ = kAhead;
        }
        --ahead_;
        return PackedText(r);
    }

private:
    static constexpr quint32 kAhead = 1024;
    PackedText text_;
    quint32 ahead_ = 0;
};

// Whether every one of the `size` units fits in one byte.
bool fitsLatin1(const char16_t* units, qsizetype size) noexcept;

// Test failures show the text.
void PrintTo(const PackedText& text, std::ostream* os);

} // namespace quelm

template <>
struct std::hash<quelm::PackedText> {
    size_t operator()(const quelm::PackedText& text) const noexcept { return qHash(text); }
};
