/*
 * Exercises the drag-and-drop rules: which drags count as carrying local files, how a file drop or
 * a logo drop hands one path to a callback, and how a file-panel choice is filtered by extension.
 * The handlers say at once whether they took the drop, but they call back only on a later turn and
 * only while the receiver object still exists. Tests therefore wait with test::waitUntil, or drain
 * events and Background::waitUntilIdle, before checking. The GuideShortcut glyph measures and
 * texts are checked here as well.
 */
#include "ui/DropRules.h"

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "support/TestSupport.h"
#include "ui/GuideShortcut.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// HomeTest supplies home(), which resolves names inside a per-test home directory where the
// dropped files are written.
class DropRulesTest : public test::HomeTest {
protected:
    // Lives as long as each test, unlike the scoped object in NothingReachesAReceiverThatIsGone,
    // so deliveries to it do run.
    QObject receiver; // the object the drops are for
};

// Of a, b and c only a is delivered. Checking that picked is still empty right after the call
// shows the handler defers the callback.
TEST_F(DropRulesTest, OnlyTheFirstOfSeveralFilesReachesTheHandlerFromALaterTurn) {
    const QString a = test::writeFile(home(QStringLiteral("a.iso")), "a");
    const QString b = test::writeFile(home(QStringLiteral("b.iso")), "b");
    const QString c = test::writeFile(home(QStringLiteral("c.iso")), "c");
    QStringList picked;
    auto drag = test::filesDrag({a, b, c});
    EXPECT_TRUE(handleFileDrop(drag.get(), &receiver, [&](const QString& p) { picked << p; }));
    EXPECT_TRUE(picked.isEmpty()); // not inside the drop itself
    // Spins until the deferred callback has run, so the following check sees the delivered path.
    test::waitUntil([&] { return !picked.isEmpty(); });
    EXPECT_EQ(picked, QStringList{a});
}

// File drops do no type check: a folder and an upper-case .TXT file both reach the handler exactly
// as dragged.
TEST_F(DropRulesTest, AFolderAndAnyExtensionReachTheHandlerUnchecked) {
    QDir().mkpath(home(QStringLiteral("Games/Some Folder")));
    const QString folder = home(QStringLiteral("Games/Some Folder"));
    const QString text = test::writeFile(home(QStringLiteral("notes.TXT")), "x");
    // A fresh list and drag per path keep the two runs from mixing their results.
    for (const QString& path : {folder, text}) {
        QStringList picked;
        auto drag = test::filesDrag({path});
        EXPECT_TRUE(DropRules::carriesFiles(drag.get()));
        EXPECT_TRUE(handleFileDrop(drag.get(), &receiver, [&](const QString& p) { picked << p; }));
        test::waitUntil([&] { return !picked.isEmpty(); });
        EXPECT_EQ(picked, QStringList{path});
    }
}

// Text that merely looks like a path, a web URL, empty mime data and a null pointer are all
// refused by carriesFiles and by both handlers.
TEST_F(DropRulesTest, DragsWithoutFileLocationsAreRefused) {
    QMimeData text;
    text.setText(QStringLiteral("/Users/me/game.iso"));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/game.iso"))});
    QMimeData empty;
    bool called = false;
    for (const QMimeData* data : {static_cast<const QMimeData*>(&text), static_cast<const QMimeData*>(&web),
                                  static_cast<const QMimeData*>(&empty), static_cast<const QMimeData*>(nullptr)}) {
        EXPECT_FALSE(DropRules::carriesFiles(data));
        EXPECT_FALSE(handleFileDrop(data, &receiver, [&](const QString&) { called = true; }));
        EXPECT_FALSE(handleLogoDrop(data, &receiver, [&](const QString&) { called = true; }));
    }
    // Draining events and then background work gives any stray callback its chance to run before
    // called is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(called);
}

// A choice passes when its extension, lower-cased, is in the list as given. With the last argument
// true anything passes, and an empty list accepts any path.
TEST(DropRules, APanelChoiceKeepsTheAllowedExtensionsInLowerCase) {
    const QStringList allowed{QStringLiteral("nsp"), QStringLiteral("XCI")};
    EXPECT_TRUE(DropRules::acceptsChoice(QStringLiteral("/g/Game.NSP"), allowed, false));
    EXPECT_TRUE(DropRules::acceptsChoice(QStringLiteral("/g/game.nsp"), allowed, false));
    EXPECT_FALSE(
        DropRules::acceptsChoice(QStringLiteral("/g/game.xci"), allowed, false)); // an upper-case entry never matches
    EXPECT_FALSE(DropRules::acceptsChoice(QStringLiteral("/g/game.iso"), allowed, false));
    EXPECT_FALSE(DropRules::acceptsChoice(QStringLiteral("/g/folder"), allowed, false));
    EXPECT_TRUE(DropRules::acceptsChoice(QStringLiteral("/g/game.iso"), allowed, true)); // folders allowed: anything
    EXPECT_TRUE(DropRules::acceptsChoice(QStringLiteral("/g/folder"), allowed, true));
    EXPECT_TRUE(DropRules::acceptsChoice(QStringLiteral("/g/anything.bin"), {}, false));
}

// With two pictures only the first becomes the logo. A non-picture file is still taken, but the
// callback never fires.
TEST_F(DropRulesTest, ALogoDropTakesTheFirstPictureAndIgnoresOtherFiles) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString png = home(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(png));
    const QString second = home(QStringLiteral("second.png"));
    ASSERT_TRUE(image.save(second));
    const QString text = test::writeFile(home(QStringLiteral("readme.txt")), "not a picture");

    QStringList set;
    auto drag = test::filesDrag({png, second});
    EXPECT_TRUE(handleLogoDrop(drag.get(), &receiver, [&](const QString& p) { set << p; }));
    EXPECT_TRUE(test::waitUntil([&] { return !set.isEmpty(); }));
    EXPECT_EQ(set, QStringList{png});

    set.clear();
    auto textDrag = test::filesDrag({text});
    EXPECT_TRUE(handleLogoDrop(textDrag.get(), &receiver, [&](const QString& p) { set << p; })); // accepted…
    // Waits for background work so that a late callback would have shown up before set is checked.
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_TRUE(set.isEmpty()); // …but nothing changes
}

// Both handlers accept the drop, but the receiver is destroyed before the deferred delivery, so
// neither callback runs.
TEST_F(DropRulesTest, NothingReachesAReceiverThatIsGone) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString png = home(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(png));
    auto drag = test::filesDrag({png});
    bool called = false;
    {
        QObject gone;
        EXPECT_TRUE(handleLogoDrop(drag.get(), &gone, [&](const QString&) { called = true; }));
        EXPECT_TRUE(handleFileDrop(drag.get(), &gone, [&](const QString&) { called = true; }));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(called);
}

// Measures scale with the base size. At 13 the circle is 19.5 and the gap 3.9, and at 22 they are
// 33 and 6.6, so the circle is 1.5 times the size and the gap 0.3 times it. EXPECT_NEAR covers
// values that are not exact in binary.
TEST(GuideShortcut, GlyphMeasuresFollowTheBaseSize) {
    const ShareGlyphMetrics small = ShareGlyphMetrics::forSize(13);
    EXPECT_DOUBLE_EQ(small.circle, 19.5);
    EXPECT_DOUBLE_EQ(small.gap, 3.9);
    const ShareGlyphMetrics large = ShareGlyphMetrics::forSize(22);
    EXPECT_DOUBLE_EQ(large.circle, 33);
    EXPECT_NEAR(large.gap, 6.6, 1e-9);
    EXPECT_NEAR(large.keySymbol, 13.64, 1e-9);
    EXPECT_NEAR(large.plus, 19.8, 1e-9);
}

TEST(GuideShortcut, TheChipsTexts) {
    EXPECT_EQ(GuideShortcutTexts::title(), QStringLiteral("In-game menu"));
    EXPECT_EQ(GuideShortcutTexts::help(), QStringLiteral("During a game: hold View and press Menu"));
    EXPECT_EQ(GuideShortcutTexts::explanation(),
              QStringLiteral("While playing a game started from Quelm, hold View (⧉, left of the Xbox button) and "
                             "press Menu (≡, right of it). "
                             "A menu opens over the game: resume, save or load a state, screenshot, game info, "
                             "settings, back to Quelm, quit. "
                             "Works in full screen too."));
    EXPECT_EQ(GuideShortcutTexts::note(),
              QStringLiteral("While the menu is open the game is paused, so your presses never reach it."));
    // Every text has a translation.
    setCurrentLanguage(AppLanguage::german);
    for (const QString& text : {GuideShortcutTexts::title(), GuideShortcutTexts::help(),
                                GuideShortcutTexts::explanation(), GuideShortcutTexts::note()})
        EXPECT_FALSE(text.isEmpty());
    EXPECT_NE(GuideShortcutTexts::note(),
              QStringLiteral("While the menu is open the game is paused, so your presses never reach it."));
    setCurrentLanguage(AppLanguage::english);
}

} // namespace
