/*
 * Checks how a login's full name is derived from the account's comment field: fullNameFromGecos
 * keeps the text before the first comma exactly as written, and SystemUserAccount reports the
 * running user's password entry through that same rule.
 */
#include "platform/UserAccount.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace quelm;

TEST(UserAccountTest, TheFullNameIsTheCommentUpToItsFirstComma) {
    const struct {
        const char* gecos;
        const char* name;
    } rows[] = {
        {"Ada Lovelace,Room 12,555-0100,,", "Ada Lovelace"},
        {"Ada Lovelace", "Ada Lovelace"},
        {",Room 12", ""},
        {"", ""},
        {"  Élodie\tMarie Durand ,", "  Élodie\tMarie Durand "},
    };
    // The rows show that a leading comma gives an empty name and that spaces and a tab are kept,
    // so there is no trimming.
    for (const auto& row : rows)
        EXPECT_EQ(fullNameFromGecos(QString::fromUtf8(row.gecos)), QString::fromUtf8(row.name)) << row.gecos;
}

TEST(UserAccountTest, TheSystemAccountIsTheRunningUser) {
    const passwd* entry = getpwuid(getuid());
    if (!entry) GTEST_SKIP() << "the running user has no password entry";
    SystemUserAccount account;
    EXPECT_EQ(account.loginName(), QString::fromLocal8Bit(entry->pw_name));
    // A null pw_gecos is compared as an empty comment, so the account is then expected to report
    // an empty full name.
    EXPECT_EQ(account.fullName(), fullNameFromGecos(QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "")));
}
