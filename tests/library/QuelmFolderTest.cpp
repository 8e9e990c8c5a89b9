/*
 * Checks how the Quelm folder and its library file are located under a test home folder.
 * `quelmFolderPath` falls back to "Quelm" in the home folder, prefers an existing legacy
 * "VuzedEza" entry, and uses a stored string setting verbatim. `portableLibraryPath` moves a
 * legacy library file to the new name only when the new file is absent. `autoPlaceEnabled` reads a
 * flag from `UserDefaults::standard()`.
 */
#include "library/QuelmFolder.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quelm;
using quelm::test::HomeTest;
using quelm::test::readFile;
using quelm::test::writeFile;

TEST_F(HomeTest, QuelmFolderDefaultsToQuelmInHome) {
    EXPECT_EQ(quelmFolderPath(), home(QStringLiteral("Quelm")));
    EXPECT_EQ(defaultQuelmFolderPath(), home(QStringLiteral("Quelm")));
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("Quelm")))) << "nothing is created";
}

TEST_F(HomeTest, LegacyFolderStaysInUseUntilRenamed) {
    // Both folders exist here, yet the legacy name still wins over the new one.
    QDir().mkpath(home(QStringLiteral("Quelm")));
    QDir().mkpath(home(QStringLiteral("VuzedEza")));
    EXPECT_EQ(quelmFolderPath(), home(QStringLiteral("VuzedEza")));
}

TEST_F(HomeTest, LegacyPlainFileCountsToo) {
    // A plain file with the legacy name counts as well as a folder.
    writeFile(home(QStringLiteral("VuzedEza")), "x");
    EXPECT_EQ(quelmFolderPath(), home(QStringLiteral("VuzedEza")));
}

TEST_F(HomeTest, StoredFolderIsTakenAsIs) {
    UserDefaults& d = UserDefaults::standard();
    // The stored value is not expanded or normalised: the tilde and ".." stay as written.
    d.set(QStringLiteral("quelmFolder"), QStringLiteral("~/Nowhere/../Q"));
    EXPECT_EQ(quelmFolderPath(), QStringLiteral("~/Nowhere/../Q"));
    d.set(QStringLiteral("quelmFolder"), QStringLiteral("/Volumes/Disk/Quelm"));
    EXPECT_EQ(quelmFolderPath(), QStringLiteral("/Volumes/Disk/Quelm"));
    // A stored value that is not a string is ignored, so the home default comes back.
    d.set(QStringLiteral("quelmFolder"), qint64(5)); // not a string: the default
    EXPECT_EQ(quelmFolderPath(), home(QStringLiteral("Quelm")));
}

TEST_F(HomeTest, PortableLibraryURLRenamesOnlyALoneLegacyFile) {
    const QString root = home(QStringLiteral("Q"));
    EXPECT_EQ(portableLibraryPath(root), root + QStringLiteral("/Quelm Library.json"));

    writeFile(root + QStringLiteral("/VuzedEza Library.json"), "legacy");
    EXPECT_EQ(portableLibraryPath(root), root + QStringLiteral("/Quelm Library.json"));
    EXPECT_EQ(readFile(root + QStringLiteral("/Quelm Library.json")), QByteArray("legacy"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/VuzedEza Library.json")));

    // Once the new file exists, a later legacy file is left in place and does not overwrite it.
    writeFile(root + QStringLiteral("/VuzedEza Library.json"), "older");
    EXPECT_EQ(portableLibraryPath(root), root + QStringLiteral("/Quelm Library.json"));
    EXPECT_EQ(readFile(root + QStringLiteral("/Quelm Library.json")), QByteArray("legacy"));
    EXPECT_EQ(readFile(root + QStringLiteral("/VuzedEza Library.json")), QByteArray("older"));
}

TEST_F(HomeTest, AutoPlaceIsOnUnlessAFlagSaysOff) {
    UserDefaults& d = UserDefaults::standard();
    const QString key = QStringLiteral("folderAutoPlace");
    EXPECT_TRUE(autoPlaceEnabled());
    d.set(key, false);
    EXPECT_FALSE(autoPlaceEnabled());
    d.set(key, true);
    EXPECT_TRUE(autoPlaceEnabled());
    // Only a bool turns it off: integer zero and the string "NO" both leave it on.
    d.set(key, qint64(0)); // not a flag
    EXPECT_TRUE(autoPlaceEnabled());
    d.set(key, QStringLiteral("NO"));
    EXPECT_TRUE(autoPlaceEnabled());
}
