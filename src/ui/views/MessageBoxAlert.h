#pragma once

#include "platform/ModalAlert.h"

namespace quelm {

// The application-modal alert drawn as a message box; installed by the entry point.
class MessageBoxAlert final : public ModalAlert {
public:
    int run(const ModalAlertRequest& request) override;
};

} // namespace quelm
