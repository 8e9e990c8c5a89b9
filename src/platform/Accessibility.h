#pragma once

#include "platform/ServiceReplacement.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>

namespace quelm {

class AXElement;
using AXElementPtr = std::shared_ptr<AXElement>;

// The value of an accessibility attribute: nothing (unreadable, missing, timed out), a text, a flag, a
// number, a point, a size, one element or a list of elements.
using AXValue = std::variant<std::monostate, QString, bool, double, QPointF, QSizeF, AXElementPtr, QList<AXElementPtr>>;

// One element of another application's accessibility tree (the application, its menu bar, menus, menu
// items, windows, sheets, buttons). Calls wait for the other application's answer, at most the
// messaging time-out; an attribute that cannot be read answers nothing.
class AXElement {
public:
    virtual ~AXElement();
    virtual AXValue attribute(const QString& name) const = 0;
    // Answers whether the other application accepted the change.
    virtual bool setAttribute(const QString& name, const AXValue& value) = 0;
    // Answers whether the action reported success ("AXPress", "AXRaise").
    virtual bool performAction(const QString& action) = 0;
};

// The accessibility interface to other applications' user interfaces.
class AccessibilityService {
public:
    virtual ~AccessibilityService();

    // Whether this program may read and drive other applications; `prompt` asks the system to show its
    // permission request when it may not.
    virtual bool isProcessTrusted(bool prompt = false) = 0;
    // The element of the application with process id `pid`; null when the system has none.
    virtual AXElementPtr applicationElement(std::int32_t pid) = 0;
    // The element that stands for every application (for the messaging time-out).
    virtual AXElementPtr systemWideElement() = 0;
    // How long a call waits for the application of `element` (every application for the system-wide
    // element) before it gives up. False when it cannot be set.
    virtual bool setMessagingTimeout(const AXElementPtr& element, double seconds) = 0;

    // The process-wide service (the desktop's accessibility bus, AtSpiAccessibilityService, unless a test
    // installed another).
    static AccessibilityService& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<AccessibilityService> replacement;
};

// A service without a way into other applications: never trusted, no elements.
class UnavailableAccessibilityService final : public AccessibilityService {
public:
    bool isProcessTrusted(bool prompt = false) override;
    AXElementPtr applicationElement(std::int32_t pid) override { return nullptr; }
    AXElementPtr systemWideElement() override { return nullptr; }
    bool setMessagingTimeout(const AXElementPtr& element, double seconds) override { return false; }
    int prompts = 0; // permission requests asked for (there is nothing to show here)
};

} // namespace quelm
