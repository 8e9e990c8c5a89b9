#include "platform/Http.h"
#include "support/LocalServer.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeHttp.h"

#include <QObject>
#include <gtest/gtest.h>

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
    quint16 port;
    {
        LocalServer gone;
        port = quint16(QUrl(gone.base()).port());
    }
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
