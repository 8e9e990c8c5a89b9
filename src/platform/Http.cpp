#include "platform/Http.h"

#include "platform/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace quelm {

namespace {
HttpClient* g_shared = nullptr;

class NetworkTransfer final : public HttpTransfer {
public:
    explicit NetworkTransfer(QNetworkReply* reply) : reply_(reply) {}
    void cancel() override {
        cancelled = true;
        if (reply_) {
            reply_->disconnect();
            reply_->abort();
            reply_->deleteLater();
        }
    }
    bool cancelled = false;

private:
    QPointer<QNetworkReply> reply_;
};

class FakeTransfer final : public HttpTransfer {
public:
    void cancel() override { cancelled = true; }
    bool cancelled = false;
};
} // namespace

HttpClient& HttpClient::shared() {
    static NetworkHttpClient network;
    return g_shared ? *g_shared : network;
}

void HttpClient::setShared(HttpClient* client) { g_shared = client; }

NetworkHttpClient::NetworkHttpClient() = default;
NetworkHttpClient::~NetworkHttpClient() = default;

std::shared_ptr<HttpTransfer> NetworkHttpClient::get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) {
    return getWithHeaders(url, timeoutSeconds, {}, std::move(handlers));
}

std::shared_ptr<HttpTransfer> NetworkHttpClient::getWithHeaders(const QUrl& url, double timeoutSeconds,
                                                                const HttpHeaders& headers, HttpHandlers handlers) {
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeoutSeconds * 1000));
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    QNetworkReply* reply = manager_->get(request);
    auto transfer = std::make_shared<NetworkTransfer>(reply);
    std::weak_ptr<NetworkTransfer> weak = transfer;
    auto h = std::make_shared<HttpHandlers>(std::move(handlers));
    auto responded = std::make_shared<bool>(false);

    auto respond = [reply, h, responded] {
        if (*responded) return;
        *responded = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (h->onResponse) h->onResponse(status, length.isValid() ? length.toLongLong() : -1);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, respond);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, h, respond] {
        respond();
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && h->onData) h->onData(chunk);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, h, respond, weak] {
        reply->deleteLater();
        auto t = weak.lock();
        if (t && t->cancelled) return;
        respond();
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && h->onData) h->onData(rest);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QString> error;
        if (reply->error() != QNetworkReply::NoError) error = reply->errorString();
        else if (status >= 400) error = QStringLiteral("The server answered %1.").arg(status);
        if (h->onFinished) h->onFinished(error);
    });
    return transfer;
}

std::shared_ptr<HttpTransfer> FakeHttpClient::get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) {
    return getWithHeaders(url, timeoutSeconds, {}, std::move(handlers));
}

std::shared_ptr<HttpTransfer> FakeHttpClient::getWithHeaders(const QUrl& url, double, const HttpHeaders& headers,
                                                             HttpHandlers handlers) {
    requested << url.toString();
    requestedHeaders << headers;
    auto transfer = std::make_shared<FakeTransfer>();
    Response response;
    if (auto it = responses.constFind(url.toString()); it != responses.constEnd()) response = *it;
    else response.status = 404;
    const int chunk = std::max(1, chunkSize);
    Scheduler::shared().after(0, [transfer, handlers, response, chunk] {
        if (transfer->cancelled) return;
        if (handlers.onResponse)
            handlers.onResponse(response.status, response.announceLength ? response.body.size() : -1);
        for (qsizetype at = 0; at < response.body.size(); at += chunk) {
            if (transfer->cancelled) return;
            if (handlers.onData) handlers.onData(response.body.mid(at, chunk));
        }
        if (transfer->cancelled) return;
        std::optional<QString> error = response.error;
        if (!error && response.status >= 400) error = QStringLiteral("The server answered %1.").arg(response.status);
        if (handlers.onFinished) handlers.onFinished(error);
    });
    return transfer;
}

// ---------------------------------------------------------------------------------------------------
// Whole answers


namespace {

Http* g_installed = nullptr;

class NetworkCall final : public HttpCall {
public:
    explicit NetworkCall(QNetworkReply* reply) : reply_(reply) {}
    void cancel() override {
        cancelled_ = true;
        if (reply_) {
            QNetworkReply* reply = reply_;
            reply_ = nullptr;
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
    bool cancelled() const { return cancelled_; }
    void finished() { reply_ = nullptr; }

private:
    QPointer<QNetworkReply> reply_;
    bool cancelled_ = false;
};

class FakeCall final : public HttpCall {
public:
    void cancel() override { cancelled = true; }
    bool cancelled = false;
};

} // namespace

Http& Http::shared() {
    if (g_installed)
        return *g_installed;
    static NetworkHttp network;
    return network;
}

void Http::setShared(Http* http) { g_installed = http; }

NetworkHttp::NetworkHttp() = default;
NetworkHttp::~NetworkHttp() = default;

std::shared_ptr<HttpCall> NetworkHttp::get(const HttpRequest& request, QObject* context, Done done) {
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest req(request.url);
    req.setTransferTimeout(int(request.timeoutSeconds * 1000));
    req.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    QNetworkReply* reply = manager_->get(req);
    auto call = std::make_shared<NetworkCall>(reply);
    std::weak_ptr<NetworkCall> weak = call;
    const qint64 maxBytes = request.maxBytes;
    auto tooLong = std::make_shared<bool>(false);

    auto guard = [reply, maxBytes, tooLong](qint64 received) {
        if (received > maxBytes && !*tooLong) {
            *tooLong = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, guard] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            guard(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [guard](qint64 received, qint64) { guard(received); });

    QPointer<QObject> ctx = context;
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, weak, tooLong, done = std::move(done), ctx] {
        reply->deleteLater();
        auto call = weak.lock();
        if (call) {
            if (call->cancelled())
                return;
            call->finished();
        }
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            response.status = status.toInt();
        if (*tooLong)
            response.error = QStringLiteral("The answer is too long.");
        else if (reply->error() != QNetworkReply::NoError)
            response.error = reply->errorString();
        else
            response.body = reply->readAll();
        if (ctx)
            done(response);
    });
    return call;
}

std::shared_ptr<HttpCall> FakeHttp::get(const HttpRequest& request, QObject* context, Done done) {
    requests_.append(request);
    auto call = std::make_shared<FakeCall>();
    HttpResponse response;
    const auto found = answers_.constFind(request.url.toString(QUrl::FullyEncoded));
    if (found != answers_.constEnd())
        response = *found;
    else
        response.status = 404;
    std::weak_ptr<FakeCall> weak = call;
    QTimer::singleShot(0, context, [weak, response, done = std::move(done)] {
        auto c = weak.lock();
        if (c && c->cancelled)
            return;
        done(response);
    });
    return call;
}

} // namespace quelm
