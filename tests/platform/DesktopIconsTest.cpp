// Applications' icons the freedesktop way: desktop entries, their "Exec" lines, the hicolor icon theme, and
// the icon of a Flatpak, an AppImage and a program found through them.

#include "platform/DesktopIcons.h"
#include "platform/ProgramFolders.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// Only keys under [Desktop Entry] count: the action group before it and X-Other after it are
// ignored.
TEST(DesktopEntryTest, ReadsTheDesktopEntryGroupOnly) {
    const auto entry = parseDesktopEntry("# A comment\n"
                                         "[Desktop Action New]\nExec=other\nIcon=other\n"
                                         "[Desktop Entry]\n"
                                         "Name=Dolphin\n"
                                         "Icon[de]=falsch\n"
                                         "Icon = dolphin-emu \n"
                                         "Exec=dolphin-emu %f\n"
                                         "TryExec=/usr/games/dolphin\\semu\n"
                                         "[X-Other]\nIcon=nope\n",
                                         QStringLiteral("/x.desktop"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path, u"/x.desktop");
    // Icon[de] is a localized key and is skipped; spaces around the '=' and after the value are
    // trimmed.
    EXPECT_EQ(entry->icon, u"dolphin-emu");
    EXPECT_EQ(entry->exec, u"dolphin-emu %f");
    // The \s escape in the value becomes a space.
    EXPECT_EQ(entry->tryExec, u"/usr/games/dolphin emu");
    // A text with no [Desktop Entry] group gives no entry at all.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Action New]\nIcon=x\n"));
}

// Quotes are stripped with \" inside them unescaped, field codes such as %f and %U are dropped, an
// env prefix with its NAME=value assignments is skipped, and blank or empty input gives an empty
// program.
TEST(DesktopEntryTest, TheProgramOfAnExecLine) {
    const QList<std::pair<QString, QString>> cases = {
        {"dolphin-emu %f", "dolphin-emu"},
        {"\"/home/me/My Apps/Foo.AppImage\" %U", "/home/me/My Apps/Foo.AppImage"},
        {"\"/opt/a \\\"b\\\"/run\" --x", "/opt/a \"b\"/run"},
        {"env QT_QPA_PLATFORM=xcb LANG=C /opt/emu/bin/emu %f", "/opt/emu/bin/emu"},
        {"/usr/bin/env FOO=1 mgba-qt", "mgba-qt"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [exec, program] : cases) EXPECT_EQ(desktopExecProgram(exec), program) << exec.toStdString();
}

class DesktopIconsTest : public test::HomeTest {
protected:
    // XDG_DATA_DIRS is replaced before each test, so system entries and icons are looked up only
    // in home/system.
    DesktopIconsTest() {
        // The system's data folders are replaced by one of the test's own.
        oldDirs_ = qgetenv("XDG_DATA_DIRS");
        // Whether the variable was set is kept apart from its value, so an unset variable goes
        // back to unset rather than to an empty string.
        hadDirs_ = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home(QStringLiteral("system"))));
    }
    ~DesktopIconsTest() override {
        if (hadDirs_)
            qputenv("XDG_DATA_DIRS", oldDirs_);
        else
            qunsetenv("XDG_DATA_DIRS");
    }
    QString file(const QString& relative, const QByteArray& data = "x") {
        return test::writeFile(home(relative), data);
    }
    QString program(const QString& relative) {
        const QString path = file(relative, "#!/bin/sh\n");
        // Owner read and execute only, as a program on disk would be; the content is a shell line,
        // never run.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

private:
    QByteArray oldDirs_;
    bool hadDirs_ = false;
};

// Traces: asking 128, 256x256 in icons and 128x128@2 in more both give 256 pixels, and the earlier
// base wins. Asking 32 gives 48, the smallest at least as big. Asking 60 gives 64 from mimetypes.
// Asking 512 gives 256, the largest there is.
TEST_F(DesktopIconsTest, TheThemeGivesTheScalableIconElseTheNearestSize) {
    const QStringList bases{home(QStringLiteral("icons")), home(QStringLiteral("more"))};
    file(QStringLiteral("icons/hicolor/48x48/apps/emu.png"));
    file(QStringLiteral("icons/hicolor/256x256/apps/emu.png"));
    file(QStringLiteral("more/hicolor/128x128@2/apps/emu.png")); // 256 pixels too, in a later folder
    file(QStringLiteral("icons/hicolor/64x64/mimetypes/emu.png")); // another context still counts
    EXPECT_EQ(findThemeIcon(QStringLiteral("emu"), 128, bases),
              home(QStringLiteral("icons/hicolor/256x256/apps/emu.png")));
    EXPECT_EQ(findThemeIcon(QStringLiteral("emu"), 32, bases),
              home(QStringLiteral("icons/hicolor/48x48/apps/emu.png")));
    EXPECT_EQ(findThemeIcon(QStringLiteral("emu"), 60, bases),
              home(QStringLiteral("icons/hicolor/64x64/mimetypes/emu.png")));
    EXPECT_EQ(findThemeIcon(QStringLiteral("emu"), 512, bases),
              home(QStringLiteral("icons/hicolor/256x256/apps/emu.png")))
        << "none as big: the largest";
    // Added last, the scalable drawing beats every pixel size, though it lies in the later base.
    file(QStringLiteral("more/hicolor/scalable/apps/emu.svg"));
    EXPECT_EQ(findThemeIcon(QStringLiteral("emu.png"), 32, bases),
              home(QStringLiteral("more/hicolor/scalable/apps/emu.svg")))
        << "a drawing fits every size; an extension in the name is dropped";

    // The pixmaps folder beside the icons folder comes last.
    file(QStringLiteral("pixmaps/old.xpm"));
    // pixmaps sits beside the icons base folder, at home/pixmaps.
    EXPECT_EQ(findThemeIcon(QStringLiteral("old"), 48, bases), home(QStringLiteral("pixmaps/old.xpm")));
    // A name never leads out of the folders.
    file(QStringLiteral("icons/hicolor/48x48/secret.png"));
    // secret.png lies inside the theme folder, so a match would show that ../ had climbed out of
    // apps.
    EXPECT_EQ(findThemeIcon(QStringLiteral("../secret"), 48, bases), std::nullopt);
    EXPECT_EQ(findThemeIcon(QString(), 48, bases), std::nullopt);
    EXPECT_EQ(findThemeIcon(QStringLiteral("missing"), 48, bases), std::nullopt);
}

// The entry and icon live under the application's current/active/export/share. The entry's Icon
// names a file in that folder's hicolor theme; once the entry is removed, the application folder's
// own name is used as the icon name.
TEST_F(DesktopIconsTest, AFlatpakCarriesItsEntryAndIconInItsExportFolder) {
    const QString app = home(QStringLiteral(".local/share/flatpak/app/org.DolphinEmu.dolphin-emu"));
    const QString exported = app + QStringLiteral("/current/active/export/share");
    test::writeFile(exported + QStringLiteral("/applications/org.DolphinEmu.dolphin-emu.desktop"),
                    "[Desktop Entry]\nExec=dolphin-emu-wrapper\nIcon=org.DolphinEmu.dolphin-emu\n");
    const QString icon =
        test::writeFile(exported + QStringLiteral("/icons/hicolor/128x128/apps/org.DolphinEmu.dolphin-emu.png"), "png");
    EXPECT_EQ(applicationIconFile(app), icon);
    // Without its entry the id names the icon.
    QFile::remove(exported + QStringLiteral("/applications/org.DolphinEmu.dolphin-emu.desktop"));
    EXPECT_EQ(applicationIconFile(app), icon);
}

// The entry matches because its quoted Exec program equals the image's path, and its themed icon
// is found under .local/share/icons; other.desktop lies beside it and must not match.
TEST_F(DesktopIconsTest, AnAppImageAndAProgramAreMatchedToTheEntriesThatStartThem) {
    const QString image = program(QStringLiteral("Applications/Cemu-2.0.AppImage"));
    file(QStringLiteral(".local/share/applications/appimagekit_1a2b-Cemu.desktop"),
         "[Desktop Entry]\nExec=\"" + image.toUtf8() + "\" %U\nIcon=appimagekit_1a2b_cemu\n");
    const QString drawing = file(QStringLiteral(".local/share/icons/hicolor/scalable/apps/appimagekit_1a2b_cemu.svg"));
    file(QStringLiteral(".local/share/applications/other.desktop"),
         "[Desktop Entry]\nExec=/usr/bin/other\nIcon=other\n");
    EXPECT_EQ(applicationIconFile(image), drawing);

    // A program of the system, by the path its entry starts (TryExec too), or by its own name.
    const QString dolphin = program(QStringLiteral("system-bin/dolphin-emu"));
    file(QStringLiteral("system/applications/dolphin-emu.desktop"),
         "[Desktop Entry]\nTryExec=" + dolphin.toUtf8() + "\nExec=dolphin-emu-launcher %f\nIcon=dolphin-emu\n");
    const QString icon = file(QStringLiteral("system/icons/hicolor/256x256/apps/dolphin-emu.png"));
    EXPECT_EQ(applicationIconFile(dolphin), icon);
    // mgba-qt has no entry and is matched by its own name in the system pixmaps folder.
    const QString mgba = program(QStringLiteral("system-bin/mgba-qt"));
    const QString mgbaIcon = file(QStringLiteral("system/pixmaps/mgba-qt.png"));
    EXPECT_EQ(applicationIconFile(mgba), mgbaIcon);

    // An entry's icon given as a file.
    const QString own = program(QStringLiteral("Emus/ppsspp"));
    const QString ownIcon = file(QStringLiteral("Emus/ppsspp.png"));
    file(QStringLiteral(".local/share/applications/ppsspp.desktop"),
         "[Desktop Entry]\nExec=" + own.toUtf8() + "\nIcon=" + ownIcon.toUtf8() + "\n");
    EXPECT_EQ(applicationIconFile(own), ownIcon);

    // An executable that no entry starts, and a path with no file, both give nullopt.
    EXPECT_EQ(applicationIconFile(program(QStringLiteral("Applications/Unknown.AppImage"))), std::nullopt);
    EXPECT_EQ(applicationIconFile(home(QStringLiteral("gone"))), std::nullopt);
}

// Debian's mGBA: its entry starts "mgba-qt" by name, and the program lies in the games folder, which the
// session's search path may lack; the icon is looked for where the emulator was found.
TEST_F(DesktopIconsTest, AProgramStartedByNameIsFoundInTheGamesFolderOffTheSearchPath) {
    const QString mgba = program(QStringLiteral("games/mgba-qt"));
    file(QStringLiteral("system/applications/io.mgba.mGBA.desktop"),
         "[Desktop Entry]\nExec=mgba-qt %f\nIcon=io.mgba.mGBA\n");
    const QString icon = file(QStringLiteral("system/icons/hicolor/256x256/apps/io.mgba.mGBA.png"));
    // The program folders are replaced only while inPlace lives, with games listed after bin, so
    // the entry's bare mgba-qt resolves to the file there.
    ProgramFolders::Folders folders;
    folders.programs = {home(QStringLiteral("bin")), home(QStringLiteral("games"))};
    test::ScopedService<ProgramFolders::Folders> inPlace{folders};
    EXPECT_EQ(applicationIconFile(mgba), icon);
}

} // namespace
} // namespace quelm
