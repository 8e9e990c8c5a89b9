/*
 * Tests the bug report form: how a ReportRequest fills it, when it may send, how a double or
 * failed send behaves, which fields and details it builds from the library, and which screenshot
 * it picks. The fixture builds a library with one game. Each form() call builds a new ReportForm
 * over that library, the app state and the screenshot store, then loads it. Sending goes through
 * an Http or MailComposer fake, put in place with ScopedService for the test's scope. Asynchronous
 * outcomes are awaited with test::waitUntil.
 */
#include "feedback/ReportForm.h"
#include "guide/PlacementLog.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ScreenshotStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/ScreenshotFixture.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/FakeMail.h"

#include <gtest/gtest.h>

using namespace quelm;

namespace {

// shot() comes from the base and returns the path of the file it writes, which the last-screenshot
// test compares against.
class ReportFormTest : public test::ScreenshotTest {
protected:
    ReportFormTest() {
        // The title holds ":" and "/" so the tests can check the file-safe form "Zelda-
        // Breath-Wild" that screenshot names use.
        zelda =
            GameEntry::make(QStringLiteral("Zelda: Breath/Wild"), QStringLiteral("ps2"), QStringLiteral("/g/z.iso"));
        // The game list is set only after the store reports it has stopped loading, so the form
        // sees exactly the one game set here.
        test::waitUntil([&] { return !library.loading(); });
        library.setGames({zelda});
    }
    // Each call replaces form_ and destroys the previous form, so a reference returned earlier
    // must not be used after the next call. The default request has no game and the other
    // category, as the fromMenu case below expects.
    ReportForm& form(ReportRequest request = ReportRequest::make(std::nullopt, BugReport::Category::other)) {
        form_ = std::make_unique<ReportForm>(request, &library, &appState, &screenshots);
        form_->load();
        return *form_;
    }
    // These are declared before form_, so the form is destroyed before the stores it points to,
    // because members are destroyed in reverse order.
    LibraryStore library{LibraryStore::Environment{}};
    AppState appState;
    ScreenshotStore screenshots;
    GameEntry zelda;
    std::unique_ptr<ReportForm> form_;
};

// Pins the order of allCategories, which the test name ties to the order the sheet offers them in.
TEST(ReportCategoriesTest, InTheOrderTheSheetOffersThem) {
    EXPECT_EQ(BugReport::allCategories(),
              (QList<BugReport::Category>{BugReport::Category::game, BugReport::Category::controller,
                                          BugReport::Category::bigpicture, BugReport::Category::other}));
}

TEST_F(ReportFormTest, ARequestFillsTheForm) {
    ReportForm& fromMenu = form();
    EXPECT_EQ(fromMenu.category(), BugReport::Category::other);
    EXPECT_EQ(fromMenu.gameID(), std::nullopt);
    EXPECT_EQ(fromMenu.text(), QString());
    // Without any request text the log is attached by default.
    EXPECT_TRUE(fromMenu.includeLog());

    ReportForm& fromAlert =
        form(ReportRequest::make(std::nullopt, BugReport::Category::game, QStringLiteral("The file is gone.")));
    EXPECT_EQ(fromAlert.category(), BugReport::Category::game);
    // A request message becomes the start of the text, followed by a blank line, so the user types
    // below it.
    EXPECT_EQ(fromAlert.text(), QStringLiteral("The file is gone.\n\n"));

    ReportForm& fromPage = form(ReportRequest::make(zelda.id, BugReport::Category::game));
    EXPECT_EQ(fromPage.gameID(), zelda.id);
    // A form with a game lists the screenshots, so the store turns loaded.
    EXPECT_TRUE(test::waitUntil([&] { return screenshots.loaded(); })) << "the screenshots are listed once";
}

// Whitespace around the text does not count, and counting goes by user-perceived characters, not
// UTF-16 code units. Nine emoji are eighteen code units and still fail. Five e-plus-accent pairs
// are ten code units and still fail.
TEST_F(ReportFormTest, SendingNeedsTenCharacters) {
    ReportForm& f = form();
    struct Case {
        QString text;
        bool can;
    };
    const Case cases[] = {
        {QStringLiteral("  123456789 \n\n"), false},
        {QStringLiteral("\n1234567890\n"), true},
        // Ten user-perceived characters, eleven code units: "é" as e + combining accent.
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301"), false},
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), true},
        {QStringLiteral("😀😀😀😀😀😀😀😀😀"), false},
        {QStringLiteral("😀😀😀😀😀😀😀😀😀😀"), true},
    };
    for (const Case& c : cases) {
        f.setText(c.text);
        EXPECT_EQ(f.canSend(), c.can) << c.text.toStdString();
    }
}

TEST_F(ReportFormTest, ADoublePressSendsOnceAndTheOutcomeSetsThePhase) {
    FakeHttp http;
    test::ScopedService<Http> inPlace(http);
    // Every post to the primary endpoint answers 500, so the send fails at the service, and
    // posts() counts the attempts.
    http.answer(BugReport::primaryEndpoint().value(), HttpResponse{500, {}, std::nullopt, {}, 0});
    ReportForm& f = form();
    f.setText(QStringLiteral("The game froze at the title screen."));
    // The second press comes while the first send is in flight and is ignored: the phase stays
    // sending, canSend is false, and only one post is made.
    f.send();
    f.send();
    EXPECT_EQ(f.phase(), ReportForm::Phase::sending);
    EXPECT_FALSE(f.canSend());
    ASSERT_TRUE(test::waitUntil([&] { return f.phase() != ReportForm::Phase::sending; }));
    EXPECT_EQ(http.posts().size(), 1);
    EXPECT_EQ(f.phase(), ReportForm::Phase::failed);
    EXPECT_EQ(f.failureMessage(), QStringLiteral("Quelm's report service didn't accept it (error 500). You can try "
                                                 "again, or send it with your email program."));
    // A failure keeps the typed text, so the user can retry or mail it without typing it again.
    EXPECT_EQ(f.text(), QStringLiteral("The game froze at the title screen.")) << "the form is kept";
    EXPECT_TRUE(f.canSend()) << "after a failure the user can send again";

    // Answering the same endpoint with 200 lets the retry succeed, and posts() then counts both
    // attempts.
    http.answer(BugReport::primaryEndpoint().value(), HttpResponse{200, {}, std::nullopt, {}, 0});
    f.send();
    ASSERT_TRUE(test::waitUntil([&] { return f.phase() == ReportForm::Phase::sent; }));
    EXPECT_EQ(http.posts().size(), 2);
}

// Network and unexpected failures share the offline sentence and add the failure's own message on
// a new line. Server failures quote the status, here 0. tooMany has a fixed sentence with no
// message.
TEST(ReportFailureText, EachFailureHasItsMessage) {
    using Kind = BugReport::Failure::Kind;
    const QString offline = QStringLiteral("The report couldn't be sent (no internet connection?). You can try again, "
                                           "or send it with your email program.");
    const QString refused = QStringLiteral("The connection to the server failed: check that your computer is online.");
    EXPECT_EQ(ReportForm::failureText({Kind::network, 0, refused}), offline + QLatin1Char('\n') + refused);
    EXPECT_EQ(
        ReportForm::failureText({Kind::tooMany, 429, {}}),
        QStringLiteral(
            "You've sent several reports in a short time. Try again in an hour, or send it with your email program."));
    EXPECT_EQ(ReportForm::failureText({Kind::server, 0, {}}),
              QStringLiteral("Quelm's report service didn't accept it (error 0). You can try again, or send it with "
                             "your email program."));
    EXPECT_EQ(ReportForm::failureText({Kind::unexpected, 0, QStringLiteral("bad address")}),
              offline + QStringLiteral("\nbad address"));
}

TEST_F(ReportFormTest, AnUnexpectedErrorIsLogged) {
    // An ftp endpoint cannot be posted to, so the send ends in an unexpected failure, and that
    // failure, unlike a refusal by the service, is written to the placement log.
    UserDefaults::standard().set(QString::fromLatin1(BugReport::kEndpointKey), QStringLiteral("ftp://nowhere"));
    ReportForm& f = form();
    f.setText(QStringLiteral("Something odd happened."));
    f.send();
    ASSERT_TRUE(test::waitUntil([&] { return f.phase() == ReportForm::Phase::failed; }));
    EXPECT_TRUE(test::readFile(placementLogPath()).contains("report: unexpected error: "));
}

TEST_F(ReportFormTest, TheFieldsAndDetailsFollowTheForm) {
    ReportForm& f = form(ReportRequest::make(zelda.id, BugReport::Category::controller));
    // Text and email are trimmed in the fields, while the stored reportEmail keeps the address as
    // typed, spaces and tab included.
    f.setText(QStringLiteral("  The pad does nothing.\n"));
    f.setEmail(QStringLiteral("  me@example.com\t"));
    QMap<QString, QString> fields = f.reportFields();
    EXPECT_EQ(fields.value(QStringLiteral("category")), QStringLiteral("controller"));
    EXPECT_EQ(fields.value(QStringLiteral("description")), QStringLiteral("The pad does nothing."));
    EXPECT_EQ(fields.value(QStringLiteral("game")), zelda.title);
    // The console field gives the display name for the game's console id, "ps2" here.
    EXPECT_EQ(fields.value(QStringLiteral("console")), QStringLiteral("PlayStation 2"));
    EXPECT_EQ(fields.value(QStringLiteral("email")), QStringLiteral("me@example.com"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("reportEmail")), QStringLiteral("  me@example.com\t"))
        << "stored as typed";
    for (const char* key : {"quelmVersion", "macOS", "mac", "installID"})
        EXPECT_FALSE(fields.value(QString::fromLatin1(key)).isEmpty()) << key;

    // The subject joins the category's display name and the game title with an em dash. Without a
    // game, only the category remains.
    EXPECT_EQ(f.mailSubject(), QStringLiteral("[Quelm] Controller \u2014 Zelda: Breath/Wild"));
    QStringList labels;
    for (const auto& [label, value] : f.details()) labels << label;
    // These are the eight detail labels in display order, so indexes 5, 6 and 7 below are Log,
    // Install ID and Email.
    EXPECT_EQ(labels, (QStringList{"Quelm", "System", "Computer", "Game", "Emulator", "Log", "Install ID", "Email"}));
    // Every value that is sent, but for the category and the text the user sees in the form, is in the
    // details the user reads before sending: the installation's ID and the address too.
    const auto shown = [&f](const QString& value) {
        for (const auto& [label, detail] : f.details())
            if (detail.contains(value)) return true;
        return false;
    };
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (it.key() != QLatin1String("category") && it.key() != QLatin1String("description"))
            EXPECT_TRUE(shown(it.value())) << it.key().toStdString() << " is sent but not shown";
    EXPECT_EQ(f.details().value(5).second, QStringLiteral("The last minutes of Quelm's log"));
    EXPECT_EQ(f.details().value(6).second, BugReport::installID());
    EXPECT_EQ(f.details().value(7).second, QStringLiteral("me@example.com"));
    // Turning the log off changes both the Log detail and the mail body's Log line to "Not
    // attached".
    f.setIncludeLog(false);
    EXPECT_EQ(f.details().value(5).second, QStringLiteral("Not attached"));
    // The mail body is the trimmed text, a blank line, an em dash line, then the details as
    // "Label: value" lines.
    EXPECT_TRUE(f.mailBody().startsWith(QStringLiteral("The pad does nothing.\n\n\u2014\nQuelm: ")));
    EXPECT_TRUE(f.mailBody().contains(QStringLiteral("\nLog: Not attached\n")));

    // An address without "@" is neither sent nor shown, and it is still kept.
    f.setEmail(QStringLiteral("nobody"));
    EXPECT_FALSE(f.reportFields().contains(QStringLiteral("email")));
    // Without a valid address the Email detail is dropped, which leaves Install ID last.
    EXPECT_EQ(f.details().last().first, QStringLiteral("Install ID"));
    EXPECT_EQ(f.email(), QStringLiteral("nobody"));

    // A game that left the library adds nothing.
    library.setGames({});
    // reportFields reads the library on each call. Once the game is gone, game, console and
    // emulator drop out, and the details shrink from eight to five: Game, Emulator and Email go.
    fields = f.reportFields();
    EXPECT_FALSE(fields.contains(QStringLiteral("game")));
    EXPECT_FALSE(fields.contains(QStringLiteral("console")));
    EXPECT_FALSE(fields.contains(QStringLiteral("emulator")));
    EXPECT_EQ(f.mailSubject(), QStringLiteral("[Quelm] Controller"));
    EXPECT_EQ(f.details().size(), 5);
}

// The mail road composes one message through the fake and clears the app state's report request,
// the same request the form was built from.
TEST_F(ReportFormTest, TheMailRoadClosesTheSheet) {
    FakeMailComposer mail;
    test::ScopedService<MailComposer> inPlace(mail);
    appState.setReport(ReportRequest::make(std::nullopt, BugReport::Category::bigpicture));
    ReportForm& f = form(*appState.report());
    f.setText(QStringLiteral("The grid is empty."));
    f.setIncludeLog(false);
    f.sendByMail();
    ASSERT_EQ(mail.composed.size(), 1);
    EXPECT_EQ(mail.composed.first().subject, QStringLiteral("[Quelm] Big Picture"));
    // With the log off and no game chosen, the message carries no attachments.
    EXPECT_TRUE(mail.composed.first().attachments.isEmpty());
    EXPECT_EQ(appState.report(), std::nullopt);
}

// Screenshot names begin with the file-safe title, where ":" and "/" each become "-", followed by
// a date. The newest match wins, and another game's shot is ignored.
TEST_F(ReportFormTest, TheLastScreenshotMatchesTheFileSafeTitle) {
    shot(QStringLiteral("Zelda- Breath-Wild 2026-01-02 10.00.00.png"));
    const QString newest = shot(QStringLiteral("Zelda- Breath-Wild 2026-03-04 09.30.00.png"));
    shot(QStringLiteral("Other 2026-05-05 10.00.00.png"));
    screenshots.reload();
    // reload lists the files asynchronously, so the test waits for all three before it builds the
    // form.
    ASSERT_TRUE(test::waitUntil([&] { return screenshots.all().size() == 3; }));
    ReportForm& f = form();
    EXPECT_EQ(f.lastScreenshot(), std::nullopt) << "no game chosen";
    f.setGameID(zelda.id);
    EXPECT_EQ(f.lastScreenshot(), newest);

    // Among equal dates the first in the list wins.
    const Date when = Date::fromSecondsSinceReference(1000);
    const QList<Screenshot> shots{{QUrl(QStringLiteral("file:///a.png")), QStringLiteral("T-"), when},
                                  {QUrl(QStringLiteral("file:///b.png")), QStringLiteral("T-"), when}};
    // The static overload matches "T:" to the file-safe title "T-", and finds nothing for "U",
    // which no shot's title matches.
    EXPECT_EQ(ReportForm::lastScreenshot(QStringLiteral("T:"), shots)->url, shots[0].url);
    EXPECT_EQ(ReportForm::lastScreenshot(QStringLiteral("U"), shots), std::nullopt);
}

// Labels are "title · console". ps1 and ps2 are shown by name, and an unknown id is shown as is.
// Árbol sorts before Banjo, so this is not plain code-unit order, where Á would follow lowercase
// z.
TEST(ReportGameChoices, GamesAreSortedByTitleWithTheirConsole) {
    const QList<GameEntry> games{
        GameEntry::make(QStringLiteral("zelda"), QStringLiteral("ps2"), QStringLiteral("/a")),
        GameEntry::make(QStringLiteral("Árbol"), QStringLiteral("unknown-console"), QStringLiteral("/b")),
        GameEntry::make(QStringLiteral("Banjo"), QStringLiteral("ps1"), QStringLiteral("/c")),
    };
    QStringList labels;
    for (const ReportGameChoice& choice : reportGameChoices(games)) labels << choice.label;
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Árbol \u00B7 unknown-console"), QStringLiteral("Banjo \u00B7 PlayStation"),
                           QStringLiteral("zelda \u00B7 PlayStation 2")}));
}

} // namespace
