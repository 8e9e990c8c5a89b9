/*
 * Checks the notices list and the read state kept under the readNotices user default. It covers
 * the list's size, order and levels, and which stored values count as everything read. It also
 * covers which settings section the gear opens and what marking notices read writes back. Each
 * case writes or removes the default directly before checking, since hasUnreadNotices reads it at
 * each call.
 */
#include "feedback/Notices.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsSections.h"
#include "support/TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class NoticesTest : public test::HomeTest {
protected:
    // Ids in list order, used as a complete stored value and as the source for partial and
    // reordered lists.
    static QStringList allIDs() {
        QStringList ids;
        for (const Notice& notice : noticeList()) ids << notice.id;
        return ids;
    }
    // Takes any QVariant rather than only a string list, so malformed stored values can be written
    // too.
    static void store(const QVariant& value) { UserDefaults::standard().set(QStringLiteral("readNotices"), value); }
};

TEST_F(NoticesTest, TheListHasSixNoticesWithTheCriticalOneFirst) {
    const QList<Notice> notices = noticeList();
    ASSERT_EQ(notices.size(), 6);
    EXPECT_EQ(notices.first().id, QStringLiteral("setup-emulators"));
    EXPECT_EQ(notices.first().level, Notice::Level::critical);
    for (qsizetype i = 1; i < notices.size(); ++i) EXPECT_EQ(notices[i].level, Notice::Level::info);
    const QStringList ids = allIDs();
    // A set built from the ids has six members only if no two notices share an id.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 6);
}

TEST_F(NoticesTest, UnreadFollowsTheStoredIDs) {
    QStringList five = allIDs();
    // Drops the third id, giving a stored list that misses exactly one current notice.
    const QString missing = five.takeAt(2);
    const QStringList ids = allIDs();
    QStringList reversedWithExtra(ids.rbegin(), ids.rend());
    reversedWithExtra << QStringLiteral("an-old-notice");
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        bool unread;
    };
    // Only a list of texts that holds every current id counts as read; order and extra unknown ids
    // don't matter, while a single string or a list holding a number counts as unread.
    const Case cases[] = {
        {"absent", std::nullopt, true},
        {"all six", allIDs(), false},
        {"in any order, with an id of no notice", reversedWithExtra, false},
        {"five of six", five, true},
        {"not a list of texts", QStringLiteral("setup-emulators"), true},
        {"a list holding a number", QVariantList{QStringLiteral("playtime"), 3}, true},
    };
    for (const Case& c : cases) {
        if (c.stored)
            store(*c.stored);
        else
            UserDefaults::standard().remove(QStringLiteral("readNotices"));
        EXPECT_EQ(hasUnreadNotices(), c.unread) << c.name;
        // The gear opens the notices section exactly while something is unread, and the general
        // section otherwise.
        EXPECT_EQ(gearSection(), c.unread ? SettingsSection::notices : SettingsSection::general) << c.name;
    }
}

TEST_F(NoticesTest, MarkingReadStoresEveryCurrentIDAndDropsOldOnes) {
    // Starts from one stale id plus one current id, to show marking read replaces the list rather
    // than adding to it.
    store(QStringList{QStringLiteral("an-old-notice"), QStringLiteral("playtime")});
    markNoticesRead();
    const QStringList stored =
        UserDefaults::standard().stringList(QStringLiteral("readNotices")).value_or(QStringList());
    const QStringList ids = allIDs();
    // Compared as sets because order isn't checked; the size check of 6 then rules out duplicates
    // and the stale id.
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), QSet<QString>(ids.begin(), ids.end()));
    EXPECT_EQ(stored.size(), 6);
    EXPECT_FALSE(hasUnreadNotices());
}

} // namespace
