#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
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

    // The process-wide service (the "not available" one unless a test installed another).
    static AccessibilityService& shared();
    // Installs `service` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(AccessibilityService* service);
};

// This system offers no way into the menus and dialogs of other applications' windows that the guide
// could rely on: the program is never trusted, and there are no elements.
class UnavailableAccessibilityService final : public AccessibilityService {
public:
    bool isProcessTrusted(bool prompt = false) override;
    AXElementPtr applicationElement(std::int32_t pid) override { return nullptr; }
    AXElementPtr systemWideElement() override { return nullptr; }
    bool setMessagingTimeout(const AXElementPtr& element, double seconds) override { return false; }
    int prompts = 0; // permission requests asked for (there is nothing to show here)
};

// An element tree built by a test. "AXChildren" answers `children` unless an attribute of that name was
// set; actions succeed unless `actionResults` says otherwise, and every action and change is noted.
class FakeAXElement final : public AXElement, public std::enable_shared_from_this<FakeAXElement> {
public:
    static std::shared_ptr<FakeAXElement> make(const QString& role, const QString& title = QString());
    // Adds a child and answers it (for building trees in one expression).
    std::shared_ptr<FakeAXElement> add(std::shared_ptr<FakeAXElement> child);
    // Sets an attribute and answers the element itself.
    std::shared_ptr<FakeAXElement> set(const QString& name, const AXValue& value);

    AXValue attribute(const QString& name) const override;
    bool setAttribute(const QString& name, const AXValue& value) override;
    bool performAction(const QString& action) override;

    QHash<QString, AXValue> attributes;
    QList<std::shared_ptr<FakeAXElement>> children;
    QHash<QString, bool> actionResults;
    bool unresponsive = false; // every read fails and every action and change is refused
    QStringList performed;     // actions, in order
    QStringList changes;       // "AXPosition", ... in order

private:
    mutable std::recursive_mutex mutex_;
};

// Applications made of fake elements, keyed by process id.
class FakeAccessibilityService final : public AccessibilityService {
public:
    bool isProcessTrusted(bool prompt = false) override;
    AXElementPtr applicationElement(std::int32_t pid) override;
    AXElementPtr systemWideElement() override;
    bool setMessagingTimeout(const AXElementPtr& element, double seconds) override;

    // The application element of `pid` (made on first use, role "AXApplication").
    std::shared_ptr<FakeAXElement> app(std::int32_t pid);

    bool trusted = true;
    int prompts = 0;
    double systemWideTimeout = 0;

private:
    std::mutex mutex_;
    QHash<std::int32_t, std::shared_ptr<FakeAXElement>> apps_;
    std::shared_ptr<FakeAXElement> systemWide_;
};

} // namespace quelm
