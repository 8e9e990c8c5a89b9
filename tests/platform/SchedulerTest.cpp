/*
 * Tests the scheduling clock two ways: the ManualScheduler fake, whose virtual time moves only
 * when the test advances it, and the real QtScheduler running on Qt's event loop. The fake tests
 * cover due order, ties, repeating timers, cancelling from inside an action, and swapping the
 * shared clock that now() reads. The last test checks that the real scheduler frees each action
 * and QTimer once a timer is cancelled or done.
 */
#include "platform/Scheduler.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace quelm;

TEST(ManualSchedulerTest, FiresInDueOrderOnVirtualTime) {
    ManualScheduler s;
    std::vector<int> fired;
    const Date start = s.now();
    // Timers that fall due at the same moment fire in the order they were scheduled, so 2 comes
    // before 3.
    s.after(0.5, [&] { fired.push_back(2); });
    s.after(0.3, [&] { fired.push_back(1); });
    s.after(0.5, [&] { fired.push_back(3); }); // same due time: scheduling order
    // After 0.29 seconds the 0.3 timer is not yet due; the next 0.01 brings time to exactly 0.30,
    // so a timer fires once its due time is reached.
    s.advance(0.29);
    EXPECT_TRUE(fired.empty());
    s.advance(0.01);
    EXPECT_EQ(fired, (std::vector<int>{1}));
    s.advance(10);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    // The clock moves through the whole advance even after the last timer has fired: 0.29 + 0.01 +
    // 10 = 10.3.
    EXPECT_NEAR(s.now().secondsSince(start), 10.3, 1e-6);
}

TEST(ManualSchedulerTest, RepeatingTimersAndCancellation) {
    ManualScheduler s;
    int ticks = 0;
    std::vector<double> at;
    const Date start = s.now();
    auto id = s.every(0.11, [&] {
        ++ticks;
        at.push_back(s.now().secondsSince(start));
    });
    // An advance of 0.49 seconds covers the ticks at 0.11, 0.22, 0.33 and 0.44; the next one, at
    // 0.55, is still pending, so the timer stays live.
    s.advance(0.38 + 0.11); // 0.11 0.22 0.33 0.44
    EXPECT_EQ(ticks, 4);
    EXPECT_NEAR(at.back(), 0.44, 1e-6);
    EXPECT_TRUE(s.isPending(id));
    s.cancel(id);
    EXPECT_FALSE(s.isPending(id));
    s.advance(5);
    EXPECT_EQ(ticks, 4);
}

TEST(ManualSchedulerTest, ActionsMayScheduleAndCancel) {
    ManualScheduler s;
    std::vector<std::string> log;
    Scheduler::TimerId second = 0;
    s.after(1, [&] {
        log.push_back("a");
        s.after(0.5, [&] { log.push_back("chained"); });
        s.cancel(second);
    });
    second = s.after(1.2, [&] { log.push_back("cancelled"); });
    Scheduler::TimerId self = 0;
    self = s.every(0.4, [&] {
        log.push_back("r");
        s.cancel(self);
    });
    // By 2 seconds the repeater fires at 0.4 and cancels itself, so there is no tick at 0.8. "a"
    // fires at 1, schedules "chained" for 1.5 and cancels the 1.2 timer before it is due.
    s.advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"r", "a", "chained"}));
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualSchedulerTest, SharedSchedulerIsReplaceable) {
    {
        // For its scope the scoped fake stands behind the shared now(), starting at 100 seconds
        // past the reference.
        ScopedManualScheduler manual(Date::fromSecondsSinceReference(100));
        EXPECT_EQ(now().secondsSinceReference, 100);
        manual.scheduler.advance(20);
        EXPECT_EQ(now().secondsSinceReference, 120);
    }
    // The bound only separates the real clock from the virtual 100 and 120 above.
    EXPECT_GT(now().secondsSinceReference, 700000000.0); // the real clock again
}

// The real scheduler: a cancelled timer takes its action with it at once, a timer that cancels itself
// from its own action or ends after firing goes safely, and nothing is left once the event loop has run.
TEST(QtSchedulerTest, CancelledAndFinishedTimersReleaseTheirActionsAndTimers) {
    QtScheduler s;
    const auto timers = [&] { return s.findChildren<QTimer*>().size(); };
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    // The lambda's copy of held keeps the int alive after the reset. If cancel destroys the
    // action, that last owner goes and watch expires.
    const auto pending = s.after(3600, [held] { ++*held; });
    held.reset();
    ASSERT_FALSE(watch.expired());
    s.cancel(pending);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(s.isPending(pending));
    s.cancel(pending); // a second time: ignored

    int repeats = 0, once = 0;
    Scheduler::TimerId self = 0;
    // A zero-interval repeater that cancels itself on its third run; the loop below stops after
    // 100 event passes at most.
    self = s.every(0, [&] {
        if (++repeats == 3) s.cancel(self);
    });
    s.after(0, [&] { ++once; });
    for (int i = 0; i < 100 && (repeats < 3 || once < 1); ++i) QCoreApplication::processEvents();
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(s.isPending(self));
    // Deferred deletions are flushed before counting child QTimers, so timers released that way
    // are already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timers(), 0);
    // One more event pass shows the self-cancelled repeater never fires a fourth time.
    QCoreApplication::processEvents();
    EXPECT_EQ(repeats, 3);
}
