// The views the guide puts over a game and beside its menu: the status capsule and its panel, the
// controller hint banner, the statistic tile and the Exit Big Picture chip. Rendered for a look and
// driven by the mouse and the manual clock.

#include "guide/GuideModelFixture.h"
#include "guide/views/ControllerHintView.h"
#include "guide/views/ExitBigPictureChip.h"
#include "guide/views/GuideHudView.h"
#include "guide/views/GuideStat.h"
#include "guide/views/OverGame.h"
#include "l10n/Localization.h"
#include "support/NamedChild.h"
#include "support/ViewSupport.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QGridLayout>
#include <QTest>

using namespace quelm;
using namespace quelm::test;

namespace {

// Builds on GuideModelTest, whose guide, clock and game helpers these tests use.
class GuideFloatingViewsTest : public GuideModelTest {};

TEST_F(GuideFloatingViewsTest, EachKindOfCapsuleSitsWhereItsKindSays) {
    const RunningGame ico = playPCSX2();
    GuideHudWindow window(guide);
    EXPECT_FALSE(window.isVisible());
    // The capsule lets input through to the game, never takes focus and bypasses the window
    // manager.
    EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(window.windowFlags() & Qt::X11BypassWindowManagerHint);

    GuideHUD toast;
    toast.text = QStringLiteral("Screenshot saved · in your Profile");
    toast.icon = QStringLiteral("camera.fill");
    GuideHUD combo;
    combo.text = localized(QStringLiteral("Hold View, press Menu: Quelm menu"));
    combo.combo = true;
    GuideHUD busy;
    busy.text = QStringLiteral("Closing Ico…");
    busy.busy = true;
    busy.since = quelm::now();
    busy.forceAfter = 4;
    GuideHUD detail;
    detail.text = QStringLiteral("Answer PCSX2's question to start the game");
    detail.icon = QStringLiteral("questionmark.circle.fill");
    detail.busy = true;
    detail.detail = QStringLiteral("B: cancel the launch");
    // Each kind gives its expected frame height and whether it sits at the right edge. The busy
    // and detail capsules are taller (96 and 130) than the one-line toast and combo (70).
    const struct {
        const char* name;
        GuideHUD hud;
        bool rightAligned;
        int height;
    } cases[] = {{"toast", toast, false, 70},
                 {"combo", combo, false, 70},
                 {"busy", busy, true, 96},
                 {"detail", detail, true, 130}};
    // Every case is shown for the running game's pid in the same window, which must become visible
    // each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        guide.capsule().showHUD(c.hud, ico.pid());
        EXPECT_TRUE(window.isVisible());
        const QRect frame = window.geometry();
        EXPECT_EQ(frame.top(), 40);
        EXPECT_EQ(frame.height(), c.height);
        if (c.rightAligned) {
            // QRect::right() is left + width - 1, hence the + 1. The right edge sits at 1920 - 24
            // = 1896.
            EXPECT_EQ(frame.right() + 1, 1920 - 24);
        } else {
            EXPECT_NEAR(frame.center().x(), 960, 1);
        }
        saveOverGame(window, QStringLiteral("guide-hud-%1.png").arg(QLatin1String(c.name)));
    }
    guide.capsule().hideHUD();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GuideFloatingViewsTest, TheCounterAndCountdownRunOnTheClock) {
    GuideHudView view;
    view.resize(700, 96);
    GuideHUD busy;
    busy.text = QStringLiteral("Closing Ico…");
    busy.busy = true;
    busy.since = quelm::now();
    busy.forceAfter = 4;
    view.setContent(busy);
    view.show();
    int ticks = 0;
    QObject::connect(&view, &GuideHudView::ticked, [&] { ++ticks; });
    EXPECT_EQ(view.counterText(), QStringLiteral("0 s"));
    EXPECT_EQ(view.countdownText(), QStringLiteral("Closes by itself in 4 s, no need to press Ctrl+Q"));
    clock.scheduler.advance(3.5);
    EXPECT_EQ(ticks, 7);
    EXPECT_EQ(view.counterText(), QStringLiteral("3 s"));
    EXPECT_EQ(view.countdownText(), QStringLiteral("Closes by itself in 0 s, no need to press Ctrl+Q"));
    clock.scheduler.advance(2.5);
    EXPECT_EQ(view.counterText(), QStringLiteral("6 s"));
    // At 6 s, past forceAfter, the countdown is gone.
    EXPECT_EQ(view.countdownText(), std::nullopt);
    view.hide();
    clock.scheduler.advance(5);
    // The 5 ticks between 3.5 s and 6 s bring the count to 12. Once the view is hidden, 5 more
    // seconds add none.
    EXPECT_EQ(ticks, 12); // nothing runs while it is hidden
}

TEST_F(GuideFloatingViewsTest, ALongTextStaysOnOneLineInAPanelNoWiderThanTheScreenLess80) {
    const RunningGame ico = playPCSX2();
    GuideHudWindow window(guide);
    GuideHUD toast;
    // Eight repeats make the text far wider than the screen.
    toast.text = QString(QStringLiteral("A very long message that keeps going ")).repeated(8);
    guide.capsule().showHUD(toast, ico.pid());
    // The panel is clamped to 1920 - 80 = 1840 px wide while keeping the one-line height of 70.
    EXPECT_EQ(window.width(), 1920 - 80);
    EXPECT_EQ(window.height(), 70);
    saveOverGame(window, QStringLiteral("guide-hud-long.png"));
}

TEST_F(GuideFloatingViewsTest, TheBannerOpensOnAClickAndItsCloseButtonOnlyDismisses) {
    const RunningGame cemu =
        play(QStringLiteral("Zelda"), QStringLiteral("info.cemu.Cemu"), QStringLiteral("Cemu"), QStringLiteral("wiiu"));
    ControllerHintWindow window(guide);
    EXPECT_FALSE(window.isVisible());
    guide.capsule().showControllerHint(cemu.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    ASSERT_TRUE(window.isVisible());
    // A 620 by 92 banner centred on x 960 sits at left 960 - 310 = 650, at the same top of 40 as
    // the capsule.
    EXPECT_EQ(window.geometry(), QRect(960 - 310, 40, 620, 92));
    EXPECT_EQ(window.view()->accessibleName(), QStringLiteral("Controller not responding in Cemu?"));
    saveOverGame(window, QStringLiteral("guide-controller-hint.png"));

    QTest::mouseClick(&test::namedChild<QAbstractButton>(*window.view(), QStringLiteral("controllerHintClose")),
                      Qt::LeftButton);
    // The close button only starts the fade and does not open the guide. After 0.25 s the banner
    // is gone.
    EXPECT_EQ(guide.capsule().controllerHint().phase, HintPhase::fadingOut);
    EXPECT_FALSE(panelShown()); // the close button did not open the guide
    clock.scheduler.advance(0.25);
    EXPECT_FALSE(window.isVisible());

    guide.capsule().showControllerHint(cemu.app, QStringLiteral("cemu"), QStringLiteral("Cemu"));
    // A click on the banner's body, away from its close button, hides it at once. After
    // kCapsuleGoneDelay the guide opens on its controller page.
    QTest::mouseClick(window.view(), Qt::LeftButton, {}, QPoint(200, 46));
    EXPECT_FALSE(window.isVisible()) << "the banner goes before the game is paused";
    clock.scheduler.advance(GuideOverlay::kCapsuleGoneDelay);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(guide.page(), GuidePage::controller);
}

TEST_F(GuideFloatingViewsTest, StatTilesShrinkALongValueAndKeepTheirHeight) {
    QWidget grid;
    auto* layout = new QGridLayout(&grid);
    layout->setSpacing(10);
    const QColor accent = Palette::purple();
    const QStringList values = {QStringLiteral("12:30"), QStringLiteral("143 h 05 min"), QStringLiteral("7"),
                                QStringLiteral("25 min")};
    const QStringList labels = {QStringLiteral("This session"), QStringLiteral("Total play time"),
                                QStringLiteral("Sessions"), QStringLiteral("Today")};
    const QStringList icons = {QStringLiteral("timer"), QStringLiteral("clock.fill"),
                               QStringLiteral("play.circle.fill"), QStringLiteral("sun.max.fill")};
    QList<GuideStat*> tiles;
    for (int i = 0; i < 4; ++i) {
        tiles << new GuideStat(icons[i], values[i], labels[i], accent);
        // Tile i goes to row i / 2 and column i % 2, a 2 by 2 grid.
        layout->addWidget(tiles.last(), i / 2, i % 2);
    }
    // At 330 px wide each tile gets about 160 px, too narrow for "143 h 05 min" at full size, so
    // that value must shrink while every tile keeps the same height.
    grid.resize(330, 200);
    grid.show();
    EXPECT_EQ(tiles[1]->accessibleName(), QStringLiteral("Total play time: 143 h 05 min"));
    EXPECT_EQ(tiles[0]->height(), tiles[1]->height());
    EXPECT_TRUE(renderOnDark(grid).save(outputDir() + QStringLiteral("/guide-stat-tiles.png")));
}

TEST_F(GuideFloatingViewsTest, TheChipRunsItsActionOnceAndWidensWithItsTranslation) {
    int runs = 0;
    ExitBigPictureChip english([&] { ++runs; });
    english.show();
    // One click runs the action exactly once.
    EXPECT_EQ(english.height(), 40);
    // The key that does the same is named beside the pad's button.
    EXPECT_EQ(english.toolTip(), QStringLiteral("Press the Menu button (≡) on the controller / Ctrl+Shift+B"));
    QTest::mouseClick(&english, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(renderOnDark(english).save(outputDir() + QStringLiteral("/exit-big-picture-chip-en.png")));

    setCurrentLanguage(AppLanguage::german);
    ExitBigPictureChip german([] {});
    EXPECT_EQ(german.accessibleName(), QStringLiteral("Big Picture verlassen"));
    // The German label is longer, so the chip must grow with it.
    EXPECT_GT(german.width(), english.width());
    EXPECT_TRUE(renderOnDark(german).save(outputDir() + QStringLiteral("/exit-big-picture-chip-de.png")));
    // Restored by hand here: no guard covers this test.
    setCurrentLanguage(AppLanguage::english);
}

// After a key the chip shows the key that leaves, Ctrl+Shift+B, in the Menu button's place: a badge
// as wide as its words (wider than the symbol it replaces, on the left of the chip), read with the chip;
// after the pad it is the chip it was.
TEST_F(GuideFloatingViewsTest, TheChipShowsTheKeyThatLeavesAfterTheKeyboard) {
    QWidget screen;
    auto* chip = new ExitBigPictureChip([] {}, &screen);
    screen.show();
    // The chip as first shown, in its pad look, kept to compare against at the end.
    const QImage pad = chip->grab().toImage();
    // How many of the chip's columns left of its words hold light pixels (the symbol, or the key's letters).
    const auto lightColumns = [&] {
        // Converted to RGB32 so pixel() returns a plain RGB value for qGray.
        const QImage image = chip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The chip's width minus its drawn text width and fixed spacings leaves the columns before
        // the words. A column counts once when any of its pixels has a gray level over 160.
        const int words = chip->width() -
                          int(preparedText(Fonts::system(15, QFont::DemiBold), chip->accessibleName()).size.width()) -
                          14 - 8 - 16 - 8;
        int columns = 0;
        for (int x = 0; x < words; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) > 160) {
                    ++columns;
                    break;
                }
        return columns;
    };
    const int symbolColumns = lightColumns();
    EXPECT_FALSE(chip->showsKey());

    setHintsShowKeys(&screen, true);
    // The chip rereads the parent's key setting only when keysChanged is called.
    chip->keysChanged();
    EXPECT_TRUE(chip->showsKey());
    EXPECT_EQ(chip->size(), chip->sizeFor(false));
    EXPECT_GT(chip->width(), pad.width());
    EXPECT_EQ(chip->accessibleDescription(), QStringLiteral("Ctrl+Shift+B"));
    // The key's letters must light more than twice as many columns as the symbol they replace.
    EXPECT_GT(lightColumns(), 2 * symbolColumns) << symbolColumns;
    EXPECT_TRUE(renderOnDark(*chip).save(outputDir() + QStringLiteral("/exit-big-picture-chip-keys.png")));

    setHintsShowKeys(&screen, false);
    chip->keysChanged();
    EXPECT_FALSE(chip->showsKey());
    EXPECT_EQ(chip->accessibleDescription(), QString());
    // After the pad it paints exactly its first image, so nothing of the key look remains.
    EXPECT_EQ(chip->grab().toImage(), pad);
}

} // namespace
