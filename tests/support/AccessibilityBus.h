#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace quelm::test {

// A private accessibility bus for one test, as a desktop session has it: a D-Bus session bus of its
// own (no service is started on demand), the AT-SPI bus launcher on it with its accessibility bus and
// registry. Everything started is one process group, ended when the object goes. When something is
// missing or does not start, address() is empty and why() says what, for GTEST_SKIP().
class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // The accessibility bus's address (empty when it did not start).
    const QString& address() const { return address_; }
    const QString& sessionAddress() const { return session_; }
    const char* why() const { return why_.constData(); }
    // `base` with the session bus and the accessibility bus set to these, for a program that joins them.
    QProcessEnvironment environment(QProcessEnvironment base) const;

private:
    bool fail(const QByteArray& why);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> sessionBus_;
    std::unique_ptr<QProcess> launcher_;
    QString session_;
    QString address_;
    QByteArray why_;
};

} // namespace quelm::test
