#include "platform/ModalAlert.h"

namespace quelm {

namespace {
class NoModalAlert final : public ModalAlert {
public:
    int run(const ModalAlertRequest&) override { return -1; }
};
ModalAlert* installed = nullptr;
} // namespace

ModalAlert& ModalAlert::shared() {
    if (installed)
        return *installed;
    static NoModalAlert none;
    return none;
}

void ModalAlert::setShared(ModalAlert* service) { installed = service; }

} // namespace quelm
