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
    void runMany(const Request& request, ManyCompletion completion) override {
        requests.append(request);
        completion(answers);
    }
    QList<Request> requests;
    QStringList answers; // what a panel for several items answers (empty: cancelled)
    std::optional<QString> answer;
    bool deferred = false;
    Completion pending;
};

} // namespace quelm
