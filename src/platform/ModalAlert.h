#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quelm {

// An application-modal question: the caller waits for the answer.
struct ModalAlertRequest {
    QString messageText;
    QString informativeText;
    QStringList buttons; // in the order they are added; the first is the default button
};

// Shows a modal alert and waits. The answer is the index of the pressed button, or -1 when the alert
// was closed another way (or could not be shown). The real service is installed by the window layer;
// without it nothing can be shown and the answer is -1.
class ModalAlert {
public:
    virtual ~ModalAlert() = default;
    virtual int run(const ModalAlertRequest& request) = 0;

    static ModalAlert& shared();
    // Installs `service` as the shared one (nullptr restores the one that answers -1). The caller keeps
    // ownership.
    static void setShared(ModalAlert* service);
};

// For tests: records the requests and answers from a queue (-1 once it is empty).
class ScriptedModalAlert final : public ModalAlert {
public:
    int run(const ModalAlertRequest& request) override {
        asked.push_back(request);
        if (answers.empty())
            return -1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<int> answers;
    std::vector<ModalAlertRequest> asked;
};

} // namespace quelm
