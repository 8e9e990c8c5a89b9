// The Essentials page's decisions: which emulators count as missing, their Flatpak install, the refresh,
// and each emulator card's state, buttons, Locate… and forget.

#include "desktop/Essentials.h"

#include "emulators/Emulators.h"
#include "emulators/FlatpakInstall.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "platform/Browser.h"
#include "platform/FileReveal.h"
#include "platform/TerminalLauncher.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "shell/Shell.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeBrowser.h"
#include "support/fakes/FakeFileReveal.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "support/fakes/FakeWorkspace.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace quelm {
namespace {

// All fourteen emulator ids. Subtracting a set from this gives the "not found" side of each case.
const QSet<QString> kAll{"openemu", "retroarch", "mgba", "duckstation", "pcsx2",  "rpcs3",   "shadps4",
                         "ppsspp",  "dolphin",   "cemu", "melonds",     "azahar", "flycast", "xemu"};

// Reduces descriptors to their ids so that order and membership compare as plain string lists.
QStringList ids(const QList<const EmulatorDescriptor*>& defs) {
    QStringList out;
    for (const EmulatorDescriptor* d : defs) out << d->id;
    return out;
}

class EssentialsTest : public test::HomeTest {
protected:
    // English is set so that the status texts on the cards match the literals in the cases.
    EssentialsTest() { setCurrentLanguage(AppLanguage::english); }
    FakeBrowser browser;
    // For the fixture's lifetime the fake browser stands in as the Browser service, and it records
    // each URL it is asked to open.
    test::ScopedService<Browser> browserInPlace{browser};
};

TEST_F(EssentialsTest, KeepsItsOwnOrderOfEmulators) {
    // OpenEmu cannot be installed here: its card shows only once it is found all the same.
    EXPECT_EQ(ids(Essentials::essentialsEmulators()),
              (QStringList{"retroarch", "mgba", "duckstation", "pcsx2", "rpcs3", "shadps4", "ppsspp", "dolphin", "cemu",
                           "melonds", "azahar", "flycast", "xemu"}));
    // Pretends only OpenEmu is found. It then leads the list, ahead of the order used when it is
    // absent.
    test::ScopedFoundEmulators found{{"openemu"}};
    EXPECT_EQ(ids(Essentials::essentialsEmulators()).mid(0, 3), (QStringList{"openemu", "retroarch", "mgba"}));
}

TEST_F(EssentialsTest, TheBannersListsLeaveShadPS4Out) {
    struct Case {
        const char* what;
        QSet<QString> notFound;
        QStringList missing;
        QStringList flatpaks;
    };
    // shadPS4 never appears in missing or flatpaks, even when nothing is found. OpenEmu is left
    // out of both lists by these cases.
    const QList<Case> cases = {
        {"everything found", {}, {}, {}},
        {"only shadPS4 missing", {"shadps4"}, {}, {}},
        {"DuckStation and PCSX2 missing", {"pcsx2", "duckstation"}, {"duckstation", "pcsx2"}, {"duckstation", "pcsx2"}},
        {"nothing found",
         kAll,
         {"retroarch", "mgba", "duckstation", "pcsx2", "rpcs3", "ppsspp", "dolphin", "cemu", "melonds", "azahar",
          "flycast", "xemu"},
         {"retroarch", "mgba", "duckstation", "pcsx2", "rpcs3", "ppsspp", "dolphin", "cemu", "melonds", "azahar",
          "flycast", "xemu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The found set is the complement of the case's missing set, so each case begins from
        // everything being found.
        test::ScopedFoundEmulators found{kAll - c.notFound};
        EXPECT_EQ(ids(Essentials::missingEmulators()), c.missing);
        // OpenEmu has no Flatpak: it is missing but cannot be installed that way.
        EXPECT_EQ(ids(Essentials::missingFlatpaks()), c.flatpaks);
        // The Flatpak offer depends only on whether at least one missing emulator has a Flatpak to
        // install.
        EXPECT_EQ(Essentials::offersFlatpak(), !c.flatpaks.isEmpty());
    }
}

TEST_F(EssentialsTest, OpensTheWebsiteOfEveryMissingEmulatorInOrder) {
    // shadPS4 is missing here too, yet only DuckStation and PCSX2 are opened, in the page's order
    // and not in the order of this set.
    test::ScopedFoundEmulators found{kAll - QSet<QString>{"pcsx2", "duckstation", "shadps4"}};
    Essentials::openMissingWebsites();
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[0], QUrl(Emulators::find(QStringLiteral("duckstation"))->website));
    EXPECT_EQ(browser.opened[1], QUrl(Emulators::find(QStringLiteral("pcsx2"))->website));
}

TEST_F(EssentialsTest, InstallsTheMissingEmulatorsWithFlatpakInATerminal) {
    FakeTerminalLauncher terminal;
    test::ScopedService<TerminalLauncher> inPlace(terminal);
    test::ScopedFoundEmulators found{kAll - QSet<QString>{"openemu", "pcsx2", "dolphin", "shadps4"}};
    Essentials::installMissingWithFlatpak();
    // Exactly one script is opened in the terminal, written to the path reserved for
    // "install-emulators".
    ASSERT_EQ(terminal.opened, QStringList{terminalScriptPath(QStringLiteral("install-emulators"))});
    // The script's bytes must equal the wrapped Flatpak script for PCSX2 then Dolphin. OpenEmu and
    // shadPS4 drop out although both are missing.
    EXPECT_EQ(test::readFile(terminal.opened.first()),
              terminalScript(flatpakInstallScript({Emulators::find(QStringLiteral("pcsx2")),
                                                   Emulators::find(QStringLiteral("dolphin"))}))
                  .toUtf8());

    // Only OpenEmu missing: nothing to install, no script.
    terminal.opened.clear();
    // The found set is changed in place on the same scoped object, without creating a second one.
    found.found = kAll - QSet<QString>{"openemu"};
    Essentials::installMissingWithFlatpak();
    EXPECT_TRUE(terminal.opened.isEmpty());
}

TEST_F(EssentialsTest, OpensTheSwitchPage) {
    AppState state;
    // The call reports true, and it moves the state to the Consoles tab with Switch selected.
    EXPECT_TRUE(Essentials::openSwitchPage(state));
    ASSERT_TRUE(state.selectedConsole());
    EXPECT_EQ(state.selectedConsole()->id, QStringLiteral("switch"));
    EXPECT_EQ(state.tab(), AppTab::consoles);
}

// ---- Emulator cards ------------------------------------------------------------------------------------

class EmulatorCardTest : public EssentialsTest {
protected:
    // Builds a minimal app bundle under home. Its Info.plist names "run" as the executable, and
    // run is a shell script that only its owner can read and execute.
    QString bundle(const QString& relative) {
        const QString path = home(relative);
        test::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                        "<string>run</string></dict></plist>\n");
        const QString program = test::writeFile(path + QStringLiteral("/Contents/MacOS/run"), "#!/bin/sh\n");
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path;
    }
    const EmulatorDescriptor& pcsx2 = *Emulators::find(QStringLiteral("pcsx2"));
    const EmulatorDescriptor& shad = *Emulators::find(QStringLiteral("shadps4"));
};

TEST_F(EmulatorCardTest, StateFollowsTheFinderAndTheStoredLocation) {
    struct Case {
        const char* what;
        bool found;
        bool stored;
        EmulatorCardState state;
        const char* status;
    };
    // A stored path with no app found still reads as not installed. Located by you requires both a
    // found app and a stored path.
    const Case cases[] = {
        {"not found", false, false, EmulatorCardState::notInstalled, "Not installed"},
        {"a stored location whose app is not found", false, true, EmulatorCardState::notInstalled, "Not installed"},
        {"found with a stored location", true, true, EmulatorCardState::locatedByYou, "Located by you"},
        {"found in the usual places", true, false, EmulatorCardState::installed, "Installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedFoundEmulators found{c.found ? QSet<QString>{"pcsx2"} : QSet<QString>{}};
        // The stored path points nowhere real, so whether the app is found comes only from the
        // scoped finder.
        if (c.stored)
            UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), QStringLiteral("/gone/PCSX2.app"));
        else
            UserDefaults::standard().remove(QStringLiteral("emulatorPath.pcsx2"));
        const EmulatorCardFacts facts = emulatorCardFacts(pcsx2);
        EXPECT_EQ(facts.state, c.state);
        EXPECT_EQ(facts.status, QString::fromUtf8(c.status));
        EXPECT_EQ(facts.app.has_value(), c.found);
        // The forget button shows whenever a location is stored.
        const QList<EmulatorCardButton> buttons = emulatorCardButtons(pcsx2, facts);
        // This relies on the button list never being empty. Forget is last exactly when a location
        // is stored, whatever the found state.
        EXPECT_EQ(buttons.last().action == EmulatorCardAction::forget, c.stored);
    }
    // The consoles line of PCSX2's card is the display name of its console.
    EXPECT_EQ(emulatorCardFacts(pcsx2).consoles, QStringLiteral("PlayStation 2"));
}

TEST_F(EmulatorCardTest, ButtonsPerEmulatorAndState) {
    const auto actions = [](const QList<EmulatorCardButton>& buttons) {
        QList<EmulatorCardAction> out;
        for (const EmulatorCardButton& b : buttons) out << b.action;
        return out;
    };
    using A = EmulatorCardAction;
    {
        // With nothing found, shadPS4 offers its own install and website actions ahead of Locate,
        // and PCSX2 offers only its website and Locate.
        test::ScopedFoundEmulators found{{}};
        EXPECT_EQ(actions(emulatorCardButtons(pcsx2, emulatorCardFacts(pcsx2))), (QList<A>{A::website, A::locate}));
        EXPECT_EQ(actions(emulatorCardButtons(shad, emulatorCardFacts(shad))),
                  (QList<A>{A::installShadPS4, A::shadPS4Website, A::locate}));
    }
    test::ScopedFoundEmulators found{{"pcsx2", "shadps4"}};
    const QList<EmulatorCardButton> full = emulatorCardButtons(pcsx2, emulatorCardFacts(pcsx2));
    // When found, the website button gives way to Open for PCSX2, and for shadPS4 the install
    // button gives way to its folder.
    EXPECT_EQ(actions(full), (QList<A>{A::open, A::locate}));
    const QList<EmulatorCardButton> shadButtons = emulatorCardButtons(shad, emulatorCardFacts(shad));
    EXPECT_EQ(actions(shadButtons), (QList<A>{A::openShadPS4Folder, A::shadPS4Website, A::locate}));
    // In the compact row the folder, the shadPS4 website and Locate… become symbols; Open keeps its text.
    EXPECT_FALSE(full[0].compactAware);
    EXPECT_TRUE(full[1].compactAware);
    for (const EmulatorCardButton& b : shadButtons) EXPECT_TRUE(b.compactAware);
}

// A real workspace is used so that the check on what can be started sees the files this test
// creates.
TEST_F(EmulatorCardTest, LocateStoresOnlyWhatCanBeStartedAndForgetDropsIt) {
    SystemWorkspace workspace;
    test::ScopedService<Workspace> inPlace{workspace};
    const QString app = bundle(QStringLiteral("Elsewhere/PCSX2.app"));
    const QString program = test::writeFile(home(QStringLiteral("bin/pcsx2-qt")), "#!/bin/sh\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString text = test::writeFile(home(QStringLiteral("notes.txt")), "x");
    const QString folder = home(QStringLiteral("Elsewhere"));
    const QString emptyBundle = home(QStringLiteral("Empty.app"));
    QDir().mkpath(emptyBundle);

    // A plain text file, a folder, a bundle with no Contents and a path that does not exist are
    // each refused. A refusal returns a value and stores nothing.
    for (const QString& refused : {text, folder, emptyBundle, home(QStringLiteral("missing.app"))}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_TRUE(locateEmulator(pcsx2, refused).has_value());
        EXPECT_FALSE(Emulators::userAppPath(QStringLiteral("pcsx2")));
    }
    // A bundle with an executable and a bare executable file are both accepted, with nullopt
    // meaning success. The second one replaces the first as the stored path.
    for (const QString& accepted : {app, program}) {
        SCOPED_TRACE(accepted.toStdString());
        EXPECT_EQ(locateEmulator(pcsx2, accepted), std::nullopt);
        EXPECT_EQ(Emulators::userAppPath(QStringLiteral("pcsx2")), accepted);
        // The finder looks there first.
        EXPECT_EQ(Emulators::appPath(pcsx2), accepted);
    }
    forgetEmulator(pcsx2);
    EXPECT_FALSE(Emulators::userAppPath(QStringLiteral("pcsx2")));
    // After forget, the finder no longer returns the stored program, although the file is still on
    // disk.
    EXPECT_NE(Emulators::appPath(pcsx2), std::optional<QString>(program));
}

TEST_F(EmulatorCardTest, OpensShadPS4sFolderThroughTheFileManager) {
    FakeFileReveal reveal;
    test::ScopedService<FileReveal> inPlace{reveal};
    openShadPS4Folder();
    ASSERT_EQ(reveal.opened.size(), 1);
    // What the file manager is asked to show is shadPS4's folder, and that folder exists on disk
    // by the time it is shown.
    EXPECT_TRUE(QFileInfo(reveal.opened.first()).isDir());
    EXPECT_EQ(reveal.opened.first(), shad.folder());
}

} // namespace
} // namespace quelm
