#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace quelm {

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
    QStringList performed; // actions, in order
    QStringList changes; // "AXPosition", ... in order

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
