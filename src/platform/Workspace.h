#pragma once

#include "platform/RunningApplications.h"
#include "platform/ServiceReplacement.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The workspace: opening applications ("X.app" bundles) with arguments and an environment, opening a
// document with an application, and the application registry by bundle identifier. A bundle is
// started by running the executable that its Contents/Info.plist names (CFBundleExecutable, in
// Contents/MacOS) directly with an argument list; no shell is involved. What it starts is followed to
// its end by the running-applications service.

namespace quelm {

// How to open an application.
struct OpenConfiguration {
    QStringList arguments; // handed to the executable as they are
    std::optional<QMap<QString, QString>> environment; // added to the program's own environment
    bool createsNewInstance = false; // start another copy even when one runs
    bool activates = true; // bring it to the front
    // The folder it starts in; unset: the program's own.
    std::optional<QString> workingDirectory;
    // Who a started program that is not a bundle is: the identifier and name it is followed under.
    std::optional<QString> identifier;
    QString name;
    // Its standard input is a private channel the program writes commands to
    // (RunningApplications::sendInput).
    bool commandInput = false;

    friend bool operator==(const OpenConfiguration&, const OpenConfiguration&) = default;
};

class Workspace {
public:
    // Called once, with the started application or null when it could not be started. Called later
    // (never inside the open call), on the main thread for the real workspace; callers must not rely
    // on the thread.
    using OpenCompletion = std::function<void(RunningApp)>;

    virtual ~Workspace();

    // Opens the application bundle at `appPath` with `configuration`.
    virtual void openApplication(const QString& appPath, const OpenConfiguration& configuration,
                                 OpenCompletion completion) = 0;
    // Opens the document (file or folder) at `documentPath` with the application at `appPath`.
    virtual void openDocument(const QString& documentPath, const QString& appPath,
                              const OpenConfiguration& configuration, OpenCompletion completion) = 0;
    // Every registered application bundle whose identifier is `bundleIdentifier`.
    virtual QStringList applicationPaths(const QString& bundleIdentifier) = 0;
    // Whether there is something at `appPath` that can be started (a bundle naming an executable that
    // is there, or an executable file).
    virtual bool canOpen(const QString& appPath) = 0;

    // Opens an application with the default configuration, not waiting for it. False when there is
    // nothing at the path that could be started.
    bool openApplication(const QString& appPath);

    // The process-wide workspace (the system one unless a test installed another).
    static Workspace& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<Workspace> replacement;
};

// This system's workspace: bundles are started through the running-applications service (which
// follows them; a bare executable file, such as a program or an AppImage, is started itself, under
// the configuration's identifier and name). A document is handed to the executable as
// its last argument,
// after the configuration's arguments; a running copy cannot be handed a document here, so a document
// always starts a new copy. The registry is the bundles directly inside the application folders
// ("/Applications", "~/Applications"), one level of their subfolders, and the user's located
// applications (the "emulatorPath." settings).
class ApplicationRegistry;

class SystemWorkspace final : public Workspace {
public:
    SystemWorkspace();
    ~SystemWorkspace() override;
    void openApplication(const QString& appPath, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openDocument(const QString& documentPath, const QString& appPath, const OpenConfiguration& configuration,
                      OpenCompletion completion) override;
    QStringList applicationPaths(const QString& bundleIdentifier) override;
    bool canOpen(const QString& appPath) override;
    using Workspace::openApplication;

private:
    QMutex registryMutex_;
    std::unique_ptr<ApplicationRegistry> registry_;
};

} // namespace quelm
