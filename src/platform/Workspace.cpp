#include "platform/Workspace.h"

#include "platform/AppBundle.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <atomic>

namespace quelm {

namespace {

std::atomic<Workspace*> g_override{nullptr};

// Runs `fn` on the main thread at the next turn of its event loop (at once without an application
// object, so nothing is lost).
void later(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

QString bundleFileStem(const QString& path) {
    QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    if (name.endsWith(QLatin1String(".app"))) name.chop(4);
    return name;
}

} // namespace

Workspace::~Workspace() = default;

Workspace& Workspace::shared() {
    if (Workspace* w = g_override.load()) return *w;
    static SystemWorkspace* real = new SystemWorkspace();
    return *real;
}

void Workspace::setShared(Workspace* workspace) { g_override.store(workspace); }

// ---- System workspace --------------------------------------------------------------------------------

std::optional<LaunchedApplication> SystemWorkspace::start(const QString& appPath, const QStringList& arguments,
                                                          const std::optional<QMap<QString, QString>>& environment,
                                                          QString* error) {
    auto fail = [&](const QString& why) -> std::optional<LaunchedApplication> {
        if (error) *error = why;
        return std::nullopt;
    };
    LaunchedApplication app;
    QString program;
    const QFileInfo target(appPath);
    if (target.isDir()) {
        const auto info = appbundle::read(appPath);
        if (!info) return fail(QStringLiteral("no readable Contents/Info.plist"));
        const QString executable = info->executable.value_or(QString());
        // The name must be one entry of Contents/MacOS: no folders, no way out of the bundle.
        if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable == QLatin1String(".") ||
            executable == QLatin1String(".."))
            return fail(QStringLiteral("no usable CFBundleExecutable"));
        program = appPath + QStringLiteral("/Contents/MacOS/") + executable;
        app.bundleIdentifier = info->identifier;
        app.bundlePath = appPath;
        app.name = info->displayName.value_or(info->name.value_or(bundleFileStem(appPath)));
    } else if (target.isFile()) {
        program = appPath; // a bare executable is started itself
        app.name = target.fileName();
    } else {
        return fail(QStringLiteral("not found"));
    }
    const QFileInfo programInfo(program);
    if (!programInfo.isFile() || !programInfo.isExecutable()) return fail(QStringLiteral("the executable is missing or not executable"));

    QProcess process;
    process.setProgram(programInfo.absoluteFilePath());
    process.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (environment)
        for (auto it = environment->constBegin(); it != environment->constEnd(); ++it) env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::rootPath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) return fail(process.errorString());
    app.processIdentifier = pid;
    return app;
}

void SystemWorkspace::openApplication(const QString& appPath, const OpenConfiguration& configuration,
                                      OpenCompletion completion) {
    auto app = start(appPath, configuration.arguments, configuration.environment);
    later([completion = std::move(completion), app]() {
        if (completion) completion(app);
    });
}

void SystemWorkspace::openDocument(const QString& documentPath, const QString& appPath,
                                   const OpenConfiguration& configuration, OpenCompletion completion) {
    QStringList arguments = configuration.arguments;
    arguments.append(documentPath);
    auto app = start(appPath, arguments, configuration.environment);
    later([completion = std::move(completion), app]() {
        if (completion) completion(app);
    });
}

QStringList SystemWorkspace::applicationPaths(const QString& bundleIdentifier) {
    if (bundleIdentifier.isEmpty()) return {};
    QStringList candidates;
    for (const QString& folder : appbundle::applicationFolders()) {
        candidates += appbundle::listApplications(folder);
        // One level of subfolders (an "Emulators" folder inside the application folder).
        const QDir dir(folder);
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (!sub.suffix().isEmpty()) continue;
            candidates += appbundle::listApplications(sub.filePath());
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
        const auto info = appbundle::read(clean);
        if (info && info->identifier == bundleIdentifier) out.append(clean);
    }
    return out;
}

int SystemWorkspace::screenCount() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1;
    return static_cast<int>(QGuiApplication::screens().size());
}

// ---- Fake workspace ------------------------------------------------------------------------------------

void FakeWorkspace::answer(const QString& appPath, OpenCompletion completion) {
    std::optional<LaunchedApplication> app;
    if (!failOpens) {
        LaunchedApplication a;
        a.processIdentifier = nextProcessIdentifier++;
        a.bundlePath = appPath;
        a.name = bundleFileStem(appPath);
        for (auto it = registry.constBegin(); it != registry.constEnd(); ++it)
            if (it->contains(appPath)) a.bundleIdentifier = it.key();
        app = a;
    }
    auto run = [completion = std::move(completion), app]() {
        if (completion) completion(app);
    };
    if (holdCompletions)
        pending_.append(std::move(run));
    else
        later(std::move(run));
}

void FakeWorkspace::openApplication(const QString& appPath, const OpenConfiguration& configuration,
                                    OpenCompletion completion) {
    opens.append({appPath, std::nullopt, configuration});
    answer(appPath, std::move(completion));
}

void FakeWorkspace::openDocument(const QString& documentPath, const QString& appPath,
                                 const OpenConfiguration& configuration, OpenCompletion completion) {
    opens.append({appPath, documentPath, configuration});
    answer(appPath, std::move(completion));
}

int FakeWorkspace::finishPending() {
    const auto pending = std::exchange(pending_, {});
    for (const auto& run : pending) run();
    return static_cast<int>(pending.size());
}

} // namespace quelm
