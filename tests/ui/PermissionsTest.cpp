// The list of the three kinds of access: order, panes, translation on every call, and each check asked
// of the system at the moment it is called.

#include "ui/Permissions.h"

#include "l10n/Localization.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"
#include "support/fakes/FakePrivacyAccess.h"

#include <gtest/gtest.h>

namespace quelm {
namespace {

class PermissionsTest : public test::HomeTest {
protected:
    ~PermissionsTest() override { setCurrentLanguage(AppLanguage::english); }
    FakePrivacyAccess access;
    test::ScopedService<PrivacyAccess> inPlace{access};
};

TEST_F(PermissionsTest, ListsTheThreeInOrderTranslatedOnEachCall) {
    setCurrentLanguage(AppLanguage::english);
    const QList<PermissionItem> english = permissionItems();
    ASSERT_EQ(english.size(), 3);
    EXPECT_EQ(english[0].title, QStringLiteral("Input Monitoring"));
    EXPECT_EQ(english[1].title, QStringLiteral("Accessibility"));
    EXPECT_EQ(english[2].title, QStringLiteral("Screen Recording"));
    EXPECT_EQ(english[1].pane, QStringLiteral("Privacy_Accessibility"));

    setCurrentLanguage(AppLanguage::french);
    const QList<PermissionItem> french = permissionItems();
    ASSERT_EQ(french.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(french[i].pane, english[i].pane);
        EXPECT_EQ(french[i].kind, english[i].kind);
        EXPECT_EQ(french[i].detail, localized(english[i].detail));
        EXPECT_NE(french[i].detail, english[i].detail);
        // No prompt exists here: nothing to request, one translated line on what grants it instead.
        EXPECT_FALSE(french[i].request);
        EXPECT_FALSE(french[i].howToGrant.isEmpty());
        EXPECT_NE(french[i].howToGrant, english[i].howToGrant);
    }
}

TEST_F(PermissionsTest, EachCheckAsksTheSystemWhenCalled) {
    const QList<PermissionItem> items = permissionItems();
    EXPECT_EQ(access.asked, 0);
    for (const PermissionItem& item : items) EXPECT_FALSE(item.granted());
    access.set(PrivacyKind::accessibility, true);
    EXPECT_FALSE(items[0].granted());
    EXPECT_TRUE(items[1].granted());
    EXPECT_FALSE(items[2].granted());
    EXPECT_EQ(access.asked, 6);
}

// Without an X display neither X check is granted; a display with XTEST that lets its screen be read
// grants both.
TEST(PrivacyAccessTest, TheXChecksAskTheDisplay) {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(displayOffersXTest());
    EXPECT_FALSE(displayCanBeCaptured());
    {
        test::XvfbServer server;
        if (!server.name().isEmpty()) {
            qputenv("DISPLAY", server.name().toLocal8Bit());
            EXPECT_TRUE(displayOffersXTest());
            EXPECT_TRUE(displayCanBeCaptured());
        }
    }
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
}

} // namespace
} // namespace quelm
