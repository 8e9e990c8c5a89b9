#include "platform/Workspace.h"

#include "platform/AppBundle.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
    postTo(&RunningApplications::shared(), std::move(fn));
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
        request.commandInput = configuration.commandInput;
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
    RunningApplications::OpenRequest request;
    request.arguments = std::move(arguments);
    request.environment = environment;
    request.workingDirectory = configuration.workingDirectory;
    request.commandInput = configuration.commandInput;
    RunningApplications::shared().openBundle(appPath, std::move(request), std::move(done));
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

// The application registry: the bundles of the application folders (and of one level of their
// extension-less subfolders) with their identifiers. A folder is listed again only when it changed, and
// the bundles of a new listing have their Info.plist read again only where it changed. Between folder
// changes a bundle's identifier is taken as it was read, and only the bundles a query answers with are
// checked again: a query after nothing moved costs a stat per folder and per answer, not a read of
// every Info.plist. (An Info.plist edited in place so that its bundle gains an identifier is seen at
// the next change of its folder; bundles are installed and updated by replacing them, which is one.)
class ApplicationRegistry {
public:
    // The bundles of the folders, in their clean form.
    QStringList candidates() {
        QStringList out;
        for (const QString& folder : AppBundle::applicationFolders()) {
            const Listing& listing = listed(folder);
            out += listing.bundles;
            for (const QString& sub : listing.subfolders) out += listed(sub).bundles;
        }
        return out;
    }

    // The bundle's identifier; `checked` reads its Info.plist's stamp first, else a known answer stands.
    std::optional<QString> identifier(const QString& bundle, bool checked) {
        const auto it = bundles_.constFind(bundle);
        if (!checked && it != bundles_.constEnd() && it->current) return it->identifier;
        const Files::ChangeStamp stamp = Files::changeStamp(bundle + QStringLiteral("/Contents/Info.plist"));
        if (it != bundles_.constEnd() && it->stamp == stamp) {
            bundles_[bundle].current = true;
            return it->identifier;
        }
        std::optional<QString> identifier;
        if (const auto info = AppBundle::read(bundle)) identifier = info->identifier;
        if (Files::isSettled(stamp))
            bundles_.insert(bundle, Bundle{stamp, identifier, true});
        else
            bundles_.remove(bundle);
        return identifier;
    }

private:
    struct Listing {
        Files::ChangeStamp stamp;
        // Whether the folder had not changed just before it was listed (else it is listed again).
        bool settled = false;
        QStringList bundles;
        QStringList subfolders;
    };
    struct Bundle {
        Files::ChangeStamp stamp;
        std::optional<QString> identifier;
        // Whether the answer was checked since its folder last changed.
        bool current = false;
    };

    const Listing& listed(const QString& folder) {
        const Files::ChangeStamp stamp = Files::changeStamp(folder);
        auto it = folders_.find(folder);
        if (it != folders_.end() && it->settled && it->stamp == stamp && stamp != Files::ChangeStamp{}) return *it;
        Listing listing;
        listing.stamp = stamp;
        listing.settled = Files::isSettled(stamp);
        // Kept in their clean form: each query compares every bundle, and cleaning them there cost most of it.
        listing.bundles = AppBundle::listApplications(folder);
        for (QString& bundle : listing.bundles) bundle = QDir::cleanPath(bundle);
        const QDir dir(folder);
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (sub.suffix().isEmpty()) listing.subfolders.append(sub.filePath());
        for (const QString& bundle : listing.bundles)
            if (const auto known = bundles_.find(bundle); known != bundles_.end()) known->current = false;
        return *folders_.insert(folder, std::move(listing));
    }

    QHash<QString, Listing> folders_;
    QHash<QString, Bundle> bundles_;
};

SystemWorkspace::SystemWorkspace()
    : registry_(std::make_unique<ApplicationRegistry>()) {}

SystemWorkspace::~SystemWorkspace() = default;

QStringList SystemWorkspace::applicationPaths(const QString& bundleIdentifier) {
    if (bundleIdentifier.isEmpty()) return {};
    const QMutexLocker lock(&registryMutex_);
    const QStringList inFolders = registry_->candidates();
    QStringList located;
    const QVariantMap settings = UserDefaults::standard().dictionaryRepresentation();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("emulatorPath.")) && it->typeId() == QMetaType::QString)
            located.append(it->toString());

    QStringList out;
    // Each path is answered for once. The folders' bundles are clean and mostly known not to match, so
    // they are checked without a set of the seen (a bundle seen again is answered as before).
    for (const QString& path : inFolders) {
        if (registry_->identifier(path, false) != bundleIdentifier) continue;
        if (!out.contains(path) && registry_->identifier(path, true) == bundleIdentifier) out.append(path);
    }
    // Located applications may live anywhere, so each is checked on every query.
    if (!located.isEmpty()) {
        QSet<QString> seen(inFolders.cbegin(), inFolders.cend());
        for (const QString& path : located) {
            const QString clean = QDir::cleanPath(path);
            if (seen.contains(clean)) continue;
            seen.insert(clean);
            if (registry_->identifier(clean, true) == bundleIdentifier) out.append(clean);
        }
    }
    return out;
}

} // namespace quelm
