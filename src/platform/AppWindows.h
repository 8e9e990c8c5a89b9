#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <cstdint>
#include <memory>

class QWindow;

namespace quelm {

// The program's windows as the Big Picture switch sees them: the main window with its full-screen
// state, the floating things over it (sheets, alerts, popovers), whether the program is active, and
// the application's presentation options.
//
// Presentation options are the platform's "auto-hide the Dock" (1) and "auto-hide the menu bar" (4).
// This system has neither: a full-screen window already covers the desktop's panels, so the real
// service only keeps the value it was given (nothing else maps).
class AppWindows {
public:
    static constexpr int kAutoHideDock = 1;
    static constexpr int kAutoHideMenuBar = 4;

    class Window {
    public:
        virtual ~Window() = default;
        virtual bool isFullScreen() const = 0;
        // Enters full screen when out of it, leaves it (back to the earlier state) when in it.
        virtual void toggleFullScreen() = 0;
        // Makes it the key window and brings it to the front.
        virtual void makeKeyAndOrderFront() = 0;
        // A sheet or a window-modal alert is attached to it.
        virtual bool hasAttachedSheet() const = 0;
        // Shown on the current desktop and not hidden behind an ordinary window that covers its whole
        // frame. False when the window system cannot tell.
        virtual bool isVisibleOnActiveDesktop() const = 0;
    };

    virtual ~AppWindows() = default;

    // The first visible window that is not a panel, popup or dialog; else the window with the focus;
    // else none.
    virtual Window* mainWindow() = 0;
    // Any visible popover (popup window) of the program.
    virtual bool anyPopoverVisible() const = 0;
    virtual bool isActive() const = 0;
    virtual void activateIgnoringOtherApps() = 0;
    virtual int presentationOptions() const = 0;
    virtual void setPresentationOptions(int options) = 0;

    // The process-wide service (the Qt one unless a test installed another).
    static AppWindows& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<AppWindows> replacement;

    // The dynamic property a window root sets on its QWindow while one of its in-window sheets is up.
    static const char* sheetOpenProperty() { return "quelmSheetOpen"; }
    // The dynamic property of a floating panel that is a window of its own (the guide's): it is never
    // taken for the main window.
    static const char* floatingPanelProperty() { return "quelmFloatingPanel"; }
};

// Whether the window numbered `number` is in the window system's list of windows shown on the current
// desktop with no ordinary window in front of it that covers its whole frame. False when the list
// cannot be read or the window is not in it.
bool isUncoveredOnDesktop(std::uint32_t number);

// Through Qt's top-level windows.
class QtAppWindows final : public AppWindows {
public:
    QtAppWindows();
    ~QtAppWindows() override;
    Window* mainWindow() override;
    bool anyPopoverVisible() const override;
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    int presentationOptions() const override { return options_; }
    void setPresentationOptions(int options) override { options_ = options; }

private:
    class QtWindow;
    std::unique_ptr<QtWindow> window_;
    int options_ = 0;
};

} // namespace quelm
