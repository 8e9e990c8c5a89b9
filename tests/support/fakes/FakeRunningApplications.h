#pragma once

#include "platform/RunningApplications.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

namespace quelm {

// For tests: applications made by hand, ended by hand.
class FakeRunningApplications final : public RunningApplications {
    Q_OBJECT
public:
    using RunningApplications::RunningApplications;

    // A running application with a made-up process id.
    RunningApp makeApp(const QString& name, std::optional<QString> bundleIdentifier = std::nullopt,
                       std::optional<QString> bundlePath = std::nullopt);
    // Ends an application: sets its flag and sends didTerminate (once).
    void end(const RunningApp& app);
    // Ends an application without the notice (as if the notice had not arrived yet).
    void endQuietly(const RunningApp& app) { app->markTerminated(); }

    // open() records the request and answers with `openResult` (a new app when unset) at once.
    void open(OpenRequest request, OpenCompletion completion) override;
    QList<RunningApp> runningApplications() const override;
    RunningApp frontmostApplication() const override { return frontmost; }
    bool activate(const RunningApp& app) override;
    bool terminate(const RunningApp& app) override;
    // Follows any process id it is given (listed like the others).
    RunningApp adopt(qint64 pid, const QString& name, const std::optional<QString>& bundleIdentifier,
                     const std::optional<QString>& bundlePath, bool commandInput = false) override;
    // An application takes input when it was opened with a command input, or put in `withInput`; what
    // it is sent collects in `input`.
    bool takesInput(const RunningApp& app) const override;
    bool sendInput(const RunningApp& app, const QByteArray& bytes) override;

    QList<OpenRequest> opened;
    QSet<qint64> withInput;
    QHash<qint64, QByteArray> input;
    QList<RunningApp> activated;
    QList<RunningApp> terminated; // apps asked to end through terminate()
    QSet<qint64> ignoresTerminate; // processes that go on running when asked to end
    RunningApp frontmost;
    // Told of each activation (to bring the fake window system along).
    std::function<void(const RunningApp&)> onActivate;

private:
    QList<RunningApp> apps_;
    qint64 nextPid_ = 40000;
};

} // namespace quelm
