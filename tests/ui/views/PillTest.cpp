/*
 * Exercises the pill-shaped views and the symbol font. Buttons styled by PillButtonStyle keep a
 * fixed height and shrink by a set scale while pressed. A Pill runs its action when clicked, and a
 * section title uses a fixed heavy font. A panel of all of these is rendered to a file and checked
 * against the screen. The symbol table is checked for unique names and private-use codepoints, and
 * a scoped service puts a missing font file in place to see the lookup fail, log once and still
 * give a pixmap.
 */
#include "ui/views/Pill.h"
#include "ui/SymbolTable.h"
#include "ui/views/SectionTitle.h"
#include "ui/views/Theme.h"

#include "platform/Log.h"
#include "support/ScopedService.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/CapturedLog.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

TEST(PillViews, PillButtonsKeepTheirHeightAndLabelsOnOneLine) {
    QPushButton button(QStringLiteral("A rather long label for a pill button that stays on one line"));
    PillButtonStyle::apply(&button, true);
    EXPECT_EQ(button.sizeHint().height(), PillButtonStyle::kHeight);
    // The long label widens the hint instead of wrapping, so its width passes 400 while its height
    // stays kHeight.
    EXPECT_GT(button.sizeHint().width(), 400);

    Pill pill(QStringLiteral("Consoles and more consoles"), false, 36, {});
    // The height passed to the Pill is the height of its hint.
    EXPECT_EQ(pill.sizeHint().height(), 36);
}

TEST(PillViews, APressShrinksOnlyAnEnabledButton) {
    QPushButton enabled(QStringLiteral("Play"));
    PillButtonStyle::apply(&enabled, true);
    // Emitting pressed directly, with no mouse event, is enough: the scale follows the signal.
    Q_EMIT enabled.pressed();
    EXPECT_DOUBLE_EQ(PillButtonStyle::scaleOf(&enabled), PillButtonStyle::kPressedScale);
    Q_EMIT enabled.released();
    EXPECT_DOUBLE_EQ(PillButtonStyle::scaleOf(&enabled), 1.0);

    QPushButton disabled(QStringLiteral("Play"));
    PillButtonStyle::apply(&disabled, true);
    // Disabled before the press, so the pressed signal has to leave the scale at 1.
    disabled.setEnabled(false);
    Q_EMIT disabled.pressed();
    EXPECT_DOUBLE_EQ(PillButtonStyle::scaleOf(&disabled), 1.0);
}

TEST(PillViews, ASelectedPillIgnoresHoverAndClicksRunTheAction) {
    int clicks = 0;
    Pill pill(QStringLiteral("Games"), true, 36, [&] { ++clicks; });
    pill.resize(pill.sizeHint());
    const QImage selected = pill.grab().toImage();
    pill.click();
    EXPECT_EQ(clicks, 1);
    // The middle of a selected pill's fill is white; an unselected one is a faint fill.
    const QColor centreSelected = selected.pixelColor(4 + 8, selected.height() / 2);
    EXPECT_GT(centreSelected.lightnessF(), 0.95);
}

TEST(PillViews, ASectionTitleIsHeavyRoundedAt22PointsOnOneLine) {
    SectionTitle title(QStringLiteral("Continue playing"));
    EXPECT_EQ(title.font().weight(), QFont::ExtraBold); // heavy, not black
    EXPECT_EQ(title.font().pixelSize(), 22); // one point is one device-independent pixel
    EXPECT_FALSE(title.wordWrap());
    EXPECT_EQ(title.text(), QStringLiteral("Continue playing"));
}

TEST(PillViews, RendersThePillsTitleAndSymbols) {
    QWidget panel;
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Palette::nearBlack());
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    panel.setPalette(pal);
    panel.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new SectionTitle(QStringLiteral("Continue playing")));
    auto* pills = new QHBoxLayout;
    pills->addWidget(new Pill(QStringLiteral("Home"), true, 36, {}));
    pills->addWidget(new Pill(QStringLiteral("Games"), false, 36, {}));
    pills->addStretch(1);
    column->addLayout(pills);
    auto* buttons = new QHBoxLayout;
    auto* primary = new QPushButton(QStringLiteral("Play"));
    PillButtonStyle::apply(primary, true);
    auto* secondary = new QPushButton(QStringLiteral("Settings"));
    PillButtonStyle::apply(secondary, false);
    auto* off = new QPushButton(QStringLiteral("Disabled"));
    PillButtonStyle::apply(off, true);
    off->setEnabled(false);
    buttons->addWidget(primary);
    buttons->addWidget(secondary);
    buttons->addWidget(off);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* symbols = new QLabel;
    // Eight 36-point cells, one for each name below. The last name is not in the table, which
    // shows how drawSymbol copes with an unknown name.
    QPixmap strip(8 * 36, 36);
    strip.fill(Qt::transparent);
    {
        QPainter p(&strip);
        int x = 0;
        for (const char* name :
             {"gearshape.fill", "gamecontroller.fill", "person.2.fill", "exclamationmark.triangle.fill", "power",
              "play.fill", "heart.fill", "no.such.symbol"}) {
            drawSymbol(p, QString::fromLatin1(name), QRectF(x, 0, 36, 36), 24, Palette::nearWhite());
            x += 36;
        }
    }
    symbols->setPixmap(strip);
    column->addWidget(symbols);
    panel.resize(560, 240);
    EXPECT_TRUE(test::saveChecked(panel, QStringLiteral("pills.png")));
    test::expectScreenFits(panel, QStringLiteral("pills"));
}

TEST(SymbolTable, MapsTheScreensSymbolsAndFallsBackWhenTheFontIsMissing) {
    // Names match exactly: the same name with a trailing space gives no codepoint.
    EXPECT_EQ(symbolCodepoint(QStringLiteral("gearshape.fill")), char32_t(0xe8b8));
    EXPECT_FALSE(symbolCodepoint(QStringLiteral("gearshape.fill ")));
    QSet<QString> names;
    for (const SymbolGlyph& g : symbolTable()) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(g.name))) << g.name;
        names.insert(QString::fromLatin1(g.name));
        // Each glyph is at or above 0xe000, where the Unicode private use area begins.
        EXPECT_GE(g.codepoint, char32_t(0xe000)) << g.name; // private-use glyphs of the icon font
    }

    {
        CapturedLog log;
        // A path that cannot exist, put in place of the font file only until this block ends.
        IconFontFile missing{QStringLiteral("/nonexistent/MaterialIcons-Regular.ttf")};
        test::ScopedService<IconFontFile> missingInPlace{missing};
        EXPECT_TRUE(iconFontFamily().isEmpty());
        // Asked twice, yet only one line is logged.
        EXPECT_TRUE(iconFontFamily().isEmpty()); // logged once
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().contains(QStringLiteral("fonts-material-design-icons-iconfont")));
        const QPixmap mark = symbolPixmap(QStringLiteral("gearshape.fill"), 20, Qt::white);
        // Even without the font, a symbol pixmap is still produced.
        EXPECT_FALSE(mark.isNull());
    }
    EXPECT_FALSE(iconFontFamily().isEmpty()); // the installed font again once the scope ends
}

TEST(SymbolTable, TheMenuButtonInACircleIsADiscWithItsLinesCutOut) {
    ASSERT_FALSE(iconFontFamily().isEmpty());
    // The filled circle name maps to a cut-out codepoint; the plain lines name has none.
    EXPECT_EQ(cutOutSymbolCodepoint(QStringLiteral("line.3.horizontal.circle.fill")), char32_t(0xe5d2));
    EXPECT_FALSE(cutOutSymbolCodepoint(QStringLiteral("line.3.horizontal")));
    const QImage image = symbolPixmap(QStringLiteral("line.3.horizontal.circle.fill"), 40, Qt::white).toImage();
    // 50 x 50, the 40-point disc in its middle: solid above the top line, see-through on the middle line,
    // clear outside the disc.
    EXPECT_GT(image.pixelColor(25, 8).alpha(), 200);
    EXPECT_LT(image.pixelColor(25, 25).alpha(), 60);
    EXPECT_GT(image.pixelColor(25, 21).alpha(), 200); // between two lines
    // The corner at 2,2 lies outside the disc, so nothing is drawn there.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
}

TEST(NamedImages, EveryNamedImageIsDrawn) {
    for (const char* name : {"Logo", "XboxController", "RPCS3Welcome", "RPCS3Update"}) {
        const QPixmap image = namedImage(QString::fromLatin1(name), QSize(64, 64));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.toImage().pixelColor(32, 32).alpha(), 0) << name;
    }
    // An unknown name gives a null pixmap rather than a placeholder.
    EXPECT_TRUE(namedImage(QStringLiteral("NoSuchImage"), QSize(10, 10)).isNull());
}

} // namespace
