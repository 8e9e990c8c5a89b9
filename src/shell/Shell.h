#pragma once

#include "platform/ServiceReplacement.h"
#include "shell/DependencyChecker.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace quelm {

// The search-path prefix put in front of every command that `run` hands to the login shell.
QString loginShellPrefix();

// Whether `path` is a file this user may run.
bool isExecutableFile(const QString& path);

// One finished command: its exit status (-1 when it could not be started) and its standard output and
// standard error in one text, in the order the process wrote them.
struct ShellResult {
    int status = 0;
    QString output;
    bool operator==(const ShellResult&) const = default;
};

// Quotes a value for a shell command line: single quotes around it, every single quote inside written
// as '\'' (close the quote, an escaped quote, open again). Every path, name or argument the program puts
// into a shell line or a script goes through this; callers that can pass an argument list to a process
// do that instead.
QString shellQuoted(const QString& value);

// `value` as one shell word (shellQuoted); NUL cannot pass through a shell and is dropped.
QString shellWord(QString value);

// A value as it may be shown in a terminal: without control characters (C0, DEL and C1), so that text
// from outside (a release tag, a file name) cannot move the cursor, clear the screen, set the title or
// write lines of its own.
QString terminalSafe(const QString& value);

// Runs one command line and waits for it. Every command the program hands to a shell goes through the
// shared runner, so a test can answer commands from a table instead of starting shells.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs the command line (the caller quotes its own arguments) and waits for its end. May be called
    // from any thread at once.
    virtual ShellResult run(const QString& command) = 0;

    // The process-wide runner (the login shell unless a test installed another).
    static CommandRunner& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<CommandRunner> replacement;
};

// The real runner: "/bin/sh" "-lc" with the search-path prefix before the command, both output
// streams in one pipe, read to its end; no time-out.
class LoginShellRunner final : public CommandRunner {
public:
    ShellResult run(const QString& command) override;
};

// Runs one command line through the shared runner and waits for it; blocks the calling thread until
// the command ends. The caller quotes its own arguments.
ShellResult runLoginShell(const QString& command);

// The asynchronous form: `runLoginShell` off the main thread, its result handed to `then` on
// `context`'s thread (never when `context` is gone first). Never fails: a shell that cannot be started
// gives status -1 and the system's description of the error.
void run(QObject* context, const QString& command, std::function<void(ShellResult)> then);

// The interpreter the native Switch build uses: "python3" until a python search has chosen one.
// Safe to read and write from any thread.
QString chosenPython();
void setChosenPython(const QString& path);

// What `findPython3` answers: the interpreter and what it still lacks (empty when it is ready).
struct PythonChoice {
    QString path;
    QStringList problems;
    bool operator==(const PythonChoice&) const = default;
};

// The fixed interpreter candidates, tried after the private interpreter and the login shell's python3.
QStringList fixedPythonCandidates();

// Picks a python3 of version 3.12 or newer with every requirement satisfied: the private interpreter
// first, then the login shell's python3, then `fixedCandidates`; when none is ready, the private
// interpreter with what it lacks. Runs off the main thread, stores its choice in `chosenPython` and
// hands it to `then` on `context`'s thread (never when `context` is gone first).
// `floor` is the oldest Python accepted.
void findPython3(QObject* context, const QStringList& requirements, std::function<void(PythonChoice)> then,
                 const QStringList& fixedCandidates = fixedPythonCandidates(), PythonFloor floor = {});
// The search itself, on the calling thread (blocks while it runs the interpreters).
PythonChoice findPython3Now(const QStringList& requirements,
                            const QStringList& fixedCandidates = fixedPythonCandidates(), PythonFloor floor = {});

// Writes `terminalScript(script)` into "<name>.sh" in the support folder (atomically, mode 0755,
// replacing an earlier file) and opens it in a terminal, so `script` is plain POSIX sh (dash runs it).
// Answers none once a terminal was asked to run it; else what went wrong, in the user's words
// (translated), also written to the system log. A name that is not a plain file name (empty, with a
// slash, or starting with a dot) is refused.
std::optional<QString> runInTerminal(const QString& script, const QString& name);
// The file `runInTerminal` writes: "#!/bin/sh", then lines that make the script, run in a terminal,
// ask (in the user's language) for Return when it ends (however it ends) and wait for it, so a terminal that closes with it leaves its last lines
// readable, then `script`.
QString terminalScript(const QString& script);
// The path `runInTerminal` writes for a name.
QString terminalScriptPath(const QString& name);

} // namespace quelm
