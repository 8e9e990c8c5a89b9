#pragma once

#include "platform/Date.h"

#include <QObject>
#include <QString>
#include <optional>

namespace quelm {

// What the General page shows of the program's own updater.
struct UpdateStatus {
    enum class Phase { downloading, failed, idle, checking, upToDate, available, installing };

    bool hasUpdater = false; // the update framework started
    Phase phase = Phase::idle;
    QString failure; // the message of a failed phase
    bool releaseOnOffer = false;
    std::optional<Date> lastCheck;
    bool automaticChecks = false; // the framework's flag (false without a framework)

    friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

// The status line under "Version %@", first match wins: no framework, a failure, checking, up to date,
// the last check told relative to now, else "Never checked yet.".
QString updateStatusText(const UpdateStatus& status);

// The updater as the General page drives it. The app object's updater sits behind it (the settings
// pages are below the application layer); `changed` follows every change of its published state.
class UpdateControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual UpdateStatus status() const = 0;
    // A check asked for by the user (nothing while a release is on offer or a check may not start).
    virtual void checkNow() = 0;
    // Sets the framework's automatic-check flag (nothing without a framework), then announces a change.
    virtual void setAutomaticChecks(bool on) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace quelm
