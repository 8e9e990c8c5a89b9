/*
 * shared() returns a test's installed replacement when there is one, else a single AT-SPI service
 * made on first call and never freed; the unavailable service counts prompts and always refuses.
 */
#include "platform/Accessibility.h"

#include "platform/AtSpiAccessibility.h"

namespace quelm {

AXElement::~AXElement() = default;
AccessibilityService::~AccessibilityService() = default;

AccessibilityService& AccessibilityService::shared() {
    if (AccessibilityService* s = replacement.get()) return *s;
    static AtSpiAccessibilityService* real = new AtSpiAccessibilityService();
    return *real;
}

bool UnavailableAccessibilityService::isProcessTrusted(bool prompt) {
    if (prompt) ++prompts;
    return false;
}

} // namespace quelm
