#include "support/TestSupport.h"

#include "platform/UserDefaults.h"
#include "support/ScopedService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>

namespace quelm::test {

namespace {
constexpr int kLookAgainMs = 5;
} // namespace

TempHome::TempHome()
    : oldHome_(qgetenv("HOME")) {
    qputenv("HOME", QFile::encodeName(dir_.path()));
    // The XDG folders default to places under the temporary home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        if (qEnvironmentVariableIsSet(name)) oldXdg_.insert(QByteArray(name), qgetenv(name));
        qunsetenv(name);
    }
    settings_ = std::make_unique<UserDefaults>(QString::fromLatin1(UserDefaults::kIdentifier));
    settingsInPlace_ = std::make_unique<ScopedService<UserDefaults>>(*settings_);
}

TempHome::~TempHome() {
    qputenv("HOME", oldHome_);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        if (oldXdg_.contains(QByteArray(name)))
            qputenv(name, oldXdg_.value(QByteArray(name)));
        else
            qunsetenv(name);
    }
}

QString writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(data);
    return path;
}

QString writeDatedFile(const QString& path, const QByteArray& data, const QDateTime& modified) {
    if (writeFile(path, data).isEmpty()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(modified, QFileDevice::FileModificationTime)) return {};
    return path;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

std::unique_ptr<QMimeData> filesDrag(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

QString outputRoot(); // made by the build beside the other paths

QString outputDir() {
    const QString dir = outputRoot();
    QDir().mkpath(dir);
    return dir;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        if (done()) break;
        // Sleep in the event loop until something arrives, looking again at least every few
        // milliseconds for what changes without an event (another process, another thread): a
        // spinning wait would take the processor from the very work it waits for.
        QEventLoop idle;
        QTimer::singleShot(kLookAgainMs, &idle, &QEventLoop::quit);
        idle.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::optional<QString> waitForLine(QProcess& process, const QString& prefix, int timeoutMs, QStringList* seen) {
    std::optional<QString> found;
    waitUntil(
        [&] {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (seen) seen->append(line);
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QString badEnd(const QProcess& process) {
    if (process.state() != QProcess::NotRunning) return {};
    if (process.exitStatus() == QProcess::CrashExit) {
        // For a process a signal ended, the exit code is that signal.
        const int signal = process.exitCode();
        if (signal == SIGTERM || signal == SIGKILL) return {};
        return QStringLiteral("%1 crashed (signal %2)").arg(process.program()).arg(signal);
    }
    if (process.exitCode() == kSanitizerExitCode)
        return QStringLiteral("%1 ended with a sanitizer's report (see its output above)").arg(process.program());
    return {};
}

char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray text = stat.readAll();
    // The command name is in parentheses and may hold spaces; the state follows it.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
}

} // namespace quelm::test
