/*
 * Builds, shares and frees the records behind PackedText handles, and fills the shared blocks that
 * PackedTextMaker hands out. Each record sits in a malloc'd block that begins with an atomic count
 * of its holders: copying a handle raises the count, and the last release frees the block. The
 * maker raises a new block's count once by the most texts it could hold, lowers a plain counter
 * for each text it writes, and gives back the unused holds when it leaves the block. pathText also
 * keeps a small open-addressed table of the folders written into the current block, and that table
 * is emptied whenever the block changes. A cut text stores its whole UTF-8 text after its own
 * record, in the same block.
 */
#include "library/PackedText.h"

#include <QByteArray>
#include <QHashFunctions>

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

namespace quelm {

// The count starts at 1: the hold of whoever receives the block (a text with a record of its own,
// or the maker). Placement new constructs the atomic inside the raw malloc'd memory.
char* PackedText::newBlock(size_t bytes) noexcept {
    char* base = static_cast<char*>(std::malloc(bytes));
    if (!base) return nullptr;
    new (base) BlockCount{1};
    return base;
}

void PackedText::releaseBlock(BlockCount* block, quint32 holds) noexcept {
    // fetch_sub returns the count before the subtraction, so the caller that brings it to zero is
    // the one that frees the block. Example: a count of 3 released by 3 frees it, while a count of
    // 4 does not.
    if (block->holders.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
        block->~BlockCount();
        std::free(block);
    }
}

// A bit of 0x100 or above set in any unit survives the OR, so the result is below 0x100 only when
// every unit is. An empty run gives 0 and counts as Latin-1.
bool fitsLatin1(const char16_t* units, qsizetype size) noexcept {
    char16_t any = 0;
    for (qsizetype i = 0; i < size; ++i) any |= units[i];
    return any < 0x100;
}

// Writes the header of a record at `at`, `base` being where its block's places count from; returns
// where its characters go.
char* PackedText::writeHeader(char* base, char* at, qsizetype size, bool wide) noexcept {
    // The place is counted in 4-byte steps in 16 bits, so a record must start at a multiple of
    // four from `base` and within about 256 KB of it. A record placed right after the 8-byte count
    // gets place 2.
    const quint32 header = quint32((at - base) / 4) | (wide ? kWideBit : 0);
    auto* record = reinterpret_cast<quint32*>(at);
    // Only lengths below kLongLength fit in the 14 header bits. A length of exactly 0x3FFF also
    // takes the long form, because that value is the mark. Example: a size of 20000 writes 0x3FFF
    // in the header and 20000 in record[1].
    if (size < qsizetype(kLongLength)) {
        record[0] = header | (quint32(size) << kLengthShift);
        return at + 4;
    }
    record[0] = header | (kLongLength << kLengthShift);
    record[1] = quint32(size);
    return at + 8;
}

// Writes the record of a text at `at`, `base` being where its block's places count from.
const quint32* PackedText::writeRecord(char* base, char* at, const char16_t* units, qsizetype size, bool wide) {
    auto* record = reinterpret_cast<quint32*>(at);
    char* chars = writeHeader(base, at, size, wide);
    if (wide) {
        std::memcpy(chars, units, size_t(size) * 2);
        reinterpret_cast<char16_t*>(chars)[size] = u'\0'; // as a string's text ends, for sharing
    } else {
        // Keeping only the low byte loses nothing, because callers choose the narrow form only
        // when fitsLatin1 holds.
        for (qsizetype i = 0; i < size; ++i) chars[i] = char(units[i]);
    }
    return record;
}

const quint32* PackedText::ownRecord(const char16_t* units, qsizetype size, bool wide) {
    // The block holds just the count and this one record, and the new text holds it once.
    char* base = newBlock(kCountBytes + recordSize(size, wide));
    if (!base) throw std::bad_alloc();
    return writeRecord(base, base + kCountBytes, units, size, wide);
}

PackedText::PackedText(QStringView text) {
    // A null view stays null (r_ null). An empty one shares kEmptyRecord, which has no block and
    // is never retained or released.
    if (text.isNull()) return;
    if (text.isEmpty()) {
        r_ = &kEmptyRecord;
        return;
    }
    const auto* units = reinterpret_cast<const char16_t*>(text.data());
    r_ = ownRecord(units, text.size(), !fitsLatin1(units, text.size()));
}

const quint32* PackedText::lookupRecord(char* room, QStringView text) noexcept {
    if (text.isNull()) return nullptr;
    if (text.isEmpty()) return &kEmptyRecord;
    // A block held once by nobody: the text's release never brings its count to zero, so the room is
    // never freed.
    new (room) BlockCount{2};
    const auto* units = reinterpret_cast<const char16_t*>(text.data());
    // The caller keeps the text within kLookupUnits units, so even a wide record (4-byte header
    // plus 257 units) fits within kLookupRoom.
    return writeRecord(room, room + kCountBytes, units, text.size(), !fitsLatin1(units, text.size()));
}

PackedText::PackedText(const QString& text)
    : PackedText(QStringView(text)) {}

PackedText::PackedText(QLatin1StringView text) {
    if (text.isNull()) return;
    if (text.isEmpty()) {
        r_ = &kEmptyRecord;
        return;
    }
    char* base = newBlock(kCountBytes + recordSize(text.size(), false));
    if (!base) throw std::bad_alloc();
    char* at = base + kCountBytes;
    // The Latin-1 bytes are copied as they are, with no per-character narrowing.
    std::memcpy(writeHeader(base, at, text.size(), false), text.data(), size_t(text.size()));
    r_ = reinterpret_cast<const quint32*>(at);
}

// A null pointer gives a null text, not an empty one.
PackedText::PackedText(const char* utf8)
    : PackedText(utf8 ? QString::fromUtf8(utf8) : QString()) {}

void PackedText::release() noexcept {
    // Clearing r_ makes a second release do nothing.
    if (r_ && r_ != &kEmptyRecord) releaseBlock(blockOf(r_));
    r_ = nullptr;
}

QString PackedText::toString() const {
    if (!r_) return QString();
    // A joined path has no single run of characters, so its folder and name are widened one after
    // the other into the new string. Joined paths are always Latin-1.
    if (joined(*r_)) {
        QString text(size(), Qt::Uninitialized);
        widenInto(reinterpret_cast<char16_t*>(text.data()));
        return text;
    }
    if (!wide(*r_)) return QString::fromLatin1(latin1Chars(), size());
    return QString(reinterpret_cast<const QChar*>(wideChars()), size());
}

QByteArray PackedText::toUtf8() const {
    if (!r_) return QByteArray();
    // Both view kinds pass through a QString on their way to UTF-8.
    return visit([](auto v) { return v.toString().toUtf8(); });
}

void PackedText::widenInto(char16_t* out) const noexcept {
    const auto widen = [&](const char* chars, qsizetype n) {
        // Going through uchar maps bytes 0x80-0xFF to U+0080-U+00FF instead of sign-extending
        // them.
        for (qsizetype i = 0; i < n; ++i) *out++ = uchar(chars[i]);
    };
    if (r_ && joined(*r_)) {
        const Join j = joinOf(r_);
        widen(j.folder, j.folderSize);
        widen(j.name, j.nameSize);
        return;
    }
    widen(latin1Chars(), size());
}

void PackedText::latin1Into(char* out) const noexcept {
    if (r_ && joined(*r_)) {
        const Join j = joinOf(r_);
        std::memcpy(out, j.folder, size_t(j.folderSize));
        std::memcpy(out + j.folderSize, j.name, size_t(j.nameSize));
        return;
    }
    std::memcpy(out, latin1Chars(), size_t(size()));
}

size_t PackedText::hash(size_t seed) const noexcept {
    // A wide text is hashed as UTF-16. Every other text, joined paths included (assembled by
    // visitLatin1), is hashed as a QLatin1StringView.
    if (r_ && wide(*r_)) return qHash(QStringView(wideChars(), size()), seed);
    return visitLatin1([seed](QLatin1StringView text) { return qHash(text, seed); });
}

// The record of a cut text of `size` characters: always of the long form, so that its length has room
// for the mark.
static size_t cutRecordSize(qsizetype size, bool wide) noexcept {
    // Example: 10 Latin-1 characters take (8 + 10 + 3) & ~3 = 20 bytes.
    const size_t chars = wide ? size_t(size + 1) * 2 : size_t(size);
    return (8 + chars + 3) & ~size_t(3);
}

PackedText PackedText::cut(const char16_t* units, qsizetype size, QByteArrayView whole) {
    const bool isWide = !fitsLatin1(units, size);
    const size_t record = cutRecordSize(size, isWide);
    // The block holds the count, the record, a 4-byte byte count and then the UTF-8 bytes.
    char* base = newBlock(kCountBytes + record + 4 + size_t(whole.size()));
    if (!base) throw std::bad_alloc();
    auto* header = reinterpret_cast<quint32*>(base + kCountBytes);
    // The place is kCountBytes / 4 because the record starts right after the count.
    header[0] = quint32(kCountBytes / 4) | (isWide ? kWideBit : 0) | (kLongLength << kLengthShift);
    header[1] = quint32(size) | kCutBit;
    char* chars = reinterpret_cast<char*>(header + 2);
    if (isWide) {
        std::memcpy(chars, units, size_t(size) * 2);
        reinterpret_cast<char16_t*>(chars)[size] = u'\0';
    } else {
        for (qsizetype i = 0; i < size; ++i) chars[i] = char(units[i]);
    }
    // `record` is a multiple of four, so the byte count starts aligned, though memcpy does not
    // depend on that.
    char* after = reinterpret_cast<char*>(header) + record;
    const auto wholeBytes = quint32(whole.size());
    std::memcpy(after, &wholeBytes, 4);
    std::memcpy(after + 4, whole.data(), size_t(whole.size()));
    // The new text takes over the block's first hold.
    return PackedText(header);
}

QByteArrayView PackedText::wholeUtf8() const noexcept {
    if (!isCut()) return {};
    // This recomputes the record's end with the same cutRecordSize used by cut(), so the two
    // layouts must stay in step.
    const char* end = reinterpret_cast<const char*>(r_) + cutRecordSize(size(), wide(*r_));
    quint32 bytes;
    std::memcpy(&bytes, end, 4);
    return QByteArrayView(end + 4, qsizetype(bytes));
}

size_t PackedText::recordBytes() const noexcept {
    if (!r_ || r_ == &kEmptyRecord) return 0;
    if (joined(*r_)) return joinedRecordSize(size_t(joinOf(r_).nameSize));
    // A view's characters belong to its host, so only its two words count.
    if (isView()) return 8;
    if (isCut()) return cutRecordSize(size(), wide(*r_)) + 4 + size_t(wholeUtf8().size());
    return recordSize(size(), wide(*r_));
}

bool PackedText::shareBlock(const PackedText& a, const PackedText& b) noexcept {
    // kEmptyRecord has no block, so baseOf must never be applied to it.
    if (!a.r_ || !b.r_ || a.r_ == &kEmptyRecord || b.r_ == &kEmptyRecord) return false;
    return blockOf(a.r_) == blockOf(b.r_);
}

// ---------------------------------------------------------------------------------------------------

PackedTextMaker::~PackedTextMaker() { releaseBlock(); }

void PackedTextMaker::releaseBlock() {
    // The hold this maker kept since the block was made, and those counted ahead for texts it did not
    // make; the texts made in it hold their own.
    if (block_) PackedText::releaseBlock(block_, 1 + holdsAhead_);
    holdsAhead_ = 0;
    block_ = nullptr;
    base_ = next_ = end_ = nullptr;
    // The kept places are offsets into the block being left and mean nothing in the next one.
    if (folderCount_) folders_.fill({});
    folderCount_ = 0;
}

void PackedTextMaker::newBlock() {
    // The previous block's spare holds and folders are given up before a new block is taken.
    releaseBlock();
    char* base = PackedText::newBlock(size_t(kBlockBytes));
    if (!base) return; // out of memory: texts get blocks of their own
    block_ = std::launder(reinterpret_cast<PackedText::BlockCount*>(base));
    // No text takes less than four bytes of the block.
    holdsAhead_ = quint32(kBlockBytes / 4);
    // The count becomes 1 + holdsAhead_ (65504 / 4 = 16376 ahead), so hold() cannot run below zero
    // for the texts that fit in the block.
    PackedText::retainBlock(block_, holdsAhead_);
    base_ = base;
    next_ = base_ + PackedText::kCountBytes;
    end_ = base_ + kBlockBytes;
    bytesMade_ += size_t(kBlockBytes);
}

char* PackedTextMaker::roomFor(size_t bytes) {
    // When newBlock fails, block_ stays null and this returns null, so the caller falls back to a
    // record with a block of its own. The next call tries again.
    if (size_t(end_ - next_) < bytes) newBlock();
    if (!block_) return nullptr;
    char* at = next_;
    next_ += bytes;
    hold();
    return at;
}

PackedText PackedTextMaker::text(const char16_t* units, qsizetype size) {
    if (size == 0) return PackedText(&PackedText::kEmptyRecord);
    const bool wide = !fitsLatin1(units, size);
    const size_t bytes = PackedText::recordSize(size, wide);
    // A record larger than a quarter of a block gets its own block rather than using up the shared
    // one.
    char* at = bytes > size_t(kBlockBytes / 4) ? nullptr : roomFor(bytes);
    if (!at) return PackedText(PackedText::ownRecord(units, size, wide));
    return PackedText(PackedText::writeRecord(base_, at, units, size, wide));
}

PackedText PackedTextMaker::text(QLatin1StringView chars) {
    const qsizetype size = chars.size();
    if (size == 0) return PackedText(&PackedText::kEmptyRecord);
    const size_t bytes = PackedText::recordSize(size, false);
    char* at = bytes > size_t(kBlockBytes / 4) ? nullptr : roomFor(bytes);
    // This constructor makes a block of its own for the text.
    if (!at) return PackedText(chars);
    std::memcpy(PackedText::writeHeader(base_, at, size, false), chars.data(), size_t(size));
    return PackedText(reinterpret_cast<const quint32*>(at));
}

void PrintTo(const PackedText& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

PackedText PackedTextMaker::textWithin(const PackedText& host, QLatin1StringView chars) {
    constexpr qsizetype kMost = 256;
    const qsizetype size = chars.size();
    const quint32* h = host.r_;
    // A view stores its offset from base_, so the host must sit in the block being filled. The
    // view takes its 8 bytes directly, never through roomFor, which could move to a new block.
    if (size == 0 || size > kMost || !h || h == &PackedText::kEmptyRecord || PackedText::wide(*h) || host.isView() ||
        PackedText::baseOf(h) != base_ || end_ - next_ < 8)
        return text(chars);
    std::string_view within;
    if (PackedText::joined(*h)) {
        const PackedText::Join j = PackedText::joinOf(h);
        // A joined host's folder characters lie elsewhere in the block, so only its file name is
        // searched.
        within = std::string_view(j.name, size_t(j.nameSize));
    } else {
        within = std::string_view(host.latin1Chars(), size_t(host.size()));
    }
    const size_t at = within.find(std::string_view(chars.data(), size_t(size)));
    if (at == std::string_view::npos) return text(chars);
    auto* record = reinterpret_cast<quint32*>(next_);
    record[0] = quint32((next_ - base_) / 4) | PackedText::kViewBit | (quint32(size) << PackedText::kLengthShift);
    // chars() adds this offset to the block's start. Example: host characters at base_ + 40 with a
    // match at 5 give 45.
    record[1] = quint32(within.data() + at - base_);
    next_ += 8;
    hold();
    return PackedText(record);
}

PackedText PackedTextMaker::textWithin(const PackedText& host, const char16_t* units, qsizetype size) {
    constexpr qsizetype kMost = 256;
    if (size > kMost || !fitsLatin1(units, size)) return text(units, size);
    char narrow[kMost];
    for (qsizetype i = 0; i < size; ++i) narrow[i] = char(units[i]);
    return textWithin(host, QLatin1StringView(narrow, size));
}

PackedText PackedTextMaker::pathText(QLatin1StringView chars) {
    // A folder shorter than this costs more to point at (4 bytes) than to keep.
    constexpr qsizetype kShortestFolder = 8;
    const qsizetype size = chars.size();
    const std::string_view path(chars.data(), size_t(size));
    const size_t slash = path.rfind('/');
    // A path that would need the long length is never joined, because a joined header has room
    // only for a short length.
    if (slash == std::string_view::npos || qsizetype(slash) + 1 < kShortestFolder ||
        size >= qsizetype(PackedText::kLongLength))
        return text(chars);
    // The folder keeps its slash. Example: "/games/a/b.nsp" has its slash at 8, giving the folder
    // "/games/a/" (9 characters) and the name "b.nsp".
    const std::string_view folder = path.substr(0, slash + 1);
    const std::string_view name = path.substr(slash + 1);
    const size_t bytes = PackedText::joinedRecordSize(name.size());
    // The new record must share the block with the folder it points at.
    if (block_ && size_t(end_ - next_) >= bytes) {
        // Only a folder in the block being filled can be pointed at.
        std::optional<quint16> at;
        // Folders of one length mostly differ near their end (the console's folder of a games folder):
        // their last eight characters place them, and are compared first, without a call.
        quint64 tail;
        // The folder has at least kShortestFolder (8) characters, so this read stays inside it.
        std::memcpy(&tail, folder.data() + folder.size() - 8, 8);
        // Linear probing always ends: at most 64 folders are kept in 128 slots, so an empty slot
        // is always reached.
        for (size_t slot = folderSlot(tail, folder.size());; slot = (slot + 1) % kFolderSlots) {
            const Folder& f = folders_[slot];
            if (f.size == 0) break;
            if (f.size != folder.size()) continue;
            quint64 keptTail;
            std::memcpy(&keptTail, base_ + f.at + f.size - 8, 8);
            if (keptTail == tail && std::memcmp(base_ + f.at, folder.data(), folder.size()) == 0) {
                at = f.at;
                break;
            }
        }
        if (at) {
            auto* record = reinterpret_cast<quint32*>(next_);
            // Both form bits mark the record as joined. The length is the whole path's, and joinOf
            // subtracts the folder's size to get the name's.
            record[0] =
                quint32((next_ - base_) / 4) | PackedText::kFormBits | (quint32(size) << PackedText::kLengthShift);
            // The folder's place and size each fit in 16 bits, because a block is under 64 KB.
            const quint16 place[2] = {*at, quint16(folder.size())};
            std::memcpy(record + 1, place, sizeof place);
            std::memcpy(record + 2, name.data(), name.size());
            next_ += bytes;
            hold();
            return PackedText(record);
        }
    }
    // text() may have moved to a new block, which empties the table, and the folder is then
    // entered into the table of that new block.
    PackedText kept = text(chars);
    // Its folder is kept for the paths after it when the path went into the block being filled.
    if (kept.r_ && kept.r_ != &PackedText::kEmptyRecord && PackedText::baseOf(kept.r_) == base_ &&
        folderCount_ < kMostFolders) {
        quint64 tail;
        std::memcpy(&tail, folder.data() + folder.size() - 8, 8);
        size_t slot = folderSlot(tail, folder.size());
        while (folders_[slot].size != 0) slot = (slot + 1) % kFolderSlots;
        // The path's first character is where its folder begins.
        folders_[slot] = {quint16(kept.latin1Chars() - base_), quint16(folder.size())};
        ++folderCount_;
    }
    return kept;
}

PackedText PackedTextMaker::pathText(const char16_t* units, qsizetype size) {
    constexpr qsizetype kMost = 1024;
    // Paths longer than 1024 units or not Latin-1 are never joined.
    if (size > kMost || !fitsLatin1(units, size)) return text(units, size);
    char narrow[kMost];
    for (qsizetype i = 0; i < size; ++i) narrow[i] = char(units[i]);
    return pathText(QLatin1StringView(narrow, size));
}

} // namespace quelm
