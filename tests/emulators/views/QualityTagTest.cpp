/*
 * Checks that the quality tag is offered, visible and carries its accessible name only for
 * consoles whose emulator has quality presets, using two consoles with presets and two without.
 */
#include "emulators/views/QualityTag.h"

#include "support/TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace quelm;

TEST(QualityTagTest, OnlyConsolesWhoseEmulatorHasPresets) {
    // A temporary home for the length of the test.
    test::TempHome home;
    struct Case {
        const char* console;
        bool offered;
    };
    for (const Case& c : {Case{"ps2", true}, Case{"gc", true}, Case{"switch", false}, Case{"gba", false}}) {
        const Console console = *Console::find(QString::fromLatin1(c.console));
        EXPECT_EQ(qualityTagContent(console).has_value(), c.offered) << c.console;
        QWidget row;
        auto* tag = new QualityTag(console, &row);
        row.show();
        EXPECT_EQ(tag->offered(), c.offered);
        // Without presets it takes no place beside the console's tag.
        EXPECT_EQ(tag->isVisible(), c.offered);
        // The accessible name is checked only where the tag is offered.
        if (c.offered) EXPECT_EQ(tag->accessibleName(), QStringLiteral("ADJUSTABLE QUALITY"));
    }
}
