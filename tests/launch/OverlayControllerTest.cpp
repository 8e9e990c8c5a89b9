/*
 * Tests the token-based capture and release of ControllerInput's overlay handler, using fake pads
 * and a fake app activation. A newer capture takes the handler over. Releasing a superseded token
 * later must keep the newer handler and empty the old token. Releasing never clears a handler that
 * was installed without a token, and a token that was never used releases nothing.
 */
#include "launch/OverlayController.h"

#include "input/ControllerInput.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

class OverlayControllerTest : public ::testing::Test {
protected:
    FakeControllerService pads;
    FakeAppActivation activation;
    ControllerInput controller{pads, activation};
};

TEST_F(OverlayControllerTest, AnOverlayThatLeavesLateKeepsTheNewerOverlaysHandler) {
    QList<QString> seen;
    OverlayToken choice = captureController(controller, [&](PadEvent) { seen << QStringLiteral("choice"); });
    // The launch progress takes the controller while the choice is still fading out.
    OverlayToken progress = captureController(controller, [&](PadEvent) { seen << QStringLiteral("progress"); });
    // The second capture supersedes the first, so choice no longer holds the controller even
    // before it is released.
    EXPECT_FALSE(holdsController(controller, choice));
    releaseController(controller, choice);
    ASSERT_TRUE(controller.overlayHandler);
    // Only the progress handler must fire, proving the late release of choice left it in place.
    controller.overlayHandler(PadEvent::details);
    EXPECT_EQ(seen, QList<QString>{QStringLiteral("progress")});
    EXPECT_FALSE(choice);
    releaseController(controller, progress);
    // Releasing the current holder removes the handler entirely.
    EXPECT_FALSE(controller.overlayHandler);
}

TEST_F(OverlayControllerTest, ReleasingLeavesAHandlerInstalledByOthersAlone) {
    OverlayToken token = captureController(controller, [](PadEvent) {});
    controller.overlayHandler = [](PadEvent) {}; // the guide's panel, which does not use tokens
    // The token's handler was replaced directly, so releasing the token must not touch it.
    releaseController(controller, token);
    EXPECT_TRUE(controller.overlayHandler);
    // A default-constructed token holds nothing, and releasing it is a no-op.
    OverlayToken spent;
    releaseController(controller, spent);
    EXPECT_TRUE(controller.overlayHandler);
}

} // namespace
