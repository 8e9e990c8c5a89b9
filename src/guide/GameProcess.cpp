/*
 * Acts on a running game's process from outside. It builds synthetic key strokes and posts them
 * only while the game is the active process, and asks the controller and keyboard services whether
 * input is still held. It tests descent by walking parent links in /proc. It finds this user's
 * processes by exact program name: pgrep lists candidates, processIdsFromOutput parses the ids,
 * and each id is rechecked with programName and ownedByThisUser. No state is kept between calls,
 * and terminateAction returns a closure that checks its id only when it runs.
 */
#include "guide/GameProcess.h"

#include "platform/Controllers.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace quelm {

namespace {

// keyStrokes adds each key code here when its flag below is set in `flags`: kShiftFlag adds
// kShiftKey and kCommandFlag adds kCommandKey.
constexpr std::uint16_t kShiftKey = 56;
constexpr std::uint16_t kCommandKey = 55;
constexpr std::uint64_t kShiftFlag = 0x20000;
constexpr std::uint64_t kCommandFlag = 0x100000;
constexpr double kHeldAxis = 0.3;
const QString kHelperName = QStringLiteral("OpenEmuHelperApp");

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// An optional sign and decimal digits only, within 32 bits.
std::optional<std::int32_t> parseInt32(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // Digits build up in 64 bits and stop once the magnitude passes 2147483648, so a long run
        // of digits cannot overflow. That one extra value is kept so "-2147483648" parses, while
        // "+2147483648" fails the range check after the sign is applied. An empty text or a bare
        // sign is refused.
        if (value > qint64(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Only spaces and tabs are removed, unlike QString::trimmed, which also drops line breaks and
// other whitespace.
QString trimSpacesAndTabs(const QString& s) {
    qsizetype start = 0, end = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(s[start])) ++start;
    while (end > start && blank(s[end - 1])) --end;
    return s.mid(start, end - start);
}

// The program name a process was started as (the last part of its first argument); empty when unknown.
QString programName(std::int32_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray all = file.readAll();
    // cmdline separates arguments with NUL bytes, so "/usr/bin/foo\0--x\0" gives "/usr/bin/foo"
    // here and "foo" after fileName. With no NUL, the whole content is taken as the first
    // argument.
    const QByteArray first = all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0'));
    return QFileInfo(QString::fromLocal8Bit(first)).fileName();
}

bool ownedByThisUser(std::int32_t pid) {
    struct stat info {};
    const QByteArray path = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
    // The uid of the /proc entry is compared with this program's effective uid. A process that has
    // vanished fails stat and counts as not owned.
    return ::stat(path.constData(), &info) == 0 && info.st_uid == ::geteuid();
}

} // namespace

// ---- keys ----

QList<KeyEvent> GameProcess::keyStrokes(std::uint16_t keyCode, std::uint64_t flags) {
    // With both flags set there are six events: Shift down, Command down, key down, key up,
    // Command up, Shift up.
    QList<std::uint16_t> modifiers;
    if (flags & kShiftFlag) modifiers.append(kShiftKey);
    if (flags & kCommandFlag) modifiers.append(kCommandKey);
    QList<KeyEvent> events;
    for (std::uint16_t m : modifiers) events.append({m, true, flags});
    events.append({keyCode, true, flags});
    events.append({keyCode, false, flags});
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it) events.append({*it, false, 0});
    return events;
}

bool GameProcess::postKey(std::int32_t gamePid, std::uint16_t keyCode, std::uint64_t flags) {
    // The strokes go to whatever is in front: send them only while that is the game itself.
    if (gamePid <= 0 || WindowSystem::shared().activeProcess() != gamePid) return false;
    KeyboardService& keyboard = KeyboardService::shared();
    bool keySent = false;
    for (const KeyEvent& event : keyStrokes(keyCode, flags)) {
        const bool sent = keyboard.post(event); // an event that cannot be made is skipped
        // The answer reflects only the posting of the key's own down event; a failed modifier or
        // up event does not change it.
        if (event.code == keyCode && event.down) keySent = sent;
    }
    return keySent;
}

// ---- controllers ----

bool GameProcess::anyControllerInputHeld() { return ControllerService::shared().anyInputHeld(kHeldAxis); }

bool GameProcess::anyInputHeld() { return anyControllerInputHeld() || KeyboardService::shared().anyKeyHeld(); }

// ---- process trees ----

bool GameProcess::inProcessTree(std::int32_t pid, std::int32_t root) {
    if (pid <= 0 || root <= 0) return false;
    if (pid == root) return true;
    // Up the parents, a bounded number of steps (the chain ends at the first process).
    for (int step = 0; step < 32 && pid > 1; ++step) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray stat = file.read(1024);
        const qsizetype close = stat.lastIndexOf(')'); // the program's name may hold spaces and brackets
        if (close < 0) return false;
        // The text after ") " begins with the state field, so fields[1] is the parent id: "1234 (a
        // b) S 1000 ..." gives "1000".
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        bool number = false;
        const std::int32_t parent = fields.size() > 1 ? fields[1].toInt(&number) : 0;
        // An unreadable parent, or one equal to the process itself, ends the walk with false
        // instead of looping.
        if (!number || parent == pid) return false;
        if (parent == root) return true;
        pid = parent;
    }
    return false;
}

// ---- helper processes ----

QList<std::int32_t> GameProcess::processIdsFromOutput(const QByteArray& output, std::int32_t ownPid,
                                                      std::int32_t appPid) {
    QList<std::int32_t> pids;
    // The whole output is decoded at once; any invalid UTF-8 gives an empty list rather than a
    // partly parsed one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(output);
    if (decoder.hasError()) return pids;
    QString line;
    // Parses one collected line and clears it. Empty lines, such as the one between \r and \n, are
    // skipped, and lines that are not a plain number are dropped.
    auto take = [&] {
        if (line.isEmpty()) return;
        if (const auto pid = parseInt32(trimSpacesAndTabs(line)); pid && *pid != ownPid && *pid != appPid)
            pids.append(*pid);
        line.clear();
    };
    for (QChar c : text) {
        if (isLineBreak(c))
            take();
        else
            line.append(c);
    }
    take();
    return pids;
}

QList<std::int32_t> GameProcess::ownProcessesNamed(const QString& name, const QList<std::int32_t>& excluded) {
    QList<std::int32_t> result;
    if (name.isEmpty()) return result;
    QProcess pgrep;
    pgrep.setProgram(QStringLiteral("/usr/bin/pgrep"));
    // This user's processes whose command line mentions the name; the exact name is checked below, so a
    // program that merely has the name among its arguments is never taken.
    pgrep.setArguments(
        {QStringLiteral("-u"), QString::number(::geteuid()), QStringLiteral("-f"), QStringLiteral("--"), name});
    pgrep.setStandardErrorFile(QProcess::nullDevice());
    pgrep.start(QIODevice::ReadOnly);
    // Both waits are bounded: two seconds to start and five to finish. After that pgrep is killed
    // and an empty list is returned, so a stuck lister cannot hold the caller.
    if (!pgrep.waitForStarted(2000)) return result;
    pgrep.closeWriteChannel();
    if (!pgrep.waitForFinished(5000)) {
        pgrep.kill();
        pgrep.waitForFinished(1000);
        return result;
    }
    const QByteArray output = pgrep.readAllStandardOutput();
    const std::int32_t own = static_cast<std::int32_t>(QCoreApplication::applicationPid());
    // This program's id fills both ids to drop; the application's own id arrives through
    // `excluded` instead.
    for (std::int32_t pid : processIdsFromOutput(output, own, own)) {
        if (pid <= 0 || excluded.contains(pid)) continue;
        // Because -f matched the whole command line, the exact program name and the owner are read
        // again from /proc for each id.
        if (programName(pid) == name && ownedByThisUser(pid)) result.append(pid);
    }
    return result;
}

QList<std::int32_t> GameProcess::openEmuHelperPIDs(const RunningApp& app) {
    if (!app || app->bundleIdentifier() != openEmuBundleIdentifier) return {};
    return ownProcessesNamed(kHelperName, {static_cast<std::int32_t>(app->processIdentifier())});
}

// ---- closures ----

std::function<void()> terminateAction(std::int32_t pid) {
    // The id is captured by value and checked when the closure runs, not when it is made.
    return [pid] {
        // Never a process group (0, negative ids), init or this program itself.
        if (pid <= 1 || pid == static_cast<std::int32_t>(::getpid())) return;
        ::kill(pid, SIGTERM);
    };
}

} // namespace quelm
