#include "platform/ModalAlert.h"

namespace quelm {

namespace {
class NoModalAlert final : public ModalAlert {
public:
    int run(const ModalAlertRequest&) override { return -1; }
};
ModalAlert* g_windowAlerts = nullptr;
} // namespace

ModalAlert& ModalAlert::shared() {
    if (ModalAlert* s = replacement.get()) return *s;
    if (g_windowAlerts) return *g_windowAlerts;
    static NoModalAlert none;
    return none;
}

void ModalAlert::installWindowAlerts(ModalAlert* alerts) { g_windowAlerts = alerts; }

} // namespace quelm
