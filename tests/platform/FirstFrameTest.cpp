#include "platform/FirstFrame.h"

#include "support/fakes/ManualScheduler.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>

using namespace quelm;

TEST(FirstFrameTest, WorkRunsAtOnceWhenNoFrameIsAwaited) {
    QObject context;
    int runs = 0;
    FirstFrame::later(&context, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrameTest, AwaitedWorkWaitsForTheFrameAndWorkOfAGoneContextIsDropped) {
    ScopedManualScheduler clock;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    int keptRuns = 0, goneRuns = 0;
    FirstFrame::expect();
    FirstFrame::later(&kept, [&] { ++keptRuns; });
    FirstFrame::later(gone.get(), [&] { ++goneRuns; });
    // No window is ever exposed here: the wait ends after the longest wait at the latest.
    FirstFrame::watch(nullptr);
    gone.reset();
    clock.scheduler.advance(FirstFrame::kLongestWait - 0.1);
    EXPECT_EQ(keptRuns, 0);
    EXPECT_TRUE(FirstFrame::awaited());
    clock.scheduler.advance(0.1);
    EXPECT_EQ(keptRuns, 1);
    EXPECT_EQ(goneRuns, 0);
    EXPECT_FALSE(FirstFrame::awaited());
    // Once the frame is out, work runs at once.
    FirstFrame::later(&kept, [&] { ++keptRuns; });
    EXPECT_EQ(keptRuns, 2);
}
