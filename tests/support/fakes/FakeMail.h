#pragma once

#include "platform/Mail.h"

#include <QList>

namespace quelm {

// For tests: records the messages it was asked to open.
class FakeMailComposer final : public MailComposer {
public:
    bool compose(const MailMessage& message) override {
        composed.append(message);
        return available;
    }
    QList<MailMessage> composed;
    bool available = true;
};

} // namespace quelm
