#pragma once

#include <QString>
#include <QStringList>

namespace quelm::FeatureModule {

// The program's feature modules (modules/ModuleEntryPoints.h): libquelm_<name>.so, looked for in the
// folder "modules" beside the running program, then in the module folder of the build that made it.
// A module is loaded the first time one of its functions is asked for, once per process, and stays
// loaded; a module that cannot be loaded is not tried again (and is logged once). Any thread.

// The address of `function` in module `name`; null when the module cannot be loaded or has no such
// function, with the reason in `error` (naming the module, or the function).
QFunctionPointer resolve(const char* name, const char* function, QString* error = nullptr);

// The same, as a pointer to the function type the module declares.
template <typename Function>
Function* function(const char* name, const char* function, QString* error = nullptr) {
    return reinterpret_cast<Function*>(resolve(name, function, error));
}

// The file name of module `name` ("libquelm_<name>.so").
QString fileName(const QString& name);
// The folders a module is looked for in, in order.
QStringList folders();

} // namespace quelm::FeatureModule
