#pragma once

#include "platform/Controllers.h"

#include <map>
#include <set>
#include <vector>

namespace quelm {

// In-memory controllers for tests: connect, press and unplug by hand; every change is signalled at once.
class FakeControllerService final : public ControllerService {
    Q_OBJECT
public:
    using ControllerService::ControllerService;

    std::vector<ControllerInfo> controllers() const override;
    void setMonitorsBackgroundEvents(bool on) override { monitorsBackground_ = on; }
    bool isPressed(int id, PadElement element) const override;
    double axis(int id, PadAxis axis) const override;
    InputAccess inputMonitoringAccess() const override { return access_; }
    void requestInputMonitoringAccess() override { ++accessRequests_; }

    // An Xbox pad (extended layout, View, Share) with the given name.
    static ControllerInfo xboxPad(const QString& name = QStringLiteral("Xbox Wireless Controller"));
    // Connects a controller; returns its id (the info's id is assigned here).
    int plugIn(ControllerInfo info);
    // Disconnects a controller: it leaves the list, its held buttons are forgotten, then it is signalled.
    void unplug(int id);
    void press(int id, PadElement element);
    void release(int id, PadElement element);
    // Presses and releases at once.
    void tap(int id, PadElement element);
    void setAxis(int id, PadAxis axis, double value);

    bool monitorsBackground() const { return monitorsBackground_; }
    void setAccess(InputAccess access) { access_ = access; }
    int accessRequests() const { return accessRequests_; }

private:
    std::vector<ControllerInfo> list_;
    std::map<int, std::set<PadElement>> held_;
    std::map<int, std::map<PadAxis, double>> axes_;
    int nextId_ = 1;
    bool monitorsBackground_ = false;
    InputAccess access_ = InputAccess::granted;
    int accessRequests_ = 0;
};

} // namespace quelm
