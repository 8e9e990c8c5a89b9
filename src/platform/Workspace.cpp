#include "platform/Workspace.h"

#include "platform/AppBundle.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

namespace quelm {

namespace {

// Runs a completion at a later turn of the main loop, queued on the running-applications service like
// the completion of every application it starts (at once without an application object, so nothing is
// lost).
void later(std::function<void()> fn) {
    if (!QCoreApplication::instance()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(&RunningApplications::shared(), std::move(fn), Qt::QueuedConnection);
}

} // namespace

Workspace::~Workspace() = default;

Workspace& Workspace::shared() {
    if (Workspace* w = replacement.get()) return *w;
    static SystemWorkspace* real = new SystemWorkspace();
    return *real;
}

bool Workspace::openApplication(const QString& appPath) {
    if (!canOpen(appPath)) return false;
    openApplication(appPath, OpenConfiguration{}, nullptr);
    return true;
}

// ---- System workspace --------------------------------------------------------------------------------

namespace {
void startApplication(const QString& appPath, QStringList arguments, const OpenConfiguration& configuration,
                      Workspace::OpenCompletion completion) {
    const QMap<QString, QString> environment = configuration.environment.value_or(QMap<QString, QString>());
    auto done = [completion = std::move(completion)](RunningApp app) {
        if (completion) completion(std::move(app));
    };
    const QFileInfo target(appPath);
    if (target.isFile()) {
        // A bare executable is started itself.
        RunningApplications::OpenRequest request;
        request.executable = target.absoluteFilePath();
        request.arguments = std::move(arguments);
        request.environment = environment;
        request.name = configuration.name.isEmpty() ? target.fileName() : configuration.name;
        request.bundleIdentifier = configuration.identifier;
        request.workingDirectory = configuration.workingDirectory;
        if (!target.isExecutable()) {
            later([done]() { done(nullptr); });
            return;
        }
        RunningApplications::shared().open(std::move(request), std::move(done));
        return;
    }
    if (!target.isDir()) {
        later([done]() { done(nullptr); });
        return;
    }
    RunningApplications::shared().openBundle(appPath, std::move(arguments), environment, std::move(done),
                                             configuration.workingDirectory);
}

} // namespace

void SystemWorkspace::openApplication(const QString& appPath, const OpenConfiguration& configuration,
                                      OpenCompletion completion) {
    startApplication(appPath, configuration.arguments, configuration, std::move(completion));
}

void SystemWorkspace::openDocument(const QString& documentPath, const QString& appPath,
                                   const OpenConfiguration& configuration, OpenCompletion completion) {
    QStringList arguments = configuration.arguments;
    arguments.append(documentPath);
    startApplication(appPath, arguments, configuration, std::move(completion));
}

bool SystemWorkspace::canOpen(const QString& appPath) {
    const QFileInfo target(appPath);
    if (target.isFile()) return target.isExecutable();
    const auto info = AppBundle::read(appPath);
    if (!info) return false;
    const QString executable = info->executable.value_or(QFileInfo(appPath).completeBaseName());
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable == QLatin1String(".."))
        return false;
    const QFileInfo program(appPath + QStringLiteral("/Contents/MacOS/") + executable);
    return program.isFile() && program.isExecutable();
}

QStringList SystemWorkspace::applicationPaths(const QString& bundleIdentifier) {
    if (bundleIdentifier.isEmpty()) return {};
    QStringList candidates;
    for (const QString& folder : AppBundle::applicationFolders()) {
        candidates += AppBundle::listApplications(folder);
        // One level of subfolders (an "Emulators" folder inside the application folder).
        const QDir dir(folder);
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!sub.suffix().isEmpty()) continue;
            candidates += AppBundle::listApplications(sub.filePath());
        }
    }
    const QVariantMap settings = UserDefaults::standard().dictionaryRepresentation();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("emulatorPath.")) && it->typeId() == QMetaType::QString)
            candidates.append(it->toString());

    QStringList out;
    QSet<QString> seen;
    for (const QString& path : candidates) {
        const QString clean = QDir::cleanPath(path);
        if (seen.contains(clean)) continue;
        seen.insert(clean);
        const auto info = AppBundle::read(clean);
        if (info && info->identifier == bundleIdentifier) out.append(clean);
    }
    return out;
}

} // namespace quelm
