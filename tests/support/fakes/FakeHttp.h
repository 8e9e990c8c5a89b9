#pragma once

#include "platform/Http.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace quelm {

// Canned answers by address, delivered on the shared scheduler (after 0 s), the body in chunks.
class FakeHttpClient final : public HttpClient {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool announceLength = true;
        std::optional<QString> error; // ends the transfer with this message after the body
    };
    std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) override;
    std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                                                 HttpHandlers handlers) override;

    QHash<QString, Response> responses; // by full address; others answer 404
    QStringList requested;
    QList<HttpHeaders> requestedHeaders; // the extra header fields of each request, in step with `requested`
    int chunkSize = 1024;
};

// In memory, for tests: answers from a table keyed by the full URL (404 for anything else), handed back
// through the event loop. Records every request.
class FakeHttp final : public Http {
public:
    std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) override;
    std::shared_ptr<HttpCall> post(const HttpPostRequest& request, QObject* context, Done done) override;
    void answer(const QUrl& url, HttpResponse response) {
        answers_.insert(url.toString(QUrl::FullyEncoded), std::move(response));
    }
    const QList<HttpRequest>& requests() const { return requests_; }
    const QList<HttpPostRequest>& posts() const { return posts_; }

private:
    // The stored answer for `url` (404 without one), handed to `done` on `context` at the next turn.
    std::shared_ptr<HttpCall> answer(const QUrl& url, QObject* context, Done done);

    QList<HttpPostRequest> posts_;
    QHash<QString, HttpResponse> answers_;
    QList<HttpRequest> requests_;
};

} // namespace quelm
