#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QMimeData>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class QProcess;

namespace quelm {
class UserDefaults;
}

namespace quelm::test {

template <class Service>
class ScopedService;

// Points HOME at a fresh temporary folder for the lifetime of the object and puts a settings store of
// its own in place of the standard one (over the temporary home, so it starts empty); restores
// everything afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    // A path under the temporary home.
    QString operator()(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QMap<QByteArray, QByteArray> oldXdg_;
    std::unique_ptr<UserDefaults> settings_;
    std::unique_ptr<ScopedService<UserDefaults>> settingsInPlace_;
};

// A fixture with a temporary home folder.
class HomeTest : public ::testing::Test {
protected:
    TempHome home;
};

// Writes a file (creating its folders); returns its path.
QString writeFile(const QString& path, const QByteArray& data);
// The same, then dates the file's last change `modified` (as a file changed at that time would be).
QString writeDatedFile(const QString& path, const QByteArray& data, const QDateTime& modified);
QByteArray readFile(const QString& path);

// What a drag of these files from a file manager carries (their file URLs).
std::unique_ptr<QMimeData> filesDrag(const QStringList& paths);

// Where tests put files for a person to look at (PNG renders of views and the like).
QString outputDir();

// The tests' source folder (tests/ of the checkout), with `relative` appended when given.
QString sourceDir();
inline QString sourcePath(const QString& relative) { return sourceDir() + QLatin1Char('/') + relative; }

// The helper programs built beside the tests: the small X11 client used as "another application", the
// guide probe, the program itself, and the library child ended by signal.
QString testWindowProgram();
QString guideProbeProgram();
QString quelmProgram();
QString libraryChildProgram();
// A Qt program with a menu "Emulation › Save State" and a closing question, for the accessibility bus.
QString accessibleEmulatorProgram();
// Prints what a problem report says of the computer and of the emulator of a game (support/ReportFacts.cpp).
QString reportFactsProgram();
// The library that holds an emulator's renames of its temporary files (support/HeldRenames.cpp).
QString heldRenamesLibrary();

// The exit code the sanitizer runs (scripts/test.sh --sanitize) give a program that ends with a report of
// AddressSanitizer, UndefinedBehaviorSanitizer or the leak checker.
inline constexpr int kSanitizerExitCode = 86;
// What was wrong with how a program a test started has ended: a signal other than the SIGTERM or SIGKILL
// a test stops it with (a crash), or a sanitizer's report. Empty when it ended well or is still running.
QString badEnd(const QProcess& process);

// Spins the Qt event loop until `done` returns true or `timeoutMs` passes (for work handed back to the
// main thread from a background task). Returns the last value of `done`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// The next line (trimmed) of `process`'s output that begins with `prefix`, waiting at most `timeoutMs`;
// the lines passed over are dropped, and every line read is added to `seen` when given.
std::optional<QString> waitForLine(QProcess& process, const QString& prefix, int timeoutMs = 20000,
                                   QStringList* seen = nullptr);

// The state letter of a process in /proc/<pid>/stat ('T' or 't' while stopped, 'S' asleep, ...); '?'
// when it cannot be read (the process is gone).
char processState(qint64 pid);

} // namespace quelm::test
