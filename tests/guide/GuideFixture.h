#pragma once

#include "guide/GuideOverlay.h"
#include "platform/Accessibility.h"
#include "platform/Keyboard.h"
#include "platform/Screens.h"
#include "platform/WindowSystem.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAccessibility.h"
#include "support/fakes/FakeKeyboard.h"
#include "support/fakes/FakeScreens.h"
#include "support/fakes/FakeWindowSystem.h"

#include <gtest/gtest.h>

namespace quelm::test {

// Fake screens, windows, accessibility and keyboard, installed while they live.
struct GuideServices {
    FakeWindowSystem windows;
    FakeScreenService screens;
    FakeAccessibilityService ax;
    FakeKeyboardService keyboard;
    ScopedService<WindowSystem> windowsInPlace{windows};
    ScopedService<ScreenService> screensInPlace{screens};
    ScopedService<AccessibilityService> axInPlace{ax};
    ScopedService<KeyboardService> keyboardInPlace{keyboard};

    // Two screens side by side: the main one 1440 x 900, a 1920 x 1080 one to its right.
    void sideBySide() {
        windows.displays = {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)};
        screens.setScreens(windows.displays);
    }
    // The program's own window on the screen with the given display bounds.
    void programWindowOn(const QRectF& screen) {
        AppWindowInfo w;
        w.screenBounds = screen;
        screens.windows = {w};
    }
};

// The same for one test in a temporary home.
class GuideTest : public HomeTest, protected GuideServices {};

} // namespace quelm::test
