/*
 * Tests uploading a bug report and its mail fallback. The checks cover the exact multipart body,
 * the screenshot size limit and JPEG shrinking, the log tail, which HTTP statuses count as
 * success, falling back from an unreachable primary endpoint, the rules for endpoint addresses,
 * and the mailto and xdg-email forms of a message. Upload tests point both endpoint keys in
 * UserDefaults at local test servers or closed ports, call BugReport::submit and wait for its
 * callback. Transport failures are expected as placement log lines; refusals by the service are
 * not.
 */
#include "feedback/BugReport.h"
#include "guide/PlacementLog.h"
#include "platform/Background.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeMail.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quelm;

namespace {

using Kind = BugReport::Failure::Kind;

// home() gives paths inside the test's home folder, and the mail folder is expected to lie under
// it.
class ReportUploadTest : public test::HomeTest {
protected:
    // Sets both the primary and the fallback endpoint, so each test controls which server each
    // attempt can reach.
    void endpoints(const QString& primary, const QString& fallback) {
        UserDefaults::standard().set(QString::fromLatin1(BugReport::kEndpointKey), primary);
        UserDefaults::standard().set(QString::fromLatin1(BugReport::kFallbackEndpointKey), fallback);
    }
    // By default the report has only category "other", no screenshot, and the log attached.
    BugReport::Result
    submit(const QMap<QString, QString>& fields = {{QStringLiteral("category"), QStringLiteral("other")}},
           std::optional<QString> shot = std::nullopt, bool log = true) {
        // The receiver and the locals the callback writes live only in this frame, so submit waits
        // here, for up to 60000, until the callback has run.
        QObject receiver;
        bool done = false;
        BugReport::Result result;
        BugReport::submit(fields, shot, log, &receiver, [&](const BugReport::Result& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return done; }, 60000));
        return result;
    }
    static QStringList logLines() {
        QFile file(placementLogPath());
        // A missing log reads as no lines.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Returns everything after "boundary=" (nine characters) in the content type, or an empty
    // array when the content type has no boundary.
    static QByteArray boundaryOf(const test::LocalServer::Request& request) {
        const QByteArray type = request.headers.value("content-type");
        const qsizetype at = type.indexOf("boundary=");
        return at < 0 ? QByteArray() : type.mid(at + 9);
    }
};

// The report JSON comes first, then the screenshot as screenshot.jpg, then the log as
// quelm-log.txt. Each part ends in CRLF, the body ends with the closing boundary, and quotes in
// field values are JSON-escaped.
TEST(ReportBody, TheMultipartBytesAreExact) {
    const QMap<QString, QString> fields{{QStringLiteral("category"), QStringLiteral("game")},
                                        {QStringLiteral("description"), QStringLiteral("It \"froze\"")}};
    const QByteArray body =
        BugReport::multipartBody(fields, QByteArray("JPEG"), QByteArray("line 1\nline 2\n"), QStringLiteral("B-1"));
    const QByteArray expected = "--B-1\r\n"
                                "Content-Disposition: form-data; name=\"report\"\r\n"
                                "Content-Type: application/json\r\n\r\n"
                                "{\"category\":\"game\",\"description\":\"It \\\"froze\\\"\"}\r\n"
                                "--B-1\r\n"
                                "Content-Disposition: form-data; name=\"screenshot\"; filename=\"screenshot.jpg\"\r\n"
                                "Content-Type: image/jpeg\r\n\r\n"
                                "JPEG\r\n"
                                "--B-1\r\n"
                                "Content-Disposition: form-data; name=\"log\"; filename=\"quelm-log.txt\"\r\n"
                                "Content-Type: text/plain\r\n\r\n"
                                "line 1\nline 2\n\r\n"
                                "--B-1--\r\n";
    EXPECT_EQ(body, expected);

    // Without a screenshot or a log, only the report part remains, directly followed by the
    // closing boundary.
    const QByteArray bare = BugReport::multipartBody(fields, std::nullopt, std::nullopt, QStringLiteral("B-1"));
    EXPECT_EQ(bare.count("Content-Disposition"), 1);
    EXPECT_TRUE(bare.endsWith("}\r\n--B-1--\r\n"));
}

TEST(ReportBody, TheScreenshotLimitIsEightMillionBytes) {
    const QMap<QString, QString> fields{{QStringLiteral("category"), QStringLiteral("other")}};
    // The limit is inclusive. A screenshot of exactly kMaxScreenshotBytes is kept. One byte more
    // is left out, while the report part still goes.
    const QByteArray atLimit(BugReport::kMaxScreenshotBytes, 'x');
    const QByteArray over(BugReport::kMaxScreenshotBytes + 1, 'x');
    EXPECT_TRUE(
        BugReport::multipartBody(fields, atLimit, std::nullopt, QStringLiteral("b")).contains("name=\"screenshot\""));
    const QByteArray without = BugReport::multipartBody(fields, over, std::nullopt, QStringLiteral("b"));
    EXPECT_FALSE(without.contains("name=\"screenshot\""));
    EXPECT_TRUE(without.contains("name=\"report\""));
    // Each call makes a new boundary with a fixed prefix.
    EXPECT_NE(BugReport::newBoundary(), BugReport::newBoundary());
    EXPECT_TRUE(BugReport::newBoundary().startsWith(QStringLiteral("QuelmReport-")));
}

TEST_F(ReportUploadTest, TheLogTailIsTheLast64000Bytes) {
    const QString path = home(QStringLiteral("log.txt"));
    // A missing or empty file gives no tail at all, not an empty one.
    EXPECT_EQ(BugReport::logTail(path), std::nullopt); // missing
    test::writeFile(path, {});
    EXPECT_EQ(BugReport::logTail(path), std::nullopt); // empty
    QByteArray exact(64000, 'a');
    exact[0] = 'F';
    test::writeFile(path, exact);
    EXPECT_EQ(BugReport::logTail(path), exact);
    // With 64001 bytes the leading X is cut, so the tail is exactly the last 64000 bytes, and the
    // F at its start shows the cut falls on the right byte.
    QByteArray longer = 'X' + exact;
    test::writeFile(path, longer);
    EXPECT_EQ(BugReport::logTail(path), exact);
    // The placement log is the default.
    placementLog(QStringLiteral("hello"));
    // Called without a path, logTail reads the placement log.
    ASSERT_TRUE(BugReport::logTail());
    EXPECT_TRUE(BugReport::logTail()->contains("hello"));
}

TEST_F(ReportUploadTest, AScreenshotIsShrunkToJPEG) {
    // A 4800x1200 picture comes back as a 2400x600 JPEG, keeping its 4:1 shape.
    QImage big(4800, 1200, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString path = home(QStringLiteral("Pictures/Quelm/shot.png"));
    test::writeFile(path, {});
    ASSERT_TRUE(big.save(path, "PNG"));
    const std::optional<QByteArray> jpeg = BugReport::screenshotJPEG(path);
    ASSERT_TRUE(jpeg);
    QImage decoded = QImage::fromData(*jpeg, "JPEG");
    EXPECT_EQ(decoded.size(), QSize(2400, 600));
    // A missing file and a file that is not an image both give nothing.
    EXPECT_EQ(BugReport::screenshotJPEG(home(QStringLiteral("missing.png"))), std::nullopt);
    test::writeFile(home(QStringLiteral("not-a-picture.png")), "text");
    EXPECT_EQ(BugReport::screenshotJPEG(home(QStringLiteral("not-a-picture.png"))), std::nullopt);
}

TEST_F(ReportUploadTest, OnlyStatus200Succeeds) {
    test::LocalServer server;
    test::LocalServer fallback;
    endpoints(server.base(), fallback.base());
    struct Case {
        int status;
        BugReport::Result expected;
    };
    // Only 200 is success. 201 is still a server failure, and 429 has its own kind.
    const Case cases[] = {
        {200, std::nullopt},
        {201, BugReport::Failure{Kind::server, 201, {}}},
        {429, BugReport::Failure{Kind::tooMany, 429, {}}},
        {500, BugReport::Failure{Kind::server, 500, {}}},
    };
    for (const Case& c : cases) {
        server.route(QStringLiteral("/"), c.status, "whatever");
        server.clearRequests();
        EXPECT_EQ(submit(), c.expected) << c.status;
        ASSERT_EQ(server.requests().size(), 1) << c.status;
        // The primary answered each time, so the fallback sees no request whatever the status.
        EXPECT_EQ(fallback.requests().size(), 0) << "the fallback is asked only when nothing answered";
    }
    const test::LocalServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    // The request is a POST with the client header and a multipart type whose boundary carries the
    // QuelmReport- prefix.
    EXPECT_EQ(request.headers.value("x-quelm-client"), "quelm-mac");
    EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data; boundary=QuelmReport-"));
    EXPECT_TRUE(request.body.contains("{\"category\":\"other\"}"));
    // Refusals by the service leave the placement log empty.
    EXPECT_TRUE(logLines().isEmpty()) << "refusals by the service are not logged";
}

TEST_F(ReportUploadTest, AnUnreachablePrimaryFallsBackOnceAndLogsEachTransportFailure) {
    test::ClosedPort closed;
    test::LocalServer fallback;
    fallback.route(QStringLiteral("/"), 200);
    endpoints(closed.base(), fallback.base());
    placementLog(QStringLiteral("earlier line"));
    // Nothing answers at the primary, so the same report is posted once to the fallback, which
    // accepts it.
    EXPECT_EQ(submit(), std::nullopt);
    ASSERT_EQ(fallback.requests().size(), 1);
    EXPECT_TRUE(fallback.requests().first().body.contains("earlier line")) << "the log goes along";
    QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("report: send to 127.0.0.1 failed: QNetworkReply::NetworkError 1 ")))
        << lines[1].toStdString();

    // Both unreachable: two lines, and the failure is the fallback's.
    test::ClosedPort closedToo;
    // With both endpoints unreachable, the result is the fallback's network failure, and two more
    // log lines bring the total to four.
    endpoints(closed.base(), closedToo.base());
    const BugReport::Result both = submit();
    ASSERT_TRUE(both);
    EXPECT_EQ(both->kind, Kind::network);
    // The user reads what happened in words; the number stays in the log.
    EXPECT_EQ(both->message,
              QStringLiteral("The connection to the server failed: check that your computer is online."));
    lines = logLines();
    EXPECT_EQ(lines.size(), 4);
}

TEST_F(ReportUploadTest, EachAttemptHasItsOwnBoundary) {
    test::LocalServer server;
    server.route(QStringLiteral("/"), 200);
    // Both endpoints are the same server, and since the primary answers, each submit reaches it
    // once.
    endpoints(server.base(), server.base());
    EXPECT_EQ(submit(), std::nullopt);
    EXPECT_EQ(submit(), std::nullopt);
    ASSERT_EQ(server.requests().size(), 2);
    const QByteArray first = boundaryOf(server.requests()[0]);
    const QByteArray second = boundaryOf(server.requests()[1]);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    // The body's closing delimiter uses the same boundary as the header.
    EXPECT_TRUE(server.requests()[0].body.endsWith("--" + first + "--\r\n"));
}

TEST_F(ReportUploadTest, AScreenshotAndNoLogGoAsAsked) {
    test::LocalServer server;
    server.route(QStringLiteral("/"), 200);
    endpoints(server.base(), server.base());
    placementLog(QStringLiteral("a line"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = home(QStringLiteral("shot.png"));
    ASSERT_TRUE(image.save(path, "PNG"));
    // The screenshot path is given and the log flag is false. The body has the JPEG part but no
    // log part, even though the placement log holds a line.
    EXPECT_EQ(submit({{QStringLiteral("category"), QStringLiteral("game")}}, path, false), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests().first().body;
    EXPECT_TRUE(body.contains("filename=\"screenshot.jpg\"\r\nContent-Type: image/jpeg"));
    EXPECT_FALSE(body.contains("name=\"log\""));
}

TEST_F(ReportUploadTest, AddressesMustBeSecureUnlessLocal) {
    const QString key = QString::fromLatin1(BugReport::kEndpointKey);
    // With nothing set, the primary is the default: an https address on a different host from the
    // default fallback.
    EXPECT_EQ(BugReport::primaryEndpoint(), QUrl(BugReport::defaultEndpoint()));
    EXPECT_TRUE(BugReport::defaultEndpoint().startsWith(QStringLiteral("https://")));
    EXPECT_NE(QUrl(BugReport::defaultEndpoint()).host(), QUrl(BugReport::defaultFallbackEndpoint()).host());
    UserDefaults::standard().set(key, QStringLiteral("http://reports.example.com"));
    EXPECT_EQ(BugReport::primaryEndpoint(), std::nullopt);
    UserDefaults::standard().set(key, QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(BugReport::primaryEndpoint(), QUrl(QStringLiteral("http://127.0.0.1:9")));
    UserDefaults::standard().set(key, QStringLiteral("  "));
    EXPECT_EQ(BugReport::primaryEndpoint(), QUrl(BugReport::defaultEndpoint()));
}

TEST_F(ReportUploadTest, TheMailRoadAttachesAPrivateCopyOfTheLog) {
    FakeMailComposer mail;
    test::ScopedService<MailComposer> inPlace(mail);
    placementLog(QStringLiteral("for the mail"));
    // The screenshot path is attached as given, before the log; the test never creates that file.
    BugReport::mailFallback(QStringLiteral("[Quelm] Controller"), QStringLiteral("body"),
                            home(QStringLiteral("Pictures/Quelm/a.png")), true);
    ASSERT_EQ(mail.composed.size(), 1);
    const MailMessage& message = mail.composed.first();
    EXPECT_EQ(message.recipient, BugReport::defaultContactAddress());
    EXPECT_EQ(message.subject, QStringLiteral("[Quelm] Controller"));
    EXPECT_EQ(message.body, QStringLiteral("body"));
    ASSERT_EQ(message.attachments.size(), 2);
    EXPECT_EQ(message.attachments[0], home(QStringLiteral("Pictures/Quelm/a.png")));
    // The log goes as a copy named quelm-log.txt in the mail folder. That folder lies under home
    // and has mode 0700, so only its owner can use it.
    EXPECT_EQ(message.attachments[1], BugReport::mailFolder() + QStringLiteral("/quelm-log.txt"));
    EXPECT_TRUE(test::readFile(message.attachments[1]).contains("for the mail"));
    EXPECT_TRUE(BugReport::mailFolder().startsWith(home.path()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(BugReport::mailFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // With no screenshot and the log off, nothing is attached.
    BugReport::mailFallback(QStringLiteral("s"), QStringLiteral("b"), std::nullopt, false);
    EXPECT_TRUE(mail.composed.last().attachments.isEmpty());
}

TEST(MailAddress, TheMailtoAddressCarriesSubjectAndBody) {
    MailMessage message{QStringLiteral("olvan@quelm.app"),
                        QStringLiteral("[Quelm] Big Picture — Zelda & co"),
                        QStringLiteral("Line 1\nLine 2?"),
                        {QStringLiteral("/tmp/x")}};
    // The mailto address carries the recipient, and a subject and body percent-encoded as UTF-8:
    // "&" becomes %26 and the newline %0A. The attachment path is left out of the URL.
    const QUrl url = MailComposer::mailtoAddress(message);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("olvan@quelm.app"));
    const QString text = url.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(text.contains(QStringLiteral("subject=%5BQuelm%5D%20Big%20Picture%20%E2%80%94%20Zelda%20%26%20co")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("body=Line%201%0ALine%202%3F"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("tmp")));
    // The xdg-email arguments end with the recipient and include --attach for the attachment.
    const QStringList arguments = DesktopMailComposer::xdgEmailArguments(message);
    EXPECT_EQ(arguments.last(), QStringLiteral("olvan@quelm.app"));
    EXPECT_TRUE(arguments.contains(QStringLiteral("--attach")));
}

} // namespace
