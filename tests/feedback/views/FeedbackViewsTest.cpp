/*
 * Drives the feedback views offscreen and renders them to PNG files: the report-a-problem sheet
 * and the settings row that opens it, the setup reminder sheet, the notices list, the controllers
 * card and the statistics settings. Each test builds a view with fakes put in place as services
 * (HTTP, mail, controllers, the emulator finder), presses its controls as a user would, then
 * checks the state they write to AppState, UserDefaults or the view's own form. FeedbackViewsTest
 * supplies a host widget that sheets are parented to, plus helpers to present a view and save a
 * dark-backed render of it. ReportSheetTest adds a small library and a fake HTTP answer per
 * endpoint, and SetupReminderTest records whether the sheet closed.
 */
#include "emulators/ControllerSetup.h"
#include "feedback/Notices.h"
#include "feedback/QuelmStats.h"
#include "feedback/SetupReminder.h"
#include "feedback/views/ControllersCard.h"
#include "feedback/views/NoticesList.h"
#include "feedback/views/ReportProblemRow.h"
#include "feedback/views/ReportProblemSheet.h"
#include "feedback/views/SetupReminderSheet.h"
#include "feedback/views/StatsSettings.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ScreenshotStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/NamedChild.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/FakeMail.h"
#include "support/fakes/ManualScheduler.h"
#include "ui/views/Badge.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace quelm;

namespace {

// The report sheet's controls.
QPushButton* sendButton(const ReportProblemSheet& sheet) {
    // Each helper finds its button by object name on every call and returns its address; nothing
    // is cached between calls.
    return &test::namedChild<QPushButton>(sheet, QStringLiteral("send"));
}
QPushButton* mailButton(const ReportProblemSheet& sheet) {
    return &test::namedChild<QPushButton>(sheet, QStringLiteral("sendByMail"));
}

// Base fixture: a host that presented sheets are parented to, a helper to present a view in a
// sheet and one to save a render of any widget.
class FeedbackViewsTest : public test::HomeTest {
protected:
    // 1100 x 900 leaves room for the sheets shown here; FromTheMenu expects the report sheet at
    // 660 points wide inside it.
    FeedbackViewsTest() { host.resize(1100, 900); }
    // Lets background work a test started, such as a report still being sent, run out before the
    // host and the sheets parented to it are destroyed.
    ~FeedbackViewsTest() override { Background::waitUntilIdle(); }
    // Puts `content` in a sheet over the host and lays it out; returns the sheet.
    SheetPanel* present(QWidget* content, std::function<void()> onClosed = {}) {
        // The panel is a child of the host, so the host deletes it with the fixture; onClosed runs
        // when the panel closes, which the subclasses use to clear or flag state. Showing the host
        // and processing events lays the sheet out before the caller reads its size.
        auto* panel = new SheetPanel(content, std::move(onClosed), &host);
        host.show();
        QCoreApplication::processEvents();
        return panel;
    }
    static void save(QWidget& widget, const QString& name) {
        // As the window shows it: what changed lays its widgets out (a text set a moment ago, a row just
        // shown, each layout asking its parent's in turn) before the sheet takes its size and is drawn.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        // Fits the widget to its size hint once the layouts have settled, then runs one more
        // layout pass so the children follow the new size before rendering.
        widget.adjustSize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Renders on a dark background and writes <name>.png into the test output folder; the
        // ASSERT fails the test and leaves save early if the file cannot be written.
        const QImage image = test::renderOnDark(widget);
        ASSERT_TRUE(image.save(test::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    // Parent of every presented SheetPanel; as a base member it is destroyed after the subclasses'
    // members.
    QWidget host;
};

// ---- Report sheet ----------------------------------------------------------------------------------------

class ReportSheetTest : public FeedbackViewsTest {
protected:
    // Three games, all on the ps2 platform, listed out of alphabetical order so the picker's
    // sorting shows in FromTheMenu.
    ReportSheetTest() {
        for (const char* title : {"Super Mario Sunshine", "Gran Turismo 4", "Zelda: Wind Waker"})
            games.append(GameEntry::make(QString::fromUtf8(title), QStringLiteral("ps2"), QStringLiteral("/g/x")));
        // The store's own loading is waited out first; only then are the three games set.
        test::waitUntil([&] { return !library.loading(); });
        library.setGames(games);
    }
    // Records the request in AppState before building the sheet and clears it from the close
    // callback, so an empty appState.report() tells a test that the sheet went away.
    ReportProblemSheet* open(const ReportRequest& request) {
        appState.setReport(request);
        auto* sheet = new ReportProblemSheet(request, &library, &appState, &screenshots);
        present(sheet, [this] { appState.setReport(std::nullopt); });
        return sheet;
    }
    QList<GameEntry> games;
    LibraryStore library{LibraryStore::Environment{}};
    AppState appState;
    ScreenshotStore screenshots;
    FakeHttp http;
    // Puts the fake in place as the Http service for the fixture's life; declared after http so
    // the fake exists first and the scope ends before the fake is destroyed.
    test::ScopedService<Http> httpInPlace{http};
    // Makes the emulator finder report one emulator as found for every test in this fixture.
    test::ScopedFoundEmulators found{{QStringLiteral("pcsx2")}};
};

TEST_F(ReportSheetTest, FromTheMenu) {
    ReportProblemSheet* sheet = open(ReportRequest::make(std::nullopt, BugReport::Category::other));
    EXPECT_TRUE(sheet->chip(BugReport::Category::other)->isChecked());
    EXPECT_FALSE(sheet->chip(BugReport::Category::game)->isChecked());
    // The picker holds a leading no-game entry at index 0, chosen when the request has no game,
    // then one entry per game: 1 + 3 = 4.
    EXPECT_EQ(sheet->gamePicker()->currentIndex(), 0);
    EXPECT_EQ(sheet->gamePicker()->count(), 4);
    // Entries are sorted by title and show the platform's display name after a middle dot, so
    // index 1 is the second game listed in the fixture, the one whose title sorts first.
    EXPECT_EQ(sheet->gamePicker()->itemText(1), QStringLiteral("Gran Turismo 4 \u00B7 PlayStation 2"));
    EXPECT_TRUE(sheet->description()->toPlainText().isEmpty());
    EXPECT_FALSE(sendButton(*sheet)->isEnabled());
    // With an empty screenshot store the sheet offers only choosing an image, not the last
    // screenshot.
    EXPECT_FALSE(test::namedChild<QAbstractButton>(*sheet, QStringLiteral("lastScreenshot")).isVisible());
    EXPECT_TRUE(test::namedChild<QAbstractButton>(*sheet, QStringLiteral("chooseImage")).isVisible());
    EXPECT_EQ(sheet->width(), 660);
    save(*sheet, QStringLiteral("report_sheet_menu"));

    // Send needs a description of at least ten characters: nine leaves it disabled, ten enables
    // it.
    sheet->description()->setPlainText(QStringLiteral("123456789"));
    EXPECT_FALSE(sendButton(*sheet)->isEnabled());
    sheet->description()->setPlainText(QStringLiteral("1234567890"));
    EXPECT_TRUE(sendButton(*sheet)->isEnabled());
    // A click on a category chip moves the form's category to that chip.
    QTest::mouseClick(sheet->chip(BugReport::Category::bigpicture), Qt::LeftButton);
    EXPECT_EQ(sheet->form().category(), BugReport::Category::bigpicture);
}

TEST_F(ReportSheetTest, WithAnAlertsNoteAndDetailsOpen) {
    // A request for games[2] with a note: the note opens the description followed by a blank line,
    // and the picker starts on that game.
    ReportProblemSheet* sheet =
        open(ReportRequest::make(games[2].id, BugReport::Category::game, QStringLiteral("“Zelda” could not start.")));
    EXPECT_EQ(sheet->description()->toPlainText(), QStringLiteral("“Zelda” could not start.\n\n"));
    EXPECT_EQ(sheet->gamePicker()->currentText(), QStringLiteral("Zelda: Wind Waker \u00B7 PlayStation 2"));
    // The details button toggles the form's showDetails flag and relabels itself Hide while the
    // details are open.
    QTest::mouseClick(sheet->detailsButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->form().showDetails());
    EXPECT_EQ(sheet->detailsButton()->text(), QStringLiteral("Hide"));
    // The includeLog box is bound to the form: unticking it clears form().includeLog().
    test::namedChild<QCheckBox>(*sheet, QStringLiteral("includeLog")).setChecked(false);
    EXPECT_FALSE(sheet->form().includeLog());
    save(*sheet, QStringLiteral("report_sheet_alert_details"));
}

TEST_F(ReportSheetTest, FailedWithTheMailButtonThenSent) {
    // A fake composer is put in place because a failed send offers sending by mail.
    FakeMailComposer mail;
    test::ScopedService<MailComposer> mailInPlace(mail);
    // A 500 answer from the primary endpoint makes the send fail.
    http.answer(BugReport::primaryEndpoint().value(), HttpResponse{500, {}, std::nullopt, {}, 0});
    ReportProblemSheet* sheet = open(ReportRequest::make(std::nullopt, BugReport::Category::controller));
    test::namedChild<QLineEdit>(*sheet, QStringLiteral("email")).setText(QStringLiteral("me@example.com"));
    sheet->description()->setPlainText(QStringLiteral("The controller stops after ten minutes."));
    // Two clicks in a row: the second lands while the first send is still out and must not post
    // again, which the count of posts checks below.
    QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
    QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
    // The phase changes asynchronously, so the test polls for it and stops here if it never
    // reaches failed.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->form().phase() == ReportForm::Phase::failed; }));
    EXPECT_EQ(http.posts().size(), 1) << "one send on a double press";
    EXPECT_TRUE(mailButton(*sheet)->isVisible());
    save(*sheet, QStringLiteral("report_sheet_failed"));

    // The same endpoint now answers 200, so pressing send again from the failed phase goes through
    // to the sent phase.
    http.answer(BugReport::primaryEndpoint().value(), HttpResponse{200, {}, std::nullopt, {}, 0});
    QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->form().phase() == ReportForm::Phase::sent; }));
    // In the sent phase the close button shows; Return on it closes the sheet, which clears the
    // report in AppState through the panel's close callback.
    EXPECT_TRUE(sheet->closeButton()->isVisible());
    save(*sheet, QStringLiteral("report_sheet_sent"));
    QTest::keyClick(sheet->closeButton(), Qt::Key_Return);
    EXPECT_EQ(appState.report(), std::nullopt);
}

// Offline, in German: the long reason and the long email button both stay within the sheet.
TEST_F(ReportSheetTest, OfflineInGermanTheMailButtonStaysOnTheSheet) {
    setCurrentLanguage(AppLanguage::german);
    // No HTTP status and a host-not-found error: a request that got no answer at all.
    const HttpResponse offline{0, {}, QStringLiteral("Host not found"), QStringLiteral("QNetworkReply"), 3};
    http.answer(BugReport::primaryEndpoint().value(), offline);
    // The fallback endpoint is optional; when one exists it gets the same answer, so no attempt
    // can succeed.
    if (const auto fallback = BugReport::fallbackEndpoint()) http.answer(*fallback, offline);
    ReportProblemSheet* sheet = open(ReportRequest::make(std::nullopt, BugReport::Category::controller));
    sheet->description()->setPlainText(QStringLiteral("Der Controller hört nach zehn Minuten auf."));
    QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->form().phase() == ReportForm::Phase::failed; }));
    // One more event round so the mail button's layout after the phase change is in place before
    // its geometry is read.
    QCoreApplication::processEvents();
    QPushButton* mail = mailButton(*sheet);
    ASSERT_TRUE(mail->isVisible());
    EXPECT_EQ(mail->accessibleName(), QStringLiteral("Stattdessen mit deinem E-Mail-Programm senden"));
    // The button's rectangle, mapped into the sheet's coordinates, must lie wholly within the
    // sheet, and its width must reach its size hint, so the long German label is not cut.
    EXPECT_TRUE(sheet->rect().contains(QRect(mail->mapTo(sheet, QPoint(0, 0)), mail->size())));
    EXPECT_GE(mail->width(), mail->sizeHint().width());
    save(*sheet, QStringLiteral("report_sheet_failed_offline_de"));
    // Back to English for the tests that follow.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(ReportSheetTest, TheMailButtonComposesAndCloses) {
    FakeMailComposer mail;
    test::ScopedService<MailComposer> mailInPlace(mail);
    // A 429 answer also ends in the failed phase.
    http.answer(BugReport::primaryEndpoint().value(), HttpResponse{429, {}, std::nullopt, {}, 0});
    ReportProblemSheet* sheet = open(ReportRequest::make(games[2].id, BugReport::Category::controller));
    // The request's game id carries into the form, and the form finds a game in the library for
    // it.
    EXPECT_EQ(sheet->form().gameID(), games[2].id);
    EXPECT_TRUE(sheet->form().game());
    sheet->description()->setPlainText(QStringLiteral("The pad is not seen at all."));
    QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->form().phase() == ReportForm::Phase::failed; }));
    // The mail button composes exactly one mail, whose subject joins the category name and the
    // game's title with an em dash, and closes the sheet.
    QTest::mouseClick(mailButton(*sheet), Qt::LeftButton);
    ASSERT_EQ(mail.composed.size(), 1);
    EXPECT_EQ(mail.composed.first().subject, QStringLiteral("[Quelm] Controller \u2014 Zelda: Wind Waker"));
    EXPECT_EQ(appState.report(), std::nullopt);
}

// Escape must close the sheet both while it is idle and while a send is in flight.
TEST_F(ReportSheetTest, EscapeClosesInEveryPhase) {
    // The endpoint answers 200, but in the second pass the sheet is closed before that answer is
    // handled.
    http.answer(BugReport::primaryEndpoint().value(), HttpResponse{200, {}, std::nullopt, {}, 0});
    for (bool sending : {false, true}) {
        ReportProblemSheet* sheet = open(ReportRequest::make(std::nullopt, BugReport::Category::other));
        if (sending) {
            sheet->description()->setPlainText(QStringLiteral("Closing while it goes out."));
            QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
            // Right after the click the phase is sending: the post completes later, not within the
            // click.
            EXPECT_EQ(sheet->form().phase(), ReportForm::Phase::sending);
        }
        // Escape goes to the description field and still closes the whole sheet.
        QTest::keyClick(sheet->description(), Qt::Key_Escape);
        EXPECT_EQ(appState.report(), std::nullopt) << sending;
    }
    // Waits for the send cut off by closing to finish before the fixture tears down.
    Background::waitUntilIdle();
}

TEST_F(ReportSheetTest, ListsTenThousandGamesSortedByTitle) {
    // Titles are (i * 7919) mod 10000; 7919 shares no factor with 10000, so each number from 0 to
    // 9999 appears once, in scrambled order (i = 1 gives Game 7919, i = 2 gives Game 5838).
    QList<GameEntry> many;
    for (int i = 0; i < 10000; ++i)
        many.append(GameEntry::make(QStringLiteral("Game %1").arg((i * 7919) % 10000), QStringLiteral("ps2"),
                                    QStringLiteral("/g/%1").arg(i)));
    // Replaces the fixture's three games before the sheet opens, so the picker is built from
    // these.
    library.setGames(many);
    ReportProblemSheet* sheet = open(ReportRequest::make(std::nullopt, BugReport::Category::other));
    // 10000 games plus the leading no-game entry; the first, second and last entries show the
    // scrambled titles came out sorted.
    EXPECT_EQ(sheet->gamePicker()->count(), 10001);
    EXPECT_EQ(sheet->gamePicker()->itemText(1), QStringLiteral("Game 0 \u00B7 PlayStation 2"));
    EXPECT_EQ(sheet->gamePicker()->itemText(2), QStringLiteral("Game 1 \u00B7 PlayStation 2"));
    EXPECT_EQ(sheet->gamePicker()->itemText(10000), QStringLiteral("Game 9999 \u00B7 PlayStation 2"));
}

TEST_F(FeedbackViewsTest, TheReportRowClosesTheSettingsThenAsksForAReport) {
    // The manual scheduler holds back timed work until the test advances it, so the two steps of
    // the row's action can be seen apart.
    ScopedManualScheduler clock;
    AppState appState;
    appState.setSettings(SettingsSection::about);
    ReportProblemRow row(&appState);
    auto* button = row.findChild<QPushButton*>(QStringLiteral("reportProblem"));
    ASSERT_TRUE(button);
    // The click closes the settings at once, but the report is not asked for yet.
    button->click();
    EXPECT_EQ(appState.settings(), std::nullopt);
    EXPECT_EQ(appState.report(), std::nullopt);
    // After 0.4 seconds of scheduler time the report request exists, with category other and no
    // game.
    clock.scheduler.advance(0.4);
    ASSERT_TRUE(appState.report());
    EXPECT_EQ(appState.report()->category, BugReport::Category::other);
    EXPECT_EQ(appState.report()->gameID, std::nullopt);
}

// ---- Setup reminder ---------------------------------------------------------------------------------------

class SetupReminderTest : public FeedbackViewsTest {
protected:
    // Each open resets the closed flag and keeps the new panel, which the close cases need for
    // keys sent to the panel itself.
    SetupReminderSheet* open() {
        closed = false;
        auto* sheet = new SetupReminderSheet(&appState);
        panel = present(sheet, [this] { closed = true; });
        return sheet;
    }
    AppState appState;
    SheetPanel* panel = nullptr;
    // Set by the panel's close callback.
    bool closed = false;
};

TEST_F(SetupReminderTest, RendersAndMarksItselfShown) {
    SetupReminderSheet* sheet = open();
    // Opening the sheet marks the reminder as shown in AppState.
    EXPECT_TRUE(appState.setupReminderShown());
    EXPECT_EQ(sheet->width(), 560);
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("step4")));
    save(*sheet, QStringLiteral("setup_reminder"));
}

// Each case ticks or leaves the don't-show-again box, closes the sheet one way and states whether
// the Essentials tab should be chosen afterwards.
TEST_F(SetupReminderTest, EveryClosePathHonoursTheBox) {
    struct Case {
        const char* name;
        bool ticked;
        std::function<void(SetupReminderSheet*, SheetPanel*)> close;
        bool essentials;
    };
    const Case cases[] = {
        {"Got it, unticked", false, [](SetupReminderSheet* s, SheetPanel*) { s->gotItButton()->click(); }, false},
        {"Got it, ticked", true, [](SetupReminderSheet* s, SheetPanel*) { s->gotItButton()->click(); }, false},
        {"Escape, ticked", true, [](SetupReminderSheet*, SheetPanel* p) { QTest::keyClick(p, Qt::Key_Escape); }, false},
        {"Escape from the box", true,
         [](SetupReminderSheet* s, SheetPanel*) { QTest::keyClick(s->dontShowAgainBox(), Qt::Key_Escape); }, false},
        {"Return, unticked", false, [](SetupReminderSheet*, SheetPanel* p) { QTest::keyClick(p, Qt::Key_Return); },
         false},
        {"Open Essentials, ticked", true, [](SetupReminderSheet* s, SheetPanel*) { s->essentialsButton()->click(); },
         true},
    };
    for (const Case& c : cases) {
        // Every case starts with no stored value and on the home tab, so the stored flag and the
        // tab seen afterwards come from this case alone.
        UserDefaults::standard().remove(QStringLiteral("hideSetupReminder"));
        appState.setTab(AppTab::home);
        SetupReminderSheet* sheet = open();
        sheet->dontShowAgainBox()->setChecked(c.ticked);
        EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("hideSetupReminder")))
            << "stored only on closing";
        c.close(sheet, panel);
        EXPECT_TRUE(closed) << c.name;
        // Whatever the close path, Escape and Return included, the stored flag equals the box's
        // state; only the Essentials button also switches the tab.
        EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("hideSetupReminder")), c.ticked) << c.name;
        EXPECT_EQ(appState.tab() == AppTab::essentials, c.essentials) << c.name;
        // Lets events from the closed sheet run before the next case opens another.
        QCoreApplication::processEvents();
    }
}

// ---- Notices ----------------------------------------------------------------------------------------------

TEST_F(FeedbackViewsTest, NoticesShowNewUntilRead) {
    // Gathers the object names of the notice cards, named notice.<id>, that hold a newBadge child
    // anywhere below them.
    auto newBadges = [](NoticesList& list) {
        QStringList ids;
        for (QWidget* card : list.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notice\\."))))
            if (card->findChild<QWidget*>(QStringLiteral("newBadge"))) ids << card->objectName();
        return ids;
    };
    NoticesList all;
    all.setFixedWidth(620);
    // With the read list as it stands at the start, all six cards carry the new badge.
    EXPECT_EQ(newBadges(all).size(), 6);
    auto* critical = all.findChild<QWidget*>(QStringLiteral("notice.setup-emulators"));
    ASSERT_TRUE(critical);
    // The setup-emulators notice is drawn as critical: its title uses the theme's red.
    EXPECT_EQ(critical->findChild<QLabel*>(QStringLiteral("title"))->palette().color(QPalette::WindowText),
              Palette::red());
    save(all, QStringLiteral("notices_all_new"));

    // Marks every notice but playtime as read under readNotices; a NoticesList made after that
    // shows the badge on the playtime card alone.
    QStringList five;
    for (const Notice& notice : noticeList())
        if (notice.id != QLatin1String("playtime")) five << notice.id;
    UserDefaults::standard().set(QStringLiteral("readNotices"), five);
    NoticesList one;
    one.setFixedWidth(620);
    EXPECT_EQ(newBadges(one), QStringList{QStringLiteral("notice.playtime")});
    save(one, QStringLiteral("notices_one_new"));
}

// ---- Controllers card -------------------------------------------------------------------------------------

TEST_F(FeedbackViewsTest, TheControllersCardWithAndWithoutAnXboxPad) {
    // The fake controller service stands in for the real one; the eightBitDo pad stays plugged in
    // through both rounds.
    FakeControllerService pads;
    test::ScopedService<ControllerService> padsInPlace(pads);
    ControllerInfo eightBitDo;
    eightBitDo.vendorName = QStringLiteral("8BitDo SN30");
    pads.plugIn(eightBitDo);
    // First round: only the eightBitDo pad; second round adds the pad from xboxPad(), and the
    // header changes to report it.
    for (bool xbox : {false, true}) {
        if (xbox) pads.plugIn(FakeControllerService::xboxPad());
        // The card is built fresh each round with the stored auto-setup flag, so it sees the pads
        // present at that moment.
        ControllersCard card(ControllerSetup::autoXboxSetup());
        card.setFixedWidth(760);
        EXPECT_EQ(card.headerText()->text(), xbox ? QStringLiteral("Xbox Wireless Controller connected")
                                                  : QStringLiteral("No Xbox controller connected"));
        // The rows follow emulatorOrder(), thirteen of them.
        EXPECT_EQ(card.rowIDs(), ControllersCard::emulatorOrder());
        EXPECT_EQ(card.rowIDs().size(), 13);
        // Rows are found by object name: setup.<id> for a setup badge, badge.<id> and hint.<id>
        // for the first row; one row has a plain label in place of a badge.
        auto* pcsx2 = card.findChild<Badge*>(QStringLiteral("setup.pcsx2"));
        ASSERT_TRUE(pcsx2);
        EXPECT_EQ(pcsx2->text(), QStringLiteral("Set up by Quelm (Xbox)"));
        EXPECT_EQ(card.findChild<Badge*>(QStringLiteral("setup.flycast"))->text(),
                  QStringLiteral("Detected automatically"));
        EXPECT_TRUE(card.findChild<QLabel*>(QStringLiteral("setup.rpcs3")));
        // RetroArch plays in OpenEmu's place: it finds the pad by itself, and its row says how and where
        // to change it.
        EXPECT_FALSE(card.rowIDs().contains(QStringLiteral("openemu")));
        EXPECT_EQ(card.rowIDs().first(), QStringLiteral("retroarch"));
        EXPECT_EQ(card.findChild<Badge*>(QStringLiteral("badge.retroarch"))->text(),
                  QStringLiteral("Detected automatically"));
        const QString hint = card.findChild<QLabel*>(QStringLiteral("hint.retroarch"))->text();
        EXPECT_TRUE(hint.contains(QStringLiteral("autoconfig")) && hint.contains(QStringLiteral("Port 1 Controls")))
            << hint.toStdString();
        save(card, xbox ? QStringLiteral("controllers_card_xbox") : QStringLiteral("controllers_card_none"));
    }
}

// The card as the Essentials page shows it in a window of 1024 and of 1920 points, in English and German.
TEST_F(FeedbackViewsTest, TheControllersCardFitsInEnglishAndGerman) {
    const AppLanguage before = currentLanguage();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        for (const int window : {1024, 1920}) {
            ControllersCard card(true);
            // The width the card gets on the Essentials page: the window less 2 * 56 and 16 more,
            // so 1024 gives 896 and 1920 gives 1792.
            const int width = window - 2 * 56 - 16;
            card.setFixedWidth(width);
            // The height is what the layout needs at that width, or the size hint when the card
            // has no height-for-width.
            card.setFixedHeight(card.hasHeightForWidth() ? card.heightForWidth(width) : card.sizeHint().height());
            card.show();
            QCoreApplication::processEvents();
            // The label names the window and the language's enum value, so a failure says which
            // pass it came from.
            test::expectScreenFits(card, QStringLiteral("controllers card %1 %2").arg(window).arg(int(language)));
            EXPECT_TRUE(card.findChild<QLabel*>(QStringLiteral("hint.retroarch"))->isVisible());
        }
    }
    // Restores whichever language was current before the test.
    setCurrentLanguage(before);
}

TEST_F(FeedbackViewsTest, TheControllersCardSwitchStoresTheFlag) {
    // The test starts from the flag being on; the first click turns it off and the second turns it
    // back on.
    ASSERT_TRUE(ControllerSetup::autoXboxSetup());
    ControllersCard card(ControllerSetup::autoXboxSetup());
    EXPECT_TRUE(test::namedChild<QAbstractButton>(card, QStringLiteral("autoXboxSetup")).isChecked());
    test::namedChild<QAbstractButton>(card, QStringLiteral("autoXboxSetup")).click();
    // The switch writes the flag to UserDefaults at once, and ControllerSetup::autoXboxSetup()
    // reports the new value.
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("autoXboxSetup")), QVariant(false));
    EXPECT_FALSE(ControllerSetup::autoXboxSetup());
    EXPECT_EQ(card.findChild<Badge*>(QStringLiteral("setup.duckstation"))->text(),
              QStringLiteral("Set up by Quelm (Xbox)"));
    test::namedChild<QAbstractButton>(card, QStringLiteral("autoXboxSetup")).click();
    // The second click stores true again, leaving the flag as the test found it.
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("autoXboxSetup")), QVariant(true));
}

// ---- Statistics -------------------------------------------------------------------------------------------

TEST_F(FeedbackViewsTest, StatsSettingsUnfoldsWhatIsSent) {
    // No emulators are reported found here.
    test::ScopedFoundEmulators found;
    LibraryStore library{LibraryStore::Environment{}};
    test::waitUntil([&] { return !library.loading(); });
    GameEntry game = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"), QStringLiteral("/g/o.iso"));
    library.setGames({game});
    StatsSettings settings(&library);
    settings.setFixedWidth(620);
    EXPECT_TRUE(test::namedChild<QAbstractButton>(settings, QStringLiteral("shareStatistics")).isChecked());
    // The switch is the inverse of the stored key: turning sharing off stores statsOff true, and
    // turning it on again stores an explicit false rather than removing the key.
    test::namedChild<QAbstractButton>(settings, QStringLiteral("shareStatistics")).click();
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("statsOff")));
    test::namedChild<QAbstractButton>(settings, QStringLiteral("shareStatistics")).click();
    EXPECT_EQ(UserDefaults::standard().object(QStringLiteral("statsOff")), QVariant(false));

    // The preview text is built only once the disclosure is unfolded, so it is empty until then.
    EXPECT_TRUE(settings.sentText().isEmpty()) << "made only when unfolded";
    settings.disclosure()->click();
    EXPECT_TRUE(settings.showSent());
    // The preview counts one game and one ps2 game for the single entry in the library.
    EXPECT_TRUE(settings.sentText().contains(QStringLiteral("\"games\": 1")));
    EXPECT_TRUE(settings.sentText().contains(QStringLiteral("\"ps2\": 1")));
    // Setting two games makes the unfolded preview count two without another click.
    library.setGames({game, GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"), QStringLiteral("/g/i.iso"))});
    EXPECT_TRUE(settings.sentText().contains(QStringLiteral("\"games\": 2"))) << "follows the library";
    save(settings, QStringLiteral("stats_settings_unfolded"));
}

} // namespace
