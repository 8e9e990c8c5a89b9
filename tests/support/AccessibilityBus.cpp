#include "support/AccessibilityBus.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

namespace quelm::test {

namespace {

const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// A session bus that starts nothing on demand: whatever the test needs, it starts itself.
const char* const kSessionConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Starts `process` as the leader of a process group of its own, so that it goes with all it started.
void startInOwnGroup(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
}

void endGroup(std::unique_ptr<QProcess>& process) {
    if (!process) return;
    const qint64 pid = process->processId();
    if (pid > 0) {
        ::kill(-pid_t(pid), SIGTERM);
        if (!process->waitForFinished(5000)) {
            ::kill(-pid_t(pid), SIGKILL);
            process->waitForFinished(5000);
        }
        // What the group leader started may outlive it: the group goes as a whole.
        ::kill(-pid_t(pid), SIGKILL);
    }
    process.reset();
}

} // namespace

AccessibilityBus::AccessibilityBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() && !fail("dbus-daemon is not installed")) return;
    if (!QFile::exists(kLauncher) && !fail("at-spi2-core's bus launcher is not installed")) return;
    if (!dir_.isValid() && !fail("no temporary folder")) return;
    const QString config = writeFile(dir_.path() + QStringLiteral("/session.conf"), kSessionConfig);

    sessionBus_ = std::make_unique<QProcess>();
    sessionBus_->setProcessChannelMode(QProcess::SeparateChannels);
    startInOwnGroup(*sessionBus_, daemon,
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1"), QStringLiteral("--nopidfile")});
    if (!sessionBus_->waitForStarted(10000)) {
        fail("the session bus did not start");
        return;
    }
    QByteArray line;
    waitUntil(
        [&] {
            line += sessionBus_->readAllStandardOutput();
            return line.contains('\n') || sessionBus_->state() == QProcess::NotRunning;
        },
        30000);
    session_ = QString::fromUtf8(line).trimmed();
    if (session_.isEmpty()) {
        fail("the session bus gave no address: " + sessionBus_->readAllStandardError());
        return;
    }

    launcher_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // The launcher puts its bus's socket under the runtime folder (else under the home folder's cache):
    // the test's own folder.
    QDir().mkpath(dir_.path() + QStringLiteral("/run"));
    QFile::setPermissions(dir_.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + QStringLiteral("/run"));
    launcher_->setProcessEnvironment(environment);
    launcher_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startInOwnGroup(*launcher_, kLauncher, {QStringLiteral("--launch-immediately")});
    if (!launcher_->waitForStarted(10000)) {
        fail("the accessibility bus launcher did not start");
        return;
    }

    // The launcher answers on the session bus once its own bus runs.
    const QString connectionName = QStringLiteral("quelm-test-session-") + QString::number(quintptr(this));
    {
        QDBusConnection bus = QDBusConnection::connectToBus(session_, connectionName);
        waitUntil(
            [&] {
                if (launcher_->state() == QProcess::NotRunning) return true;
                QDBusMessage call =
                    QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                   QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
                const QDBusReply<QString> reply = bus.call(call, QDBus::Block, 2000);
                if (reply.isValid()) address_ = reply.value();
                return !address_.isEmpty();
            },
            60000);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (address_.isEmpty()) fail("the accessibility bus launcher gave no address");
}

AccessibilityBus::~AccessibilityBus() {
    endGroup(launcher_);
    endGroup(sessionBus_);
}

bool AccessibilityBus::fail(const QByteArray& why) {
    why_ = why;
    address_.clear();
    return false;
}

QProcessEnvironment AccessibilityBus::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
    base.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), address_);
    return base;
}

} // namespace quelm::test
