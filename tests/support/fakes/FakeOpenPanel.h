#pragma once

#include "platform/OpenPanel.h"

#include <QList>
#include <optional>

namespace quelm {

// For tests: records the requests and answers with `answer` (cancelled when unset), at once or later.
class FakeOpenPanel final : public OpenPanel {
public:
    void run(const Request& request, Completion completion) override {
        requests.append(request);
        if (deferred) {
            pending = std::move(completion);
            return;
        }
        completion(answer);
    }
    QList<Request> requests;
    std::optional<QString> answer;
    bool deferred = false;
    Completion pending;
};

} // namespace quelm
