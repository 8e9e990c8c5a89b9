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
    void runMultiple(const Request& request, MultipleCompletion completion) override {
        if (!answers) return OpenPanel::runMultiple(request, std::move(completion));
        requests.append(request);
        completion(*answers);
    }
    QList<Request> requests;
    std::optional<QStringList> answers; // the answer of a panel that allows several items
    std::optional<QString> answer;
    bool deferred = false;
    Completion pending;
};

} // namespace quelm
