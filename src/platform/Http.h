#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace quelm {

// A plain HTTP GET.
struct HttpRequest {
    QUrl url;
    double timeoutSeconds = 20;  // no data for this long ends the request with an error
    QByteArray userAgent = "Quelm";
    QList<std::pair<QByteArray, QByteArray>> headers;  // further headers
    qint64 maxBytes = 64 * 1024 * 1024;                // a longer body ends the request with an error
};

struct HttpResponse {
    int status = 0;                 // 0 when the answer carried no status code
    QByteArray body;
    std::optional<QString> error;   // a transport failure (time-out, refused, too long, ...)

    // Status 200 and no transport error: the only answer most callers accept.
    bool isOk() const { return !error && status == 200; }
};

// A request on its way. Cancelling it drops the answer: its completion is not called afterwards.
class HttpCall {
public:
    virtual ~HttpCall() = default;
    virtual void cancel() = 0;
};

// The program's HTTP client. Requests start at once; `done` is called once, on the thread of `context`
// (normally the main thread), unless the call was cancelled or `context` was destroyed first.
class Http {
public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~Http() = default;
    virtual std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) = 0;

    // The process-wide client (the network one unless a test installed another).
    static Http& shared();
    // Installs `http` as the shared client (nullptr restores the network one). The caller keeps ownership.
    static void setShared(Http* http);
};

// Over QNetworkAccessManager; lives on the thread that made it (the main thread).
class NetworkHttp final : public Http {
public:
    NetworkHttp();
    ~NetworkHttp() override;
    std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

// In memory, for tests: answers from a table keyed by the full URL (404 for anything else), handed back
// through the event loop. Records every request.
class FakeHttp final : public Http {
public:
    std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) override;
    void answer(const QUrl& url, HttpResponse response) { answers_.insert(url.toString(QUrl::FullyEncoded), std::move(response)); }
    const QList<HttpRequest>& requests() const { return requests_; }

private:
    QHash<QString, HttpResponse> answers_;
    QList<HttpRequest> requests_;
};

// Installs a client as the shared one for the lifetime of the guard.
class ScopedHttp {
public:
    explicit ScopedHttp(Http& http) { Http::setShared(&http); }
    ~ScopedHttp() { Http::setShared(nullptr); }
};

} // namespace quelm
