/*
 * Answers the full and login names given to the constructor or to set(), and the public shell; the
 * login name starts as "player" and the shell as /bin/sh.
 */
#pragma once

#include "platform/UserAccount.h"

namespace quelm {

// For tests: the names it is given.
class FakeUserAccount final : public UserAccount {
public:
    FakeUserAccount(QString full = {}, QString login = QStringLiteral("player"))
        : full_(std::move(full)),
          login_(std::move(login)) {}
    QString fullName() const override { return full_; }
    QString loginName() const override { return login_; }
    QString loginShell() const override { return shell; }
    // Replaces both names together; shell is left as it was.
    void set(QString full, QString login) {
        full_ = std::move(full);
        login_ = std::move(login);
    }

private:
public:
    QString shell = QStringLiteral("/bin/sh");

private:
    QString full_;
    QString login_;
};

} // namespace quelm
