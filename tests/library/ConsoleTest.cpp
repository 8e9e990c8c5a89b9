/*
 * Checks the console catalog: its 38 fixed rows in year order, that it is built once even under
 * concurrent first calls, lookups by exact id, equality and hashing by id alone, and the Maker raw
 * values and colours. Expected id lists in these tests follow catalog order, because the idsWith
 * helper walks the catalog from first row to last.
 */
#include "library/Console.h"

#include <QSet>
#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>

#include <unordered_set>

using namespace quelm;

namespace {
// Returns the ids of every console listing the extension, in catalog order, so expected lists run
// by year rather than alphabetically.
QStringList idsWith(const QString& extension) {
    QStringList ids;
    for (const Console& c : Console::catalog())
        if (c.extensions.contains(extension)) ids << c.id;
    return ids;
}
} // namespace

TEST(ConsoleCatalog, HasThirtyEightRowsInAscendingYearsWithUniqueIds) {
    const QList<Console>& all = Console::catalog();
    ASSERT_EQ(all.size(), 38);
    EXPECT_EQ(all.first().id, QStringLiteral("a2600"));
    EXPECT_EQ(all.last().id, QStringLiteral("native"));
    QSet<QString> ids;
    // Each row's id is collected here so that duplicates show up as a set smaller than 38 at the
    // end.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Console& c = all[i];
        ids.insert(c.id);
        EXPECT_EQ(c.id, c.id.toLower());
        if (i) {
            // EXPECT_LE rather than EXPECT_LT, so consecutive rows may share a year.
            EXPECT_LE(all[i - 1].year, c.year) << c.id.toStdString();
        }
        for (const QString& e : c.extensions) {
            EXPECT_EQ(e, e.toLower());
            EXPECT_FALSE(e.startsWith(QLatin1Char('.')));
        }
        // An emulator console always has somewhere to go; the others have no emulator.
        EXPECT_EQ(c.engine == Engine::emulator, !c.emulators.isEmpty()) << c.id.toStdString();
    }
    EXPECT_EQ(ids.size(), 38);
    // Comparing addresses shows that catalog() hands back a reference to one shared list rather
    // than a fresh copy on each call.
    EXPECT_EQ(&Console::catalog(), &all) << "built once and shared";
}

TEST(ConsoleCatalog, IsBuiltOnceWhenFirstAskedFromSeveralThreads) {
    QList<QFuture<const QList<Console>*>> futures;
    // Eight tasks call catalog() at the same time; each must get the same address the main thread
    // sees afterwards.
    for (int i = 0; i < 8; ++i) futures << QtConcurrent::run([] { return &Console::catalog(); });
    for (auto& f : futures) EXPECT_EQ(f.result(), &Console::catalog());
}

// Consoles with no extensions and no emulators are marked unavailable and carry a note. Switch and
// Switch 2 also have no emulators, but Switch keeps its own engine and extensions.
TEST(ConsoleCatalog, EmptyListConsoles) {
    for (const char* id : {"cdi", "jaguarcd", "x360"}) {
        const auto c = Console::find(QString::fromLatin1(id));
        // ASSERT stops the iteration before the result is dereferenced when an id is missing.
        ASSERT_TRUE(c);
        EXPECT_EQ(c->engine, Engine::unavailable);
        EXPECT_TRUE(c->extensions.isEmpty());
        EXPECT_TRUE(c->emulators.isEmpty());
        // Only the note's presence is checked here; its wording is checked for particular consoles
        // further down.
        EXPECT_TRUE(c->note);
    }
    const Console sw = *Console::find(u"switch");
    EXPECT_EQ(sw.engine, Engine::nxnative);
    EXPECT_EQ(sw.extensions, (QStringList{"nsp", "nsz", "xci", "xcz"}));
    EXPECT_TRUE(sw.emulators.isEmpty());
    const Console sw2 = *Console::find(u"switch2");
    EXPECT_TRUE(sw2.extensions.isEmpty() && sw2.emulators.isEmpty());
    EXPECT_EQ(sw2.shortName, QStringLiteral("Switch 2"));
    const Console native = *Console::find(u"native");
    EXPECT_EQ(native.engine, Engine::nativeApp);
    EXPECT_EQ(native.extensions, QStringList{QStringLiteral("app")});
    EXPECT_TRUE(native.emulators.isEmpty());
    EXPECT_EQ(native.maker, Maker::other);
    EXPECT_EQ(native.name, QStringLiteral("Native ports"));
}

TEST(ConsoleCatalog, SharedExtensionsAreKept) {
    EXPECT_EQ(idsWith(QStringLiteral("bin")),
              (QStringList{"a2600", "a5200", "a7800", "genesis", "ps1", "ps2", "ps3", "ps4"}));
    EXPECT_EQ(idsWith(QStringLiteral("iso")),
              (QStringList{"segacd", "saturn", "ps1", "ps2", "gc", "xbox", "psp", "wii", "ps3", "wiiu"}));
    // The rows list "zip" for eighteen consoles (cartridge systems and handhelds).
    EXPECT_EQ(idsWith(QStringLiteral("zip")),
              (QStringList{"a2600", "a5200", "nes", "sms", "a7800", "tg16", "genesis", "gb", "lynx", "snes", "gg",
                           "jaguar", "32x", "vb", "n64", "gbc", "gba", "nds"}));
    EXPECT_EQ(idsWith(QStringLiteral("gb")), (QStringList{"gb", "gbc"}));
    EXPECT_EQ(idsWith(QStringLiteral("cdi")), QStringList{QStringLiteral("dc")});
    EXPECT_EQ(idsWith(QStringLiteral("app")), (QStringList{"3ds", "native"}));
    // For cue and chd, only a lower bound is pinned, so rows can gain these extensions without
    // breaking the test.
    EXPECT_GE(idsWith(QStringLiteral("cue")).size(), 4);
    EXPECT_GE(idsWith(QStringLiteral("chd")).size(), 4);
}

TEST(ConsoleCatalog, RowsAndTextsAreExact) {
    const Console ps1 = *Console::find(u"ps1");
    EXPECT_EQ(ps1.name, QStringLiteral("PlayStation"));
    EXPECT_EQ(ps1.maker, Maker::sony);
    EXPECT_EQ(ps1.year, 1994);
    EXPECT_EQ(ps1.extensions, (QStringList{"iso", "chd", "cue", "bin", "img", "m3u", "pbp"}));
    EXPECT_EQ(ps1.emulators, (QStringList{"duckstation", "openemu", "retroarch"}));
    ASSERT_TRUE(ps1.bios);
    // The hint ends in a single ellipsis character (U+2026), not three dots.
    EXPECT_EQ(ps1.bios->hint, QStringLiteral("scph5501.bin, scph1001.bin\u2026"));
    EXPECT_EQ(ps1.bios->dest, BiosDest::folder(QStringLiteral("Library/Application Support/DuckStation/bios")));

    const Console ps3 = *Console::find(u"ps3");
    EXPECT_EQ(ps3.bios->dest, BiosDest::ps3Firmware());
    EXPECT_EQ(ps3.bios->label, QStringLiteral("PS3 firmware"));
    EXPECT_EQ(*ps3.note, QStringLiteral("For a game folder, drop its EBOOT.BIN (in PS3_GAME/USRDIR)."));

    const Console dc = *Console::find(u"dc");
    EXPECT_FALSE(dc.bios->required);
    EXPECT_EQ(dc.bios->label, QStringLiteral("Dreamcast BIOS (optional)"));
    EXPECT_FALSE(Console::find(u"ps4")->bios->required);
    EXPECT_EQ(*Console::find(u"xbox")->note,
              QStringLiteral("After dropping the files, select them once in xemu's settings (Machine \u2192 System)."));
    EXPECT_TRUE(Console::find(u"gb")->handheld);
    EXPECT_FALSE(Console::find(u"gc")->handheld);

    // Counts over all 38 rows, so adding or removing a BIOS or note anywhere changes these totals.
    int withBios = 0, withNote = 0;
    for (const Console& c : Console::catalog()) {
        withBios += c.bios ? 1 : 0;
        withNote += c.note ? 1 : 0;
    }
    EXPECT_EQ(withBios, 11);
    EXPECT_EQ(withNote, 9);
}

TEST(ConsoleCatalog, FindIsExact) {
    ASSERT_TRUE(Console::find(u"ps2"));
    EXPECT_EQ(Console::find(u"ps2")->name, QStringLiteral("PlayStation 2"));
    // Lookup is case-sensitive and does not trim, and an empty id finds nothing.
    EXPECT_FALSE(Console::find(u"PS2"));
    EXPECT_FALSE(Console::find(u" ps2"));
    EXPECT_FALSE(Console::find(u"ps2 "));
    EXPECT_FALSE(Console::find(u""));
    EXPECT_EQ(Console::find(u"32x")->year, 1994);
    // Every catalog id must find a row with the same name, so no id can shadow another.
    for (const Console& c : Console::catalog()) EXPECT_EQ(Console::find(c.id)->name, c.name);
}

TEST(ConsoleCatalog, EqualityAndHashByIdAlone) {
    // b differs from a in everything but the id, yet must compare and hash equal in both Qt and
    // std containers.
    Console a = *Console::find(u"gc");
    Console b;
    b.id = a.id;
    b.name = QStringLiteral("Something else");
    b.year = 1;
    b.maker = Maker::sega;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<Console>()(a), std::hash<Console>()(b));
    // Different ids must compare unequal, so equality is not trivially true.
    EXPECT_NE(a, *Console::find(u"wii"));
    std::unordered_set<Console> set{a, b};
    EXPECT_EQ(set.size(), 1u);
    QSet<Console> qset{a, b};
    EXPECT_EQ(qset.size(), 1);
}

TEST(MakerValues, RawValuesAndColours) {
    EXPECT_EQ(allMakers().size(), 8);
    // Every maker's raw value maps back to that same maker.
    for (const Maker m : allMakers()) EXPECT_EQ(makerFromRawValue(rawValue(m)), m);
    // The raw value for Maker::other is "Mac", so "Other" below finds nothing; matching is also
    // case-sensitive, since "nintendo" fails.
    EXPECT_EQ(rawValue(Maker::other), QStringLiteral("Mac"));
    EXPECT_EQ(rawValue(Maker::nec), QStringLiteral("NEC"));
    EXPECT_FALSE(makerFromRawValue(u"nintendo"));
    EXPECT_FALSE(makerFromRawValue(u"Other"));
    EXPECT_FALSE(makerFromRawValue(u""));

    const QColor n = color(Maker::nintendo);
    // Equality with toRgb() shows the colour is stored as plain RGB, so the channel values below
    // are read without conversion.
    EXPECT_EQ(n, n.toRgb()); // plain sRGB
    EXPECT_NEAR(n.redF(), 0.9, 1e-3);
    EXPECT_NEAR(n.greenF(), 0.16, 1e-3);
    EXPECT_NEAR(n.blueF(), 0.2, 1e-3);
    EXPECT_EQ(n.alphaF(), 1.0);
    const QColor mac = color(Maker::other);
    EXPECT_NEAR(mac.redF(), 0.35, 1e-3);
    EXPECT_NEAR(mac.greenF(), 0.62, 1e-3);
    EXPECT_NEAR(mac.blueF(), 1.0, 1e-3);
}
