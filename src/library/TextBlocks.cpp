#include "library/TextBlocks.h"

#include <algorithm>
#include <cstring>

namespace quelm {

using Block = QTypedArrayData<char16_t>;

TextBlocks::TextBlocks(qsizetype blockUnits)
    : blockUnits_(std::max<qsizetype>(blockUnits, 16)) {}

TextBlocks::~TextBlocks() { releaseBlock(); }

void TextBlocks::releaseBlock() {
    // The reference this maker held since the block was made; the texts made in it hold their own.
    if (block_ && !block_->deref()) Block::deallocate(block_);
    block_ = nullptr;
    next_ = end_ = nullptr;
}

void TextBlocks::newBlock() {
    releaseBlock();
    const auto [block, data] = Block::allocate(blockUnits_);
    if (!block) return; // out of memory: texts get blocks of their own
    block_ = block;
    next_ = data;
    end_ = data + blockUnits_;
    bytesMade_ += sizeof(QArrayData) + size_t(blockUnits_) * sizeof(char16_t);
}

QString TextBlocks::text(const char16_t* units, qsizetype size) {
    if (size == 0) return QString(reinterpret_cast<const QChar*>(u""), 0);
    if (size + 1 > blockUnits_ / 4) return QString(reinterpret_cast<const QChar*>(units), size);
    if (end_ - next_ < size + 1) newBlock();
    if (!block_) return QString(reinterpret_cast<const QChar*>(units), size);
    char16_t* at = next_;
    std::memcpy(at, units, size_t(size) * sizeof(char16_t));
    at[size] = u'\0'; // as every string's text ends
    next_ += size + 1;
    block_->ref();
    return QString(QString::DataPointer(block_, at, size));
}

} // namespace quelm
