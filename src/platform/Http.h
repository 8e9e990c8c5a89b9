#pragma once

#include "platform/ServiceReplacement.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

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

struct HttpPostRequest;
struct HttpResponse;

class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;
    virtual void cancel() = 0;
};

// The message of a request that ran past its deadline.
QString httpDeadlineMessage(double deadlineSeconds);

// HTTP GET for the program's downloads.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a GET; `timeoutSeconds` is the longest the transfer may stay silent. A status of 400 or more
    // ends as a failure.
    virtual std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) = 0;
    // The same with extra header fields (a client that cannot send them sends the plain GET).
    virtual std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds,
                                                         const HttpHeaders& headers, HttpHandlers handlers) {
        return get(url, timeoutSeconds, std::move(handlers));
    }

    // The same, ended `deadlineSeconds` after it started however the answer trickles in: the transfer is
    // cancelled and `onFinished` hears httpDeadlineMessage. The deadline runs on Scheduler::shared().
    std::shared_ptr<HttpTransfer> getWithDeadline(const QUrl& url, double timeoutSeconds, double deadlineSeconds,
                                                  const HttpHeaders& headers, HttpHandlers handlers);

    // The process-wide client (the network unless a test installed another).
    static HttpClient& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<HttpClient> replacement;
};

// The network, through one QNetworkAccessManager on the main thread.
class NetworkHttpClient final : public HttpClient {
public:
    NetworkHttpClient();
    // A client that also trusts these certificate authorities (a server of the user's own network).
    explicit NetworkHttpClient(const QList<QSslCertificate>& extraAuthorities);
    ~NetworkHttpClient() override;
    std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) override;
    std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                                                 HttpHandlers handlers) override;
    // A POST of `request`, answered once on the main thread with the status, or with a transport failure
    // (message, error domain and number); the answer's body is not read.
    std::shared_ptr<HttpTransfer> post(const HttpPostRequest& request, std::function<void(const HttpResponse&)> done);

private:
    QNetworkReply* start(const QByteArray& method, const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                         const QByteArray& body);
    // Made at the first request, as a child of the application object (see Http.cpp).
    QPointer<QNetworkAccessManager> manager_;
    QList<QSslCertificate> extraAuthorities_;
};

// Whole answers: a GET whose body is handed back in one piece, with the "User-Agent" header and a cap
// on the body's length. For small requests (lists, pictures, JSON); HttpClient above streams large
// downloads, and NetworkHttp gathers its answers from it.
struct HttpRequest {
    QUrl url;
    double timeoutSeconds = 20; // no data for this long ends the request with an error
    // The whole request, from its start to the answer's last byte: longer ends it with an error, however
    // the answer trickles in.
    double deadlineSeconds = 30;
    QByteArray userAgent = kHttpUserAgent;
    QList<std::pair<QByteArray, QByteArray>> headers; // further headers
    qint64 maxBytes = 64 * 1024 * 1024; // a longer body ends the request with an error
};

struct HttpResponse {
    int status = 0; // 0 when the answer carried no status code
    QByteArray body;
    std::optional<QString> error; // a transport failure (time-out, refused, too long, ...)
    // For a transport failure of a POST: the class of the network error and its number (the body of a
    // POST answer is never read, and its status is kept apart from a transport failure).
    QString errorDomain;
    int errorCode = 0;

    // Status 200 and no transport error: the only answer most callers accept.
    bool isOk() const { return !error && status == 200; }
};

// A POST of a whole body. Any status the server answers is handed back as it is (a status is never a
// transport failure); the answer's body is not read.
struct HttpPostRequest {
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    double timeoutSeconds = 20; // no data for this long ends the request with a transport failure
    double deadlineSeconds = 60; // the whole request: longer ends it with a transport failure
    QByteArray userAgent = kHttpUserAgent;
    HttpHeaders headers; // further headers
};

// The error domain a transport failure of a POST reports.
inline constexpr char kNetworkErrorDomain[] = "QNetworkReply::NetworkError";

// What a transport failure (a QNetworkReply::NetworkError number) means to the user, as an English
// sentence of the translation tables: the screens show it translated, never the system's own wording.
QString networkFailureText(int networkError);
// What an answer with an error status (400 and up) means to the user, likewise.
QString serverFailureText(int status);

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
    // Sends a POST; `done` as for get. A client that cannot send one answers a transport failure.
    virtual std::shared_ptr<HttpCall> post(const HttpPostRequest& request, QObject* context, Done done);

    // The process-wide client (the network one unless a test installed another).
    static Http& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<Http> replacement;
};

// Gathers the body from a NetworkHttpClient transfer; lives on the thread that made it (the main thread).
class NetworkHttp final : public Http {
public:
    NetworkHttp();
    // Trusting these certificate authorities besides the system's.
    explicit NetworkHttp(const QList<QSslCertificate>& extraAuthorities);
    ~NetworkHttp() override;
    std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) override;
    std::shared_ptr<HttpCall> post(const HttpPostRequest& request, QObject* context, Done done) override;

private:
    NetworkHttpClient client_; // the one place network requests are made
};

} // namespace quelm
