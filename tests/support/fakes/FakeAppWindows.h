/*
 * Stands in for the application's windows with plain public flags and counters that tests set and
 * read. mainWindow answers the one embedded FakeWindow, or null when hasWindow is false, so the
 * window's flags and counts persist from one lookup to the next.
 */
#pragma once

#include "platform/AppWindows.h"

namespace quelm {

// For tests: one optional window with flags set by hand; toggles and activations are counted.
class FakeAppWindows final : public AppWindows {
public:
    class FakeWindow final : public Window {
    public:
        bool isFullScreen() const override { return fullScreen; }
        // Each toggle flips the flag and is counted, so two toggles restore the flag but leave
        // toggles at 2.
        void toggleFullScreen() override {
            fullScreen = !fullScreen;
            ++toggles;
        }
        void makeKeyAndOrderFront() override { ++frontings; }
        bool hasAttachedSheet() const override { return sheet; }
        bool isVisibleOnActiveDesktop() const override { return visibleOnDesktop; }

        bool fullScreen = false;
        bool sheet = false;
        bool visibleOnDesktop = true;
        int toggles = 0;
        int frontings = 0;
    };

    Window* mainWindow() override { return hasWindow ? &window : nullptr; }
    bool anyPopoverVisible() const override { return popover; }
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {
        ++activations;
        active = true;
    }
    int presentationOptions() const override { return options; }
    // Every write is counted, even one that stores the value already there.
    void setPresentationOptions(int value) override {
        options = value;
        ++optionWrites;
    }

    FakeWindow window;
    bool hasWindow = true;
    bool popover = false;
    bool active = true;
    int activations = 0;
    int options = 0;
    int optionWrites = 0;
};

} // namespace quelm
