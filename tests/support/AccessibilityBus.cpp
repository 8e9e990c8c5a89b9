/*
 * Starts a private dbus-daemon from a configuration it writes into a temporary directory, then
 * starts at-spi2-core's bus launcher against that bus. It asks the bus over and over until the
 * launcher hands out the accessibility bus's address. Each stage sets why_ before it tries, so an
 * early return leaves the stage that failed. Only full success clears why_ and fills both
 * addresses. The destructor ends the launcher and then the daemon, each as a whole process group.
 * environment() repeats, for programs started later, the settings the launcher was given.
 */
#include "support/AccessibilityBus.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

namespace quelm::test {

namespace {

// Each process this fixture starts leads a process group of its own, so that it ends with whatever it
// started in turn (the accessibility bus's daemon and registry).
void startInOwnGroup(QProcess& process) {
    // setpgid(0, 0) runs in the child between fork and exec and makes the child's pid its group
    // id, so endGroup can signal -pid and reach every descendant too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void endGroup(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    const qint64 pid = process.processId();
    // The pid > 1 guard keeps kill away from 0 and -1, which would signal the caller's own group
    // or every process; the negative pid addresses the whole group.
    if (pid > 1) ::kill(pid_t(-pid), SIGTERM);
    // The group gets five seconds to end on SIGTERM before SIGKILL and a second wait.
    if (!process.waitForFinished(5000)) {
        if (pid > 1) ::kill(pid_t(-pid), SIGKILL);
        process.waitForFinished();
    }
    if (pid > 1) ::kill(pid_t(-pid), SIGKILL); // what it started and left behind
}

} // namespace

// dbus-daemon creates a uniquely named socket in socketDir and prints its full address, which the
// constructor reads back from standard output.
QByteArray privateSessionBusConfig(const QString& socketDir) {
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(socketDir)
        .toUtf8();
}

AccessibilityBus::AccessibilityBus(const QProcessEnvironment& base) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QString launcher;
    // There is no break, so if both paths are executable the later one is used.
    for (const QString& candidate : {QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                     QStringLiteral("/usr/lib/at-spi2-core/at-spi-bus-launcher")})
        if (QFileInfo(candidate).isExecutable()) launcher = candidate;
    if (daemon.isEmpty() || launcher.isEmpty()) {
        why_ = "dbus-daemon or at-spi2-core's bus launcher is not installed";
        return;
    }
    // An early return from here on leaves this reason and empty addresses.
    why_ = "the private session bus did not start";
    const QString config = dir_.filePath(QStringLiteral("session.conf"));
    writeFile(config, privateSessionBusConfig(dir_.path()));
    startInOwnGroup(daemon_);
    // --nofork keeps the daemon itself as the QProcess child, so its group can be ended;
    // --print-address=1 writes the address to standard output.
    daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(30000)) return;
    // A loaded machine may take its time: the first line is the address.
    waitUntil([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }, 60000);
    // If the daemon exited without a line, this is empty and the constructor gives up.
    const QString address = QString::fromUtf8(daemon_.readLine().trimmed());
    if (address.isEmpty()) return;

    why_ = "the accessibility bus did not start";
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Owner-only (0700), as the XDG base directory spec asks of a runtime directory.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Without this an inherited accessibility bus address from the surrounding session would be
    // used instead of the launcher's.
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    launcher_.setProcessEnvironment(env);
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startInOwnGroup(launcher_);
    launcher_.start(launcher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
    if (!launcher_.waitForStarted()) return;

    // The launcher is there once the session bus hands out the accessibility bus's address.
    const QString name = QStringLiteral("accessibility-bus-probe-%1").arg(quintptr(this));
    QString busAddress;
    waitUntil(
        [&] {
            // Returning true stops waiting on a dead launcher; busAddress stays empty and the next
            // check returns.
            if (launcher_.state() == QProcess::NotRunning) return true;
            QDBusConnection session = QDBusConnection::connectToBus(address, name);
            const QDBusMessage reply = session.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                QDBus::Block, 2000);
            QDBusConnection::disconnectFromBus(name);
            // An error reply, such as the name not yet being owned, leaves busAddress empty, so
            // the wait tries again with a fresh connection.
            if (reply.type() == QDBusMessage::ReplyMessage) busAddress = reply.arguments().value(0).toString();
            return !busAddress.isEmpty();
        },
        60000);
    if (busAddress.isEmpty()) return;
    address_ = busAddress;
    sessionAddress_ = address;
    why_.clear();
}

AccessibilityBus::~AccessibilityBus() {
    // The launcher's group is ended before the daemon's, the reverse of the order they were
    // started in.
    endGroup(launcher_);
    endGroup(daemon_);
}

// The same three changes the constructor made for the launcher; after a failed start the session
// address is empty.
QProcessEnvironment AccessibilityBus::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress_);
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    base.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    return base;
}

} // namespace quelm::test
