/*
 * Typed reads of one attribute: each answers null or empty for a null element or a value of
 * another variant alternative, and the list read also drops null entries.
 */
#include "platform/AccessibilityAttributes.h"

namespace quelm {

QString axTextAttribute(const AXElementPtr& element, const QString& name) {
    if (!element) return QString();
    const AXValue value = element->attribute(name);
    if (const QString* text = std::get_if<QString>(&value)) return *text;
    return QString();
}

AXElementPtr axElementAttribute(const AXElementPtr& element, const QString& name) {
    if (!element) return nullptr;
    const AXValue value = element->attribute(name);
    if (const AXElementPtr* child = std::get_if<AXElementPtr>(&value)) return *child;
    return nullptr;
}

QList<AXElementPtr> axElementsAttribute(const AXElementPtr& element, const QString& name) {
    QList<AXElementPtr> list;
    if (!element) return list;
    const AXValue value = element->attribute(name);
    // A single element value is not wrapped into a list; only a list alternative yields elements.
    if (const auto* elements = std::get_if<QList<AXElementPtr>>(&value))
        for (const AXElementPtr& e : *elements)
            if (e) list.append(e);
    return list;
}

} // namespace quelm
