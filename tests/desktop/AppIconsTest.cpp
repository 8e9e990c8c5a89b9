// The Essentials page's application icons, kept across its refreshes: read once per refresh in one
// background task, read again only when their files change, handed only to views that still live, and
// gone with their owner.

#include "desktop/AppIcons.h"

#include "media/Images.h"
#include "platform/Background.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace quelm {
namespace {

// Writes a bundle's icon: a plain square of `colour`, its file dated `modified`.
void writeIcon(const QString& bundle, const QColor& colour, const QDateTime& modified) {
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(colour);
    ASSERT_FALSE(
        test::writeDatedFile(bundle + QStringLiteral("/Contents/Resources/icon.png"), pngBytes(square), modified)
            .isEmpty());
}

// A bundle that names its icon, with one of `colour`.
QString iconBundle(const test::TempHome& home, const QString& name, const QColor& colour, const QDateTime& modified) {
    const QString bundle = home(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
    test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIconFile</key>"
                    "<string>icon</string></dict></plist>\n");
    writeIcon(bundle, colour, modified);
    return bundle;
}

QColor middleOf(const QImage& icon) { return icon.pixelColor(icon.width() / 2, icon.height() / 2); }

class AppIconsTest : public ::testing::Test {
protected:
    // What one view was shown, in order.
    struct Shown {
        QList<QImage> icons;
    };
    // A refresh: every view asks in one batch, then the answers come back.
    void ask(AppIcons& icons, const QList<QString>& apps, QObject& receiver, Shown& shown) {
        {
            const AppIcons::Batch batch(icons);
            for (const QString& app : apps)
                icons.request(app, 80, &receiver, [&shown](const QImage& icon) { shown.icons << icon; });
            EXPECT_EQ(Background::pendingCount(), 0);
        }
        ASSERT_TRUE(Background::waitUntilIdle());
    }

    test::TempHome home;
    const QDateTime monday = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
};

TEST_F(AppIconsTest, ARefreshReadsItsIconsInOneTaskAndKeepsThem) {
    const QString red = iconBundle(home, QStringLiteral("Red"), Qt::red, monday);
    const QString blue = iconBundle(home, QStringLiteral("Blue"), Qt::blue, monday);
    const QString none = home(QStringLiteral("Applications/None.app"));
    test::writeFile(none + QStringLiteral("/Contents/Info.plist"), "<plist version=\"1.0\"><dict/></plist>\n");
    AppIcons icons;
    QObject view;
    Shown shown;
    ask(icons, {red, blue, none}, view, shown);
    EXPECT_EQ(icons.tasks(), 1);
    EXPECT_EQ(icons.reads(), 3);
    // The two icons are shown; an application without one shows nothing new.
    ASSERT_EQ(shown.icons.size(), 2);
    EXPECT_EQ(middleOf(shown.icons[0]), QColor(Qt::red));
    EXPECT_EQ(middleOf(shown.icons[1]), QColor(Qt::blue));
    EXPECT_EQ(middleOf(icons.kept(red, 80)), QColor(Qt::red));
    EXPECT_TRUE(icons.kept(none, 80).isNull());

    // The next refresh: the kept icons show at once, the files are looked at, nothing is read again and
    // nothing is shown anew.
    Shown again;
    ask(icons, {red, blue, none}, view, again);
    EXPECT_EQ(icons.tasks(), 2);
    EXPECT_EQ(icons.reads(), 3);
    EXPECT_TRUE(again.icons.isEmpty());
}

TEST_F(AppIconsTest, AnIconChangedOnDiskIsReadAtTheNextRefresh) {
    const QString app = iconBundle(home, QStringLiteral("Emu"), Qt::red, monday);
    AppIcons icons;
    QObject view;
    Shown first;
    ask(icons, {app}, view, first);
    ASSERT_EQ(first.icons.size(), 1);

    // The icon's file alone is written again: the same size, another colour, another date.
    writeIcon(app, Qt::green, monday.addSecs(60));
    Shown second;
    ask(icons, {app}, view, second);
    ASSERT_EQ(second.icons.size(), 1);
    EXPECT_EQ(middleOf(second.icons[0]), QColor(Qt::green));
    EXPECT_EQ(middleOf(icons.kept(app, 80)), QColor(Qt::green));

    // The icon taken away: the view goes back to what it shows without one.
    QFile::remove(app + QStringLiteral("/Contents/Resources/icon.png"));
    Shown third;
    ask(icons, {app}, view, third);
    ASSERT_EQ(third.icons.size(), 1);
    EXPECT_TRUE(third.icons[0].isNull());
}

TEST_F(AppIconsTest, NothingReachesAViewThatIsGoneNorOutlivesTheOwner) {
    const QString app = iconBundle(home, QStringLiteral("Emu"), Qt::red, monday);
    auto owner = std::make_unique<QObject>();
    QPointer<AppIcons> icons = new AppIcons(owner.get());
    int shown = 0;
    {
        QObject view;
        icons->request(app, 80, &view, [&shown](const QImage&) { ++shown; });
    }
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(icons->reads(), 1); // read all the same, and kept for the next view
    EXPECT_FALSE(icons->kept(app, 80).isNull());

    // A request still under way when the owner goes hands nothing back.
    QObject view;
    writeIcon(app, Qt::blue, monday.addSecs(60));
    icons->request(app, 80, &view, [&shown](const QImage&) { ++shown; });
    owner.reset();
    EXPECT_FALSE(icons);
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace quelm
