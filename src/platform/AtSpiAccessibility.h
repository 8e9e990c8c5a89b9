#pragma once

#include "platform/Accessibility.h"

#include <QString>
#include <memory>

namespace quelm {

// Other applications' menus, windows and buttons through AT-SPI, the desktop's accessibility bus: every
// Qt program started with its bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON) and every GTK program puts its
// user interface there. The program talks to the bus over D-Bus (Qt DBus): the registry lists the
// applications, each application's process id comes from the bus itself, and an element is an object of
// its application, read with the Accessible, Action and Component interfaces.
//
// The elements answer in the shape the guide's searches expect: "AXRole" ("AXApplication",
// "AXWindow", "AXMenuBar", "AXMenuBarItem", "AXMenu", "AXMenuItem", "AXButton", "AXStaticText", ...),
// "AXSubrole" ("AXDialog" for dialogs and alerts, "AXStandardWindow" for other windows), "AXTitle" (the
// accessible name), "AXEnabled", "AXChildren", "AXWindows" and "AXMenuBar" of an application (its shown
// windows; the menu bar of the first of them that has one), "AXSize" and "AXPosition" (on the screen),
// "AXFocused" and "AXMain" (read only); "AXPress" runs the element's press, click or activate action. A
// GTK submenu (one element that is both the item and its menu) is shown as an item holding a menu.
//
// Every call waits at most the messaging time-out for the other application's answer, so the service may
// be used from any thread; callers on the main thread keep to quick reads.
class AtSpiAccessibilityService final : public AccessibilityService {
public:
    // The session's accessibility bus: the one AT_SPI_BUS_ADDRESS names when set, else the one the session
    // bus's "org.a11y.Bus" hands out (which starts it on demand).
    AtSpiAccessibilityService();
    // The accessibility bus that the session bus at `sessionBusAddress` hands out.
    explicit AtSpiAccessibilityService(const QString& sessionBusAddress);
    ~AtSpiAccessibilityService() override;

    // True while the accessibility bus can be reached: there is no other permission to ask for, so
    // `prompt` changes nothing. A bus that could not be reached is asked again after a few seconds.
    bool isProcessTrusted(bool prompt = false) override;
    // The application whose process is `pid`, or a process started under it (a Flatpak's sandbox); null
    // when no such application is on the bus.
    AXElementPtr applicationElement(std::int32_t pid) override;
    AXElementPtr systemWideElement() override;
    // The time-out of the calls to one application, or to every application for the system-wide element.
    bool setMessagingTimeout(const AXElementPtr& element, double seconds) override;

    struct Bus;

private:
    std::shared_ptr<Bus> bus_;
    AXElementPtr systemWide_;
};

} // namespace quelm
