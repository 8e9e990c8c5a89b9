#pragma once

#include "platform/ServiceReplacement.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

// One application the program started: its process and what its bundle says about it. Shared by
// everyone who follows it; `isTerminated` turns true (once, on the main thread) when the process ends.
class RunningApplication {
public:
    RunningApplication(qint64 pid, std::optional<QString> bundleIdentifier, std::optional<QString> bundlePath,
                       QString name)
        : pid_(pid),
          bundleIdentifier_(std::move(bundleIdentifier)),
          bundlePath_(std::move(bundlePath)),
          name_(std::move(name)) {}

    qint64 processIdentifier() const { return pid_; }
    const std::optional<QString>& bundleIdentifier() const { return bundleIdentifier_; }
    // The ".app" bundle the process was started from; nothing for a bare executable.
    const std::optional<QString>& bundlePath() const { return bundlePath_; }
    const QString& localizedName() const { return name_; }
    bool isTerminated() const { return terminated_.load(); }

    // For the services: marks the process as ended.
    void markTerminated() { terminated_.store(true); }

private:
    qint64 pid_;
    std::optional<QString> bundleIdentifier_;
    std::optional<QString> bundlePath_;
    QString name_;
    std::atomic<bool> terminated_{false};
};

using RunningApp = std::shared_ptr<RunningApplication>;

// The applications the program started, and the notice that one of them ended. Every process opened
// through `open` is followed until it ends; `didTerminate` is sent on the main thread as soon as the
// process is gone (its flag is already set then). Main thread only.
class RunningApplications : public QObject {
    Q_OBJECT
public:
    struct OpenRequest {
        QString executable; // the program to run
        QStringList arguments;
        QMap<QString, QString> environment; // added to (and overriding) the program's own
        std::optional<QString> bundlePath; // the ".app" it belongs to, when there is one
        std::optional<QString> bundleIdentifier;
        QString name; // the application's name; empty: the executable's file name
        std::optional<QString> workingDirectory; // unset: the program's own
        // Its standard input is a private pipe that only this program writes to (`sendInput`), for an
        // emulator that reads commands there; else it shares the program's own. The pipe outlives the
        // program: a later run that takes the game back writes to it again (`adopt`).
        bool commandInput = false;
    };
    using OpenCompletion = std::function<void(RunningApp)>;

    using QObject::QObject;
    ~RunningApplications() override;

    // Starts the program. `completion` runs later on the main thread with the running application, or
    // with nothing when the program could not be started. A request carries no shell: the executable
    // and every argument go to the new process as they are.
    virtual void open(OpenRequest request, OpenCompletion completion) = 0;
    // The applications started by the program that still run, in the order they were started.
    virtual QList<RunningApp> runningApplications() const = 0;
    // The started application whose window is in front, or nothing (when another program, or the
    // program itself, is in front, or when that cannot be known).
    virtual RunningApp frontmostApplication() const = 0;
    // Brings the application's windows to the front. False when that could not be done.
    virtual bool activate(const RunningApp& app) = 0;
    // Asks the application to end (SIGTERM). False when it already ended or the request failed.
    virtual bool terminate(const RunningApp& app) = 0;
    // Follows a process that an earlier run of the program started (a game still running after the
    // program ended), as if it had been started here: it is listed, brought forward and ended like the
    // others, and its end is told. Nothing when it cannot be followed (it is gone, or the system cannot
    // watch a process it did not start). It is the application it was started as: `name`, and the
    // bundle identifier and bundle it had then; with `commandInput` (it was started with one) its
    // command input is written to again.
    virtual RunningApp adopt(qint64 pid, const QString& name, const std::optional<QString>& bundleIdentifier,
                             const std::optional<QString>& bundlePath, bool commandInput = false);
    // Whether the application was started with a command input and still runs.
    virtual bool takesInput(const RunningApp& app) const;
    // Writes `bytes` to the command input of an application started with one. Never blocks and never
    // raises a signal: false when it has none, has ended, or the bytes could not all be taken now.
    virtual bool sendInput(const RunningApp& app, const QByteArray& bytes);

    // Opens an application bundle: "Contents/MacOS/<CFBundleExecutable>" (the bundle's name without
    // ".app" when the key is missing), named after the bundle's display name, with the arguments,
    // environment, working directory and command input of `request` (its other fields are the
    // bundle's). Completes with nothing when the bundle has no such executable.
    void openBundle(const QString& bundlePath, OpenRequest request, OpenCompletion completion);

    // The process-wide service (the real one unless a test installed another).
    static RunningApplications& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<RunningApplications> replacement;

Q_SIGNALS:
    void didTerminate(quelm::RunningApp app);
};

// Real processes: posix_spawn, then a pidfd watched by a socket notifier, so an exit is seen as soon as
// it happens (a blocking waitpid on a helper thread where the system has no pidfd). Bringing to front
// goes through the X11 window manager (_NET_ACTIVE_WINDOW on the windows whose _NET_WM_PID is the
// process); without a display it reports false.
class ProcessRunningApplications final : public RunningApplications {
    Q_OBJECT
public:
    explicit ProcessRunningApplications(QObject* parent = nullptr);
    ~ProcessRunningApplications() override;

    void open(OpenRequest request, OpenCompletion completion) override;
    QList<RunningApp> runningApplications() const override;
    RunningApp frontmostApplication() const override;
    bool activate(const RunningApp& app) override;
    bool terminate(const RunningApp& app) override;
    // Through a pidfd of the process (none without one); its command input through the pipe that is its
    // standard input (/proc/<pid>/fd/0).
    RunningApp adopt(qint64 pid, const QString& name, const std::optional<QString>& bundleIdentifier,
                     const std::optional<QString>& bundlePath, bool commandInput = false) override;
    bool takesInput(const RunningApp& app) const override;
    bool sendInput(const RunningApp& app, const QByteArray& bytes) override;

private:
    struct Impl;
    std::shared_ptr<Impl> d_;
};

} // namespace quelm

Q_DECLARE_METATYPE(quelm::RunningApp)
