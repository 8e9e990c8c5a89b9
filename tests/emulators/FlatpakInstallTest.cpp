// The Flatpak install script, run by /bin/sh against a stub "flatpak" program that records its command lines.

#include "emulators/FlatpakInstall.h"
#include "emulators/Emulators.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// Fixture that runs the generated script against stub programs in a temporary home. Each stub
// lives in "bin" under the home and appends its command line to the log file "calls". run() then
// executes the script with PATH set to that folder alone, so the script's flatpak, sudo and
// apt-get resolve only to stubs. calls() reads the log back for the expectations.
class FlatpakInstallTest : public test::HomeTest {
protected:
    // A program in the stub folder that writes its arguments, one a line, and a line "--" into "calls",
    // then runs `body`.
    void stub(const QString& name, const QString& body = QString()) {
        const QString path = bin(name);
        // The stub writes each argument on its own line and then a "--" line, which marks the end
        // of that call for calls(). `body` runs only after that, so a stub that execs or exits has
        // already logged its call. The single quotes around '%1' keep a home path with spaces as
        // one shell word. The two-argument arg() fills %1 in both places with the log path and %2
        // with `body` in one pass.
        test::writeFile(path, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n"
                                             "echo -- >> '%1'\n%2\n")
                                  .arg(home(QStringLiteral("calls")), body)
                                  .toUtf8());
        // Owner read, write and execute: without the execute bit the script could not run the stub
        // through its PATH lookup.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The stub "flatpak": it fails for the ids listed in the file "fail".
    void stubFlatpak() {
        // The stub keeps the last argument, which is the id for an install, and exits 1 only when
        // that id matches a whole line of "fail" (-x, with -F for fixed strings). With no "fail"
        // file, grep's error is discarded and its non-zero status skips the `exit 1`, so every
        // call succeeds. grep is named by absolute path because PATH holds only the stub folder.
        // The `--` keeps an id that starts with '-' from being read as an option.
        stub(QStringLiteral("flatpak"),
             QStringLiteral("last=''; for a in \"$@\"; do last=\"$a\"; done\n"
                            "/usr/bin/grep -qxF -- \"$last\" '%1' 2>/dev/null && exit 1\nexit 0")
                 .arg(home(QStringLiteral("fail"))));
    }
    QString bin(const QString& name) const { return home(QStringLiteral("bin/") + name); }

    // Runs the script with only the stub folder on the search path (this system's own flatpak and apt-get
    // are never reached); its output.
    QString run(const QString& script, const QString& path) {
        // "bin" must exist for the PATH entry even when no stub was written. "work" is the working
        // directory, which the hostile-values test searches for stray files.
        QDir().mkpath(home(QStringLiteral("bin")));
        QDir().mkpath(home(QStringLiteral("work")));
        const QString file = test::writeFile(home(QStringLiteral("script.sh")), script.toUtf8());
        QProcess p;
        // A default QProcessEnvironment is empty, so the script sees only HOME and PATH and
        // nothing of the test process's own environment.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("PATH"), path);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home(QStringLiteral("work")));
        // Merged channels put the script's stderr into the returned output as well.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/bin/sh"), {file});
        // If the script does not finish within 30 s the expectation fails, but whatever output it
        // produced is still read and returned.
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAll());
    }
    // The recorded command lines, each a list of its arguments.
    QList<QStringList> calls() const {
        QList<QStringList> out{{}};
        for (const QString& line : QString::fromUtf8(test::readFile(home(QStringLiteral("calls")))).split('\n')) {
            if (line == QLatin1String("--"))
                out.append(QStringList{});
            else if (!line.isEmpty())
                out.last() << line;
        }
        out.removeLast();
        return out;
    }

    // The command line the script is expected to use once to register the repository before any
    // install.
    const QStringList remoteAdd{QStringLiteral("remote-add"), QStringLiteral("--user"),
                                QStringLiteral("--if-not-exists"), QStringLiteral("flathub"),
                                QStringLiteral("https://dl.flathub.org/repo/flathub.flatpakrepo")};
    static QStringList install(const QString& id) {
        return {QStringLiteral("install"), QStringLiteral("--user"), QStringLiteral("-y"), QStringLiteral("flathub"),
                id};
    }
};

// Uses PCSX2 as it stands, plus a copy whose id, name and website carry quotes, $( ), backticks
// and `;`. OpenEmu has no Flatpak id, so it is not called and not named. Exactly three calls are
// expected, in the order the emulators are given. The hostile id must reach flatpak as one
// verbatim argument.
TEST_F(FlatpakInstallTest, EachEmulatorIsInstalledForTheUserFromFlathubWithItsValuesQuoted) {
    EmulatorDescriptor hostile = *Emulators::find(QStringLiteral("pcsx2"));
    hostile.flatpakIDs = {QStringLiteral("x'; touch pwned; '$(touch pwned2)")};
    hostile.name = QStringLiteral("Evil\"; touch pwned3; echo \"`touch pwned4`");
    hostile.website = QStringLiteral("https://evil.example/$(touch pwned5)");
    const EmulatorDescriptor* openEmu = Emulators::find(QStringLiteral("openemu")); // no Flatpak: left out
    stubFlatpak();
    const QString output = run(flatpakInstallScript({Emulators::find(QStringLiteral("pcsx2")), openEmu, &hostile}),
                               home(QStringLiteral("bin")));

    EXPECT_EQ(calls(), (QList<QStringList>{remoteAdd, install(QStringLiteral("net.pcsx2.PCSX2")),
                                           install(hostile.flatpakIDs.first())}));
    EXPECT_TRUE(output.contains(QStringLiteral("  ✓ PCSX2\n"))) << output.toStdString();
    // The hostile name must come back byte for byte in its success line, showing that it was
    // printed and not run.
    EXPECT_TRUE(output.contains(QStringLiteral("  ✓ ") + hostile.name + QLatin1Char('\n'))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("OpenEmu")));
    // Both the working directory and HOME are searched, since a `touch` that slipped through would
    // land in one of them.
    for (const QString& where : {home(QStringLiteral("work")), home.path()})
        EXPECT_TRUE(QDir(where).entryList({QStringLiteral("pwned*")}, QDir::Files).isEmpty()) << where.toStdString();
}

TEST_F(FlatpakInstallTest, AFailedInstallIsListedWithItsWebsiteAndDebiansPackage) {
    stubFlatpak();
    // Dolphin's and RPCS3's ids fail; mGBA's succeeds.
    test::writeFile(home(QStringLiteral("fail")), "org.DolphinEmu.dolphin-emu\nnet.rpcs3.RPCS3\n");
    const QString output =
        run(flatpakInstallScript({Emulators::find(QStringLiteral("dolphin")), Emulators::find(QStringLiteral("mgba")),
                                  Emulators::find(QStringLiteral("rpcs3"))}),
            home(QStringLiteral("bin")));
    // Four calls are remote-add plus three installs, so a failed install does not stop the ones
    // after it.
    EXPECT_EQ(calls().size(), 4);
    EXPECT_TRUE(output.contains(QStringLiteral("=== Installed ===\n  ✓ mGBA\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(
        QStringLiteral("  ✗ Dolphin → https://dolphin-emu.org (or Debian's package: sudo apt install dolphin-emu)\n")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("  ✗ RPCS3 → ") + Emulators::find(QStringLiteral("rpcs3"))->website +
                                QLatin1Char('\n')))
        << output.toStdString();
    // trimmed() drops the trailing newline, so the closing line must be the last text printed.
    EXPECT_TRUE(
        output.trimmed().endsWith(QStringLiteral("=== Done! Go back to Quelm: it checks again by itself. ===")));
}

TEST_F(FlatpakInstallTest, WithoutFlatpakAptInstallsItFirst) {
    // "sudo" runs what it is given; "apt-get" records its command line and puts the stub flatpak in place.
    stub(QStringLiteral("sudo"), QStringLiteral("exec \"$@\""));
    QDir().mkpath(home(QStringLiteral("bin")));
    const QString flatpakStubMaker = home(QStringLiteral("make-flatpak.sh"));
    stubFlatpak();
    QFile::rename(bin(QStringLiteral("flatpak")), flatpakStubMaker);
    stub(QStringLiteral("apt-get"),
         QStringLiteral("/usr/bin/cp '%1' '%2'").arg(flatpakStubMaker, bin(QStringLiteral("flatpak"))));
    run(flatpakInstallScript({Emulators::find(QStringLiteral("mgba"))}), home(QStringLiteral("bin")));
    const QStringList aptInstall{QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                                 QStringLiteral("flatpak")};
    // Order matters: flatpak is installed first, and only then come the remote-add and the
    // install.
    EXPECT_EQ(calls(),
              (QList<QStringList>{aptInstall, aptInstall.mid(1), remoteAdd, install(QStringLiteral("io.mgba.mGBA"))}));
}

// With no emulator that has a Flatpak id, and with an empty list, the script is empty.
// flatpakToInstall gives the id that azahar's descriptor installs.
TEST_F(FlatpakInstallTest, NoFlatpakNoScript) {
    EXPECT_EQ(flatpakInstallScript({Emulators::find(QStringLiteral("openemu"))}), QString());
    EXPECT_EQ(flatpakInstallScript({}), QString());
    EXPECT_EQ(flatpakToInstall(*Emulators::find(QStringLiteral("azahar"))), u"org.azahar_emu.Azahar");
}

} // namespace
} // namespace quelm
