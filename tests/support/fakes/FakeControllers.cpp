/*
 * Keeps connected controllers, held elements and axis values in memory and emits the service's
 * signals synchronously as tests plug in, press and unplug. Ids come from a counter that starts at
 * 1 and are not reused after an unplug. press, release and setAxis do not check that the id is
 * plugged in.
 */
#include "support/fakes/FakeControllers.h"

#include <algorithm>

namespace quelm {

std::vector<ControllerInfo> FakeControllerService::controllers() const { return list_; }

bool FakeControllerService::isPressed(int id, PadElement element) const {
    auto it = held_.find(id);
    // Unknown ids and elements not held both read as not pressed.
    return it != held_.end() && it->second.count(element) > 0;
}

double FakeControllerService::axis(int id, PadAxis axis) const {
    auto it = axes_.find(id);
    // Axes never set read 0, for unknown controllers too.
    if (it == axes_.end()) return 0;
    auto a = it->second.find(axis);
    return a == it->second.end() ? 0 : a->second;
}

ControllerInfo FakeControllerService::xboxPad(const QString& name) {
    ControllerInfo info;
    info.vendorName = name;
    info.extendedGamepad = true;
    info.hasView = true;
    info.xboxShare = true;
    return info;
}

int FakeControllerService::plugIn(ControllerInfo info) {
    // The caller's id is overwritten: the first controller gets 1, the next 2.
    info.id = nextId_++;
    list_.push_back(info);
    Q_EMIT connected(info);
    return info.id;
}

void FakeControllerService::unplug(int id) {
    auto it = std::find_if(list_.begin(), list_.end(), [id](const ControllerInfo& c) { return c.id == id; });
    // Unknown or already unplugged ids are ignored, with no signal.
    if (it == list_.end()) return;
    list_.erase(it);
    held_.erase(id);
    axes_.erase(id);
    Q_EMIT disconnected(id);
}

void FakeControllerService::press(int id, PadElement element) {
    // Pressing an element already held emits nothing, so repeated presses signal once.
    if (!held_[id].insert(element).second) return;
    Q_EMIT elementChanged(id, element, true);
}

void FakeControllerService::release(int id, PadElement element) {
    auto it = held_.find(id);
    // Releasing an element that is not held emits nothing.
    if (it == held_.end() || it->second.erase(element) == 0) return;
    Q_EMIT elementChanged(id, element, false);
}

void FakeControllerService::tap(int id, PadElement element) {
    press(id, element);
    release(id, element);
}

// Axis values are stored without any signal.
void FakeControllerService::setAxis(int id, PadAxis axis, double value) { axes_[id][axis] = value; }

} // namespace quelm
