#include "platform/Workspace.h"

#include "platform/AppBundle.h"

#include <QFileInfo>
#include <QProcess>

namespace quelm {

namespace {
Workspace* installed = nullptr;
}

Workspace& Workspace::shared() {
    if (installed)
        return *installed;
    static ProcessWorkspace real;
    return real;
}

void Workspace::setShared(Workspace* service) { installed = service; }

bool ProcessWorkspace::openApplication(const QString& appPath) {
    const auto info = appbundle::read(appPath);
    if (!info || !info->executable || info->executable->isEmpty() || info->executable->contains(QLatin1Char('/')))
        return false;
    const QString program = appPath + QStringLiteral("/Contents/MacOS/") + *info->executable;
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, {}, appPath);
}

} // namespace quelm
