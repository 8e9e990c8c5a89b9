#include "platform/OpenPanel.h"

#include <QObject>
#include <QMetaObject>
#include <atomic>

namespace quelm {

namespace {
std::atomic<OpenPanel*> g_override{nullptr};

// No window yet: nothing can be asked, so every request ends as cancelled (from a later turn of the
// main loop, queued on this panel).
class NoWindowOpenPanel final : public QObject, public OpenPanel {
public:
    void run(const Request&, Completion completion) override {
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion)] { completion(std::nullopt); }, Qt::QueuedConnection);
    }
};
} // namespace

OpenPanel::~OpenPanel() = default;

OpenPanel& OpenPanel::shared() {
    if (OpenPanel* s = g_override.load()) return *s;
    static NoWindowOpenPanel* fallback = new NoWindowOpenPanel();
    return *fallback;
}

void OpenPanel::setShared(OpenPanel* panel) { g_override.store(panel); }

} // namespace quelm
