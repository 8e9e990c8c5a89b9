#include "shell/Shell.h"

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TerminalLauncher.h"
#include "platform/TextFormat.h"
#include "platform/UserAccount.h"
#include "shell/DependencyChecker.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSet>

namespace quelm {

namespace {

QMutex g_pythonMutex;
QString g_chosenPython = QStringLiteral("python3");

} // namespace

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString loginShellPrefix() {
    return QStringLiteral(
        "export PATH=\"/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:$HOME/.dotnet/tools:$PATH\"; ");
}

QString shellQuoted(const QString& value) {
    QString inner = value;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString shellWord(QString value) {
    value.remove(QChar(0));
    return shellQuoted(value);
}

QString terminalSafe(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) continue;
        out += c;
    }
    return out;
}

CommandRunner& CommandRunner::shared() {
    static LoginShellRunner loginShell;
    if (CommandRunner* r = replacement.get()) return *r;
    return loginShell;
}

ShellResult runLoginShell(const QString& command) { return CommandRunner::shared().run(command); }

ShellResult LoginShellRunner::run(const QString& command) {
    // An argument cannot carry a NUL character: the command would be cut short at it and run as some
    // other text, so it is refused instead.
    if (command.contains(QChar(0))) return {-1, QStringLiteral("The command holds a NUL character and was not run.")};
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-lc"), loginShellPrefix() + command});
    // One pipe for both streams, so their texts keep the order in which the process wrote them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) return {-1, process.errorString()};
    process.closeWriteChannel();
    // Reads the pipe to its end while waiting for the exit.
    process.waitForFinished(-1);
    const QByteArray bytes = process.readAll();
    return {process.exitCode(), QString::fromUtf8(bytes)};
}

void run(QObject* context, const QString& command, std::function<void(ShellResult)> then) {
    runInBackground(
        context, [command] { return runLoginShell(command); }, std::move(then));
}

QString chosenPython() {
    QMutexLocker lock(&g_pythonMutex);
    return g_chosenPython;
}

void setChosenPython(const QString& path) {
    QMutexLocker lock(&g_pythonMutex);
    g_chosenPython = path;
}

QStringList fixedPythonCandidates() {
    static const QStringList candidates = {
        QStringLiteral("/opt/homebrew/opt/python@3.14/bin/python3.14"),
        QStringLiteral("/opt/homebrew/bin/python3.14"),
        QStringLiteral("/opt/homebrew/bin/python3"),
        QStringLiteral("/opt/homebrew/opt/python@3.13/bin/python3.13"),
        QStringLiteral("/opt/homebrew/opt/python@3.12/bin/python3.12"),
        QStringLiteral("/usr/local/bin/python3"),
    };
    return candidates;
}

PythonChoice findPython3Now(const QStringList& requirements, const QStringList& fixedCandidates, PythonFloor floor) {
    const QString privatePython = DependencyChecker::privatePython();
    QStringList candidates{privatePython};

    // The python3 an interactive shell of the user's own login shell finds; only the last line counts
    // (start-up messages may come first) and only when it is a path.
    const ShellResult lookup = runLoginShell(shellQuoted(UserAccount::shared().loginShell()) +
                                             QStringLiteral(" -ic 'command -v python3' 2>/dev/null"));
    QStringList lines = lookup.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1Char('/'))) candidates << lines.last();
    candidates << fixedCandidates;

    QSet<QString> checked;
    std::optional<QStringList> fallback;
    for (const QString& path : candidates) {
        if (checked.contains(path) || !isExecutableFile(path)) continue;
        checked.insert(path);
        const std::optional<QStringList> problems = DependencyChecker::checkModulesNow(path, requirements, floor);
        if (!problems) continue;
        if (problems->isEmpty()) {
            setChosenPython(path);
            return {path, {}};
        }
        if (path == privatePython) fallback = *problems;
    }
    setChosenPython(privatePython);
    if (fallback) return {privatePython, *fallback};
    return {privatePython, QStringList{floor.label()} + DependencyChecker::requirementNames(requirements)};
}

void findPython3(QObject* context, const QStringList& requirements, std::function<void(PythonChoice)> then,
                 const QStringList& fixedCandidates, PythonFloor floor) {
    runInBackground(
        context,
        [requirements, fixedCandidates, floor] { return findPython3Now(requirements, fixedCandidates, floor); },
        std::move(then));
}

QString terminalScriptPath(const QString& name) {
    // A shell script, named as this system names one.
    return Files::supportFolder() + QLatin1Char('/') + name + QStringLiteral(".sh");
}

QString terminalScript(const QString& script) {
    // Only when a person can answer: run from another program, the script ends at once. The request is
    // in the user's language, quoted as one word whatever it holds.
    return QStringLiteral("#!/bin/sh\nquelm_close=") +
           shellQuoted(localized(QStringLiteral("Press Return to close this window."))) +
           QStringLiteral("\ntrap 'if [ -t 0 ]; then printf \"\\n%s\" \"$quelm_close\"; read -r _; fi' EXIT\n") +
           script;
}

std::optional<QString> runInTerminal(const QString& script, const QString& name) {
    const auto notWritten = [](const QString& why) {
        return format(localized(QStringLiteral("Quelm couldn't write the script to run: %@")), why);
    };
    // The name becomes a file name in the support folder; anything that could point elsewhere is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) ||
        name.contains(QChar(0))) {
        Log::system(QStringLiteral("Quelm: could not write ") + name + QStringLiteral(": not a plain file name"));
        return notWritten(name);
    }
    Files::makeFolder(Files::supportFolder());
    const QString path = terminalScriptPath(name);
    QString error;
    if (!Files::atomicWrite(path, terminalScript(script).toUtf8(), &error, 0755)) {
        Log::system(QStringLiteral("Quelm: could not write ") + name + QStringLiteral(": ") + error);
        return notWritten(error);
    }
    if (const std::optional<QString> problem = TerminalLauncher::shared().open(path)) {
        Log::system(QStringLiteral("Quelm: could not open ") + name + QStringLiteral(" in a terminal: ") + *problem);
        return format(localized(QStringLiteral("Quelm found no terminal program to run this in. Install one "
                                               "(GNOME Terminal, Konsole or xterm, for example), or run it "
                                               "yourself: %@")),
                      path);
    }
    return std::nullopt;
}

} // namespace quelm
