#pragma once

#include "platform/Accessibility.h"

#include <QList>
#include <QString>

namespace quelm {

// Attribute reads that take a missing, unreadable or differently typed value for none: a text (null
// when none), an element (null when none), a list of elements (the null ones left out).
QString axTextAttribute(const AXElementPtr& element, const QString& name);
AXElementPtr axElementAttribute(const AXElementPtr& element, const QString& name);
QList<AXElementPtr> axElementsAttribute(const AXElementPtr& element, const QString& name);

} // namespace quelm
