#pragma once

#include <QString>

namespace quelm {

// Makes many short texts side by side in a few large blocks instead of one block each, for a reader that
// makes thousands of them at once (the games' titles and paths). Every text is an ordinary QString: it
// holds a reference to its block, reads as any other, and copies itself out before a change while
// another text still shares the block; a block goes when the last text made in it does. A text made here
// costs two bytes a character and its terminating null, where a block of its own also carries a header
// and the allocator's rounding (about thirty bytes a text).
class TextBlocks {
public:
    // Blocks of `blockUnits` characters; a text of more than a quarter of that gets a block of its own.
    explicit TextBlocks(qsizetype blockUnits = kBlockUnits);
    ~TextBlocks();
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // The text of the `size` characters at `units` (an empty text is empty, not null).
    QString text(const char16_t* units, qsizetype size);

    // The bytes of the blocks made so far.
    size_t bytesMade() const { return bytesMade_; }

    // 64 KB with the block's header: below the size the allocator maps on its own, so blocks come from
    // the heap like the rest of a reader's memory.
    static constexpr qsizetype kBlockUnits = 32 * 1024 - 16;

private:
    void newBlock();
    void releaseBlock();

    QTypedArrayData<char16_t>* block_ = nullptr;
    char16_t* next_ = nullptr;
    char16_t* end_ = nullptr;
    qsizetype blockUnits_;
    size_t bytesMade_ = 0;
};

} // namespace quelm
