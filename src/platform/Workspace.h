#pragma once

#include <QString>
#include <QStringList>

namespace quelm {

// Opening applications the way the desktop does. An application is an "X.app" bundle: its executable
// is "Contents/MacOS/<CFBundleExecutable>", started detached with an argument list (never through a
// shell line).
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens the application with the default configuration, not waiting for it. False when the bundle
    // has no executable or it could not be started.
    virtual bool openApplication(const QString& appPath) = 0;

    static Workspace& shared();
    // Installs `service` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(Workspace* service);
};

class ProcessWorkspace final : public Workspace {
public:
    bool openApplication(const QString& appPath) override;
};

// For tests: records what was opened.
class FakeWorkspace final : public Workspace {
public:
    bool openApplication(const QString& appPath) override {
        opened << appPath;
        return true;
    }
    QStringList opened;
};

} // namespace quelm
