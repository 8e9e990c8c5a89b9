#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace quelm {

// What a GET hands back as it goes: the response head, then the body in chunks, then the end (a message
// when the transfer failed, none when it succeeded). Handlers run on the main thread and are not called
// after the transfer was cancelled.
struct HttpHandlers {
    // Status code and announced body length (-1 when the server announces none).
    std::function<void(int status, qint64 expectedLength)> onResponse;
    std::function<void(const QByteArray& chunk)> onData;
    std::function<void(const std::optional<QString>& error)> onFinished;
};

// The "User-Agent" the program's requests carry.
inline constexpr char kHttpUserAgent[] = "Quelm";

// Extra request header fields, in order.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;
    virtual void cancel() = 0;
};

// HTTP GET for the program's downloads.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a GET; `timeoutSeconds` is the longest the transfer may stay silent. A status of 400 or more
    // ends as a failure.
    virtual std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) = 0;
    // The same with extra header fields (a client that cannot send them sends the plain GET).
    virtual std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                                                         HttpHandlers handlers) {
        return get(url, timeoutSeconds, std::move(handlers));
    }

    // The process-wide client (the network unless a test installed another).
    static HttpClient& shared();
    // Installs `client` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(HttpClient* client);
};

// The network, through one QNetworkAccessManager on the main thread.
class NetworkHttpClient final : public HttpClient {
public:
    NetworkHttpClient();
    ~NetworkHttpClient() override;
    std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) override;
    std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                                                 HttpHandlers handlers) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

// Canned answers by address, delivered on the shared scheduler (after 0 s), the body in chunks.
class FakeHttpClient final : public HttpClient {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool announceLength = true;
        std::optional<QString> error;  // ends the transfer with this message after the body
    };
    std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) override;
    std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                                                 HttpHandlers handlers) override;

    QHash<QString, Response> responses;  // by full address; others answer 404
    QStringList requested;
    QList<HttpHeaders> requestedHeaders;  // the extra header fields of each request, in step with `requested`
    int chunkSize = 1024;
};

// Whole answers: a GET whose body is handed back in one piece, with the "User-Agent" header and a cap
// on the body's length. For small requests (lists, pictures, JSON); HttpClient above streams large
// downloads, and NetworkHttp gathers its answers from it.
struct HttpRequest {
    QUrl url;
    double timeoutSeconds = 20;  // no data for this long ends the request with an error
    QByteArray userAgent = kHttpUserAgent;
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

// Gathers the body from a NetworkHttpClient transfer; lives on the thread that made it (the main thread).
class NetworkHttp final : public Http {
public:
    NetworkHttp();
    ~NetworkHttp() override;
    std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) override;

private:
    NetworkHttpClient client_;  // the one place network requests are made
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
