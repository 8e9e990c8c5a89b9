// Texts made side by side in shared blocks behave as texts of their own.
#include "library/TextBlocks.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

using namespace quelm;

namespace {

QString made(TextBlocks& blocks, const QString& text) {
    return blocks.text(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

QArrayData* blockOf(const QString& text) { return const_cast<QString&>(text).data_ptr().d_ptr(); }

int holdersOf(const QString& text) { return blockOf(text)->ref_.loadRelaxed(); }

} // namespace

TEST(TextBlocks, TextsShareABlockReadAsTheyWereGivenAndOutliveTheMaker) {
    const QStringList given{"Pokémon Édition 7", "/Users/player/Quelm/Games/PS2/Game.iso", "🎮 x", "a"};
    QStringList texts;
    {
        TextBlocks blocks;
        for (const QString& text : given) texts.append(made(blocks, text));
        EXPECT_EQ(blocks.bytesMade(), sizeof(QArrayData) + size_t(TextBlocks::kBlockUnits) * 2);
    }
    EXPECT_EQ(texts, given);
    for (const QString& text : texts) {
        EXPECT_EQ(blockOf(text), blockOf(texts.first())); // one block for all of them
        EXPECT_EQ(text.utf16()[text.size()], 0); // ended as every string is
        EXPECT_EQ(blockOf(text), blockOf(texts.first())); // reading the ended text copied nothing
    }
    EXPECT_EQ(holdersOf(texts.first()), 4); // the maker let its own hold go

    // Each text that goes lets go of the block once; the last one frees it (checked by the sanitizers).
    texts.removeLast();
    EXPECT_EQ(holdersOf(texts.first()), 3);
}

TEST(TextBlocks, ChangingATextLeavesTheOthersAndItsCopiesAsTheyWere) {
    TextBlocks blocks;
    QString first = made(blocks, QStringLiteral("first"));
    QString second = made(blocks, QStringLiteral("second"));
    QString third = made(blocks, QStringLiteral("third"));
    const QString copy = second;

    second.append(QStringLiteral(" and more, longer than the room before the next text"));
    first[0] = QLatin1Char('F');
    third.prepend(QStringLiteral("the "));
    third.replace(QStringLiteral("third"), QStringLiteral("3rd"));

    EXPECT_EQ(first, QStringLiteral("First"));
    EXPECT_EQ(second, QStringLiteral("second and more, longer than the room before the next text"));
    EXPECT_EQ(third, QStringLiteral("the 3rd"));
    EXPECT_EQ(copy, QStringLiteral("second"));
}

TEST(TextBlocks, TheLastTextOfABlockCanGrowInIt) {
    QString last;
    {
        TextBlocks blocks;
        QString gone = made(blocks, QStringLiteral("gone soon"));
        last = made(blocks, QStringLiteral("last"));
    }
    ASSERT_EQ(holdersOf(last), 1); // nothing else holds the block: a change needs no copy
    for (int i = 0; i < 20000; ++i) last.append(QLatin1Char(char('a' + i % 26)));
    last.prepend(QStringLiteral(">> "));
    EXPECT_EQ(last.size(), 20007);
    EXPECT_TRUE(last.startsWith(QStringLiteral(">> lastabc")));
    EXPECT_EQ(last.at(3 + 4 + 19999), QLatin1Char(char('a' + 19999 % 26)));
}

TEST(TextBlocks, FullBlocksLongTextsAndEmptyTexts) {
    TextBlocks blocks(64);
    std::vector<QString> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(made(blocks, QStringLiteral("text %1").arg(i)));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(texts[size_t(i)], QStringLiteral("text %1").arg(i));
    EXPECT_NE(blockOf(texts.front()), blockOf(texts.back())); // a full block was followed by another
    EXPECT_EQ(blocks.bytesMade() % (sizeof(QArrayData) + 64 * 2), 0u);

    const QString longText(17, QLatin1Char('w')); // more than a quarter of a block: a block of its own
    const QString own = made(blocks, longText);
    EXPECT_EQ(own, longText);
    EXPECT_EQ(holdersOf(own), 1);

    const QString empty = made(blocks, QString());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
}
