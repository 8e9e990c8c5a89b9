/*
 * Keeps a list of fake applications in apps_, with process ids counting up from 40000, and lets
 * tests end them with or without the didTerminate notice. open() and adopt() add entries,
 * terminate() goes through end() unless the pid is in ignoresTerminate, and runningApplications()
 * leaves out the terminated ones. The public lists record calls. activate() and terminate() record
 * before any check, so a null or ended app is recorded too.
 */
#include "support/fakes/FakeRunningApplications.h"

#include <QFileInfo>

namespace quelm {

RunningApp FakeRunningApplications::makeApp(const QString& name, std::optional<QString> bundleIdentifier,
                                            std::optional<QString> bundlePath) {
    auto app =
        std::make_shared<RunningApplication>(nextPid_++, std::move(bundleIdentifier), std::move(bundlePath), name);
    apps_.append(app);
    return app;
}

void FakeRunningApplications::end(const RunningApp& app) {
    if (!app) return;
    const bool wasRunning = apps_.removeAll(app) > 0;
    // The notice is sent when the app was still unterminated or still listed. An app ended with
    // endQuietly stays in apps_, so a later end() still sends it once. A second end() finds the
    // app neither running nor listed and sends nothing.
    const bool first = !app->isTerminated() || wasRunning;
    app->markTerminated();
    if (first) Q_EMIT didTerminate(app);
}

void FakeRunningApplications::open(OpenRequest request, OpenCompletion completion) {
    // An empty request name falls back to the executable's file name, so "/usr/bin/mame" gives
    // "mame".
    RunningApp app = makeApp(request.name.isEmpty() ? QFileInfo(request.executable).fileName() : request.name,
                             request.bundleIdentifier, request.bundlePath);
    if (request.commandInput) withInput.insert(app->processIdentifier());
    opened.append(std::move(request));
    completion(app);
}

QList<RunningApp> FakeRunningApplications::runningApplications() const {
    QList<RunningApp> out;
    for (const RunningApp& a : apps_) {
        if (!a->isTerminated()) out.append(a);
    }
    return out;
}

bool FakeRunningApplications::activate(const RunningApp& app) {
    activated.append(app);
    if (onActivate) onActivate(app);
    // The activation is recorded and onActivate runs even for a null or ended app; only the return
    // value reports that.
    return app && !app->isTerminated();
}

bool FakeRunningApplications::takesInput(const RunningApp& app) const {
    return app && !app->isTerminated() && withInput.contains(app->processIdentifier());
}

bool FakeRunningApplications::sendInput(const RunningApp& app, const QByteArray& bytes) {
    // Empty bytes are refused. Bytes pile up per pid, so sending "a" and then "b" leaves "ab".
    if (bytes.isEmpty() || !takesInput(app)) return false;
    input[app->processIdentifier()] += bytes;
    return true;
}

bool FakeRunningApplications::terminate(const RunningApp& app) {
    terminated.append(app);
    // Answers true for a running app even when its pid is in ignoresTerminate and it goes on
    // running.
    if (!app || app->isTerminated()) return false;
    if (!ignoresTerminate.contains(app->processIdentifier())) end(app);
    return true;
}

RunningApp FakeRunningApplications::adopt(qint64 pid, const QString& name,
                                          const std::optional<QString>& bundleIdentifier,
                                          const std::optional<QString>& bundlePath, bool commandInput) {
    // A running entry with that pid is returned as it is, and the given names and commandInput are
    // ignored. A terminated entry with the same pid does not match, so a new one is added beside
    // it.
    for (const RunningApp& app : std::as_const(apps_))
        if (app->processIdentifier() == pid && !app->isTerminated()) return app;
    auto app = std::make_shared<RunningApplication>(pid, bundleIdentifier, bundlePath, name);
    apps_.append(app);
    if (commandInput) withInput.insert(pid);
    return app;
}

} // namespace quelm
