#include "platform/Http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace quelm {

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
