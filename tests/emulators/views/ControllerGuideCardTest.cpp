/*
 * View tests for ControllerGuideCard and ControllerSetupPanel across the four kinds of set-up in
 * kKinds, each given as a console id and game path. Helpers build games, take the accent colour
 * from the console's maker, collect non-empty label texts, and check whether a widget paints
 * anything. The "already configured" state is read from UserDefaults under
 * controllerConfigured.<emulator id>, so ticking it in one panel also changes what a card built
 * afterwards for another game of the same emulator shows. Small cards go through save(), which
 * adjusts size and fails on elided or covered text; large cards and panels are only rendered to
 * PNG.
 */
#include "emulators/views/ControllerGuideCard.h"

#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// name labels output files and assertion messages; among the names, only "manual" changes what the
// tests expect.
struct Kind {
    const char* name;
    const char* console;
    const char* path;
};
// An emulator whose bindings the program writes, one that detects the pad, a native build and a manual one.
const Kind kKinds[] = {{"automatic", "ps2", "/g/a.iso"},
                       {"detecting", "ps4", "/g/CUSA1/eboot.bin"},
                       {"native", "switch", "/Applications/Game.app"},
                       {"manual", "ps3", "/g/b.iso"}};

GameEntry gameOf(const char* console, const char* path) {
    GameEntry game;
    game.id = QUuid::createUuid();
    game.title = QStringLiteral("Game");
    game.consoleID = QString::fromLatin1(console);
    game.path = QString::fromLatin1(path);
    return game;
}

// Falls back to blue when Console::find finds no console for the id.
QColor accentOf(const GameEntry& game) {
    const auto console = Console::find(game.consoleID);
    return console ? color(console->maker) : QColor(Qt::blue);
}

QStringList texts(const QWidget& widget) {
    QStringList out;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

// Paints into a 200x200 transparent image; any pixel with non-zero alpha means something was
// drawn. Only that top-left area is checked.
bool renders(const QWidget& widget) {
    QImage image(QSize(200, 200), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The const_cast is needed because QWidget::render is not const.
    const_cast<QWidget&>(widget).render(&image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

class ControllerViewsTest : public test::HomeTest {
protected:
    void SetUp() override { setCurrentLanguage(AppLanguage::english); }
    void save(QWidget& widget, const QString& name) {
        widget.adjustSize();
        widget.show();
        QApplication::processEvents();
        EXPECT_TRUE(test::renderOnDark(widget).save(test::outputDir() + QStringLiteral("/") + name + ".png"));
        // No text cut short where its label has room for it, none under another widget.
        EXPECT_EQ(test::elidedWithRoom(widget) + test::coveredTexts(widget), QStringList()) << name.toStdString();
    }
    test::ScopedFoundEmulators found{{QStringLiteral("pcsx2"), QStringLiteral("shadps4"), QStringLiteral("rpcs3")}};
};

TEST_F(ControllerViewsTest, CardsSmallAndLargeForEachKindOfSetUp) {
    for (const Kind& k : kKinds) {
        for (bool large : {false, true}) {
            const GameEntry game = gameOf(k.console, k.path);
            ControllerGuideCard card(game, accentOf(game), large);
            // Small cards start 460 wide and 10 high and take their height from save(); large
            // cards get a fixed 420x900.
            card.resize(large ? 420 : 460, large ? 900 : 10);
            ASSERT_FALSE(card.empty()) << k.name;
            // The button only on the small card of an emulator still to set up.
            const bool manual = QString::fromLatin1(k.name) == QStringLiteral("manual");
            // Worked cases: manual and small gives a button; manual and large gives none; every
            // other kind gives none at either size.
            EXPECT_EQ(card.openButton() != nullptr, manual && !large) << k.name;
            if (card.openButton()) {
                EXPECT_EQ(card.openButton()->text(), QStringLiteral("Open rpcs3 to set it up"));
            }
            if (large) {
                card.show();
                QApplication::processEvents();
                EXPECT_TRUE(test::renderOnDark(card).save(test::outputDir() +
                                                          QStringLiteral("/controller-card-large-") + k.name + ".png"));
            } else {
                save(card, QStringLiteral("controller-card-small-") + k.name);
            }
        }
    }
}

// The longer German steps fit the cards and the panel of every kind of set-up.
TEST_F(ControllerViewsTest, CardsAndPanelsFitInGerman) {
    setCurrentLanguage(AppLanguage::german);
    for (const Kind& k : kKinds) {
        const GameEntry game = gameOf(k.console, k.path);
        ControllerGuideCard small(game, accentOf(game), false);
        small.resize(460, 10);
        save(small, QStringLiteral("controller-card-small-%1-de").arg(QLatin1String(k.name)));
        ControllerGuideCard large(game, accentOf(game), true);
        large.resize(420, 900);
        large.show();
        QApplication::processEvents();
        EXPECT_TRUE(test::renderOnDark(large).save(test::outputDir() +
                                                   QStringLiteral("/controller-card-large-%1-de.png").arg(k.name)));
        ControllerSetupPanel panel(game, accentOf(game));
        // The height is the larger of 720 and what the panel needs at width 760: steps needing 950
        // give 950, steps needing 600 give 720.
        panel.resize(760,
                     std::max(720, panel.hasHeightForWidth() ? panel.heightForWidth(760) : panel.sizeHint().height()));
        panel.show();
        QApplication::processEvents();
        EXPECT_TRUE(test::renderOnDark(panel).save(test::outputDir() +
                                                   QStringLiteral("/controller-panel-%1-de.png").arg(k.name)));
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(ControllerViewsTest, ATickedEmulatorShowsTheSetUpBoxInsteadOfTheSteps) {
    // The flag is set before the card is built, so the card starts in the configured state.
    UserDefaults::standard().set(QStringLiteral("controllerConfigured.rpcs3"), true);
    const GameEntry game = gameOf("ps3", "/g/b.iso");
    ControllerGuideCard card(game, accentOf(game), false);
    EXPECT_EQ(card.openButton(), nullptr);
    const QStringList shown = texts(card);
    EXPECT_TRUE(shown.contains(QStringLiteral("Your controller is set up in rpcs3: just play.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("You've already set up your controller")));
    // None of the guide's steps may appear once the emulator is ticked.
    for (const QString& step : card.guide()->steps) EXPECT_FALSE(shown.contains(step));
    save(card, QStringLiteral("controller-card-small-ticked"));
}

TEST_F(ControllerViewsTest, NothingAtAllWithoutAGuide) {
    // An unknown console id and one without a controller guide; both widgets are children of a
    // shown 200x200 host.
    for (const GameEntry& game : {gameOf("nope", "/g/x.iso"), gameOf("gc", "/g/x.iso")}) {
        QWidget host;
        auto* card = new ControllerGuideCard(game, Qt::blue, true, &host);
        auto* panel = new ControllerSetupPanel(game, Qt::blue, &host);
        host.resize(200, 200);
        host.show();
        EXPECT_TRUE(card->empty());
        EXPECT_TRUE(panel->empty());
        // Even inside a shown host, the empty card keeps a zero size, and neither widget paints a
        // pixel.
        EXPECT_EQ(card->size(), QSize(0, 0));
        EXPECT_FALSE(renders(*card));
        EXPECT_FALSE(renders(*panel));
    }
}

TEST_F(ControllerViewsTest, PanelsForEachKindAndTheTickBackAndForth) {
    for (const Kind& k : kKinds) {
        const GameEntry game = gameOf(k.console, k.path);
        ControllerSetupPanel panel(game, accentOf(game));
        // The page that holds the panel scrolls: it has the height its steps ask for at its width.
        panel.resize(760,
                     std::max(720, panel.hasHeightForWidth() ? panel.heightForWidth(760) : panel.sizeHint().height()));
        panel.show();
        QApplication::processEvents();
        EXPECT_TRUE(
            test::renderOnDark(panel).save(test::outputDir() + QStringLiteral("/controller-panel-") + k.name + ".png"));
        const bool manual = QString::fromLatin1(k.name) == QStringLiteral("manual");
        // Only the manual kind has tick and open buttons; every other kind shows "Your controller
        // is ready" instead.
        EXPECT_EQ(panel.tickButton() != nullptr, manual) << k.name;
        EXPECT_EQ(panel.openButton() != nullptr, manual) << k.name;
        EXPECT_EQ(texts(panel).contains(QStringLiteral("Your controller is ready")), !manual) << k.name;
    }

    const GameEntry game = gameOf("ps3", "/g/b.iso");
    ControllerSetupPanel panel(game, accentOf(game));
    panel.resize(760, 720);
    panel.show();
    const QString step = panel.guide()->steps.first();
    ASSERT_TRUE(panel.tickButton());
    EXPECT_EQ(panel.tickButton()->toolTip(),
              QStringLiteral("Tick once it's done: Quelm stops showing the steps for rpcs3 games"));
    // The first click stores the flag, swaps the steps for the set-up box, removes the open button
    // and leaves the tick button checked with its other tooltip.
    panel.tickButton()->click();
    EXPECT_EQ(panel.tick(), 1);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.rpcs3")));
    QStringList shown = texts(panel);
    EXPECT_TRUE(shown.contains(QStringLiteral("Your controller is ready")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Your controller is set up in rpcs3: just play.")));
    EXPECT_FALSE(shown.contains(step));
    EXPECT_EQ(panel.openButton(), nullptr);
    ASSERT_TRUE(panel.tickButton());
    EXPECT_TRUE(panel.tickButton()->isChecked());
    EXPECT_EQ(panel.tickButton()->toolTip(), QStringLiteral("Untick to see the steps again"));
    QApplication::processEvents();
    EXPECT_TRUE(
        test::renderOnDark(panel).save(test::outputDir() + QStringLiteral("/controller-panel-manual-ticked.png")));

    // Another game of the same emulator follows the flag.
    ControllerGuideCard other(gameOf("ps3", "/g/other.iso"), Qt::blue, false);
    EXPECT_TRUE(other.guide()->configured);

    // The second click clears the flag, brings the steps heading back and recreates the open
    // button; tick() counts both clicks.
    panel.tickButton()->click();
    EXPECT_EQ(panel.tick(), 2);
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("controllerConfigured.rpcs3")));
    shown = texts(panel);
    EXPECT_TRUE(shown.contains(QStringLiteral("Set up your controller")));
    EXPECT_TRUE(panel.openButton());
}

TEST_F(ControllerViewsTest, TheButtonsAreReachableWithTheKeyboardAndNamed) {
    const GameEntry game = gameOf("ps3", "/g/b.iso");
    ControllerSetupPanel panel(game, Qt::blue);
    // Both buttons exist only on the manual kind's panel, which is why a ps3 game is used here.
    for (QPushButton* button : {panel.openButton(), panel.tickButton()}) {
        ASSERT_TRUE(button);
        // The TabFocus bit is enough for keyboard reach, whether or not click focus is also set.
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
}

} // namespace
} // namespace quelm
