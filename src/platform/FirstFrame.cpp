#include "platform/FirstFrame.h"

#include "platform/Scheduler.h"

#include <QEvent>
#include <QObject>
#include <QWindow>

#include <utility>
#include <vector>

namespace quelm::FirstFrame {

namespace {

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> work;
};

bool expected = false;
std::vector<Waiting> waiting;

void release() {
    if (!expected) return;
    expected = false;
    // Work added by the work itself runs at once (nothing is awaited any more).
    std::vector<Waiting> ready = std::exchange(waiting, {});
    for (Waiting& w : ready) {
        if (w.context) w.work();
    }
}

// Watches the window's events: its first exposure is painted while the event is handled, so the
// work starts on the next turn of the event loop, after the frame went out.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(QWindow* window)
        : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            Scheduler::shared().after(0, release);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void expect() { expected = true; }

void watch(QWindow* window) {
    if (!expected) return;
    if (window) new ExposeWatch(window);
    Scheduler::shared().after(kLongestWait, release);
}

void later(QObject* context, std::function<void()> work) {
    if (!expected) {
        work();
        return;
    }
    waiting.push_back({context, std::move(work)});
}

bool awaited() { return expected; }

} // namespace quelm::FirstFrame
