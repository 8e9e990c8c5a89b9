#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace quelm::test {

// The configuration of a private D-Bus session bus that listens in `socketDir` and lets every client
// own, send and watch anything (the tests' own bus, never the session's): for dbus-daemon's
// --config-file.
QByteArray privateSessionBusConfig(const QString& socketDir);

// A private D-Bus session bus with the desktop's accessibility bus on it (at-spi2-core's launcher, which
// starts the accessibility bus and its registry), for tests that reach programs through AT-SPI: never
// the session's own. Everything it started is ended with it. When something is missing or does not
// start, sessionAddress() is empty and why() says what, for GTEST_SKIP().
class AccessibilityBus {
public:
    // `base`: the environment the launcher runs in (a private X server's, so that it names the bus on
    // that display and no other).
    explicit AccessibilityBus(const QProcessEnvironment& base);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    QString sessionAddress() const { return sessionAddress_; }
    // The accessibility bus's own address, for a client in this process (libatspi reads it from
    // AT_SPI_BUS_ADDRESS).
    QString address() const { return address_; }
    const char* why() const { return why_.constData(); }
    // `base` with this session bus in place (for programs started on it: they ask it for the
    // accessibility bus as they would in a desktop session).
    QProcessEnvironment environment(QProcessEnvironment base) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess launcher_;
    QString sessionAddress_;
    QString address_;
    QByteArray why_;
};

} // namespace quelm::test
