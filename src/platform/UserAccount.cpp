/*
 * Reads the current user's password-database entry afresh on every query and derives the full
 * name, login name and login shell from it. Where the entry gives nothing usable, it falls back to
 * the environment.
 */
#include "platform/UserAccount.h"

#include <QByteArray>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace quelm {

namespace {

struct Entry {
    QString gecos;
    QString name;
    QString shell;
    bool found = false;
};

Entry currentEntry() {
    // sysconf may give -1 when it has no limit, hence the fallback size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd record{};
    passwd* result = nullptr;
    Entry entry;
    // A zero return with a null result means no entry exists, and the fields stay empty.
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &result) == 0 && result) {
        entry.found = true;
        if (result->pw_gecos) entry.gecos = QString::fromLocal8Bit(result->pw_gecos);
        if (result->pw_name) entry.name = QString::fromLocal8Bit(result->pw_name);
        if (result->pw_shell) entry.shell = QString::fromLocal8Bit(result->pw_shell);
    }
    return entry;
}

} // namespace

UserAccount& UserAccount::shared() {
    // The replacement is checked on each call, so putting one in place or removing it takes effect
    // at the next call.
    if (UserAccount* standIn = replacement.get()) return *standIn;
    static SystemUserAccount system;
    return system;
}

QString fullNameFromGecos(const QString& gecos) {
    // Example: "Full Name,Office,Phone" gives "Full Name".
    const qsizetype comma = gecos.indexOf(QLatin1Char(','));
    return comma < 0 ? gecos : gecos.left(comma);
}

QString SystemUserAccount::fullName() const { return fullNameFromGecos(currentEntry().gecos); }

QString SystemUserAccount::loginName() const {
    const Entry entry = currentEntry();
    if (!entry.name.isEmpty()) return entry.name;
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString SystemUserAccount::loginShell() const {
    const QString recorded = currentEntry().shell;
    // Only absolute paths are accepted, from either source.
    if (recorded.startsWith(QLatin1Char('/'))) return recorded;
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("SHELL"));
    if (fromEnvironment.startsWith(QLatin1Char('/'))) return fromEnvironment;
    return QStringLiteral("/bin/sh");
}

} // namespace quelm
