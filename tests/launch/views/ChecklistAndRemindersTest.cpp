// The ready-to-play checklist and the reminders page.

#include "LaunchViewsFixture.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "launch/ConsoleGuide.h"
#include "launch/views/ReadyToPlaySheet.h"
#include "launch/views/RemindersSheet.h"
#include "platform/UserDefaults.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "ui/views/Sheet.h"
#include "ui/views/ToggleSwitch.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace quelm;

namespace {

// The checklist's tips come from the console guide, whose emulator facts are set here.
class ChecklistTest : public test::LaunchViewsTest {
protected:
    // The facts are declared before factsInPlace, and members are built in declaration order, so
    // the copy exists when the scoped service is constructed; the constructor then replaces its
    // hooks.
    ConsoleGuide::Facts f = ConsoleGuide::systemFacts();
    test::ScopedService<ConsoleGuide::Facts> factsInPlace{f};

    ChecklistTest() {
        makeStore();
        // The installed-emulator hook walks the console's emulator ids in order and reports the
        // first one found in `installed`, named by its uppercased id at a fixed app path. For
        // example, a PS3 console with `installed` = {"rpcs3"} gives {"rpcs3", "RPCS3",
        // "/Applications/E.app"}, the path the Open test later expects in `opened`.
        f.installedEmulator = [this](const Console& console) -> std::optional<FoundEmulator> {
            for (const QString& id : console.emulators)
                if (installed.contains(id))
                    return FoundEmulator{id, id.toUpper(), QStringLiteral("/Applications/E.app")};
            return std::nullopt;
        };
        // Every id is given an uppercase display name, for example "azahar" becomes "AZAHAR".
        f.emulatorName = [](const QString& id) {
            return std::optional<QString>(id == "rpcs3" ? "RPCS3" : id.toUpper());
        };
        // The requirement passed in is ignored: every BIOS check answers with the test's `bios`
        // flag, so one switch turns every BIOS tip on or off at once.
        f.isBiosInstalled = [this](const BiosReq&) { return bios; };
        // While `problem` is set, every emulator reports a firmware problem naming it in
        // uppercase. For example, "rpcs3" gives "RPCS3 needs its firmware: …". Otherwise no
        // emulator reports a problem.
        f.setupProblem = [this](const QString& id, const Console&) -> std::optional<QString> {
            if (problem)
                return QStringLiteral("%1 needs its firmware: install it from its File menu.").arg(id.toUpper());
            return std::nullopt;
        };
        // Opening an application only records its path, so a test can check what would have been
        // opened without starting anything.
        f.openApplication = [this](const QString& path) { opened << path; };
    }

    // A sheet for `g` as the window root puts it up.
    ReadyToPlaySheet* showSheet(const GameEntry& g, const QSize& size = {1000, 700}) {
        // The game is marked as just added before the sheet is built, the state the root shows it
        // in. The panel's dismiss callback is what clears it again.
        store->setJustAdded(g);
        auto* sheet = new ReadyToPlaySheet(g, store.get(), &artwork);
        makeHost(size);
        // The dismiss callback holds a QPointer, so it does nothing if the store was destroyed
        // before the panel closes.
        QPointer<LibraryStore> library = store.get();
        panel = new SheetPanel(
            sheet,
            [library] {
                if (library) library->setJustAdded(std::nullopt);
            },
            host.get());
        // The panel fills the whole host, as it does in the window.
        panel->setGeometry(host->rect());
        host->show();
        settle();
        return sheet;
    }
    // The heading is found by its English wording, so this returns an empty string when no label
    // mentions "before playing", including after the language is switched.
    QString countLine(ReadyToPlaySheet* sheet) const {
        for (QLabel* label : sheet->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("before playing"))) return label->text();
        return {};
    }

    // Emulator ids the installed-emulator hook treats as present. When empty, no console has an
    // emulator.
    QSet<QString> installed;
    // The answer the BIOS hook gives for every requirement.
    bool bios = true;
    // When true, every emulator reports a setup problem.
    bool problem = false;
    // Paths handed to openApplication, in call order.
    QStringList opened;
    // The current panel. It becomes null once the panel is deleted, which is how the tests see
    // that the sheet closed.
    QPointer<SheetPanel> panel;
};

TEST_F(ChecklistTest, TheCountLineCountsTipsOnly) {
    // Azahar for a 3DS game: the decrypted-copy tip, and an extra tip or two about its emulator.
    installed = {QStringLiteral("azahar")};
    // Marking azahar's controller as configured is what leaves exactly one counted tip for the 3DS
    // game. The heading counts only ConsoleGuide::tips, so it says "One thing" even though extra
    // tips are shown.
    UserDefaults::standard().set(QStringLiteral("controllerConfigured.azahar"), true);
    const GameEntry one = addGame(QStringLiteral("Zelda: A Link Between Worlds"), QStringLiteral("3ds"));
    ASSERT_EQ(ConsoleGuide::tips(one).size(), 1);
    EXPECT_EQ(countLine(showSheet(one)), QStringLiteral("One thing to do before playing:"));
    save(QStringLiteral("ready-to-play-one-tip-1000.png"));

    // RPCS3 without firmware, a controller to map, a missing BIOS: three tips, plus the extra ones.
    installed = {QStringLiteral("rpcs3")};
    bios = false;
    problem = true;
    const GameEntry three = addGame(QStringLiteral("Metal Gear Solid 4: Guns of the Patriots"), QStringLiteral("ps3"));
    // The expected number comes from tips() itself, so the heading check holds for any count of
    // two or more, which keeps it in the plural form.
    const qsizetype tips = ConsoleGuide::tips(three).size();
    ASSERT_GE(tips, 2);
    EXPECT_EQ(countLine(showSheet(three)), QStringLiteral("%1 things to do before playing:").arg(tips));
    save(QStringLiteral("ready-to-play-tips-and-extras-1000.png"));
    // Each showSheet call makes a new host, replacing the one before it, so every render shows a
    // single sheet.
    showSheet(three, {1600, 1000});
    save(QStringLiteral("ready-to-play-tips-and-extras-1600.png"));
    setCurrentLanguage(AppLanguage::german);
    showSheet(three);
    save(QStringLiteral("ready-to-play-tips-and-extras-de-1000.png"));
}

// The hide flag is kept per console ("hideAddedTips.3ds"). Escape with a ticked box and Return
// with an unticked box both clear justAdded and store nothing; only Got it with a ticked box
// writes true.
TEST_F(ChecklistTest, GotItStoresATickedBoxAndEscapeStoresNothing) {
    installed = {QStringLiteral("azahar")};
    const GameEntry g = addGame(QStringLiteral("Pilotwings Resort"), QStringLiteral("3ds"));
    const QString key = QStringLiteral("hideAddedTips.3ds");

    ReadyToPlaySheet* sheet = showSheet(g);
    sheet->setDontShow(true);
    // Escape is sent to the panel rather than the sheet.
    press(panel, Qt::Key_Escape);
    EXPECT_FALSE(UserDefaults::standard().object(key).isValid());
    EXPECT_FALSE(store->justAdded());

    sheet = showSheet(g);
    press(sheet, Qt::Key_Return); // unticked: nothing stored
    EXPECT_FALSE(UserDefaults::standard().object(key).isValid());
    EXPECT_FALSE(store->justAdded());
    // Settling runs the deferred delete, after which the guarded panel pointer reads null.
    settle();
    EXPECT_FALSE(panel);

    sheet = showSheet(g);
    sheet->setDontShow(true);
    sheet->findChild<QPushButton*>(QStringLiteral("gotIt"))->click();
    EXPECT_EQ(UserDefaults::standard().object(key), QVariant(true));
    EXPECT_FALSE(store->justAdded());
}

TEST_F(ChecklistTest, AnOpenActionOpensTheEmulatorAndLeavesTheSheetOpen) {
    installed = {QStringLiteral("rpcs3")};
    problem = true;
    const GameEntry g = addGame(QStringLiteral("Demon's Souls"), QStringLiteral("ps3"));
    ReadyToPlaySheet* sheet = showSheet(g);
    QPushButton* open = nullptr;
    // The Open button is found by its leading English text; if several match, the last one found
    // is used.
    for (QPushButton* b : sheet->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("Open "))) open = b;
    ASSERT_TRUE(open);
    open->click();
    // Exactly one open is recorded, with the path from the installed-emulator hook.
    EXPECT_EQ(opened, QStringList{QStringLiteral("/Applications/E.app")});
    settle();
    // The panel still exists after settling, so the sheet stayed open and the game stays marked as
    // just added.
    EXPECT_TRUE(panel);
    EXPECT_TRUE(store->justAdded());
}

// ---- Reminders page -----------------------------------------------------------------------------------

class RemindersViewTest : public test::LaunchViewsTest {
protected:
    RemindersSheet* showPage(const QSize& size = {620, 700}) {
        makeHost(size, sRGBColor(0.08, 0.09, 0.12));
        auto* page = new RemindersSheet(host.get());
        // The settings sheet scrolls the page: it has the height its content asks for at its width.
        const int width = size.width() - 48;
        const int height = std::max(size.height() - 48, page->hasHeightForWidth() ? page->heightForWidth(width)
                                                                                  : page->sizeHint().height());
        host->resize(size.width(), height + 48);
        page->setGeometry(24, 24, width, height);
        host->show();
        settle();
        return page;
    }
    ToggleSwitch* toggle(RemindersSheet* page, const QString& row, const QString& name) {
        // Returns null when either the row or its switch is absent; the tests use this to check
        // that a row was never built.
        QWidget* holder = page->findChild<QWidget*>(row);
        return holder ? holder->findChild<ToggleSwitch*>(name) : nullptr;
    }

    // The emulators reported as found. `found` refers to the scoped set, so a test can change it
    // before showing the page.
    test::ScopedFoundEmulators emulators{{QStringLiteral("rpcs3"), QStringLiteral("pcsx2"), QStringLiteral("dolphin"),
                                          QStringLiteral("mgba"), QStringLiteral("melonds")}};
    QSet<QString>& found = emulators.found;
};

TEST_F(RemindersViewTest, SwitchesWriteTheirFlagsAndResetTurnsEveryOneBackOn) {
    RemindersSheet* page = showPage();
    // pcsx2 is found, yet its row has no controller switch.
    EXPECT_FALSE(toggle(page, QStringLiteral("emulator.pcsx2"), QStringLiteral("controllerReminder"))); // works alone
    ToggleSwitch* rpcs3 = toggle(page, QStringLiteral("emulator.rpcs3"), QStringLiteral("controllerReminder"));
    ToggleSwitch* ps2 = toggle(page, QStringLiteral("console.ps2"), QStringLiteral("addedTips"));
    auto* setup = page->findChild<ToggleSwitch*>(QStringLiteral("setupReminder"));
    ASSERT_TRUE(rpcs3 && ps2 && setup);
    // Each of the three switches starts on, and one click turns it off and writes its hide flag,
    // so tick() reports 3.
    for (ToggleSwitch* s : {rpcs3, ps2, setup}) {
        EXPECT_TRUE(s->isChecked());
        s->click();
    }
    EXPECT_EQ(page->tick(), 3);
    auto& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.object(QStringLiteral("hideControllerNotice.rpcs3")), QVariant(true));
    EXPECT_EQ(defaults.object(QStringLiteral("hideAddedTips.ps2")), QVariant(true));
    EXPECT_EQ(defaults.object(QStringLiteral("hideSetupReminder")), QVariant(true));
    // These two keys are written directly to show that reset also removes what the switches never
    // wrote.
    defaults.set(QStringLiteral("controllerConfigured.dolphin"), true);
    defaults.set(QStringLiteral("readNotices"), QStringList{QStringLiteral("n1")});

    page->findChild<QPushButton*>(QStringLiteral("resetAll"))->click();
    settle();
    EXPECT_TRUE(page->resetDone());
    for (const char* key : {"hideControllerNotice.rpcs3", "hideAddedTips.ps2", "hideSetupReminder",
                            "controllerConfigured.dolphin", "readNotices"})
        EXPECT_FALSE(defaults.object(QString::fromLatin1(key)).isValid()) << key;
    // After the reset, the switches read their flags again and show on.
    EXPECT_TRUE(toggle(page, QStringLiteral("emulator.rpcs3"), QStringLiteral("controllerReminder"))->isChecked());
    EXPECT_TRUE(page->findChild<ToggleSwitch*>(QStringLiteral("setupReminder"))->isChecked());
}

TEST_F(RemindersViewTest, ACardUnfoldsItsStepsAndRenders) {
    RemindersSheet* page = showPage();
    // Cards unfold by emulator id. On the second page rpcs3 is toggled on and then off, so nothing
    // is left unfolded.
    page->toggleExpanded(QStringLiteral("rpcs3"));
    settle();
    EXPECT_TRUE(page->expanded().contains(QStringLiteral("rpcs3")));
    save(QStringLiteral("reminders-unfolded.png"));
    setCurrentLanguage(AppLanguage::german);
    page = showPage();
    page->toggleExpanded(QStringLiteral("rpcs3"));
    save(QStringLiteral("reminders-unfolded-de.png"));
    page->toggleExpanded(QStringLiteral("rpcs3"));
    EXPECT_TRUE(page->expanded().isEmpty());
}

TEST_F(RemindersViewTest, WithNothingFoundOnlyTheHeadingsAndTheStartUpRow) {
    // With nothing found, neither emulator rows nor console rows are built; only the setup
    // reminder switch remains.
    found.clear();
    RemindersSheet* page = showPage();
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("emulator.rpcs3")));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("console.ps2")));
    EXPECT_TRUE(page->findChild<ToggleSwitch*>(QStringLiteral("setupReminder")));
    save(QStringLiteral("reminders-empty.png"));
}

} // namespace
