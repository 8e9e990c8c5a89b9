#include "platform/Controllers.h"

#include "platform/SdlControllers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <unistd.h>

namespace quelm {

namespace {
std::atomic<ControllerService*> g_override{nullptr};

constexpr PadElement kAllElements[] = {
    PadElement::dpadLeft,     PadElement::dpadRight,     PadElement::dpadUp,      PadElement::dpadDown,
    PadElement::a,            PadElement::b,             PadElement::x,           PadElement::y,
    PadElement::leftShoulder, PadElement::rightShoulder, PadElement::leftTrigger, PadElement::rightTrigger,
    PadElement::menu,         PadElement::view,          PadElement::share,       PadElement::home,
    PadElement::leftStickClick, PadElement::rightStickClick,
};
constexpr PadAxis kAllAxes[] = {PadAxis::leftX, PadAxis::leftY, PadAxis::rightX, PadAxis::rightY};

struct MetaTypes {
    MetaTypes() {
        qRegisterMetaType<quelm::ControllerInfo>();
        qRegisterMetaType<quelm::PadElement>();
    }
};
const MetaTypes registerMetaTypes;
} // namespace

ControllerService::~ControllerService() = default;

bool ControllerService::anyInputHeld(double axisThreshold) const {
    for (const ControllerInfo& c : controllers()) {
        for (PadElement e : kAllElements)
            if (isPressed(c.id, e)) return true;
        if (!c.extendedGamepad) continue;
        for (PadAxis a : kAllAxes)
            if (std::fabs(axis(c.id, a)) > axisThreshold) return true;
    }
    return false;
}

ControllerService& ControllerService::shared() {
    if (ControllerService* s = g_override.load()) return *s;
    static SdlControllerService* real = new SdlControllerService();
    return *real;
}

void ControllerService::setShared(ControllerService* service) { g_override.store(service); }

InputAccess inputAccessFromDevices(const QString& deviceFolder) {
    // Joystick nodes ("js0") and the event nodes that udev names as joysticks.
    QStringList candidates;
    const QDir dir(deviceFolder);
    for (const QString& name : dir.entryList({QStringLiteral("js*")}, QDir::System | QDir::Files))
        candidates << dir.filePath(name);
    const QDir byId(dir.filePath(QStringLiteral("by-id")));
    for (const QFileInfo& fi : byId.entryInfoList({QStringLiteral("*-event-joystick")}, QDir::System | QDir::Files))
        candidates << fi.absoluteFilePath();
    if (candidates.isEmpty()) return InputAccess::unknown;
    for (const QString& path : candidates)
        if (::access(QFile::encodeName(path).constData(), R_OK) == 0) return InputAccess::granted;
    return InputAccess::denied;
}

// ---- Fake ----

std::vector<ControllerInfo> FakeControllerService::controllers() const { return list_; }

bool FakeControllerService::isPressed(int id, PadElement element) const {
    auto it = held_.find(id);
    return it != held_.end() && it->second.count(element) > 0;
}

double FakeControllerService::axis(int id, PadAxis axis) const {
    auto it = axes_.find(id);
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
    info.id = nextId_++;
    list_.push_back(info);
    Q_EMIT connected(info);
    return info.id;
}

void FakeControllerService::unplug(int id) {
    auto it = std::find_if(list_.begin(), list_.end(), [id](const ControllerInfo& c) { return c.id == id; });
    if (it == list_.end()) return;
    list_.erase(it);
    held_.erase(id);
    axes_.erase(id);
    Q_EMIT disconnected(id);
}

void FakeControllerService::press(int id, PadElement element) {
    if (!held_[id].insert(element).second) return;
    Q_EMIT elementChanged(id, element, true);
}

void FakeControllerService::release(int id, PadElement element) {
    auto it = held_.find(id);
    if (it == held_.end() || it->second.erase(element) == 0) return;
    Q_EMIT elementChanged(id, element, false);
}

void FakeControllerService::tap(int id, PadElement element) {
    press(id, element);
    release(id, element);
}

void FakeControllerService::setAxis(int id, PadAxis axis, double value) { axes_[id][axis] = value; }

} // namespace quelm
