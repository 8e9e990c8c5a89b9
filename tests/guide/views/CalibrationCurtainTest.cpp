// The calibration curtain: rendered and checked in English, German and French, its button, and its window.
#include "guide/views/CalibrationCurtain.h"
#include "guide/GuideOverlay.h"
#include "l10n/Localization.h"
#include "support/NamedChild.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "ui/views/Theme.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Sets the language for one scope and always puts English back when the scope ends, so each loop
// turn and each later test starts from English even when an expectation fails.
struct LanguageGuard {
    explicit LanguageGuard(AppLanguage language) { setCurrentLanguage(language); }
    ~LanguageGuard() { setCurrentLanguage(AppLanguage::english); }
};

class CalibrationCurtainTest : public test::HomeTest {};

// The curtain covers a whole screen: it is rendered and checked as a user would look at it at the
// smallest and a large size, in English, German and French.
TEST_F(CalibrationCurtainTest, RendersWholeInEveryLanguageAndSize) {
    // Three languages by two sizes gives six renders, each of them checked, saved and clicked.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german, AppLanguage::french}) {
        LanguageGuard guard(language);
        for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
            // The language's raw value and the width, so each of the six images gets its own file
            // name.
            const QString look = QStringLiteral("%1-%2").arg(rawValue(language)).arg(size.width());
            int cancels = 0;
            // The callback only counts calls, which shows how many cancels the button asked for.
            CalibrationCurtain curtain([&] { ++cancels; });
            curtain.resize(size);
            curtain.show();
            const QString buttonText =
                (&test::namedChild<CurtainCancelButton>(curtain, QStringLiteral("curtainCancel")))->text();
            EXPECT_EQ(buttonText, localized(QStringLiteral("Cancel the launch")));
            // Outside English the text must differ from the English source, so a missing
            // translation that falls back to English fails here.
            if (language != AppLanguage::english) EXPECT_NE(buttonText, QStringLiteral("Cancel the launch"));
            EXPECT_EQ(
                (&test::namedChild<CurtainCancelButton>(curtain, QStringLiteral("curtainCancel")))->accessibleName(),
                buttonText);
            EXPECT_EQ(curtain.accessibleName(), localized(QStringLiteral("Setting the game up on this screen…")));
            EXPECT_EQ((&test::namedChild<CurtainCancelButton>(curtain, QStringLiteral("curtainCancel")))->focusPolicy(),
                      Qt::NoFocus)
                << "it never takes the keyboard";
            const QRect button =
                (&test::namedChild<CurtainCancelButton>(curtain, QStringLiteral("curtainCancel")))->geometry();
            // The button keeps a fixed 44 px height, and its centre stays within 1 px of the
            // middle, for example x 512 at 1024 wide.
            EXPECT_EQ(button.height(), 44);
            EXPECT_NEAR(button.center().x(), size.width() / 2, 1);
            const QImage image = curtain.grab().toImage();
            EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/calibration-curtain-%1.png").arg(look)));
            test::expectScreenFits(curtain, QStringLiteral("calibration curtain ") + look);
            // Nearly black at the corners.
            const QColor corner = image.pixelColor(5, 5);
            // Red, green and blue added together stay under 60 at pixel (5, 5), so each channel
            // averages below 20.
            EXPECT_LT(corner.red() + corner.green() + corner.blue(), 60);

            // Two clicks must give two cancels: the button does not disable itself or hide the
            // curtain after the first one.
            QTest::mouseClick((&test::namedChild<CurtainCancelButton>(curtain, QStringLiteral("curtainCancel"))),
                              Qt::LeftButton);
            QTest::mouseClick((&test::namedChild<CurtainCancelButton>(curtain, QStringLiteral("curtainCancel"))),
                              Qt::LeftButton);
            EXPECT_EQ(cancels, 2) << "one cancel per click; the curtain itself stays";
            EXPECT_TRUE(curtain.isVisible());
        }
    }
}

TEST_F(CalibrationCurtainTest, TheWindowCoversTheScreenAboveEverythingWithoutTakingFocus) {
    GuideOverlay guide;
    CurtainWindow window(guide.placement());
    EXPECT_TRUE(window.windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // The window takes the rectangle it is given as it stands, and its content fills the whole of
    // it.
    window.show(QRectF(1440, 0, 1920, 1080));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(1440, 0, 1920, 1080));
    EXPECT_EQ(window.content()->size(), QSize(1920, 1080));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    // A fade followed by orderOut leaves the window hidden.
    window.fade(0.45);
    window.orderOut();
    EXPECT_FALSE(window.isVisible());
    // A click on its button with no launch under way does nothing (nothing to cancel).
    window.show(QRectF(0, 0, 800, 600));
    QTest::mouseClick(&test::namedChild<CurtainCancelButton>(*window.content(), QStringLiteral("curtainCancel")),
                      Qt::LeftButton);
    EXPECT_FALSE(guide.capsule().hudVisible());
}

} // namespace
