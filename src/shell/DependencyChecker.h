#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// The oldest Python the build tool runs on.
struct PythonFloor {
    int major = 3;
    int minor = 12;
    // "Python 3.12+": the missing-list entry of an interpreter that is too old.
    QString label() const;
    bool operator==(const PythonFloor&) const = default;
};

// One status row of the build-tool checks.
struct DepItem {
    QString id; // fixed key: "brew", "git", "python", "tools", "dotnet", "xcode", "nxnative"
    QString label;
    std::optional<bool> ok; // unset: not known yet (never checked, or the Python is being installed)
    QString detail; // only the Python row fills it
    bool operator==(const DepItem&) const = default;
};

// The build tools a native Switch build needs, one status row each, and the program's private Python
// environment with the build tool's modules. Main thread only; every outside command runs through the
// shared `CommandRunner` off the main thread. It never reads the build store: operations that need the
// build tool's folder take it as an argument (a folder that holds the tool's build script, or none).
class DependencyChecker : public QObject {
    Q_OBJECT
public:
    // What the checker works with: the interpreters that may make the private environment, those the
    // python search tries after the private one and the login shell's, and the oldest Python accepted.
    struct Environment {
        QStringList baseCandidates = DependencyChecker::defaultBaseCandidates();
        QStringList pythonCandidates = defaultPythonCandidates();
        PythonFloor floor;
        static QStringList defaultPythonCandidates();
    };

    explicit DependencyChecker(QObject* parent = nullptr);
    explicit DependencyChecker(Environment environment, QObject* parent = nullptr);

    const QList<DepItem>& items() const { return items_; }
    std::optional<DepItem> item(const QString& id) const;
    // True while at least one refresh runs its checks.
    bool checking() const { return activeRefreshes_ > 0; }
    bool settingUpPython() const { return settingUpPython_; }
    const Environment& environment() const { return environment_; }

    // Every row present (an empty list counts as all present).
    bool allOK() const;
    // The rows known to be missing, in row order (rows not known yet are left out).
    QList<DepItem> missing() const;

    // Runs every check in row order, then, once per requirement set in this process, installs the
    // private Python when its row is missing and a base interpreter exists. `done` runs at the end.
    void refresh(const std::optional<QString>& toolFolder, std::function<void()> done = {});
    // Makes and fills the private Python with the tool's requirement lines and `extra` lines, then checks
    // again. Answers the install's error message, or none (also at once while another install runs).
    void installModules(const std::optional<QString>& toolFolder, const QStringList& extra,
                        std::function<void(std::optional<QString>)> then);
    // Writes the Terminal installer for the tools and the build tool's checkout at `destination`, opens
    // it, forgets the automatic installs tried so far and checks again. Answers why no terminal runs it.
    std::optional<QString> installEverything(const QString& destination);
    // The installer script (without the "#!/bin/sh" line that `runInTerminal` adds).
    QString installerScript(const QString& destination) const;

    // "Library/Application Support/VuzedEza/python" under the home folder, and its "bin/python3".
    static QString environmentFolder();
    static QString privatePython();
    // The interpreters that may make the private environment, in the order tried.
    static const QStringList& defaultBaseCandidates();
    // The requirement lines used whenever the build tool's own cannot be read.
    static const QStringList& builtInRequirements();
    // The build tool's requirement lines: the names after the last "-m pip install " of the first such
    // line of its "README.md"; the built-in list without a folder, a readable README or any name.
    static QStringList requirements(const std::optional<QString>& toolFolder);
    static QStringList requirementsFromReadme(const QString& text);
    // The distribution name of each requirement line (the leading run of letters, digits, "_", "." and
    // "-"); lines without one are dropped.
    static QStringList requirementNames(const QStringList& lines);
    // A command-line fragment split into words: quotes group and are dropped, spaces and tabs separate,
    // backslashes mean nothing.
    static QStringList splitShellWords(const QString& text);
    // A command's last three non-empty output lines joined with " · ".
    static QString outputTail(const QString& output);
    // The module names that a build log's "pip install " hints suggest, each once, in order.
    static QStringList modulesFromLog(const QStringList& lines);
    // The address of the build tool's git repository: the setting "nxnativeRepository", else the built-in.
    static QString repositoryAddress();

    // The check program: given a JSON list of requirement lines, prints the JSON list of what is missing.
    static QString checkProgram(PythonFloor floor = {});
    // Runs the module check with an interpreter (blocks the calling thread): none when the interpreter
    // could not run it or answered something else than a JSON list of texts; otherwise what is missing
    // (the floor's label, bare names, or names with their unmet conditions).
    static std::optional<QStringList> checkModulesNow(const QString& interpreter, const QStringList& lines,
                                                      PythonFloor floor = {});
    // The first candidate that is an executable file and runs with venv and ensurepip at the floor or
    // newer (blocks the calling thread).
    static std::optional<QString> findBasePythonNow(const QStringList& candidates, PythonFloor floor = {});

Q_SIGNALS:
    void itemsChanged();
    void checkingChanged();
    void settingUpPythonChanged();

private:
    void checkRow(int index, std::optional<QString> toolFolder, QStringList lines, std::function<void()> done);
    void finishRefresh(const std::optional<QString>& toolFolder, const QStringList& lines, std::function<void()> done);
    void setUpPython(const QStringList& lines, std::function<void(std::optional<QString>)> then);
    void setPythonDetail(const QString& detail);
    void updateItem(const QString& id, const std::function<void(DepItem&)>& change);
    void setSettingUpPython(bool on);

    Environment environment_;
    QList<DepItem> items_;
    int activeRefreshes_ = 0;
    bool settingUpPython_ = false;
    QSet<QString> autoTried_;
};

} // namespace quelm
