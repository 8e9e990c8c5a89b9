#include "library/PackedText.h"

#include <QByteArray>
#include <QHashFunctions>

#include <algorithm>
#include <memory>
#include <new>
#include <ostream>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quelm {

namespace {

using Block = QTypedArrayData<char16_t>;

// A block's first bytes point back to its header, so a record finds the block it sits in.
constexpr size_t kBackPointer = sizeof(QArrayData*);

void freeBlock(QArrayData* block) noexcept {
    if (!block->deref()) Block::deallocate(static_cast<Block*>(block));
}

// A block of its own for one record of `recordBytes`: where its places count from.
char* ownBlock(size_t recordBytes) {
    auto [block, data] = Block::allocate(qsizetype((kBackPointer + recordBytes + 1) / 2));
    if (!block) qBadAlloc();
    char* base = reinterpret_cast<char*>(data);
    QArrayData* header = block;
    std::memcpy(base, &header, sizeof header);
    return base;
}

} // namespace

bool fitsLatin1(const char16_t* units, qsizetype size) noexcept {
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(qint16(0xFF00));
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8)
        any = _mm_or_si128(any, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)), high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
    for (; i < size; ++i)
        if (units[i] > 0xFF) return false;
    return true;
}

// Writes the header of a record at `at`, `base` being where its block's places count from; returns
// where its characters go.
char* PackedText::writeHeader(char* base, char* at, qsizetype size, bool wide) noexcept {
    const quint32 header = quint32((at - base) / 4) | (wide ? kWideBit : 0);
    auto* record = reinterpret_cast<quint32*>(at);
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
        for (qsizetype i = 0; i < size; ++i) chars[i] = char(units[i]);
    }
    return record;
}

const quint32* PackedText::ownRecord(const char16_t* units, qsizetype size, bool wide) {
    char* base = ownBlock(recordSize(size, wide));
    return writeRecord(base, base + kBackPointer, units, size, wide);
}

PackedText::PackedText(QStringView text) {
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
    // The block's header as QArrayData lays it out, held once by nobody: the text's release never
    // brings its count to zero.
    auto* block = new (room) QArrayData{};
    block->ref_.storeRelaxed(2);
    char* base = room + sizeof(QArrayData);
    std::memcpy(base, &block, sizeof block);
    const auto* units = reinterpret_cast<const char16_t*>(text.data());
    return writeRecord(base, base + kBackPointer, units, text.size(), !fitsLatin1(units, text.size()));
}

PackedText::PackedText(const QString& text)
    : PackedText(QStringView(text)) {}

PackedText::PackedText(QLatin1StringView text) {
    if (text.isNull()) return;
    if (text.isEmpty()) {
        r_ = &kEmptyRecord;
        return;
    }
    char* base = ownBlock(recordSize(text.size(), false));
    char* at = base + kBackPointer;
    std::memcpy(writeHeader(base, at, text.size(), false), text.data(), size_t(text.size()));
    r_ = reinterpret_cast<const quint32*>(at);
}

PackedText::PackedText(const char* utf8)
    : PackedText(utf8 ? QString::fromUtf8(utf8) : QString()) {}

void PackedText::release() noexcept {
    if (r_ && r_ != &kEmptyRecord) freeBlock(blockOf(r_));
    r_ = nullptr;
}

QString PackedText::toString() const {
    if (!r_) return QString();
    if (!wide(*r_)) return QString::fromLatin1(latin1Chars(), size());
    QArrayData* block = blockOf(r_);
    block->ref();
    return QString(QString::DataPointer(static_cast<Block*>(block), const_cast<char16_t*>(wideChars()), size()));
}

QByteArray PackedText::toUtf8() const {
    if (!r_) return QByteArray();
    return visit([](auto v) { return v.toString().toUtf8(); });
}

void PackedText::widenInto(char16_t* out) const noexcept {
    const qsizetype n = size();
    const char* chars = latin1Chars();
    for (qsizetype i = 0; i < n; ++i) out[i] = uchar(chars[i]);
}

size_t PackedText::hash(size_t seed) const noexcept {
    return withUtf16([seed](QStringView text) { return qHash(text, seed); });
}

size_t PackedText::recordBytes() const noexcept {
    if (!r_ || r_ == &kEmptyRecord) return 0;
    if (*r_ & kViewBit) return 8;
    return recordSize(size(), wide(*r_));
}

bool PackedText::shareBlock(const PackedText& a, const PackedText& b) noexcept {
    if (!a.r_ || !b.r_ || a.r_ == &kEmptyRecord || b.r_ == &kEmptyRecord) return false;
    return blockOf(a.r_) == blockOf(b.r_);
}

// ---------------------------------------------------------------------------------------------------

PackedTextMaker::~PackedTextMaker() { releaseBlock(); }

void PackedTextMaker::releaseBlock() {
    // The reference this maker held since the block was made; the texts made in it hold their own.
    if (block_) freeBlock(block_);
    block_ = nullptr;
    base_ = next_ = end_ = nullptr;
}

void PackedTextMaker::newBlock() {
    releaseBlock();
    auto [block, data] = Block::allocate(kBlockBytes / 2);
    if (!block) return; // out of memory: texts get blocks of their own
    block_ = block;
    base_ = reinterpret_cast<char*>(data);
    std::memcpy(base_, &block_, sizeof block_);
    next_ = base_ + kBackPointer;
    end_ = base_ + kBlockBytes;
    bytesMade_ += sizeof(QArrayData) + size_t(kBlockBytes);
}

PackedText PackedTextMaker::text(const char16_t* units, qsizetype size) {
    if (size == 0) return PackedText(&PackedText::kEmptyRecord);
    const bool wide = !fitsLatin1(units, size);
    const size_t bytes = PackedText::recordSize(size, wide);
    if (bytes > size_t(kBlockBytes / 4)) return PackedText(PackedText::ownRecord(units, size, wide));
    if (size_t(end_ - next_) < bytes) newBlock();
    if (!block_) return PackedText(PackedText::ownRecord(units, size, wide));
    const quint32* record = PackedText::writeRecord(base_, next_, units, size, wide);
    next_ += bytes;
    block_->ref();
    return PackedText(record);
}

void PrintTo(const PackedText& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

PackedText PackedTextMaker::textWithin(const PackedText& host, const char16_t* units, qsizetype size) {
    constexpr qsizetype kMost = 256;
    const quint32* h = host.r_;
    if (size == 0 || size > kMost || !h || h == &PackedText::kEmptyRecord ||
        (*h & (PackedText::kWideBit | PackedText::kViewBit)) || PackedText::blockOf(h) != block_ || end_ - next_ < 8 ||
        !fitsLatin1(units, size))
        return text(units, size);
    char narrow[kMost];
    for (qsizetype i = 0; i < size; ++i) narrow[i] = char(units[i]);
    const std::string_view chars(host.latin1Chars(), size_t(host.size()));
    const size_t at = chars.find(std::string_view(narrow, size_t(size)));
    if (at == std::string_view::npos) return text(units, size);
    auto* record = reinterpret_cast<quint32*>(next_);
    record[0] = quint32((next_ - base_) / 4) | PackedText::kViewBit | (quint32(size) << PackedText::kLengthShift);
    record[1] = quint32(chars.data() + at - base_);
    next_ += 8;
    block_->ref();
    return PackedText(record);
}

} // namespace quelm
