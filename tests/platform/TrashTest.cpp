#include "platform/Trash.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class TrashTest : public test::HomeTest {};

// With no data folder yet, the Trash is made where it belongs, and nothing lands in the working folder.
TEST_F(TrashTest, TheTrashIsMadeInTheDataFolder) {
    ASSERT_FALSE(QFileInfo::exists(home(QStringLiteral(".local/share"))));
    const QString work = home(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    const QString shot = test::writeFile(home(QStringLiteral("Pictures/Quelm/shot 1.png")), "png");
    QString error;
    const std::optional<QString> trashed = Trash::moveToTrash(shot, &error);
    QDir::setCurrent(before);
    ASSERT_TRUE(trashed) << error.toStdString();
    EXPECT_EQ(*trashed, home(QStringLiteral(".local/share/Trash/files/shot 1.png")));
    EXPECT_EQ(test::readFile(*trashed), QByteArray("png"));
    EXPECT_FALSE(QFileInfo::exists(shot));
    const QByteArray info = test::readFile(home(QStringLiteral(".local/share/Trash/info/shot 1.png.trashinfo")));
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(shot, "/") + "\nDeletionDate="))
        << info.toStdString();
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// A copy kept under a hidden name goes to the Trash under the name it had; a second one of that name
// gets a name of its own.
TEST_F(TrashTest, AKeptCopyGoesUnderItsShownName) {
    const QString folder = home(QStringLiteral("Applications"));
    for (int round = 1; round <= 2; ++round) {
        const QString kept = test::writeFile(folder + QStringLiteral("/.Quelm.AppImage.quelm-old"), "old");
        const std::optional<QString> trashed = Trash::moveToTrash(kept, nullptr, QStringLiteral("Quelm.AppImage"));
        ASSERT_TRUE(trashed);
        EXPECT_EQ(QFileInfo(*trashed).fileName(),
                  round == 1 ? QStringLiteral("Quelm.AppImage") : QStringLiteral("Quelm.AppImage.2"));
        const QByteArray info = test::readFile(Trash::folder() + QStringLiteral("/info/") +
                                               QFileInfo(*trashed).fileName() + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(info.contains("Path=" + QUrl::toPercentEncoding(folder + QStringLiteral("/Quelm.AppImage"), "/")))
            << info.toStdString();
    }
    EXPECT_FALSE(Trash::moveToTrash(folder + QStringLiteral("/gone")));
}

} // namespace
