#include "platform/OpenPanel.h"

#include "platform/Background.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>

namespace quelm {

namespace {
std::atomic<OpenPanel*> g_windowPanel{nullptr};

// No window yet: nothing can be asked, so every request ends as cancelled (from a later turn of the
// main loop, queued on this panel).
class NoWindowOpenPanel final : public QObject, public OpenPanel {
public:
    void run(const Request&, Completion completion) override {
        postTo(this, [completion = std::move(completion)] { completion(std::nullopt); });
    }
};
} // namespace

OpenPanel::~OpenPanel() = default;

void OpenPanel::runMany(const Request& request, ManyCompletion completion) {
    run(request, [completion = std::move(completion)](std::optional<QString> path) {
        completion(path ? QStringList{*path} : QStringList());
    });
}

OpenPanel& OpenPanel::shared() {
    if (OpenPanel* s = replacement.get()) return *s;
    if (OpenPanel* window = g_windowPanel.load()) return *window;
    static NoWindowOpenPanel* fallback = new NoWindowOpenPanel();
    return *fallback;
}

void OpenPanel::installWindowPanel(OpenPanel* panel) { g_windowPanel.store(panel); }

void OpenPanel::withdrawWindowPanel(OpenPanel* panel) { g_windowPanel.compare_exchange_strong(panel, nullptr); }

} // namespace quelm
