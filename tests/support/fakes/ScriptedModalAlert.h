#pragma once

#include "platform/ModalAlert.h"

#include <vector>

namespace quelm {

// For tests: records the requests and answers from a queue (-1 once it is empty).
class ScriptedModalAlert final : public ModalAlert {
public:
    int run(const ModalAlertRequest& request) override {
        asked.push_back(request);
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<int> answers;
    std::vector<ModalAlertRequest> asked;
};

} // namespace quelm
