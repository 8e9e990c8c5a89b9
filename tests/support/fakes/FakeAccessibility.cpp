/*
 * Fake accessibility elements hold attributes, children and action results that tests set
 * directly, each element behind its own recursive mutex. The service caches one application
 * element per process id plus one system-wide element. Trust decides what applicationElement hands
 * out: when untrusted, it gives a fresh unresponsive element and leaves the cached one untouched.
 */
#include "support/fakes/FakeAccessibility.h"

namespace quelm {

std::shared_ptr<FakeAXElement> FakeAXElement::make(const QString& role, const QString& title) {
    auto element = std::make_shared<FakeAXElement>();
    // An empty role leaves AXRole unset, while the title test uses isNull, so an empty but
    // non-null title is still stored.
    if (!role.isEmpty()) element->attributes.insert(QStringLiteral("AXRole"), role);
    if (!title.isNull()) element->attributes.insert(QStringLiteral("AXTitle"), title);
    return element;
}

std::shared_ptr<FakeAXElement> FakeAXElement::add(std::shared_ptr<FakeAXElement> child) {
    std::lock_guard lock(mutex_);
    children.append(child);
    return child;
}

std::shared_ptr<FakeAXElement> FakeAXElement::set(const QString& name, const AXValue& value) {
    std::lock_guard lock(mutex_);
    attributes.insert(name, value);
    // shared_from_this needs the element to be owned by a shared_ptr already, as make provides.
    return shared_from_this();
}

AXValue FakeAXElement::attribute(const QString& name) const {
    std::lock_guard lock(mutex_);
    if (unresponsive) return {};
    const auto it = attributes.find(name);
    if (it != attributes.end()) return *it;
    // A stored AXChildren attribute wins over the children list; with no children this answers an
    // empty value rather than an empty list.
    if (name == QLatin1String("AXChildren") && !children.isEmpty()) {
        QList<AXElementPtr> list;
        for (const auto& child : children) list.append(child);
        return list;
    }
    return {};
}

bool FakeAXElement::setAttribute(const QString& name, const AXValue& value) {
    std::lock_guard lock(mutex_);
    // The change is noted even when refused, so tests see attempts made on an unresponsive
    // element.
    changes.append(name);
    if (unresponsive) return false;
    attributes.insert(name, value);
    return true;
}

bool FakeAXElement::performAction(const QString& action) {
    std::lock_guard lock(mutex_);
    performed.append(action);
    if (unresponsive) return false;
    // Actions with no entry in actionResults succeed.
    return actionResults.value(action, true);
}

bool FakeAccessibilityService::isProcessTrusted(bool prompt) {
    // A prompt is counted only when one is asked for and the process is not yet trusted.
    if (prompt && !trusted) ++prompts;
    return trusted;
}

AXElementPtr FakeAccessibilityService::applicationElement(std::int32_t pid) {
    if (!trusted) {
        // An untrusted program gets an element through which nothing can be read.
        auto dead = FakeAXElement::make(QString());
        dead->unresponsive = true;
        return dead;
    }
    return app(pid);
}

AXElementPtr FakeAccessibilityService::systemWideElement() {
    std::lock_guard lock(mutex_);
    if (!systemWide_) systemWide_ = FakeAXElement::make(QStringLiteral("AXSystemWide"));
    return systemWide_;
}

bool FakeAccessibilityService::setMessagingTimeout(const AXElementPtr& element, double seconds) {
    std::lock_guard lock(mutex_);
    // Only the system-wide element's timeout is remembered, but any non-null element reports
    // success.
    if (element && element == systemWide_) systemWideTimeout = seconds;
    return element != nullptr;
}

std::shared_ptr<FakeAXElement> FakeAccessibilityService::app(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    // operator[] inserts an empty entry on first lookup, which is filled at once, so each pid
    // keeps the same element for the service's life.
    auto& element = apps_[pid];
    if (!element) element = FakeAXElement::make(QStringLiteral("AXApplication"));
    return element;
}

} // namespace quelm
