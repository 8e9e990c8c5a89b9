#include "platform/FeatureModule.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <map>
#include <string>

#ifndef QUELM_MODULE_DIR
#error "QUELM_MODULE_DIR names the build's module folder"
#endif

namespace quelm::FeatureModule {

namespace {

// A module once asked for: loaded, or the reason it could not be.
struct Module {
    QLibrary* library = nullptr; // never unloaded
    QString error;
};

QMutex g_mutex;

// The modules by name, under g_mutex. Never destroyed: a module's library stays reachable (and loaded)
// until the process ends.
std::map<std::string, Module>& modules() {
    static auto* byName = new std::map<std::string, Module>;
    return *byName;
}

Module load(const QString& name) {
    const QString file = fileName(name);
    QStringList tried;
    for (const QString& folder : folders()) {
        const QString path = folder + QLatin1Char('/') + file;
        if (!QFileInfo::exists(path)) {
            tried << folder;
            continue;
        }
        auto* library = new QLibrary(path);
        if (library->load()) return {library, {}};
        // Present but not loadable (a system library it needs is missing): that is the reason to give.
        Module failed{nullptr, QStringLiteral("%1 could not be loaded: %2").arg(file, library->errorString())};
        delete library;
        return failed;
    }
    return {nullptr, QStringLiteral("%1 is in none of the folders %2").arg(file, tried.join(QStringLiteral(", ")))};
}

} // namespace

QString fileName(const QString& name) { return QStringLiteral("libquelm_%1.so").arg(name); }

QStringList folders() {
    QStringList out;
    // The program's own path (the kernel's, so it holds wherever the program was started from).
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty()) out << QFileInfo(program).absolutePath() + QStringLiteral("/modules");
    const QString built = QDir::cleanPath(QStringLiteral(QUELM_MODULE_DIR));
    if (!out.contains(built)) out << built;
    return out;
}

QFunctionPointer resolve(const char* name, const char* function, QString* error) {
    QMutexLocker lock(&g_mutex);
    auto it = modules().find(name);
    if (it == modules().end()) {
        it = modules().emplace(name, load(QString::fromUtf8(name))).first;
        if (!it->second.library) Log::system(QStringLiteral("a feature module is missing: %1").arg(it->second.error));
    }
    const Module& module = it->second;
    if (!module.library) {
        if (error) *error = module.error;
        return nullptr;
    }
    const QFunctionPointer address = module.library->resolve(function);
    if (!address && error)
        *error =
            QStringLiteral("%1 has no function %2").arg(fileName(QString::fromUtf8(name)), QString::fromUtf8(function));
    return address;
}

} // namespace quelm::FeatureModule
