#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>

namespace quelm {

// The user account the program runs under, as the password database describes it.
class UserAccount {
public:
    virtual ~UserAccount() = default;
    // The account's full name: the comment (GECOS) field up to its first comma; empty when unset.
    virtual QString fullName() const = 0;
    // The login name; empty only when the account has none on record.
    virtual QString loginName() const = 0;
    // The account's login shell (an absolute path): the password database's, else $SHELL, else /bin/sh.
    virtual QString loginShell() const = 0;

    // The process-wide account (the system's one unless a test put another in its place).
    static UserAccount& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<UserAccount> replacement;
};

// The full name in a GECOS field: everything before its first comma.
QString fullNameFromGecos(const QString& gecos);

// The password database's entry of the current user (getpwuid_r), else $USER for the login name.
class SystemUserAccount final : public UserAccount {
public:
    QString fullName() const override;
    QString loginName() const override;
    QString loginShell() const override;
};

} // namespace quelm
