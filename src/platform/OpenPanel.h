#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// The panel in which the user picks one file or folder.
class OpenPanel {
public:
    struct Request {
        QString message;              // the question above the list
        QString prompt;               // the label of the confirming button
        QString startFolder;          // the folder shown first
        bool canChooseFiles = true;
        bool canChooseFolders = false;
        bool packagesAsItems = true;  // application bundles are chosen as items, not entered
    };
    // Gets the chosen path, or nothing when the user cancelled.
    using Completion = std::function<void(std::optional<QString>)>;

    virtual ~OpenPanel();
    // Shows the panel; `completion` runs on the main thread once the user answered.
    virtual void run(const Request& request, Completion completion) = 0;

    // The process-wide panel: the one the window root installed; until then every request is answered
    // as cancelled (there is no window to show a panel in).
    static OpenPanel& shared();
    // Installs `panel` as the shared one (nullptr restores the default). The caller keeps ownership.
    static void setShared(OpenPanel* panel);
};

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
