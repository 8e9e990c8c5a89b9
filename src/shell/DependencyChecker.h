#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The build tools' checker: the pieces the python search (`findPython3`) needs, so they live beside
// it: the private interpreter, the requirement names and the module check. The native Switch build's
// own checks build on these.
class DependencyChecker {
public:
    // "bin/python3" inside "Library/Application Support/VuzedEza/python" under the home folder.
    static QString privatePython();
    // The distribution name of each requirement line (the leading run of letters, digits, "_", "." and
    // "-"); lines without one are dropped.
    static QStringList requirementNames(const QStringList& lines);
    // Runs the module check with an interpreter (blocks the calling thread): none when the interpreter
    // could not run it or answered something else than a JSON list of texts; otherwise what is missing
    // ("Python 3.12+", bare names, or names with their unmet conditions).
    static std::optional<QStringList> checkModulesNow(const QString& interpreter, const QStringList& lines);
    // The check program the interpreter runs.
    static QString checkProgram();
};

} // namespace quelm
