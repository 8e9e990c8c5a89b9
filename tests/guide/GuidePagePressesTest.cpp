// Which key presses a page of the guide acts on after a press turned to it: those made once it was on
// the screen and seen, judged by when they were made (the events' own times), not when they are handled.

#include "guide/GuidePagePresses.h"
#include "platform/Scheduler.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

TEST(GuidePagePressesTest, APressActsOnlyOnceThePageWasOnTheScreenAndSeen) {
    const struct {
        const char* name;
        double drawing; // seconds from handling the turning press to the page on the screen
        int after; // milliseconds from the turning press to the second one
        bool acts;
    } cases[] = {
        {"quick page, second Return 80 ms later", 0.02, 80, false},
        {"quick page, 200 ms later", 0.02, 200, false},
        {"quick page, 350 ms later", 0.02, 350, false},
        {"quick page, 400 ms later", 0.02, 400, true},
        {"slow page, 80 ms later, handled once it is drawn", 0.35, 80, false},
        {"slow page, 350 ms later", 0.35, 350, false},
        {"slow page, 650 ms later", 0.35, 650, false},
        {"slow page, 750 ms later", 0.35, 750, true},
        {"a press a second later", 0.1, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedManualScheduler clock;
        GuidePagePresses presses;
        EXPECT_TRUE(presses.acts(0)) << "no page turned yet";
        const qint64 turn = 500000; // the window system's time of the Return on "Game settings"
        presses.pageTurned(turn, quelm::now());
        EXPECT_FALSE(presses.shown());
        EXPECT_FALSE(presses.acts(turn + c.after)) << "handled before the page is drawn";
        clock.scheduler.advance(c.drawing);
        presses.pageShown(quelm::now());
        EXPECT_TRUE(presses.shown());
        EXPECT_EQ(presses.acts(turn + c.after), c.acts) << "handled once it is drawn";
        // Handled later still, it is judged by the moment it was made.
        clock.scheduler.advance(2);
        presses.pageShown(quelm::now()); // a later drawing changes nothing
        EXPECT_EQ(presses.acts(turn + c.after), c.acts);
    }
}

} // namespace
