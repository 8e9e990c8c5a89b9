#include "platform/Accessibility.h"

namespace quelm {

AXElement::~AXElement() = default;
AccessibilityService::~AccessibilityService() = default;

AccessibilityService& AccessibilityService::shared() {
    if (AccessibilityService* s = replacement.get()) return *s;
    static UnavailableAccessibilityService* real = new UnavailableAccessibilityService();
    return *real;
}

bool UnavailableAccessibilityService::isProcessTrusted(bool prompt) {
    if (prompt) ++prompts;
    return false;
}

} // namespace quelm
