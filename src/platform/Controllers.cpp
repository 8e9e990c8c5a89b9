/*
 * Implements the held-input check over the listed pad elements and stick axes, picks the SDL
 * service unless a test installed another, and judges background input access by probing which
 * controller device nodes this process can read. The controller metatypes are registered during
 * static initialisation, which lets them travel through queued signal connections.
 */
#include "platform/Controllers.h"

#include "platform/SdlControllers.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace quelm {

namespace {
// Every PadElement the held-input check walks; an element added to the enum is checked only once
// it is also listed here.
constexpr PadElement kAllElements[] = {
    PadElement::dpadLeft,
    PadElement::dpadRight,
    PadElement::dpadUp,
    PadElement::dpadDown,
    PadElement::a,
    PadElement::b,
    PadElement::x,
    PadElement::y,
    PadElement::leftShoulder,
    PadElement::rightShoulder,
    PadElement::leftTrigger,
    PadElement::rightTrigger,
    PadElement::menu,
    PadElement::view,
    PadElement::share,
    PadElement::home,
    PadElement::leftStickClick,
    PadElement::rightStickClick,
};
// Only the stick axes: the triggers are read as the leftTrigger and rightTrigger elements instead.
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
        // A controller without the extended layout has its buttons checked but not its sticks.
        if (!c.extendedGamepad) continue;
        for (PadAxis a : kAllAxes)
            if (std::fabs(axis(c.id, a)) > axisThreshold) return true;
    }
    return false;
}

ControllerService& ControllerService::shared() {
    if (ControllerService* s = replacement.get()) return *s;
    static SdlControllerService* real = new SdlControllerService();
    return *real;
}

InputAccess inputAccessFromDevices(const QString& deviceFolder) {
    // Joystick nodes ("js0") and the event nodes that udev names as joysticks.
    QStringList candidates;
    const QDir dir(deviceFolder);
    for (const QString& name : dir.entryList({QStringLiteral("js*")}, QDir::System | QDir::Files))
        candidates << dir.filePath(name);
    const QDir byId(dir.filePath(QStringLiteral("by-id")));
    for (const QFileInfo& fi : byId.entryInfoList({QStringLiteral("*-event-joystick")}, QDir::System | QDir::Files))
        candidates << fi.absoluteFilePath();
    // No candidate node at all means the question cannot be answered from here, which is different
    // from a refusal.
    if (candidates.isEmpty()) return InputAccess::unknown;
    for (const QString& path : candidates)
        if (::access(QFile::encodeName(path).constData(), R_OK) == 0) return InputAccess::granted;
    return InputAccess::denied;
}

} // namespace quelm
