// The shadPS4 install script: it parses, and run in a sandbox folder (download, unpacking and system
// commands replaced by recording stand-ins on the search path) it installs from the archive, takes every
// value literally, checks the archive's digest and never starts the program it downloaded.

#include "AddOnFixtures.h"

#include "emulators/ShadPS4Install.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// Release download prefix that every accepted archive address in these tests is built on.
// AnAddressOffTheReleaseHostIsNeverFetched changes its scheme or host to see the script refuse.
const QString kDownloads = QStringLiteral("https://github.com/shadps4-emu/shadPS4/releases/download/v1/");

// Result of one script run: the shell's exit code (-1 until set) and its stdout and stderr merged
// into one text, as run() collects them.
struct ScriptRun {
    int status = -1;
    QString output;
};

// Each test gets a fresh home from HomeTest. SetUp fills a sandbox-bin folder that run() puts
// first on PATH, so each command the script calls by one of those names runs a small script that
// appends its name and arguments to the calls log.
class InstallScriptTest : public test::HomeTest {
protected:
    void SetUp() override {
        // The tests need zsh to run the script and zip and unzip to build and unpack the archive,
        // so they are skipped when any of these is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            GTEST_SKIP() << "zsh, zip and unzip are needed to run the script in a sandbox";
        bin = home(QStringLiteral("sandbox-bin"));
        calls = home(QStringLiteral("calls.log"));
        // Body shared by the recording tools. It appends one line to $CALLS made of the tool's own
        // file name and its arguments, so a call such as `pkill -x shadps4` is logged as exactly
        // that text, and it does nothing else.
        const QByteArray record = "#!/bin/sh\nprintf '%s %s\\n' \"$(basename \"$0\")\" \"$*\" >> \"$CALLS\"\n";
        for (const char* name : {"softwareupdate", "pkill", "sleep", "xattr", "codesign"})
            tool(QString::fromLatin1(name), record);
        // The download hands over the prepared archive and records the address it was given, as one line.
        tool(QStringLiteral("curl"),
             "#!/bin/sh\nout=''\nwhile [ $# -gt 1 ]; do if [ \"$1\" = -o ]; then out=\"$2\"; shift; fi; shift; done\n"
             "printf '%s\\n' \"$1\" > \"$CALLS.url\"\nprintf 'curl\\n' >> \"$CALLS\"\ncp \"$FIXTURE_ZIP\" \"$out\"\n");
        // With -x, the third and fourth arguments are taken as archive and target and really
        // unzipped. Otherwise the first folder is copied recursively into the second, so the
        // installed bundle has real files to inspect.
        tool(QStringLiteral("ditto"), "#!/bin/sh\nprintf 'ditto %s\\n' \"$*\" >> \"$CALLS\"\n"
                                      "if [ \"$1\" = -x ]; then unzip -o -q \"$3\" -d \"$4\"; else mkdir -p \"$2\" && "
                                      "cp -R \"$1\"/. \"$2\"/; fi\n");
        // Runs last in SetUp, so archiveSum is known before any test passes it to installScript.
        makeArchive();
    }

    // Writes an executable script into the sandbox folder. The owner's read, write and execute
    // bits are all that is set.
    void tool(const QString& name, const QByteArray& body) {
        const QString path = test::writeFile(bin + QLatin1Char('/') + name, body);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // An archive holding another archive with the program inside (as build artifacts come). The program
    // leaves a mark when it is started.
    void makeArchive() {
        // Two zip levels: inner.zip holds build/ with the program and a library, and outer.zip
        // holds inner.zip. The sandbox test expects both files directly in Contents/MacOS, so the
        // script has to unpack both levels.
        const QString work = home(QStringLiteral("archive-work"));
        // The program only creates program-was-started in $HOME. If that file is absent after a
        // run, the installer never executed what it downloaded.
        test::writeFile(work + QStringLiteral("/build/shadps4"), "#!/bin/sh\ntouch \"$HOME/program-was-started\"\n");
        test::writeFile(work + QStringLiteral("/build/libshad.dylib"), "library");
        zip(work, QStringLiteral("inner.zip"), {QStringLiteral("build")});
        zip(work, QStringLiteral("outer.zip"), {QStringLiteral("inner.zip")});
        archive = work + QStringLiteral("/outer.zip");
        // Lowercase hex SHA-256 of the exact file that the curl script copies to the download
        // target. AWrongChecksumInstallsNothing passes a different 64-character value instead.
        archiveSum =
            QString::fromLatin1(QCryptographicHash::hash(test::readFile(archive), QCryptographicHash::Sha256).toHex());
    }

    // Runs `zip -q -r` with `dir` as the working folder, so the entries are stored relative to it
    // (build/..., inner.zip). It waits up to 30 s and requires exit code 0.
    static void zip(const QString& dir, const QString& name, const QStringList& what) {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-r"), name} + what);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0);
    }

    // Writes the script with a zsh first line and runs it with `zsh -f`, which skips startup
    // files. The environment starts empty, and only HOME, PATH, TMPDIR, CALLS and FIXTURE_ZIP are
    // set.
    ScriptRun run(const QString& body) {
        const QString path =
            test::writeFile(home(QStringLiteral("install-shadps4.command")), "#!/bin/zsh\n" + body.toUtf8());
        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        // sandbox-bin comes before /usr/bin and /bin, so curl, ditto, codesign and the other
        // recorded tools resolve to the sandbox scripts, while unzip, cp and mkdir come from the
        // system.
        env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
        // TMPDIR points into the home, so the sandbox test can check afterwards that the script
        // left its temporary folder empty.
        env.insert(QStringLiteral("TMPDIR"), home(QStringLiteral("tmp")));
        env.insert(QStringLiteral("CALLS"), calls);
        env.insert(QStringLiteral("FIXTURE_ZIP"), archive);
        // Created before the start, so the folder that TMPDIR names exists when the script begins.
        QDir().mkpath(home(QStringLiteral("tmp")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        // The channels are merged so that error texts such as the checksum message reach
        // ScriptRun::output along with the progress lines the tests search.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("zsh"), {QStringLiteral("-f"), path});
        // Waits up to 60 s. On a timeout the test is marked failed, but the exit code and the
        // output read so far are still returned.
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAll())};
    }

    // -n makes the shell parse the command string without running it. A non-zero exit therefore
    // means the generated script does not parse in that shell.
    static int syntaxCheck(const QString& shell, const QString& body) {
        QProcess p;
        p.start(shell, {QStringLiteral("-n"), QStringLiteral("-c"), body});
        p.waitForFinished(30000);
        return p.exitCode();
    }

    // Files whose names carry the marks the hostile values try to create.
    QStringList marks() const {
        // Walks the whole home, hidden entries and subfolders included, and collects every entry
        // whose name starts with "pwned". Each injected command in the paths, the address and the
        // version would create such a file, so an empty list means none of them ran.
        QStringList found;
        QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (QFileInfo(p).fileName().startsWith(QLatin1String("pwned"))) found << p;
        }
        return found;
    }

    // Set in SetUp: bin is the tool folder, calls is the log file (curl also writes calls +
    // ".url"), archive is the outer zip and archiveSum is its digest.
    QString bin, calls, archive, archiveSum;
};

// Combines a closing double quote followed by a command, $(...) and backtick substitutions, a
// backslash escape, a line break, a bare word on its own line, XML markup and an ampersand. The
// tests check it ends up as text and that none of its commands ran.
const QString kHostileVersion = QStringLiteral("1.0\"; touch \"$HOME/pwned-v1\"; echo \" $(touch ~/pwned-v2) `touch "
                                               "~/pwned-v3` '\\c\nPLIST\n</string><key>x</key>&");

// Needs only the generated text, so it does not share InstallScriptTest's tool checks and skips.
class InstallScriptTextTest : public test::HomeTest {};

// The lines of the script that no value changes stay as they are, in their order.
TEST_F(InstallScriptTextTest, KeepsTheInstallersFixedLines) {
    // The script split into lines. The fixed lines below must appear in this order, with any
    // number of other lines between them.
    const QStringList lines =
        ShadPS4::installScript(QUrl(kDownloads + QStringLiteral("shadps4-macos.zip")), QStringLiteral("0.12.0"))
            .split(QLatin1Char('\n'));
    const QStringList fixed{
        QStringLiteral("# The app starts this small launcher: with a game (from VuzedEza) it runs shadPS4 on it; "
                       "opened on its own"),
        QStringLiteral("# (Dock, Finder), it starts shadPS4's Big Picture game list instead of its \"this is a CLI "
                       "application\" notice."),
        QStringLiteral("cat > \"$dest/Contents/MacOS/shadPS4-launcher\" <<'LAUNCHER'"),
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("DIR=\"$(cd \"$(dirname \"$0\")\" && pwd)\""),
        QStringLiteral("if [ $# -eq 0 ]; then exec \"$DIR/shadps4\" -b; fi"),
        QStringLiteral("exec \"$DIR/shadps4\" \"$@\""),
        QStringLiteral("LAUNCHER"),
        QStringLiteral("  <key>CFBundleIdentifier</key><string>ver.erodevod.odored4</string>"),
        QStringLiteral("  <key>NSMicrophoneUsageDescription</key><string>Some PS4 games use the microphone.</string>"),
        QStringLiteral("echo \"  Go back to Quelm: drop a PS4 game folder on the PlayStation 4 page.\""),
        QStringLiteral("echo \"  You can close this window.\""),
    };
    // Search start for the next fixed line. Each hit moves it just past the match, so a line found
    // only before the previous one fails: if the cat line is at index 40, "#!/bin/sh" is searched
    // for from 41 on.
    qsizetype at = 0;
    for (const QString& line : fixed) {
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        // A missing line (-1) leaves `at` unchanged, so the lines after it are still searched from
        // the same place.
        if (found >= 0) at = found + 1;
    }
}

// A plain version, an empty one, kHostileVersion and a run of nested quotes with a backslash and a
// semicolon are each paired with an address whose file name holds a quote, $(...) and backticks.
// Every script must parse in both bash and zsh.
TEST_F(InstallScriptTest, ParsesWithHostileValues) {
    UserDefaults::standard().set(QStringLiteral("emulatorPath.shadps4"), QString());
    const QStringList versions = {QStringLiteral("0.12.0"), QString(), kHostileVersion, QStringLiteral("'\"'\"';\\")};
    for (const QString& version : versions) {
        const QString script =
            ShadPS4::installScript(QUrl(kDownloads + QStringLiteral("a'$(x)`y`.zip")), version, archiveSum);
        EXPECT_EQ(syntaxCheck(QStringLiteral("bash"), script), 0) << version.toStdString();
        EXPECT_EQ(syntaxCheck(QStringLiteral("zsh"), script), 0) << version.toStdString();
    }
}

TEST_F(InstallScriptTest, InstallsInASandboxTakingEveryValueLiterally) {
    // A located shadPS4 at a hostile path: it is replaced, the old bundle going to the Trash.
    const QString dest = home(QStringLiteral("Apps/it's $(touch pwned-d1) \"x\" `touch pwned-d2`;.app"));
    // An existing file in the destination, so the test can see that the old bundle is replaced as
    // a whole and moved to the Trash rather than merged.
    test::writeFile(dest + QStringLiteral("/Contents/MacOS/old"), "old");
    UserDefaults::standard().set(QStringLiteral("emulatorPath.shadps4"), dest);
    // appPath() must return the stored path exactly, with its quotes, substitutions and semicolon,
    // because the script is built from it.
    ASSERT_EQ(ShadPS4::appPath(), dest);

    const QString url = kDownloads + QStringLiteral("shadps4-macos'$(touch pwned-u1)`touch pwned-u2`;.zip");
    // The file name carries the same kind of substitutions but must still be accepted, or the run
    // would only exercise the refusal.
    ASSERT_TRUE(ShadPS4::isAcceptedArchiveURL(QUrl(url)));
    const ScriptRun r = run(ShadPS4::installScript(QUrl(url), kHostileVersion, archiveSum));
    ASSERT_EQ(r.status, 0) << r.output.toStdString();

    // No pwned entry anywhere in the home: no substitution in the destination, the address or the
    // version ran.
    EXPECT_EQ(marks(), QStringList{});
    // The curl script shifts through its options, keeping the value after -o as the output file,
    // until one argument is left and then writes it. That argument must be the fully
    // percent-encoded address, as one line.
    EXPECT_EQ(QString::fromUtf8(test::readFile(calls + QStringLiteral(".url"))),
              QUrl(url).toString(QUrl::FullyEncoded) + QLatin1Char('\n'));
    // The version as given, but for its control characters (its line breaks): shown and stored without.
    const QString shown = terminalSafe(kHostileVersion);
    EXPECT_NE(shown, kHostileVersion);
    EXPECT_TRUE(
        r.output.contains(QStringLiteral("Quelm: installing shadPS4 ") + shown + QStringLiteral(" (PS4 emulator).")));

    // The program from the inner archive, the launcher and the property list with the version as given.
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/Contents/MacOS/shadps4")).isExecutable());
    // Both files come from build/ inside inner.zip, which shows the nested archive was unpacked,
    // and `old` is gone because the whole bundle was replaced.
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/Contents/MacOS/libshad.dylib")));
    EXPECT_FALSE(QFile::exists(dest + QStringLiteral("/Contents/MacOS/old")));
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/Contents/MacOS/shadPS4-launcher")).isExecutable());
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/Contents/Resources")).isDir());
    // The property list must still parse despite the markup in the version, and both version keys
    // must hold the text without control characters.
    const auto info = Plist::readFile(dest + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info);
    const QVariantMap map = info->toMap();
    EXPECT_EQ(map.value("CFBundleShortVersionString").toString(), shown);
    EXPECT_EQ(map.value("CFBundleVersion").toString(), shown);
    EXPECT_EQ(map.value("CFBundleIdentifier").toString(), QStringLiteral("ver.erodevod.odored4"));
    EXPECT_EQ(map.value("CFBundleExecutable").toString(), QStringLiteral("shadPS4-launcher"));
    EXPECT_EQ(map.value("LSMinimumSystemVersion").toString(), QStringLiteral("26.0"));
    EXPECT_EQ(map.value("NSHighResolutionCapable").toBool(), true);

    // The old bundle went to the Trash; the add-on folders exist; the new program was never started.
    const QStringList trash = QDir(home(QStringLiteral(".Trash"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Exactly one folder is in the Trash, and its name starts with the prefix the script gives to
    // replaced bundles.
    ASSERT_EQ(trash.size(), 1);
    EXPECT_TRUE(trash.first().startsWith(QStringLiteral("shadPS4 (old ")));
    EXPECT_TRUE(QFileInfo(home(QStringLiteral("Library/Application Support/shadPS4/addcont"))).isDir());
    EXPECT_TRUE(QFileInfo(home(QStringLiteral("Library/Application Support/shadPS4/sys_modules"))).isDir());
    // Only running the installed program creates this file, so its absence shows the script never
    // launched what it installed.
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("program-was-started"))));
    const QString log = QString::fromUtf8(test::readFile(calls));
    // The log records the Rosetta install, the running program ended by its exact name, and an
    // ad-hoc signature (-s -) forced deep on the destination.
    EXPECT_TRUE(log.contains(QStringLiteral("softwareupdate --install-rosetta")));
    EXPECT_TRUE(log.contains(QStringLiteral("pkill -x shadps4")));
    EXPECT_TRUE(log.contains(QStringLiteral("codesign --force --deep -s - ") + dest));
    // The temporary folder is empty, hidden entries included, so the downloaded and unpacked files
    // were removed.
    EXPECT_TRUE(QDir(home(QStringLiteral("tmp"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(InstallScriptTest, InstallsIntoTheHomeApplicationsWithoutALocatedBundle) {
    // A stored path to a bundle that does not exist makes appPath() fall back to Applications in
    // the home, and the success message names that folder.
    UserDefaults::standard().set(QStringLiteral("emulatorPath.shadps4"), home(QStringLiteral("gone/shadPS4.app")));
    const QString dest = home(QStringLiteral("Applications/shadPS4.app"));
    EXPECT_EQ(ShadPS4::appPath(), dest);
    const ScriptRun r =
        run(ShadPS4::installScript(QUrl(kDownloads + QStringLiteral("shadps4-macos.zip")), QStringLiteral("0.12.0")));
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/Contents/MacOS/shadps4")));
    EXPECT_TRUE(r.output.contains(
        QStringLiteral("✓ shadPS4 0.12.0 installed in your Applications folder (in your home folder).")));
}

TEST_F(InstallScriptTest, AWrongChecksumInstallsNothing) {
    const QString dest = home(QStringLiteral("Applications/shadPS4.app"));
    test::writeFile(dest + QStringLiteral("/Contents/MacOS/shadps4"), "installed");
    // A digest other than archiveSum: the script exits with 1, mentions the checksum, leaves the
    // installed program untouched and never calls ditto.
    const ScriptRun r = run(ShadPS4::installScript(QUrl(kDownloads + QStringLiteral("shadps4-macos.zip")),
                                                   QStringLiteral("1"), QString(64, QLatin1Char('0'))));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("checksum")));
    EXPECT_EQ(test::readFile(dest + QStringLiteral("/Contents/MacOS/shadps4")), QByteArray("installed"));
    EXPECT_FALSE(QString::fromUtf8(test::readFile(calls)).contains(QStringLiteral("ditto")));
}

TEST_F(InstallScriptTest, AnAddressOffTheReleaseHostIsNeverFetched) {
    // An http address on the release host and an https address on another host are both refused
    // before any download. The script exits with 1 and shows the failure message, there is no curl
    // line and no calls.url, and no bundle is created.
    for (const QString& url : {QStringLiteral("http://github.com/shadps4-emu/shadPS4/releases/download/v1/a.zip"),
                               QStringLiteral("https://evil.example/shadps4-macos.zip")}) {
        const ScriptRun r = run(ShadPS4::installScript(QUrl(url), QStringLiteral("1")));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.output.contains(QStringLiteral("✗ Download failed. Try again later.")));
        EXPECT_FALSE(QFile::exists(calls + QStringLiteral(".url")));
        EXPECT_FALSE(QString::fromUtf8(test::readFile(calls)).contains(QStringLiteral("curl")));
        EXPECT_FALSE(QFile::exists(home(QStringLiteral("Applications/shadPS4.app"))));
    }
}

} // namespace
} // namespace quelm
