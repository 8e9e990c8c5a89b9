/*
 * Drives the settings sheet as a real widget tree against fakes. Each test opens a SettingsSheet
 * on one section through a SettingsContext built from the fixture's members, works its pages,
 * checks the widgets and the user defaults they write, and saves a dark-scheme render of each
 * state. For its whole life the fixture installs fake controller, file reveal, open panel, browser
 * and HTTP services through ScopedService, and FakeUpdates lets a test set the updater's status
 * and count checks. save() also fails on any text that is elided while its label has room, or
 * covered by another widget. The organizer helpers from the shared fixture plan and move games, so
 * the folder page can be seen in each of its states.
 */
#include "settings/OrganizerFixture.h"

#include "app/views/MainWindow.h"
#include "feedback/Notices.h"
#include "guide/PlacementLog.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "platform/Browser.h"
#include "platform/FileReveal.h"
#include "platform/Http.h"
#include "platform/OpenPanel.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsSidebarModel.h"
#include "settings/SupportersStore.h"
#include "settings/UpdateSettingsModel.h"
#include "settings/views/CommunityRows.h"
#include "settings/views/FolderPreview.h"
#include "settings/views/SettingsAbout.h"
#include "settings/views/SettingsButton.h"
#include "settings/views/SettingsController.h"
#include "settings/views/SettingsFolder.h"
#include "settings/views/SettingsGames.h"
#include "settings/views/SettingsGeneral.h"
#include "settings/views/SettingsSheet.h"
#include "settings/views/SettingsStorage.h"
#include "support/NamedChild.h"
#include "support/ScopedService.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeBrowser.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeFileReveal.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/FakeOpenPanel.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>

using namespace quelm;
using namespace quelm::test;

namespace {

// The updater as a test sets it.
class FakeUpdates final : public UpdateControls {
public:
    // Hands back whatever the test last stored. Both set() and setAutomaticChecks emit changed, so
    // the update rows redraw at once, as they would for a real updater.
    UpdateStatus status() const override { return state; }
    // Starts nothing. The count only lets a test see that the button asked for a check.
    void checkNow() override { ++checks; }
    void setAutomaticChecks(bool on) override {
        state.automaticChecks = on;
        Q_EMIT changed();
    }
    // Replacing the whole status and emitting changed is how a test walks the update rows from one
    // phase to the next.
    void set(const UpdateStatus& s) {
        state = s;
        Q_EMIT changed();
    }
    UpdateStatus state;
    int checks = 0;
};

class SettingsSheetViewTest : public OrganizerTest {
protected:
    // Every test starts from the dark scheme, a fresh store, a controller reader over the fake
    // pads and an updater that exists. It also has three supporter names stored under
    // "supporters", which is where the About wall gets its three rows.
    SettingsSheetViewTest() {
        applyDarkScheme();
        library = makeStore();
        controller = std::make_unique<ControllerInput>(pads, activation);
        updates.state.hasUpdater = true;
        UserDefaults::standard().set(
            QStringLiteral("supporters"),
            QStringList{QStringLiteral("Ana"), QStringLiteral("Bo"), QStringLiteral("Cyrielle")});
        // The feed address comes from this callback. Any request the store makes goes to the fake
        // HTTP service installed among the members.
        supporters = std::make_unique<SupportersStore>([] { return QStringLiteral("https://quelm.app/feed.xml"); });
    }
    // Resetting here destroys the sheet while every member, and the base class's organizer it
    // points at, are still alive.
    ~SettingsSheetViewTest() override { sheet.reset(); }

    // The context holds plain pointers into the fixture, so the sheet must not outlive it. The
    // bundle values give the "1.4" and "812" that the update row and the About page show.
    SettingsContext context() {
        SettingsContext c;
        c.appState = &appState;
        c.library = library.get();
        c.controller = controller.get();
        c.organizer = &organizer;
        c.updates = &updates;
        c.supporters = supporters.get();
        c.bundleInfo = {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4")},
                        {QStringLiteral("CFBundleVersion"), QStringLiteral("812")}};
        return c;
    }

    // AppState's section is set before the sheet is built, so a test can later check that moving
    // through the sidebar leaves it alone. Building a new sheet replaces any sheet already open.
    // The fixed 980 by 680 size keeps every render the same size.
    SettingsSheet& open(SettingsSection section) {
        appState.setSettings(section);
        sheet = std::make_unique<SettingsSheet>(section, context());
        sheet->resize(980, 680);
        sheet->show();
        settle();
        return *sheet;
    }
    using OrganizerTest::settle;
    // Runs three rounds of pending events, so layouts and repaints queued by an earlier round also
    // run. This overload hides the organizer one, which the using line brings back.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Settles first so the render shows the finished layout. The file name goes into the failure
    // message, so a broken render can be found among the saved images.
    void save(const QString& name) {
        settle();
        EXPECT_TRUE(renderOnDark(*sheet, 24).save(outputDir() + QLatin1Char('/') + name));
        // No text cut short where its label has room for it, none under another widget.
        EXPECT_EQ(elidedWithRoom(*sheet) + coveredTexts(*sheet), QStringList()) << name.toStdString();
    }
    // Finds a descendant of the sheet by object name. It returns null when the name is missing or
    // the widget has another type.
    template <typename T>
    T* child(const char* name) const {
        return sheet->findChild<T*>(QString::fromLatin1(name));
    }
    // Casts the sheet's current page. It is null when another section's page is shown, so tests
    // assert on it before use.
    template <typename T>
    T* page() const {
        return qobject_cast<T*>(sheet->page());
    }

    // Each fake is declared before the ScopedService that installs it. Members are destroyed in
    // reverse order, so each installation goes away before its fake does.
    FakeControllerService pads;
    ScopedService<ControllerService> padsInPlace{pads};
    FakeAppActivation activation;
    FakeFileReveal reveals;
    ScopedService<FileReveal> revealsInPlace{reveals};
    FakeOpenPanel panels;
    ScopedService<OpenPanel> panelsInPlace{panels};
    FakeBrowser browser;
    ScopedService<Browser> browserInPlace{browser};
    FakeUpdates updates;
    FakeHttp http; // the supporters' wall asks for the list
    ScopedService<Http> httpInPlace{http};
    // Declared after the fakes and before the sheet. The sheet is the last member, so it is
    // destroyed before the supporters, the library and the controller it shows.
    std::unique_ptr<SupportersStore> supporters;
    AppState appState;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<ControllerInput> controller;
    std::unique_ptr<SettingsSheet> sheet;
};

} // namespace

// The notices are made unread first, so the Information page renders with them.
TEST_F(SettingsSheetViewTest, EverySectionRendersItsPage) {
    UserDefaults::standard().remove(QStringLiteral("readNotices"));
    SettingsSheet& s = open(SettingsSection::general);
    EXPECT_EQ(s.sizeHint(), QSize(980, 680));
    // Walks the sections in the order allSettingsSections gives. Each page must be named "page."
    // plus the section's raw value, and the sidebar row must equal the section's index in that
    // list.
    for (SettingsSection section : allSettingsSections()) {
        s.showSection(section);
        // The assertion stops the test here because the next lines dereference the page.
        ASSERT_TRUE(s.page()) << rawValue(section).toStdString();
        EXPECT_EQ(s.page()->objectName(), QStringLiteral("page.") + rawValue(section));
        EXPECT_EQ(child<QLabel>("sectionTitle")->text(), sectionTitle(section));
        EXPECT_EQ(s.sidebar()->currentIndex().row(), allSettingsSections().indexOf(section));
        save(QStringLiteral("settings-%1.png").arg(rawValue(section)));
    }
    // The sidebar never writes AppState's section.
    EXPECT_EQ(appState.settings(), SettingsSection::general);
}

TEST_F(SettingsSheetViewTest, TheSidebarRowsAreNamedAndPickedWithTheKeyboard) {
    SettingsSheet& s = open(SettingsSection::general);
    QAbstractItemModel* model = s.sidebar()->model();
    // The sidebar has ten rows, and row 6 is Information. One Down key from General picks Games,
    // which the sheet shows without touching AppState.
    ASSERT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->index(6, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Information"));
    s.sidebar()->setFocus();
    QTest::keyClick(s.sidebar(), Qt::Key_Down);
    EXPECT_EQ(s.section(), SettingsSection::games);
    EXPECT_EQ(appState.settings(), SettingsSection::general);
}

// Notices count as read only once their page goes away, whether by switching section or by
// destroying the sheet. While the page is shown they stay unread.
TEST_F(SettingsSheetViewTest, LeavingInformationMarksTheNoticesRead) {
    UserDefaults::standard().remove(QStringLiteral("readNotices"));
    SettingsSheet& s = open(SettingsSection::notices);
    // The index is taken once and read again after the switch, so the warning role is seen to
    // clear on the very same row.
    const QModelIndex info = s.sidebar()->model()->index(6, 0);
    EXPECT_TRUE(info.data(SettingsSidebarModel::WarningRole).toBool());
    save(QStringLiteral("settings-notices-unread.png"));
    EXPECT_TRUE(hasUnreadNotices()); // not while the page is shown
    s.showSection(SettingsSection::general);
    EXPECT_FALSE(hasUnreadNotices());
    EXPECT_FALSE(info.data(SettingsSidebarModel::WarningRole).toBool());

    // Closing the sheet (its page goes with it) marks them too.
    UserDefaults::standard().remove(QStringLiteral("readNotices"));
    open(SettingsSection::notices);
    // Closing clears AppState's section. The notices are checked only after the sheet is
    // destroyed, since their page goes with the sheet.
    child<QPushButton>("closeSettings")->click();
    EXPECT_FALSE(appState.settings());
    sheet.reset();
    EXPECT_FALSE(hasUnreadNotices());
}

TEST_F(SettingsSheetViewTest, ScrollingDownThenSwitchingShowsEachPageFromItsTop) {
    SettingsSheet& s = open(SettingsSection::general);
    // At 420 pixels high, General is taller than the view, so there is room to scroll. After
    // scrolling to the bottom and switching away and back, the bar must be at 0.
    s.resize(980, 420);
    settle();
    QScrollBar* bar = s.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    s.showSection(SettingsSection::about);
    s.showSection(SettingsSection::general);
    settle();
    EXPECT_EQ(s.scrollArea()->verticalScrollBar()->value(), 0);
}

// The gear sits on a small backdrop so its render shows the badge. While a notice is unread, a
// click opens Notices; once all are read, a click opens General.
TEST_F(SettingsSheetViewTest, TheGearOpensTheNoticesWhileOneIsUnreadAndWearsTheBadge) {
    UserDefaults::standard().remove(QStringLiteral("readNotices"));
    QWidget backdrop;
    backdrop.resize(90, 70);
    auto* gear = new SettingsButton(&appState, &backdrop);
    gear->move(24, 15);
    backdrop.show();
    EXPECT_TRUE(gear->badgeShown());
    EXPECT_EQ(gear->toolTip(), QStringLiteral("Settings"));
    EXPECT_EQ(gear->accessibleName(), QStringLiteral("Settings"));
    EXPECT_TRUE(renderOnDark(backdrop, 0).save(outputDir() + QStringLiteral("/settings-gear-badge.png")));
    gear->click();
    EXPECT_EQ(appState.settings(), SettingsSection::notices);

    appState.setSettings(std::nullopt);
    markNoticesRead();
    EXPECT_FALSE(gear->badgeShown());
    // All three points lie inside the gear. Right after this enter event the hover progress must
    // already read 1.0, so the hover render shows the full hover look.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(gear, &enter);
    EXPECT_EQ(gear->hoverProgress(), 1.0);
    EXPECT_TRUE(renderOnDark(backdrop, 0).save(outputDir() + QStringLiteral("/settings-gear-hover.png")));
    gear->click();
    EXPECT_EQ(appState.settings(), SettingsSection::general);
}

// The switches show the opposite of their stored flags. A stored hideSetupReminder of true shows
// the reminder switch off, and clicking it on stores false. With no skipLogoIntro stored, the
// intro switch starts on, and clicking it off stores true.
TEST_F(SettingsSheetViewTest, GeneralStartsFromTheStoredFlagsAndWritesThemInverted) {
    UserDefaults::standard().set(QStringLiteral("hideSetupReminder"), true);
    open(SettingsSection::general);
    auto* general = page<SettingsGeneral>();
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->introSwitch()->isChecked());
    EXPECT_TRUE(general->bannerSwitch()->isChecked());
    EXPECT_FALSE(general->reminderSwitch()->isChecked());
    general->introSwitch()->click();
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("skipLogoIntro")), QVariant(true));
    general->reminderSwitch()->click();
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("hideSetupReminder")), QVariant(false));

    // The language menu: the languages' own names; the label follows the chosen one.
    SettingsMenuChoiceView* language = general->languageChoice();
    // English is shown and checked first among six entries. Picking the last entry sets Portuguese
    // in AppState and stores the code "pt-BR", while the label shows the language's own name.
    EXPECT_EQ(language->shownLabel(), QStringLiteral("English"));
    std::unique_ptr<QMenu> menu(language->makeMenu());
    ASSERT_EQ(menu->actions().size(), 6);
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Português (Brasil)"));
    EXPECT_TRUE(menu->actions().first()->isChecked());
    menu->actions().last()->trigger();
    EXPECT_EQ(appState.language(), AppLanguage::portuguese);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("appLanguage")), QStringLiteral("pt-BR"));
    EXPECT_EQ(language->shownLabel(), QStringLiteral("Português (Brasil)"));
    appState.setLanguage(AppLanguage::english);
}

TEST_F(SettingsSheetViewTest, TheUpdateRowsFollowTheUpdater) {
    open(SettingsSection::general);
    UpdateSettings* u = page<SettingsGeneral>()->updates();
    // Reads the detail label again on each call, so every check sees the text after the latest
    // set().
    const auto detail = [&] { return u->versionRow()->detailLabel()->text(); };
    EXPECT_EQ(u->versionRow()->titleLabel()->text(), QStringLiteral("Version 1.4"));
    // The fixture sets only hasUpdater, so with no last check the status reads as never checked
    // and the button offers a check.
    EXPECT_EQ(detail(), QStringLiteral("Never checked yet."));
    EXPECT_EQ(u->updateButton()->text(), QStringLiteral("Check now"));
    EXPECT_TRUE(u->updateButton()->isEnabled());
    u->updateButton()->click();
    EXPECT_EQ(updates.checks, 1);
    save(QStringLiteral("settings-general-never-checked.png"));

    // Each state is copied from the one before, so hasUpdater stays true. set() emits changed, so
    // the labels and the button are read straight after without settling.
    UpdateStatus checking = updates.state;
    checking.phase = UpdateStatus::Phase::checking;
    updates.set(checking);
    EXPECT_EQ(detail(), QStringLiteral("Checking…"));
    EXPECT_FALSE(u->updateButton()->isEnabled());
    save(QStringLiteral("settings-general-checking.png"));

    UpdateStatus failed = updates.state;
    failed.phase = UpdateStatus::Phase::failed;
    failed.failure = QStringLiteral("The feed could not be read.");
    updates.set(failed);
    EXPECT_EQ(detail(), QStringLiteral("Couldn't check: The feed could not be read."));
    save(QStringLiteral("settings-general-failed.png"));

    UpdateStatus offer = updates.state;
    offer.phase = UpdateStatus::Phase::available;
    offer.releaseOnOffer = true;
    // A check 300 seconds before the scheduler's now reads as "5 minutes ago". With a release on
    // offer, the button changes from checking to showing the update.
    offer.lastCheck = clock.scheduler.now().addingSeconds(-300);
    updates.set(offer);
    EXPECT_EQ(detail(), QStringLiteral("Last checked 5 minutes ago"));
    EXPECT_EQ(u->updateButton()->text(), QStringLiteral("See the update"));
    save(QStringLiteral("settings-general-update-on-offer.png"));
    // The tab is set to Games first, so the click can be seen both to close settings and to switch
    // to Home.
    appState.setTab(AppTab::games);
    u->updateButton()->click();
    EXPECT_FALSE(appState.settings());
    EXPECT_EQ(appState.tab(), AppTab::home);

    // A default-built status has no updater. That disables the button and the automatic switch,
    // and shows the switch off.
    UpdateStatus none;
    updates.set(none);
    EXPECT_EQ(detail(), QStringLiteral("Updates aren't available in this build."));
    EXPECT_FALSE(u->updateButton()->isEnabled());
    EXPECT_FALSE(u->automaticSwitch()->isEnabled());
    EXPECT_FALSE(u->automaticSwitch()->isChecked());
    save(QStringLiteral("settings-general-no-updater.png"));
}

// The longer German texts of the updater's states and of the folder's preview fit the sheet too.
TEST_F(SettingsSheetViewTest, TheUpdateStatesAndTheFolderPreviewFitInGerman) {
    // Both AppState and the current translation language change. The scope guard sets English back
    // on both, even when an assertion ends the test early.
    appState.setLanguage(AppLanguage::german);
    setCurrentLanguage(AppLanguage::german);
    const auto english = qScopeGuard([this] {
        appState.setLanguage(AppLanguage::english);
        setCurrentLanguage(AppLanguage::english);
    });
    open(SettingsSection::general);
    UpdateStatus checking = updates.state;
    checking.phase = UpdateStatus::Phase::checking;
    UpdateStatus failed = updates.state;
    failed.phase = UpdateStatus::Phase::failed;
    // A long failure text, much longer than the English states, tests wrapping in the detail
    // label.
    failed.failure = QStringLiteral("Der Update-Feed konnte nicht gelesen werden: HTTP 503 (Dienst nicht verfügbar)");
    UpdateStatus offer = updates.state;
    offer.phase = UpdateStatus::Phase::available;
    offer.releaseOnOffer = true;
    offer.lastCheck = clock.scheduler.now().addingSeconds(-300);
    // Each state is set in turn and rendered. save() fails on any German text that is elided or
    // covered.
    const std::pair<const char*, UpdateStatus> states[] = {
        {"checking", checking}, {"failed", failed}, {"update-on-offer", offer}, {"no-updater", UpdateStatus{}}};
    for (const auto& [name, status] : states) {
        updates.set(status);
        save(QStringLiteral("settings-general-%1-de.png").arg(QLatin1String(name)));
    }

    // Twelve games give the folder preview enough rows. planNow then works out a plan so the
    // preview replaces the preview row.
    for (int i = 0; i < 12; ++i)
        library->add(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"),
                     file(QStringLiteral("Roms/g%1.iso").arg(i)));
    open(SettingsSection::folder);
    save(QStringLiteral("settings-folder-preview-row-de.png"));
    planNow(*library);
    settle();
    ASSERT_TRUE(page<SettingsFolder>()->preview());
    save(QStringLiteral("settings-folder-preview-de.png"));
}

TEST_F(SettingsSheetViewTest, TheGamesPageStartsFromTheStoredDefaults) {
    // The stored "ultra" shows as medium, the second pill. Picking the third pill stores
    // "maximum", updates the detail line and unchooses the second pill.
    UserDefaults::standard().set(QStringLiteral("defaultQuality"), QStringLiteral("ultra"));
    open(SettingsSection::games);
    auto* games = page<SettingsGames>();
    ASSERT_TRUE(games);
    EXPECT_EQ(games->quality(), QualityPreset::medium);
    EXPECT_TRUE(games->qualityChoice()->pills()[1]->chosen());
    EXPECT_EQ(games->qualityRow()->detailLabel()->text(), QStringLiteral("Sharp, for most PCs"));
    games->qualityChoice()->pills()[2]->click();
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("defaultQuality")), QStringLiteral("maximum"));
    EXPECT_EQ(games->qualityRow()->detailLabel()->text(), QStringLiteral("The best picture, for powerful PCs"));
    EXPECT_FALSE(games->qualityChoice()->pills()[1]->chosen());
    EXPECT_FALSE(games->fpsSwitch()->isChecked());
    // The 60 FPS switch starts off, and clicking it stores true under default60FPS.
    games->fpsSwitch()->click();
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("default60FPS")), QVariant(true));
    save(QStringLiteral("settings-games-maximum.png"));
}

TEST_F(SettingsSheetViewTest, TheTesterLightsTheHeldButtons) {
    // With a pad plugged in before the page opens, the status row names the pad and the tester is
    // already polling.
    const int pad = pads.plugIn(FakeControllerService::xboxPad());
    open(SettingsSection::controller);
    auto* controllerPage = page<SettingsController>();
    ASSERT_TRUE(controllerPage);
    EXPECT_EQ(controllerPage->statusRow()->titleLabel()->text(), QStringLiteral("Xbox Wireless Controller"));
    ControllerTester* tester = controllerPage->tester();
    EXPECT_TRUE(tester->polling());
    for (PadElement e : {PadElement::y, PadElement::leftShoulder, PadElement::a}) pads.press(pad, e);
    pads.setAxis(pad, PadAxis::leftX, 0.7);
    pads.setAxis(pad, PadAxis::leftY, -0.7);
    // Advancing the manual clock by a thirtieth of a second lets the poll pick up the held
    // buttons. Only Y, LB and A count as on; the stick positions add nothing to that set.
    clock.scheduler.advance(1.0 / 30);
    EXPECT_EQ(tester->state().on(), (QSet<QString>{QStringLiteral("Y"), QStringLiteral("LB"), QStringLiteral("A")}));
    save(QStringLiteral("settings-controller-y-lb-a.png"));

    pads.unplug(pad);
    clock.scheduler.advance(1.0 / 30);
    EXPECT_TRUE(tester->state().on().isEmpty());
    EXPECT_EQ(controllerPage->statusRow()->titleLabel()->text(), QStringLiteral("No controller connected"));
    save(QStringLiteral("settings-controller-none.png"));
    // Destroying the sheet must leave nothing scheduled on the clock, which shows the tester's
    // polling ends with its page.
    sheet.reset();
    EXPECT_EQ(clock.scheduler.pendingCount(), 0u);
}

TEST_F(SettingsSheetViewTest, StorageMeasuresEmptiesAndOpensTheLog) {
    // A 2500-byte file in the box-art cache is measured on a background task. The size only
    // appears after waiting for the task and settling the events it posts, and it reads "3 KB".
    writeFile(SettingsStorage::cacheFolder() + QStringLiteral("/boxart/a.png"), QByteArray(2500, 'x'));
    open(SettingsSection::storage);
    auto* storage = page<SettingsStorage>();
    ASSERT_TRUE(storage);
    Background::waitUntilIdle();
    settle();
    EXPECT_EQ(storage->cacheSize(), 2500);
    EXPECT_EQ(storage->cacheRow()->detailLabel()->text(), QStringLiteral("3 KB"));
    // The log button is off while no placement log exists. Writing the log and repainting the page
    // is enough to turn it on.
    EXPECT_FALSE(storage->openLogButton()->isEnabled());
    storage->emptyButton()->click();
    Background::waitUntilIdle();
    // Emptying deletes the whole cache folder and disables the button until the page is visited
    // again.
    EXPECT_FALSE(QFileInfo::exists(SettingsStorage::cacheFolder()));
    EXPECT_FALSE(storage->emptyButton()->isEnabled());
    EXPECT_EQ(storage->cacheRow()->detailLabel()->text(),
              QStringLiteral("Emptied: they'll be downloaded again when needed."));
    storage->showButton()->click();
    EXPECT_EQ(reveals.revealed, QStringList{Files::supportFolder()});
    save(QStringLiteral("settings-storage-emptied.png"));

    writeFile(placementLogPath(), "12:00  placed\n");
    storage->repaint();
    EXPECT_TRUE(storage->openLogButton()->isEnabled());
    storage->openLogButton()->click();
    EXPECT_EQ(reveals.opened, QStringList{placementLogPath()});

    // A new visit measures again and offers "Empty" again.
    sheet->showSection(SettingsSection::about);
    sheet->showSection(SettingsSection::storage);
    Background::waitUntilIdle();
    settle();
    EXPECT_TRUE(page<SettingsStorage>()->emptyButton()->isEnabled());
    EXPECT_EQ(page<SettingsStorage>()->cacheSize(), 0);
}

TEST_F(SettingsSheetViewTest, AboutListsTheEmulatorsInCodePointOrder) {
    open(SettingsSection::about);
    auto* about = page<SettingsAbout>();
    ASSERT_TRUE(about);
    QStringList names;
    for (const EmulatorLink& link : aboutEmulatorLinks()) names << link.name;
    // The emulators the program uses here: OpenEmu, which does not run on this system, is not credited.
    EXPECT_EQ(names, (QStringList{"Azahar", "Cemu", "Dolphin", "DuckStation", "Flycast", "PCSX2", "PPSSPP", "RPCS3",
                                  "RetroArch", "mGBA", "melonDS", "shadPS4", "xemu"}));
    // The bundle's version "1.4" and build "812" are shown together.
    EXPECT_EQ(child<QLabel>("aboutVersion")->text(), QStringLiteral("Version 1.4 (812)"));
    EmulatorLinksView* grid = about->emulators();
    // Activating the third cell of the grid must open exactly one link in the fake browser.
    Q_EMIT grid->activated(grid->model()->index(2, 0));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(browser.opened.first().host().contains(QStringLiteral("dolphin")));
    // The real rows and the wall with the cached names; the wall asked for the list once.
    EXPECT_TRUE(child<SupportQuelmRow>("SupportQuelmRow"));
    EXPECT_TRUE(child<DiscordRow>("DiscordRow"));
    ASSERT_TRUE(child<SupportersWall>("SupportersWall"));
    // The wall shows the three cached names from the fixture, and the store reports that it asked
    // for the list.
    EXPECT_EQ(child<SupportersWall>("SupportersWall")->grid()->model()->rowCount(), 3);
    EXPECT_TRUE(supporters->fetched());
    save(QStringLiteral("settings-about.png"));
}

TEST_F(SettingsSheetViewTest, TheFolderPageOffersThePreviewThenShowsIt) {
    library->add(QStringLiteral("Alpha"), QStringLiteral("ps2"), file(QStringLiteral("Roms/a.iso")));
    library->add(QStringLiteral("Crash"), QStringLiteral("ps1"), file(QStringLiteral("Disk/Roms/crash.chd")));
    open(SettingsSection::folder);
    auto* folder = page<SettingsFolder>();
    ASSERT_TRUE(folder);
    // With games outside the folder and nothing organised, the page offers the preview row. Undo
    // and automatic placement stay hidden.
    EXPECT_EQ(folder->slot(), FolderPageSlot::previewRow);
    EXPECT_EQ(folder->previewButton()->text(), QStringLiteral("Preview"));
    EXPECT_FALSE(folder->undoRow()->isVisible());
    EXPECT_FALSE(folder->autoPlaceRow()->isVisible());
    save(QStringLiteral("settings-folder-preview-row.png"));

    // The plan is held back until the page was looked at while it is worked out: it must not come in
    // half-way through that look.
    const auto planGate = std::make_shared<QSemaphore>();
    // The semaphore starts at zero, so any call of the replaced volume lookup waits in acquire
    // until the test gives a permit. Each call hands the permit straight back, so later calls pass
    // as well.
    const auto volumeOf = organizer.services().volumeIdentifier;
    organizer.services().volumeIdentifier = [planGate, volumeOf](const QString& path) {
        planGate->acquire();
        planGate->release();
        return volumeOf(path);
    };
    // Should the test end early, the guard releases a permit, so no planning thread is left
    // waiting forever.
    const auto openGate = qScopeGuard([planGate] { planGate->release(); });
    folder->previewButton()->click();
    organizer.services().volumeIdentifier = volumeOf;
    // While the plan is worked out the button turns and cannot be pressed again.
    EXPECT_TRUE(organizer.planning());
    EXPECT_EQ(folder->previewButton()->text(), QStringLiteral("Looking…"));
    EXPECT_FALSE(folder->previewButton()->isEnabled());
    EXPECT_TRUE(folder->previewSpinner()->isOn());
    EXPECT_FALSE(folder->previewButton()->icon().isNull());
    save(QStringLiteral("settings-folder-looking.png"));
    EXPECT_EQ(folder->slot(), FolderPageSlot::previewRow);
    // Releasing the gate lets the plan finish. Settling the organizer, then the events, swaps the
    // preview row for the preview.
    planGate->release();
    settle(organizer);
    settle();
    EXPECT_EQ(folder->slot(), FolderPageSlot::preview);
    ASSERT_TRUE(folder->preview());
    save(QStringLiteral("settings-folder-preview.png"));

    // Cancel drops the plan and returns the page to the preview row.
    folder->preview()->cancelButton()->click();
    settle();
    EXPECT_FALSE(organizer.plan());
    EXPECT_EQ(folder->slot(), FolderPageSlot::previewRow);

    // "Change…" names the folder and, with nothing organised yet, only stores it.
    panels.answer = disk();
    // The panel must allow making folders and must not allow picking files. The chosen disk()
    // becomes disk() plus "/Quelm" as the root, shown in the location row, and no planning starts.
    child<QPushButton>("changeFolder")->click();
    ASSERT_EQ(panels.requests.size(), 1);
    EXPECT_TRUE(panels.requests.first().canCreateFolders);
    EXPECT_FALSE(panels.requests.first().canChooseFiles);
    EXPECT_EQ(folder->root(), disk() + QStringLiteral("/Quelm"));
    EXPECT_EQ(folder->locationRow()->detailLabel()->text(), disk() + QStringLiteral("/Quelm"));
    EXPECT_FALSE(organizer.planning());

    child<QPushButton>("showFolder")->click();
    EXPECT_EQ(reveals.revealed, QStringList{disk() + QStringLiteral("/Quelm")});
}

TEST_F(SettingsSheetViewTest, TheFolderPageFollowsARunningMoveThenOffersUndo) {
    for (int i = 0; i < 12; ++i)
        library->add(QStringLiteral("Game %1").arg(i), QStringLiteral("ps2"),
                     file(QStringLiteral("Roms/g%1.iso").arg(i)));
    open(SettingsSection::folder);
    auto* folder = page<SettingsFolder>();
    planNow(*library);
    settle();
    QSemaphore reached, go;
    // The counter is atomic because the fault hook runs on the move worker.
    std::atomic<int> moves{0};
    // The hook returns no failure for any move. The first call signals reached and waits on go,
    // freezing the move after its first step so the page can be seen at "1 / 12".
    organizer.setFaults(MoveFaults{{}, [&](const QString&, const QString&) -> std::optional<QString> {
                                       if (++moves == 1) {
                                           reached.release();
                                           go.acquire();
                                       }
                                       return std::nullopt;
                                   }});
    test::namedChild<QPushButton>(*folder->preview(), QStringLiteral("applyPlan")).click();
    // The worker hands steps to the main thread on its way: wait with the event loop running.
    ASSERT_TRUE(waitUntil([&] { return reached.tryAcquire(); }));
    settle();
    EXPECT_EQ(folder->slot(), FolderPageSlot::progress);
    EXPECT_EQ(folder->progressTitle()->text(), QStringLiteral("Moving… 1 / 12"));
    EXPECT_FALSE(folder->undoRow()->isVisible());
    save(QStringLiteral("settings-folder-moving.png"));
    go.release();
    settle(organizer);
    settle();
    // Once the move ends, the page returns to the preview row and now shows undo, automatic
    // placement and the report.
    EXPECT_EQ(folder->slot(), FolderPageSlot::previewRow);
    EXPECT_TRUE(folder->undoRow()->isVisible());
    EXPECT_TRUE(folder->autoPlaceRow()->isVisible());
    EXPECT_TRUE(folder->reportLabel()->isVisible());
    save(QStringLiteral("settings-folder-moved.png"));

    // Nothing left to move.
    folder->previewButton()->click();
    settle(organizer);
    settle();
    ASSERT_TRUE(folder->preview());
    EXPECT_FALSE(test::namedChild<QPushButton>(*folder->preview(), QStringLiteral("applyPlan")).isEnabled());
    EXPECT_EQ(folder->preview()->summaryTexts().first(),
              QStringLiteral("Nothing to move: everything is already in the folder."));
    save(QStringLiteral("settings-folder-nothing-to-move.png"));
}

TEST_F(SettingsSheetViewTest, APreviewWithAGroupOpenAndTooLittleRoom) {
    FolderPlan plan;
    plan.root = h(QStringLiteral("Disk/Quelm"));
    // The first game is 2 to the 52nd bytes, far beyond any disk here. The free-space summary
    // therefore turns red and Apply is disabled, while Cancel stays enabled.
    const qint64 huge = qint64(1) << 52; // more than any disk here holds
    const QStringList consoles{QStringLiteral("PlayStation 2"), QStringLiteral("GameCube"),
                               QStringLiteral("Dreamcast")};
    for (int i = 0; i < 9; ++i) {
        FolderPlanItem item;
        item.id = QUuid::createUuid();
        item.title = QStringLiteral("Game %1").arg(i + 1);
        // Games go round the three consoles, three each, and every even-numbered item crosses
        // volumes.
        item.group = consoles[i % 3];
        item.bytes = i == 0 ? huge : qint64(1500000000) + i;
        item.crossVolume = i % 2 == 0;
        plan.games.append(item);
    }
    // Sorted with folderItemOrder. The sort is stable, so items that compare equal keep the order
    // they were added in.
    std::stable_sort(plan.games.begin(), plan.games.end(), folderItemOrder);
    FolderPlanItem emulator;
    emulator.id = QUuid::createUuid();
    emulator.title = QStringLiteral("PCSX2");
    emulator.group = QStringLiteral("Emulators");
    emulator.bytes = 80000000;
    plan.emulators = {emulator};
    plan.stay = {{QStringLiteral("Mystery"), QStringLiteral("Unknown console")},
                 {QStringLiteral("Port"), QStringLiteral("Native app, not a game file")}};

    QWidget host;
    host.resize(900, 900);
    auto* preview = new FolderPreview(plan, true, &host);
    preview->setGeometry(0, 0, 900, 900);
    host.show();
    // Toggling the PlayStation 2 group opens it in the tree before the render.
    preview->treeModel()->toggle(QStringLiteral("PlayStation 2"));
    settle();
    ASSERT_TRUE(preview->freeBytes());
    EXPECT_EQ(preview->summaryColors().at(1), Palette::red());
    EXPECT_FALSE(test::namedChild<QPushButton>(*preview, QStringLiteral("applyPlan")).isEnabled());
    EXPECT_TRUE(preview->cancelButton()->isEnabled());
    // Opening the stay list makes the preview taller. Both preview and host are then resized to
    // its size hint, so the saved render holds all of it.
    preview->findChild<QAbstractButton*>(QStringLiteral("stayToggle"))->click();
    settle();
    preview->setGeometry(0, 0, 900, preview->sizeHint().height());
    host.resize(900, preview->sizeHint().height());
    settle();
    EXPECT_TRUE(renderOnDark(host, 24).save(outputDir() + QStringLiteral("/settings-folder-preview-open-red.png")));

    // Switching the emulators off changes the tree and the sums at once.
    test::namedChild<QAbstractButton>(*preview, QStringLiteral("moveEmulators")).click();
    EXPECT_FALSE(preview->withEmulators());
    // Row names are gathered after the switch, so the missing "Emulators" group shows the tree was
    // rebuilt at once.
    QStringList names;
    for (const auto& row : preview->treeModel()->rows()) names << row.name;
    EXPECT_FALSE(names.contains(QStringLiteral("Emulators")));
}
