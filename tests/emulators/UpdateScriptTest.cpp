// The "update-emulators" script: its text, and what it does when /bin/sh runs it in a temporary home with
// stub tools first on the search path (the download, the Trash, the process list, the copy). Also: every
// script the program opens in a terminal is one /bin/sh reads.

#include "Golden.h"

#include "emulators/EmulatorUpdateScript.h"
#include "emulators/Emulators.h"
#include "emulators/FlatpakInstall.h"
#include "platform/TerminalLauncher.h"
#include "shell/DependencyChecker.h"
#include "shell/Shell.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeTerminalLauncher.h"

#include "emulators/ShadPS4Install.h"
#include "support/fakes/FakeHttp.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// The download folder of every update built below; update() appends the asset name.
const QString kRelease = QStringLiteral("https://github.com/PCSX2/pcsx2/releases/download/v9/");

// Builds an update for a known emulator id; the installed version is always "1.0", and with an
// empty asset no download URL is set.
EmulatorUpdate update(const QString& id, const QString& app, const QString& latest, const QString& asset,
                      std::optional<QString> sha256 = std::nullopt) {
    EmulatorUpdate u;
    u.def = Emulators::find(id);
    u.app = app;
    u.installed = QStringLiteral("1.0");
    u.latest = latest;
    if (!asset.isEmpty()) u.download = QUrl(kRelease + asset);
    u.sha256 = std::move(sha256);
    u.page = QUrl(QStringLiteral("https://github.com/PCSX2/pcsx2/releases/tag/v9"));
    return u;
}

// An Info.plist naming the bundle's program; the script's lines name the program from
// CFBundleExecutable, as NamesTheInstalledProgramLiterally shows.
QByteArray infoPlist(const QString& executable) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                          "<string>%1</string></dict></plist>\n")
        .arg(executable)
        .toUtf8();
}

class UpdateScriptRunTest : public test::HomeTest {
protected:
    void SetUp() override {
        // The script relies on these real tools besides the stubs, so the run tests are skipped
        // where one is missing.
        for (const char* tool : {"tar", "sha256sum", "find", "head", "od", "tr", "sed", "mktemp"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed to run the script in a sandbox";
        // The stub folder is put first on PATH in run(), so these stubs shadow the system's tools.
        bin = home(QStringLiteral("stub-bin"));
        // The download hands over the prepared archive; the Trash is a folder of the home; pgrep finds a
        // process when the test says so; cp fails when the test says so.
        tool("curl", "#!/bin/sh\nout=''\nwhile [ $# -gt 1 ]; do if [ \"$1\" = -o ]; then out=\"$2\"; shift; fi; shift; "
                     "done\nprintf '%s\\n' \"$1\" >> \"$HOME/urls\"\n/bin/cp \"$ARCHIVE\" \"$out\"\n");
        // The gio stub accepts only "trash", skips an optional "--" and moves the path into
        // $HOME/Trash, which the tests then read.
        tool("gio", "#!/bin/sh\n[ \"$1\" = trash ] || exit 1\nshift; [ \"$1\" = -- ] && shift\nmkdir -p "
                    "\"$HOME/Trash\" && mv \"$1\" \"$HOME/Trash/\"\n");
        // The pgrep stub logs its arguments and reports a match only when RUNNING is set.
        tool("pgrep", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/pgrep\"\n[ -n \"$RUNNING\" ]\n");
        // With CP_FAILS set, the cp stub first creates a folder at its last argument, leaving a
        // partial destination behind, then fails; otherwise it runs the real cp.
        tool("cp", "#!/bin/sh\nif [ -n \"$CP_FAILS\" ]; then for last; do :; done; mkdir -p \"$last\"; exit 1; fi\n"
                   "exec /bin/cp \"$@\"\n");
        // The installed bundle whose program prints "old"; run() reads this program back
        // afterwards.
        installed = home(QStringLiteral("Applications/PCSX2.app"));
        test::writeFile(installed + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("pcsx2-qt")));
        test::writeFile(installed + QStringLiteral("/Contents/MacOS/pcsx2-qt"), "#!/bin/sh\necho old\n");
    }

    void tool(const char* name, const QByteArray& body) {
        // Owner read, write and execute, so the shell can run the stub.
        const QString path = test::writeFile(bin + QLatin1Char('/') + QString::fromLatin1(name), body);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A release archive of bundles: name -> the first bytes of its program.
    QString archive(const QMap<QString, QByteArray>& bundles, const QString& name = QStringLiteral("pkg.tar.gz")) {
        // Bundles are built in a folder of their own per archive name; a key may be a nested path
        // such as PCSX2.app/Contents/Helpers/Inner.app, and only its first part is archived.
        const QString work = home(QStringLiteral("release-") + name);
        QStringList top;
        for (auto it = bundles.cbegin(); it != bundles.cend(); ++it) {
            test::writeFile(work + QLatin1Char('/') + it.key() + QStringLiteral("/Contents/Info.plist"),
                            infoPlist(QStringLiteral("pcsx2-qt")));
            test::writeFile(work + QLatin1Char('/') + it.key() + QStringLiteral("/Contents/MacOS/pcsx2-qt"),
                            it.value());
            top << it.key().section(QLatin1Char('/'), 0, 0);
        }
        // A nested key and its parent share a top-level name, which must be given to tar only
        // once.
        top.removeDuplicates();
        QProcess p;
        // tar runs inside the work folder so the archive's paths begin at the bundle names.
        p.setWorkingDirectory(work);
        p.start(QStringLiteral("tar"), QStringList{QStringLiteral("-czf"), home(name)} + top);
        EXPECT_TRUE(p.waitForFinished(30000));
        return home(name);
    }

    struct Run {
        QString output;
        QString program; // the installed program's text afterwards
    };
    // Writes the script through runEmulatorUpdates with a fake terminal, then runs it with /bin/sh
    // in the temporary home and returns the merged output with the installed program's text
    // afterwards.
    Run run(const QList<EmulatorUpdate>& updates, const QString& archivePath, const QMap<QString, QString>& env = {}) {
        FakeTerminalLauncher terminal;
        test::ScopedService<TerminalLauncher> inPlace{terminal};
        ShadPS4::Installer installer;
        runEmulatorUpdates(updates, installer);
        // Exactly one script, the update-emulators one, is handed to the terminal.
        EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("update-emulators"))});
        QProcess p;
        QProcessEnvironment e;
        // HOME makes the stubs write into the temporary home, TMPDIR is the folder checked empty
        // afterwards, and ARCHIVE is what the curl stub copies.
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
        e.insert(QStringLiteral("TMPDIR"), home(QStringLiteral("tmp")));
        e.insert(QStringLiteral("ARCHIVE"), archivePath);
        // Case variables are inserted last, so they add to or override the ones above.
        for (auto it = env.cbegin(); it != env.cend(); ++it) e.insert(it.key(), it.value());
        // TMPDIR must exist before the script makes temporary folders in it.
        QDir().mkpath(home(QStringLiteral("tmp")));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(home.path());
        // Error lines and normal lines land in one output, searched as a whole.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/bin/sh"), {terminalScriptPath(QStringLiteral("update-emulators"))});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {QString::fromUtf8(p.readAll()),
                QString::fromUtf8(test::readFile(installed + QStringLiteral("/Contents/MacOS/pcsx2-qt")))};
    }

    // Nothing is left behind: no temporary folder, no staged or set-aside bundle.
    void expectNoLeftovers() {
        // The temporary folder is empty and Applications holds only PCSX2.app, with no staged or
        // set-aside copy beside it.
        EXPECT_TRUE(QDir(home(QStringLiteral("tmp"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(QDir(home(QStringLiteral("Applications")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("PCSX2.app")});
    }

    QString bin, installed;
};

TEST_F(UpdateScriptRunTest, SwapsTheBundleAndTrashesTheOldOne) {
    const QString pkg = archive({{QStringLiteral("PCSX2.app"), "#!/bin/sh\necho new\n"}});
    // The digest is of the archive file the curl stub hands over, so the script's check passes.
    const QString sum =
        QString::fromLatin1(QCryptographicHash::hash(test::readFile(pkg), QCryptographicHash::Sha256).toHex());
    const Run r =
        run({update("pcsx2", installed, QStringLiteral("v9.0.0"), QStringLiteral("pcsx2-macos.tar.gz"), sum)}, pkg);
    EXPECT_TRUE(r.output.contains(QStringLiteral("✓ PCSX2 updated to v9.0.0 (the old version is in the Trash)")))
        << r.output.toStdString();
    EXPECT_EQ(r.program, QStringLiteral("#!/bin/sh\necho new\n"));
    // The old bundle is trashed whole under a hidden name with a ".quelm-old" suffix.
    EXPECT_TRUE(QFileInfo::exists(home(QStringLiteral("Trash/.PCSX2.app.quelm-old/Contents/MacOS/pcsx2-qt"))));
    expectNoLeftovers();
}

TEST_F(UpdateScriptRunTest, AHostileTagArrivesLiterally) {
    const QString pkg = archive({{QStringLiteral("PCSX2.app"), "#!/bin/sh\necho new\n"}});
    // Double quotes, a command substitution, backticks, a backslash escape and a single quote; the
    // tag must be printed as given and neither command may run.
    const QString tag = QStringLiteral("v1\"$(touch pwned)\"`touch pwned2`\\c'");
    const Run r = run({update("pcsx2", installed, tag, QStringLiteral("pcsx2-macos.tar.gz"))}, pkg);
    EXPECT_TRUE(r.output.contains(QStringLiteral("⬇︎  PCSX2 ") + tag)) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("✓ PCSX2 updated to ") + tag));
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("pwned2"))));
}

// A tag made of terminal control sequences (clear the screen, set the title, go up a line and print a
// fake result) reaches the terminal as plain text.
TEST_F(UpdateScriptRunTest, ATagOfControlSequencesIsShownWithoutThem) {
    const QString pkg = archive({{QStringLiteral("PCSX2.app"), "#!/bin/sh\necho new\n"}});
    const QString tag = QStringLiteral("v2\x1b[2J\x1b]0;owned\x07\r\x1b[1A\u009b2K✓ all updated\x1b[0m");
    const Run r = run({update("pcsx2", installed, tag, QStringLiteral("pcsx2-macos.tar.gz"))}, pkg);
    // Every character below 0x20 except the newline must be gone from the output, as must 0x9b.
    for (const QChar c : r.output)
        EXPECT_FALSE(c.unicode() < 0x20 && c != QLatin1Char('\n')) << "control character " << int(c.unicode());
    EXPECT_FALSE(r.output.contains(QChar(0x9b)));
    // Only the control characters are dropped; the printable rest of the tag stays in order.
    EXPECT_TRUE(r.output.contains(QStringLiteral("✓ PCSX2 updated to v2[2J]0;owned[1A2K✓ all updated[0m")))
        << r.output.toStdString();
    EXPECT_EQ(r.program, QStringLiteral("#!/bin/sh\necho new\n"));
}

TEST_F(UpdateScriptRunTest, WhatCannotBeInstalledChangesNothing) {
    const QByteArray script = "#!/bin/sh\necho new\n";
    struct Case {
        const char* what;
        QMap<QString, QByteArray> bundles;
        QString asset;
        QMap<QString, QString> env;
        std::optional<QString> sha256;
        QString line;
    };
    // In each case the script prints its reason, reports no success, still ends with its closing
    // line and leaves the old program and no leftovers; the capitalised extension shows the
    // archive type is matched by its exact case.
    const QList<Case> cases = {
        {"a failing copy",
         {{"PCSX2.app", script}},
         "pcsx2-macos.tar.gz",
         {{"CP_FAILS", "1"}},
         {},
         "✗ PCSX2: the copy failed. The installed version stays."},
        {"a disk image",
         {{"PCSX2.app", script}},
         "pcsx2-macos.dmg",
         {},
         {},
         "✗ PCSX2: a disk image can't be opened on this system. Nothing changed."},
        {"a build for another system",
         {{"PCSX2.app", QByteArray("\xcf\xfa\xed\xfe\x07\x00", 6)}},
         "pcsx2-macos.tar.gz",
         {},
         {},
         "✗ PCSX2: the download isn't a build for this system. Nothing changed."},
        {"a running emulator",
         {{"PCSX2.app", script}},
         "pcsx2-macos.tar.gz",
         {{"RUNNING", "1"}},
         {},
         "✗ PCSX2 is running: quit it, then update again. Nothing changed."},
        {"a download that doesn't match its digest",
         {{"PCSX2.app", script}},
         "pcsx2-macos.tar.gz",
         {},
         QString(64, QLatin1Char('0')),
         "✗ PCSX2: the download doesn't match the release's checksum. Nothing changed."},
        {"two bundles, neither named like the installed one",
         {{"Other.app", script}, {"Tools.app", script}},
         "pcsx2-macos.tar.gz",
         {},
         {},
         "✗ PCSX2: no app in the download"},
        {"a bundle name with a line break",
         {{"PCSX2.app", script}, {"Two\nlines.app", script}},
         "pcsx2-macos.tar.gz",
         {},
         {},
         "✗ PCSX2: a name in the download has a line break. Nothing changed."},
        {"an extension in capitals",
         {{"PCSX2.app", script}},
         "pcsx2-macos.TAR.GZ",
         {},
         {},
         "✗ PCSX2: no app in the download"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own archive file, named after its description with spaces turned to
        // dashes.
        const QString pkg = archive(c.bundles, QString::fromUtf8(c.what).replace(QLatin1Char(' '), QLatin1Char('-')) +
                                                   QStringLiteral(".tar.gz"));
        // The asset name decides how the download is handled, while the curl stub always hands
        // over the case's archive.
        const Run r = run({update("pcsx2", installed, QStringLiteral("v9"), c.asset, c.sha256)}, pkg, c.env);
        EXPECT_TRUE(r.output.contains(c.line)) << r.output.toStdString();
        EXPECT_FALSE(r.output.contains(QStringLiteral("✓"))) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("Done. You can close this window.")));
        EXPECT_EQ(r.program, QStringLiteral("#!/bin/sh\necho old\n"));
        expectNoLeftovers();
    }
}

TEST_F(UpdateScriptRunTest, TakesTheBundleNamedLikeTheInstalledOne) {
    // The nested Inner.app goes into PCSX2.app, so the archive's top level is Extras.app and
    // PCSX2.app; the one named like the installed bundle is taken.
    const QString pkg = archive({{QStringLiteral("Extras.app"), "#!/bin/sh\necho extras\n"},
                                 {QStringLiteral("PCSX2.app"), "#!/bin/sh\necho new\n"},
                                 {QStringLiteral("PCSX2.app/Contents/Helpers/Inner.app"), "#!/bin/sh\necho inner\n"}});
    const Run r = run({update("pcsx2", installed, QStringLiteral("v9"), QStringLiteral("pcsx2-macos.tar.gz"))}, pkg);
    EXPECT_TRUE(r.output.contains(QStringLiteral("✓ PCSX2 updated to v9"))) << r.output.toStdString();
    EXPECT_EQ(r.program, QStringLiteral("#!/bin/sh\necho new\n"));
}

// Spaces and quotes in the installed bundle's folder and name, and in the downloaded bundles' names: the
// bundle named like the installed one is taken, else the only one; the old one goes to the Trash whole.
TEST_F(UpdateScriptRunTest, NamesWithSpacesAndQuotesAreTakenWhole) {
    struct Case {
        const char* what;
        QMap<QString, QByteArray> bundles;
    };
    // Spaces, parentheses, an apostrophe and double quotes in the installed bundle's name.
    const QString base = QStringLiteral("PCSX2 (it's \"new\").app");
    const QList<Case> cases = {
        {"the bundle named like the installed one",
         {{base, "#!/bin/sh\necho new\n"}, {QStringLiteral("Other one.app"), "#!/bin/sh\necho other\n"}}},
        {"the only bundle", {{QStringLiteral("The 'only' one.app"), "#!/bin/sh\necho new\n"}}},
    };
    const QString folder = home(QStringLiteral("My Emu's Apps"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a single installed bundle and an empty Trash; installed is
        // reassigned, and run() reads the program back from it.
        QDir(folder).removeRecursively();
        QDir(home(QStringLiteral("Trash"))).removeRecursively();
        installed = folder + QLatin1Char('/') + base;
        test::writeFile(installed + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("pcsx2-qt")));
        test::writeFile(installed + QStringLiteral("/Contents/MacOS/pcsx2-qt"), "#!/bin/sh\necho old\n");
        const QString pkg =
            archive(c.bundles, QString::fromUtf8(c.what).replace(QLatin1Char(' '), QLatin1Char('-')) + ".tar.gz");
        const Run r =
            run({update("pcsx2", installed, QStringLiteral("v9"), QStringLiteral("pcsx2-macos.tar.gz"))}, pkg);
        EXPECT_TRUE(r.output.contains(QStringLiteral("✓ PCSX2 updated to v9 (the old version is in the Trash)")))
            << r.output.toStdString();
        EXPECT_EQ(r.program, QStringLiteral("#!/bin/sh\necho new\n"));
        // Whichever bundle came in, the old one is trashed whole under the installed name with a
        // leading dot and ".quelm-old".
        EXPECT_EQ(test::readFile(
                      home(QStringLiteral("Trash/.") + base + QStringLiteral(".quelm-old/Contents/MacOS/pcsx2-qt"))),
                  QByteArray("#!/bin/sh\necho old\n"));
        // The folder holds only the bundle under its old name, even when the downloaded one was
        // named otherwise.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{base});
        EXPECT_TRUE(QDir(home(QStringLiteral("tmp"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

class UpdateScriptTextTest : public test::HomeTest {
protected:
    // Scripts handed to the terminal are recorded rather than opened.
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> inPlace{terminal};
};

TEST_F(UpdateScriptTextTest, IsTheHeaderThenOneLinePerDownloadInRowOrder) {
    // A download with an asset, one without an asset that opens the app instead, and one with
    // quotes and a command substitution in its tag plus a digest.
    QList<EmulatorUpdate> updates{
        update("flycast", QStringLiteral("/Applications/Flycast.app"), QStringLiteral("v2.5"),
               QStringLiteral("flycast-macos.zip")),
        update("rpcs3", QStringLiteral("/Applications/RPCS3.app"), QStringLiteral("0.0.35-950"), {}),
        update("xemu", QStringLiteral("/Applications/xemu.app"), QStringLiteral("v0.8'$(x)"),
               QStringLiteral("xemu-macos.zip"), QString(64, QLatin1Char('a'))),
    };
    updates[1].opensApp = true;
    const QString script = updateEmulatorsScript(updates);
    // The script is the shared header followed by one line per update; each part is compared with
    // its own golden file.
    ASSERT_TRUE(script.startsWith(updateScriptHeader()));
    test::expectGolden(script.mid(updateScriptHeader().size()).toUtf8(),
                       QStringLiteral("scripts/update-emulators-lines.txt"));
    test::expectGolden(updateScriptHeader().toUtf8(), QStringLiteral("scripts/update-emulators-header.txt"));

    ShadPS4::Installer installer;
    runEmulatorUpdates(updates, installer);
    EXPECT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("update-emulators"))});
    // The terminal script file holds terminalScript() of the same script text.
    EXPECT_EQ(test::readFile(terminalScriptPath(QStringLiteral("update-emulators"))), terminalScript(script).toUtf8());
}

// An installed bundle's program is named, with the pattern that finds it running in the process list.
TEST_F(UpdateScriptTextTest, NamesTheInstalledProgramLiterally) {
    // Parentheses, a plus, dots and a space in the path, and the program named "Flycast" by the
    // Info.plist.
    const QString app = home(QStringLiteral("My Apps (1.0)/Fly+cast.app"));
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("Flycast")));
    const QString line =
        updateAppLine(update("flycast", app, QStringLiteral("v2.5"), QStringLiteral("flycast-macos.zip")));
    // The pattern escapes ( ) + and . with backslashes, is anchored at the start and must be
    // followed by a space or the end of the line.
    const QString escaped = QString(app)
                                .replace(QLatin1Char('('), QStringLiteral("\\("))
                                .replace(QLatin1Char(')'), QStringLiteral("\\)"))
                                .replace(QLatin1Char('+'), QStringLiteral("\\+"))
                                .replace(QLatin1Char('.'), QStringLiteral("\\."));
    EXPECT_TRUE(
        line.endsWith(QStringLiteral(" 'Flycast' '^") + escaped + QStringLiteral("/Contents/MacOS/Flycast( |$)'")))
        << line.toStdString();
}

TEST_F(UpdateScriptTextTest, ShadPS4GoesThroughItsOwnInstaller) {
    // shadPS4's update is its installer's download, never a terminal script.
    FakeHttpClient downloads;
    test::ScopedService<HttpClient> inPlace(downloads);
    const QString build = QStringLiteral(
        "https://github.com/shadps4-emu/shadPS4/releases/download/v.0.12.0/shadps4-linux-sdl-0.12.0.zip");
    // The build answers 404, so the install ends in an error.
    downloads.responses.insert(build, {404, {}, true, QStringLiteral("not here")});
    EmulatorUpdate shad =
        update("shadps4", home(QStringLiteral("Applications/Shadps4-sdl.AppImage")), QStringLiteral("v.0.12.0"), {});
    // The update's download is the build URL, set by hand since update() only builds PCSX2 URLs.
    shad.download = QUrl(build);
    std::optional<std::optional<QString>> finished;
    QObject listener;
    ShadPS4::Installer installer;
    QObject::connect(&installer, &ShadPS4::Installer::finished, &listener,
                     [&](const std::optional<QString>& error) { finished = error; });
    runEmulatorUpdates({shad}, installer);
    ASSERT_TRUE(test::waitUntil([&] { return finished.has_value(); }));
    // The installer fetches exactly the update's build URL through the HTTP client.
    EXPECT_EQ(downloads.requested, QStringList{build});
    EXPECT_TRUE(finished->has_value()) << "the failed download is told";
    EXPECT_TRUE(terminal.opened.isEmpty());

    // An update without a download opens no terminal either.
    runEmulatorUpdates({update("pcsx2", QStringLiteral("/A.app"), QStringLiteral("v9"), {})}, installer);
    EXPECT_TRUE(terminal.opened.isEmpty());
}

// /bin/sh (dash here) reads every script the program opens in a terminal, values full of quotes included.
TEST_F(UpdateScriptTextTest, EveryTerminalScriptIsOneShReads) {
    const QString app = home(QStringLiteral("My Emu's Apps/Fly cast.app"));
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("Fly'cast")));
    // A copy of the descriptor whose name holds quotes, a command substitution and backticks.
    EmulatorDescriptor quoted = *Emulators::find(QStringLiteral("pcsx2"));
    quoted.name = QStringLiteral("It's \"quoted\" $(x) `y`");
    DependencyChecker::Environment environment;
    // An interpreter path with an apostrophe, quoted in the Switch tools script.
    environment.baseCandidates = {QStringLiteral("/opt/it's/python3")};
    struct Case {
        const char* what;
        QString script;
    };
    const QList<Case> cases = {
        {"update-emulators",
         updateEmulatorsScript({update("flycast", app, QStringLiteral("v2'5"), QStringLiteral("flycast-macos.zip"),
                                       QString(64, QLatin1Char('a')))})},
        {"Flatpak install", flatpakInstallScript({Emulators::find(QStringLiteral("dolphin")), &quoted})},
        {"Switch build tools", DependencyChecker(environment).installerScript(home(QStringLiteral("it's here/nx")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.script.isEmpty());
        const QString file = test::writeFile(home(QStringLiteral("check.sh")), c.script.toUtf8());
        QProcess sh;
        sh.setProcessChannelMode(QProcess::MergedChannels);
        // -n makes the shell parse the script without running it; a clean parse exits 0 and prints
        // nothing.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-n"), file});
        ASSERT_TRUE(sh.waitForFinished(30000));
        const QByteArray complaints = sh.readAll();
        EXPECT_EQ(sh.exitCode(), 0) << complaints.toStdString();
        EXPECT_TRUE(complaints.isEmpty()) << complaints.toStdString();
    }
}

} // namespace
} // namespace quelm
