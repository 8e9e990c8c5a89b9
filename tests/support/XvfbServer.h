#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

namespace quelm::test {

// A private Xvfb on a display number it picks itself (-displayfd), optionally with a window manager,
// stopped at the end. It does not reset when its last client leaves, or the next test could find it
// briefly refusing connections. When something is missing or does not start, name() is empty and why()
// says what, for GTEST_SKIP().
class XvfbServer {
public:
    // One screen of `screen` ("WIDTHxHEIGHTxDEPTH").
    explicit XvfbServer(const char* screen = "640x480x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    QString name() const { return name_; }
    const char* why() const { return why_.constData(); }
    // The system environment with DISPLAY set to this server.
    QProcessEnvironment environment() const;

    // Starts `program` (looked up on PATH) as the window manager and waits until it manages windows.
    // False, with the server marked unusable, when it is missing or does not get that far.
    bool startWindowManager(const QString& program, const QStringList& arguments = {});
    // Marks the server unusable for the reason given.
    void fail(const QByteArray& why);
    // Ends the server at once (SIGKILL), as a crashed X server or a log-out ends it for its clients.
    void kill();

private:
    bool windowManagerRunning() const;
    bool windowManagerManages() const;

    pid_t pid_ = -1;
    QString name_;
    QByteArray why_;
    QTemporaryDir wmHome_; // the window manager's home: it reads and writes its files there, never in ours
    QProcess wm_;
};

} // namespace quelm::test
