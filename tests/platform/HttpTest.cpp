#include "platform/Http.h"
#include "support/FloodServer.h"
#include "support/LocalServer.h"
#include "support/ResidentMemory.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quelm;
using namespace quelm::test;

namespace {

std::optional<HttpResponse> get(const HttpRequest& request) {
    QObject context;
    std::optional<HttpResponse> answer;
    Http::shared().get(request, &context, [&](const HttpResponse& r) { answer = r; });
    waitUntil([&] { return answer.has_value(); });
    return answer;
}

HttpRequest at(const LocalServer& server, const char* path) {
    HttpRequest request;
    request.url = QUrl(server.base() + QString::fromLatin1(path));
    return request;
}

} // namespace

TEST(HttpTest, AnswersCarryStatusAndBody) {
    LocalServer server;
    server.route(QStringLiteral("/ok"), 200, "hello");
    server.route(QStringLiteral("/gone"), 404, "missing");
    const auto ok = get(at(server, "/ok"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isOk());
    EXPECT_EQ(ok->body, QByteArray("hello"));
    EXPECT_EQ(server.requests().last().userAgent, QByteArray("Quelm"));

    const auto gone = get(at(server, "/gone"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
    EXPECT_FALSE(gone->isOk());
}

TEST(HttpTest, LongAnswersAreCutOff) {
    LocalServer server;
    server.route(QStringLiteral("/big"), 200, QByteArray(10000, 'x'));
    HttpRequest request = at(server, "/big");
    request.maxBytes = 1000;
    const auto answer = get(request);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->error);
    EXPECT_FALSE(answer->isOk());
    EXPECT_TRUE(answer->body.isEmpty());
}

TEST(HttpTest, RefusedConnectionIsAnError) {
    ClosedPort refusing;
    const quint16 port = refusing.port();
    ASSERT_NE(port, 0);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    const auto answer = get(request);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->error);
    EXPECT_EQ(answer->status, 0);
}

TEST(HttpTest, CancelledCallsAreNotAnswered) {
    LocalServer server;
    server.route(QStringLiteral("/slow"), LocalServer::Route{200, "late", true});
    QObject context;
    bool answered = false;
    auto call = Http::shared().get(at(server, "/slow"), &context, [&](const HttpResponse&) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1; }));
    call->cancel();
    server.release();
    // A later request has its answer; the cancelled one still has none.
    server.route(QStringLiteral("/ok"), 200, "ok");
    ASSERT_TRUE(get(at(server, "/ok")));
    EXPECT_FALSE(answered);
}

namespace {

// A server that announces 100 bytes and sends one whenever the test says: an answer that never ends
// while it keeps coming, however short its silences.
class TricklingServer {
public:
    TricklingServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (socket_ == socket) return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nx");
                    socket_ = socket;
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(server_.serverPort())); }
    // The request was read and the answer's head sent: the drips that follow are its body.
    bool answering() const { return bool(socket_); }
    void drip() {
        if (socket_) socket_->write("x");
    }

private:
    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
};

} // namespace

// Every request has an overall deadline: an answer that trickles in (or never comes) ends with an error
// at the deadline, for whole answers, streamed transfers and POSTs alike; not a moment before.
TEST(HttpTest, AnAnswerThatTricklesInEndsAtTheDeadline) {
    ScopedManualScheduler clock;
    TricklingServer server;
    QObject context;

    std::optional<HttpResponse> whole;
    HttpRequest request;
    request.url = server.url();
    request.deadlineSeconds = 30;
    Http::shared().get(request, &context, [&](const HttpResponse& r) { whole = r; });
    ASSERT_TRUE(waitUntil([&] { return server.answering(); }));
    for (int second = 0; second < 29; ++second) {
        clock.scheduler.advance(1);
        server.drip();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(whole);
    clock.scheduler.advance(1);
    ASSERT_TRUE(waitUntil([&] { return whole.has_value(); }));
    EXPECT_EQ(whole->error, httpDeadlineMessage(30));
    EXPECT_FALSE(whole->isOk());
    EXPECT_TRUE(whole->body.isEmpty());

    // A streamed transfer: nothing after the deadline's end.
    TricklingServer stream;
    std::optional<std::optional<QString>> ended;
    int chunksAfter = 0;
    HttpHandlers handlers;
    handlers.onData = [&](const QByteArray&) {
        if (ended) ++chunksAfter;
    };
    handlers.onFinished = [&](const std::optional<QString>& error) { ended = error; };
    auto transfer = HttpClient::shared().getWithDeadline(stream.url(), 20, 10, {}, std::move(handlers));
    ASSERT_TRUE(waitUntil([&] { return stream.answering(); }));
    clock.scheduler.advance(9.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    clock.scheduler.advance(0.1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, httpDeadlineMessage(10));
    stream.drip();
    QCoreApplication::processEvents();
    EXPECT_EQ(chunksAfter, 0);

    // A POST that is never answered.
    LocalServer silent;
    silent.route(QStringLiteral("/report"), LocalServer::Route{200, "late", true});
    HttpPostRequest post;
    post.url = QUrl(silent.base() + QStringLiteral("/report"));
    post.body = "x";
    post.deadlineSeconds = 60;
    std::optional<HttpResponse> posted;
    Http::shared().post(post, &context, [&](const HttpResponse& r) { posted = r; });
    ASSERT_TRUE(waitUntil([&] { return silent.held() == 1; }));
    clock.scheduler.advance(60);
    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_EQ(posted->error, httpDeadlineMessage(60));
    EXPECT_EQ(posted->status, 0);
    silent.release();
    QCoreApplication::processEvents();
}

namespace {

QStringList* capturedWarnings = nullptr;

// What Qt says of reading a device that is not open: a closed reply that is read. (Qt 6.4 also warns, now
// and then, that a timed-out reply was given an error twice; that is its own bookkeeping, and the answer
// is the same.)
void captureWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (capturedWarnings && message.contains(QLatin1String("QIODevice"))) capturedWarnings->append(message);
}

} // namespace

// A request its silence time-out ends is answered with the time-out, and its closed reply is left unread.
TEST(HttpTest, ASilentAnswerEndsAtTheTimeOut) {
    LocalServer server;
    server.route(QStringLiteral("/silent"), LocalServer::Route{200, "late", true});
    QStringList warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    HttpRequest request = at(server, "/silent");
    request.timeoutSeconds = 0.05;
    const auto answer = get(request);
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    server.release();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error, networkFailureText(QNetworkReply::OperationCanceledError));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

namespace {

// A server whose answer never ends: it sends a piece every millisecond for as long as the connection takes
// it, and counts the connections still open. Its pace is a fast server's, not the loopback's whole
// speed: a sender that always has more waiting keeps the network thread reading and never lets it hear
// that the transfer was ended.
class EndlessServer {
public:
    EndlessServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++open_;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    --open_;
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (socket->property("answering").toBool()) return;
                    socket->setProperty("answering", true);
                    ++answered_;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
                    auto* pace = new QTimer(socket);
                    QObject::connect(pace, &QTimer::timeout, socket, [socket] {
                        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
                            socket->write(QByteArray(64 * 1024, 'x'));
                    });
                    pace->start(1);
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/endless").arg(server_.serverPort())); }
    int open() const { return open_; }
    // The requests it has started to answer.
    int answered() const { return answered_; }

private:
    QTcpServer server_;
    int open_ = 0;
    int answered_ = 0;
};

} // namespace

// A transfer that is cancelled, or ended by its deadline, closes its connection: an answer that never
// ends stops coming, for streamed transfers and whole answers alike.
TEST(HttpTest, AnEndedTransferClosesItsConnection) {
    ScopedManualScheduler clock;
    EndlessServer server;
    qint64 received = 0;
    HttpHandlers handlers;
    handlers.onData = [&](const QByteArray& chunk) { received += chunk.size(); };
    auto transfer = HttpClient::shared().get(server.url(), 20, handlers);
    ASSERT_TRUE(waitUntil([&] { return received > 0; }));
    EXPECT_EQ(server.open(), 1);
    transfer->cancel();
    EXPECT_TRUE(waitUntil([&] { return server.open() == 0; }));

    bool ended = false;
    handlers.onFinished = [&](const std::optional<QString>&) { ended = true; };
    received = 0;
    auto timed = HttpClient::shared().getWithDeadline(server.url(), 20, 30, {}, handlers);
    ASSERT_TRUE(waitUntil([&] { return received > 0; }));
    clock.scheduler.advance(30);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(waitUntil([&] { return server.open() == 0; }));

    // A whole answer, cancelled by its caller, and one that grows past its longest length.
    QObject context;
    HttpRequest request;
    request.url = server.url();
    const int before = server.answered();
    auto call = Http::shared().get(request, &context, [](const HttpResponse&) {});
    ASSERT_TRUE(waitUntil([&] { return server.answered() == before + 1; }));
    call->cancel();
    EXPECT_TRUE(waitUntil([&] { return server.open() == 0; }));
    request.maxBytes = 1024 * 1024;
    std::optional<HttpResponse> answer;
    Http::shared().get(request, &context, [&](const HttpResponse& r) { answer = r; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->error);
    EXPECT_TRUE(waitUntil([&] { return server.open() == 0; }));
}

namespace {

// What a connection may still take once its transfer has ended, whatever the machine's load: the two
// ends' socket buffers on the loopback (tcp_rmem lets one grow to 32 MiB on a common machine), the reply's
// bounded read buffer, and what the network thread takes in before a busy main thread has seen the cap.
// Bounded so that the cap and everything past it stay within the 256 MiB a download may cost the program,
// far below the gigabytes an unbounded reply took in.
constexpr qint64 kSlack = 240 * 1024 * 1024;

} // namespace

// An answer with no length, sent as fast as the loopback carries it, is ended by the longest length of
// a whole answer and by a cancel alike, and its connection is closed then: what the server could still
// push after that point stays within the buffers, not the gigabytes a reply that queues all it reads
// would take in before its end reached the network thread.
TEST(HttpTest, AFastEndlessAnswerEndsAtItsCapAndItsCancel) {
    test::FloodServer server;
    QObject context;
    constexpr qint64 cap = 16 * 1024 * 1024;
    for (int i = 0; i < 4; ++i) {
        HttpRequest request;
        request.url = server.url();
        request.maxBytes = cap;
        std::optional<HttpResponse> answer;
        Http::shared().get(request, &context, [&](const HttpResponse& r) { answer = r; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 60000));
        EXPECT_EQ(answer->error, QStringLiteral("The answer is too long."));
        EXPECT_TRUE(answer->body.isEmpty());
        const qint64 atTheCap = server.sent(i);
        ASSERT_TRUE(waitUntil([&] { return server.closed(i); }, 60000)) << "connection " << i;
        EXPECT_LE(server.sent(i), cap + kSlack) << "connection " << i;
        EXPECT_LE(server.sent(i) - atTheCap, kSlack) << "connection " << i;
    }

    // A streamed transfer, cancelled by its caller once a few megabytes are in.
    qint64 received = 0;
    std::shared_ptr<HttpTransfer> transfer;
    HttpHandlers handlers;
    handlers.onData = [&](const QByteArray& chunk) {
        received += chunk.size();
        if (received > 4 * 1024 * 1024 && transfer) transfer->cancel();
    };
    transfer = HttpClient::shared().get(server.url(), 20, handlers);
    ASSERT_TRUE(waitUntil([&] { return server.started() == 5 && server.closed(4); }, 60000));
    EXPECT_LE(server.sent(4), 4 * 1024 * 1024 + kSlack);
}

// Eight answers with no length, asked for at once and sent as fast as the loopback carries them (a box-art
// host that answers every list without end): together they never hold more than the program can spare,
// each connection closes, the memory is given back, and an ordinary answer asked for meanwhile still
// comes whole.
TEST(HttpTest, EndlessAnswersAtOnceStayWithinWhatTheProgramCanSpare) {
    test::FloodServer server;
    LocalServer ordinary;
    ordinary.route(QStringLiteral("/list"), 200, QByteArray(3 * 1024 * 1024, 'l'));
    QObject context;
    const long before = test::residentKilobytes();
    test::resetPeakResident();
    constexpr int kAnswers = 8;
    std::vector<std::optional<HttpResponse>> answers(kAnswers);
    for (int i = 0; i < kAnswers; ++i) {
        HttpRequest request; // the longest length of a whole answer left as it is
        request.url = server.url();
        Http::shared().get(request, &context, [&answers, i](const HttpResponse& r) { answers[size_t(i)] = r; });
    }
    std::optional<HttpResponse> list;
    Http::shared().get(at(ordinary, "/list"), &context, [&](const HttpResponse& r) { list = r; });
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = 0; i < kAnswers; ++i)
                if (!answers[size_t(i)] || server.started() < kAnswers || !server.closed(i)) return false;
            return list.has_value();
        },
        120000));
    for (int i = 0; i < kAnswers; ++i) {
        EXPECT_EQ(answers[size_t(i)]->error, QStringLiteral("The answer is too long.")) << "answer " << i;
        EXPECT_TRUE(answers[size_t(i)]->body.isEmpty()) << "answer " << i;
    }
    ASSERT_TRUE(list->isOk()) << list->error.value_or(QString()).toStdString();
    EXPECT_EQ(list->body.size(), 3 * 1024 * 1024);
#ifndef __SANITIZE_ADDRESS__ // the address checker keeps freed memory aside on purpose
    // Without the shared budget, eight such answers took 517 MB here before the first reached its cap.
    EXPECT_LT(test::peakResidentKilobytes() - before, 256 * 1024) << "kB held at the most";
    EXPECT_LT(test::residentKilobytes() - before, 48 * 1024) << "kB still held afterwards";
#endif
}

TEST(HttpTest, FakeAnswersFromItsTable) {
    FakeHttp fake;
    test::ScopedService<Http> scoped(fake);
    HttpResponse canned;
    canned.status = 200;
    canned.body = "canned";
    fake.answer(QUrl(QStringLiteral("https://example.invalid/a")), canned);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("https://example.invalid/a"));
    EXPECT_EQ(get(request)->body, QByteArray("canned"));
    request.url = QUrl(QStringLiteral("https://example.invalid/b"));
    EXPECT_EQ(get(request)->status, 404);
    EXPECT_EQ(fake.requests().size(), 2);
}
