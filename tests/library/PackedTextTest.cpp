// Texts kept in eight bytes read, compare, hash and search as the strings they were made from.
#include "library/PackedText.h"
#include "library/CompactOptional.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

using namespace quelm;

namespace {

PackedText made(PackedTextMaker& maker, const QString& text) {
    return maker.text(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

// Qt's hash of the characters as a text keeps them: Latin-1 text a byte a character, any other UTF-16.
size_t keptHash(const QString& text, size_t seed) {
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    return latin1 ? qHash(QLatin1StringView(text.toLatin1()), seed) : qHash(text, seed);
}

// Texts of every form: ASCII, Latin-1, beyond Latin-1 (one plane and two), long ones of each form.
QStringList samples() {
    return {QStringLiteral("Super Game"),
            QStringLiteral("Pokémon Édition 7 ÿ"),
            QStringLiteral("/Users/player/Quelm/Games/PS2/Game.iso"),
            QStringLiteral("ゼルダの伝説"),
            QStringLiteral("🎮 x"),
            QStringLiteral("Œuvre"),
            QString(40000, QLatin1Char('l')),
            QString(40000, QChar(0x4E00)),
            QString(5000, QChar(0xE9)),
            QStringLiteral("a")};
}

} // namespace

TEST(PackedText, EveryFormReadsBackAndBehavesAsItsString) {
    const QStringList given = samples();
    PackedTextMaker maker;
    std::vector<PackedText> byMaker, byString;
    for (const QString& text : given) {
        byMaker.push_back(made(maker, text));
        byString.emplace_back(text);
    }
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString& text = given[i];
        SCOPED_TRACE(text.left(20).toStdString());
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
        for (const PackedText& packed : {byMaker[size_t(i)], byString[size_t(i)]}) {
            EXPECT_EQ(packed.toString(), text);
            EXPECT_EQ(packed.size(), text.size());
            EXPECT_EQ(packed.isLatin1(), latin1);
            EXPECT_EQ(packed.toUtf8(), text.toUtf8());
            EXPECT_TRUE(packed == text);
            EXPECT_EQ(packed.at(text.size() - 1), text.back());
            for (size_t seed : {size_t(0), size_t(42), size_t(0x9e3779b97f4a7c15)})
                EXPECT_EQ(qHash(packed, seed), keptHash(text, seed)); // nothing widened for it
            // Searching and ordering as the string does, against every other sample.
            for (const QString& other : given) {
                EXPECT_EQ(packed.compare(QStringView(other)) < 0, text.compare(other) < 0);
                EXPECT_EQ(packed.compare(PackedText(other)) == 0, text == other);
                EXPECT_EQ(packed == PackedText(other), text == other);
                const QString part = other.left(3);
                EXPECT_EQ(packed.contains(part), text.contains(part));
                EXPECT_EQ(packed.startsWith(part), text.startsWith(part));
                EXPECT_EQ(packed.endsWith(other.right(2)), text.endsWith(other.right(2)));
                EXPECT_EQ(packed.contains(part, Qt::CaseInsensitive), text.contains(part, Qt::CaseInsensitive));
            }
        }
        // Latin-1 text takes a byte a character.
        if (latin1 && text.size() < 100) EXPECT_LE(byMaker[size_t(i)].recordBytes(), size_t(4 + text.size() + 3));
    }
}

TEST(PackedText, TextsMadeTogetherShareABlockAndOutliveTheMaker) {
    const QStringList given{"Pokémon Édition 7", "/Users/player/Quelm/Games/PS2/Game.iso", "🎮 x", "a", ""};
    std::vector<PackedText> texts;
    {
        PackedTextMaker maker;
        for (const QString& text : given) texts.push_back(made(maker, text));
        EXPECT_EQ(maker.bytesMade(), size_t(PackedTextMaker::kBlockBytes));
    }
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].toString(), given[qsizetype(i)]);
    for (size_t i = 1; i + 1 < texts.size(); ++i) EXPECT_TRUE(PackedText::shareBlock(texts[i], texts[0]));
    EXPECT_FALSE(texts.back().isNull()); // an empty text read from a file is empty, not null
    EXPECT_TRUE(texts.back().isEmpty());

    // A string of a text is a copy of its own: changing it leaves the text and its block alone, and it
    // outlives them.
    QString wide = texts[2].toString();
    EXPECT_NE(static_cast<const void*>(wide.constData()),
              texts[2].visit([](auto v) { return static_cast<const void*>(v.data()); }));
    wide.append(QStringLiteral(" and more"));
    wide[0] = QLatin1Char('W');
    EXPECT_EQ(texts[2].toString(), QStringLiteral("🎮 x"));
    EXPECT_EQ(texts[3].toString(), QStringLiteral("a"));
    texts.clear();
    EXPECT_EQ(wide.size(), 4 + 9);
    EXPECT_TRUE(wide.endsWith(QStringLiteral(" x and more")));
}

TEST(PackedText, TextsOfOneBlockGoWithTheirLastHolderOnAnyThread) {
    // Copies made and dropped on several threads at once: the block's count stays exact, and the
    // block goes with the last copy (a miscount shows as a use after free or a leak under the
    // sanitizers, and as a wrong text here).
    std::vector<PackedText> texts;
    {
        PackedTextMaker maker;
        for (int i = 0; i < 64; ++i) texts.push_back(made(maker, QStringLiteral("Game %1").arg(i)));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&texts] {
            for (int round = 0; round < 2000; ++round) {
                std::vector<PackedText> copies(texts.begin(), texts.end());
                copies.erase(copies.begin(), copies.begin() + round % 64);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 64; ++i) EXPECT_EQ(texts[size_t(i)], QStringLiteral("Game %1").arg(i));
}

TEST(PackedText, FullBlocksLongTextsNullAndEmpty) {
    PackedTextMaker maker;
    std::vector<PackedText> texts;
    const QString name = QString(200, QLatin1Char('n'));
    for (int i = 0; i < 400; ++i) texts.push_back(made(maker, name + QString::number(i)));
    for (int i = 0; i < 400; ++i) EXPECT_EQ(texts[size_t(i)], name + QString::number(i));
    EXPECT_FALSE(PackedText::shareBlock(texts.front(), texts.back())); // a full block was followed by another
    EXPECT_EQ(maker.bytesMade() % size_t(PackedTextMaker::kBlockBytes), 0u);

    const PackedText own = made(maker, QString(20000, QLatin1Char('w'))); // more than a quarter of a block
    EXPECT_FALSE(PackedText::shareBlock(own, texts.back()));
    EXPECT_EQ(own.size(), 20000);

    EXPECT_TRUE(PackedText().isNull());
    EXPECT_TRUE(PackedText(QString()).isNull());
    EXPECT_FALSE(PackedText(QStringLiteral("")).isNull());
    EXPECT_TRUE(PackedText(QString()).toString().isNull());
    EXPECT_FALSE(PackedText(QStringLiteral("")).toString().isNull());
    EXPECT_EQ(PackedText(), PackedText(QStringLiteral(""))); // as a null string equals an empty one
    EXPECT_EQ(qHash(PackedText()), qHash(PackedText(QStringLiteral(""))));

    // A set text is never null; unset is a state of its own.
    OptionalText unset, empty = QString(), some = QStringLiteral("Saves/one.state");
    EXPECT_FALSE(unset.has_value());
    EXPECT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(*some, QStringLiteral("Saves/one.state"));
    EXPECT_EQ(some.toOptionalString(), QStringLiteral("Saves/one.state"));
    EXPECT_EQ(unset.toOptionalString(), std::nullopt);
    EXPECT_EQ(unset.value_or(QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_NE(unset, empty);
    EXPECT_EQ(some, QStringLiteral("Saves/one.state"));
}

TEST(PackedText, CopiesAndAssignmentsKeepTheirOwnText) {
    PackedText a = QStringLiteral("Ōkami");
    PackedText b = a;
    PackedText c = std::move(b);
    EXPECT_TRUE(b.isNull()); // NOLINT: a moved-from text is null
    a = QStringLiteral("Other");
    EXPECT_EQ(c, QStringLiteral("Ōkami"));
    EXPECT_EQ(a, QStringLiteral("Other"));
    c = c; // NOLINT: assigning a text to itself keeps it
    EXPECT_EQ(c, QStringLiteral("Ōkami"));
    QHash<QString, int> byString{{QStringLiteral("Ōkami"), 1}};
    EXPECT_EQ(byString.value(c.toString()), 1);
}

TEST(PackedText, ATextInsideTheTextMadeBeforeItIsKeptAsAViewOfIt) {
    PackedTextMaker maker;
    const auto within = [&](const PackedText& host, const QString& text) {
        return maker.textWithin(host, reinterpret_cast<const char16_t*>(text.constData()), text.size());
    };
    const PackedText path = made(maker, QStringLiteral("/Games/PS2/Pokémon Édition 7 (Europe).iso"));
    const struct {
        QString text;
        bool view;
    } cases[] = {
        {QStringLiteral("Pokémon Édition 7"), true},
        {QStringLiteral("/Games"), true},
        {QStringLiteral("(Europe).iso"), true},
        {QStringLiteral("Pokémon Édition 8"), false}, // not in it
        {QStringLiteral("ゲーム"), false}, // not Latin-1
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const PackedText text = within(path, c.text);
        EXPECT_EQ(text.toString(), c.text);
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_EQ(qHash(text, 7), qHash(PackedText(c.text), 7));
        EXPECT_EQ(text.compare(QStringView(c.text)), 0);
        EXPECT_EQ(text.isView(), c.view);
        if (c.view) EXPECT_EQ(text.recordBytes(), 8u);
        if (c.view) EXPECT_TRUE(PackedText::shareBlock(text, path));
    }

    // Only a Latin-1 host in the block the maker is filling: anything else gets a record of its own.
    const PackedText wideHost = made(maker, QStringLiteral("/ゲーム/Title.iso"));
    EXPECT_FALSE(within(wideHost, QStringLiteral("Title")).isView());
    const PackedText owned(QStringLiteral("/Games/Title.iso"));
    EXPECT_FALSE(within(owned, QStringLiteral("Title")).isView());

    // A view outlives the maker and its host while it is held.
    PackedText kept;
    {
        PackedTextMaker other;
        const PackedText host = made(other, QStringLiteral("/Games/GC/Ico.iso"));
        kept = other.textWithin(host, u"Ico", 3);
    }
    EXPECT_EQ(kept, QStringLiteral("Ico"));
    EXPECT_EQ(kept.toString(), QStringLiteral("Ico"));
}

TEST(PackedText, ATextMadeForALookupFindsWhatItsStringWould) {
    QHash<PackedText, int> index;
    const QStringList keys{QStringLiteral("/Games/Ico.iso"), QStringLiteral("/ゲーム/Ico.iso"),
                           QString(300, QLatin1Char('l')), QStringLiteral("")};
    for (qsizetype i = 0; i < keys.size(); ++i) index.insert(PackedText(keys[i]), int(i));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(PackedText::forLookup(keys[i], [&](const PackedText& key) { return index.value(key, -1); }), int(i));
    }
    EXPECT_FALSE(
        PackedText::forLookup(u"/Games/Other.iso", [&](const PackedText& key) { return index.contains(key); }));
    // Made again and again on the stack: nothing is freed that was not allocated (the sanitizer run checks).
    for (int i = 0; i < 1000; ++i)
        PackedText::forLookup(QStringLiteral("/Games/%1.iso").arg(i), [](const PackedText& key) { return key.size(); });
}

namespace {

PackedText madePath(PackedTextMaker& maker, const QString& text) {
    return maker.pathText(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

// Everything a caller asks of a text answers for `text` as for the string it was made of.
void expectReadsAs(const PackedText& text, const QString& string) {
    EXPECT_EQ(text.toString(), string);
    EXPECT_EQ(text.toUtf8(), string.toUtf8());
    EXPECT_EQ(text.size(), string.size());
    EXPECT_EQ(qHash(text, 11), qHash(PackedText(string), 11));
    EXPECT_EQ(text, string);
    EXPECT_EQ(text, PackedText(string));
    EXPECT_EQ(PackedText(string), text);
    EXPECT_EQ(text.compare(QStringView(string)), 0);
    EXPECT_EQ(text.compare(PackedText(string)), 0);
    EXPECT_LT(text.compare(PackedText(string + QLatin1Char('~'))), 0);
    EXPECT_GT(PackedText(string + QLatin1Char('~')).compare(text), 0);
    EXPECT_TRUE(text.startsWith(string.left(12)));
    EXPECT_TRUE(text.endsWith(string.right(5)));
    EXPECT_TRUE(text.contains(string.mid(3, 20)));
    EXPECT_TRUE(text.contains(QStringLiteral("/ps2/"), Qt::CaseInsensitive) == string.contains(u"/PS2/"));
    for (qsizetype i = 0; i < string.size(); ++i) ASSERT_EQ(text.at(i), string[i]) << i;
}

} // namespace

TEST(PackedText, APathKeepsItsFolderOnceABlockForTheGamesOfThatFolder) {
    const QString longName = QString(600, QLatin1Char('n')) + QStringLiteral(".iso"); // put together on the heap
    const struct {
        QString path;
        bool joined;
    } cases[] = {
        {QStringLiteral("/Users/player/Quelm/Games/PS2/Ōkami.iso"), false}, // beyond Latin-1: kept whole
        {QStringLiteral("/Users/player/Quelm/Games/PS2/Pokémon Édition 7.iso"), false}, // the folder's first
        {QStringLiteral("/Users/player/Quelm/Games/PS2/Ico (Europe).iso"), true},
        {QStringLiteral("/Users/player/Quelm/Games/GC/Ico.iso"), false}, // another folder's first
        {QStringLiteral("/Users/player/Quelm/Games/PS2/Rez.iso"), true}, // an earlier folder again
        {QStringLiteral("/Users/player/Quelm/Games/GC/Pikmin.iso"), true},
        {QStringLiteral("/Users/player/Quelm/Games/GC/"), true}, // no file name: only the folder
        {QStringLiteral("/Users/player/Quelm/Games/PS2/") + longName, true},
        {QStringLiteral("/a/b.iso"), false}, // a short folder is not worth pointing at
        {QStringLiteral("Game.iso"), false}, // no folder
        {QString(), false},
    };
    auto maker = std::make_unique<PackedTextMaker>();
    std::vector<PackedText> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        made.push_back(madePath(*maker, c.path));
        EXPECT_EQ(made.back().isJoined(), c.joined);
        EXPECT_EQ(made.back().isEmpty(), c.path.isEmpty());
        if (c.joined) {
            const QString name = c.path.mid(c.path.lastIndexOf(QLatin1Char('/')) + 1);
            EXPECT_EQ(made.back().recordBytes(), (8 + size_t(name.size()) + 3) & ~size_t(3));
        }
        if (!c.path.isEmpty()) expectReadsAs(made.back(), c.path);
    }
    // A title inside a joined path is a view of its file name.
    const PackedText path = madePath(*maker, QStringLiteral("/Users/player/Quelm/Games/GC/Ikaruga (Japan).iso"));
    ASSERT_TRUE(path.isJoined());
    const PackedText title = maker->textWithin(path, u"Ikaruga", 7);
    EXPECT_TRUE(title.isView());
    EXPECT_EQ(title, QStringLiteral("Ikaruga"));
    EXPECT_FALSE(maker->textWithin(path, u"Games/GC", 8).isView()); // in the folder, not the file name

    // A joined path outlives the maker and the path its folder is kept in.
    const PackedText kept = made[2];
    made.clear();
    maker.reset();
    EXPECT_EQ(kept.toString(), cases[2].path);
}

TEST(PackedText, APathWhoseFolderIsInAnEarlierBlockIsKeptWhole) {
    PackedTextMaker maker;
    const QString folder = QStringLiteral("/Users/player/Quelm/Games/PS2/");
    std::vector<PackedText> paths;
    int joined = 0, whole = 0;
    // Enough paths to fill several blocks: the first path of the folder in each block is kept whole.
    for (int i = 0; i < 20000; ++i) {
        paths.push_back(madePath(maker, folder + QStringLiteral("Game %1.iso").arg(i)));
        (paths.back().isJoined() ? joined : whole) += 1;
    }
    const size_t blocks = maker.bytesMade() / size_t(PackedTextMaker::kBlockBytes);
    EXPECT_GT(blocks, 2u);
    EXPECT_EQ(size_t(whole), blocks);
    for (int i = 0; i < 20000; i += 997) EXPECT_EQ(paths[size_t(i)], folder + QStringLiteral("Game %1.iso").arg(i));
}

TEST(PackedText, ACutTextReadsAsItsFirstCharactersAndKeepsTheWholeText) {
    const struct {
        QString whole;
        qsizetype size;
    } cases[] = {
        {QString(20000, QLatin1Char('l')), 4096},
        {QString(100, QChar(0xE9)) + QString(50, QChar(0x4E2D)), 100}, // Latin-1 read from a wider text
        {QString(5000, QChar(0x4E2D)), 4096},
        {QStringLiteral("Pokémon 🎮"), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whole.left(20).toStdString());
        const QByteArray whole = c.whole.toUtf8();
        const PackedText cut = PackedText::cut(reinterpret_cast<const char16_t*>(c.whole.constData()), c.size, whole);
        const QString read = c.whole.left(c.size);
        const PackedText plain(read);
        EXPECT_TRUE(cut.isCut());
        EXPECT_FALSE(plain.isCut());
        EXPECT_EQ(cut.size(), c.size);
        EXPECT_EQ(cut.toString(), read);
        EXPECT_EQ(cut.isLatin1(), plain.isLatin1());
        EXPECT_EQ(cut, plain);
        EXPECT_EQ(cut.compare(plain), 0);
        EXPECT_EQ(qHash(cut, 5), qHash(plain, 5));
        EXPECT_EQ(cut.wholeUtf8(), QByteArrayView(whole));
        EXPECT_TRUE(plain.wholeUtf8().isEmpty());
        EXPECT_GE(cut.recordBytes(), size_t(whole.size()));
        const PackedText copy = cut;
        EXPECT_TRUE(copy.isSharedWith(cut));
        EXPECT_EQ(copy.wholeUtf8(), QByteArrayView(whole));
    }
}
