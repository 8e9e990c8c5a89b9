#include "platform/Http.h"

#include "platform/Background.h"
#include "platform/Scheduler.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <vector>

namespace quelm {

namespace {
// What a reply may hold that its handlers have not read yet.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

class NetworkTransfer final : public HttpTransfer {
public:
    explicit NetworkTransfer(QNetworkReply* reply)
        : reply_(reply) {}
    // Ends the transfer and closes its connection. The handlers stay connected and pass over what
    // follows: cutting the reply's connections would also cut the abort on the network thread, and the
    // answer would go on downloading.
    void cancel() override {
        if (cancelled) return;
        cancelled = true;
        if (reply_) {
            reply_->abort();
            reply_->deleteLater();
        }
    }
    bool cancelled = false;

private:
    QPointer<QNetworkReply> reply_;
};
} // namespace

QString networkFailureText(int networkError) {
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The server couldn't be found: check that your computer is online.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // what a request's time-out ends with
        return QStringLiteral("The server took too long to answer.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the server couldn't be made.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError: return QStringLiteral("The proxy server couldn't be reached.");
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("The server couldn't answer the request.");
    default: return QStringLiteral("The connection to the server failed: check that your computer is online.");
    }
}

QString serverFailureText(int status) {
    if (status == 404 || status == 410) return QStringLiteral("The server doesn't have what was asked for.");
    return QStringLiteral("The server couldn't answer the request.");
}

QString httpDeadlineMessage(double deadlineSeconds) {
    return QStringLiteral("The answer took longer than %1 seconds.").arg(deadlineSeconds);
}

namespace {
// A transfer with an overall deadline: whichever comes first, its own end or the deadline, ends it once.
class DeadlineTransfer final : public HttpTransfer {
public:
    void cancel() override {
        if (ended) return;
        ended = true;
        stopTimer();
        if (inner) inner->cancel();
    }
    void stopTimer() {
        if (timer) Scheduler::shared().cancel(timer);
        timer = 0;
    }
    ~DeadlineTransfer() override { stopTimer(); }

    std::shared_ptr<HttpTransfer> inner;
    Scheduler::TimerId timer = 0;
    bool ended = false;
};
} // namespace

std::shared_ptr<HttpTransfer> HttpClient::getWithDeadline(const QUrl& url, double timeoutSeconds,
                                                          double deadlineSeconds, const HttpHeaders& headers,
                                                          HttpHandlers handlers) {
    auto transfer = std::make_shared<DeadlineTransfer>();
    std::weak_ptr<DeadlineTransfer> weak = transfer;
    auto h = std::make_shared<HttpHandlers>(std::move(handlers));
    HttpHandlers wrapped;
    wrapped.onResponse = [weak, h](int status, qint64 length) {
        if (auto t = weak.lock(); t && !t->ended && h->onResponse) h->onResponse(status, length);
    };
    wrapped.onData = [weak, h](const QByteArray& chunk) {
        if (auto t = weak.lock(); t && !t->ended && h->onData) h->onData(chunk);
    };
    wrapped.onFinished = [weak, h](const std::optional<QString>& error) {
        auto t = weak.lock();
        if (!t || t->ended) return;
        t->ended = true;
        t->stopTimer();
        if (h->onFinished) h->onFinished(error);
    };
    transfer->timer = Scheduler::shared().after(deadlineSeconds, [weak, h, deadlineSeconds] {
        auto t = weak.lock();
        if (!t || t->ended) return;
        t->timer = 0;
        t->ended = true;
        if (t->inner) t->inner->cancel();
        if (h->onFinished) h->onFinished(httpDeadlineMessage(deadlineSeconds));
    });
    auto inner = getWithHeaders(url, timeoutSeconds, headers, std::move(wrapped));
    if (transfer->ended) {
        // Ended before the call returned (a refused address): nothing to cancel later.
        if (inner) inner->cancel();
    }
    transfer->inner = std::move(inner);
    return transfer;
}

HttpClient& HttpClient::shared() {
    if (HttpClient* c = replacement.get()) return *c;
    // Made once and never destroyed: what it holds of Qt belongs to the application object (below).
    static NetworkHttpClient* const network = new NetworkHttpClient;
    return *network;
}

namespace {
// Every network manager belongs to the application object and ends with it, its transfers ended first:
// a manager destroyed after it, with no event loop left, would never free its network thread's
// connections and the data of its unfinished requests. The process-wide clients are never destroyed, so
// a process that ends without destroying the application object (Qt's X11 plugin calls exit() when the X
// connection breaks) destroys no manager at all while the rest of the program and Qt are being taken
// down. A client destroyed earlier (a test's own) takes its manager with it.
QList<QPointer<QNetworkAccessManager>>& liveManagers() {
    static auto* const managers = new QList<QPointer<QNetworkAccessManager>>;
    return *managers;
}

// Ends every transfer of the manager (its handlers hear of it no more), so that the network thread lets
// go of its connection before the manager stops that thread, then lets the manager go.
void releaseManager(QNetworkAccessManager* manager) {
    if (!manager) return;
    liveManagers().removeAll(manager);
    const QList<QNetworkReply*> replies = manager->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        QObject::disconnect(reply, nullptr, reply, nullptr);
        reply->abort();
    }
    delete manager;
}

// Runs as the application object is destroyed.
void releaseAllManagers() {
    const QList<QPointer<QNetworkAccessManager>> managers = std::exchange(liveManagers(), {});
    for (const QPointer<QNetworkAccessManager>& manager : managers) releaseManager(manager.data());
    // What the ended transfers left to delete later goes now, while there is an application to do it.
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

NetworkHttpClient::NetworkHttpClient() = default;
NetworkHttpClient::NetworkHttpClient(const QList<QSslCertificate>& extraAuthorities)
    : extraAuthorities_(extraAuthorities) {}
NetworkHttpClient::~NetworkHttpClient() { releaseManager(manager_.data()); }

std::shared_ptr<HttpTransfer> NetworkHttpClient::get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) {
    return getWithHeaders(url, timeoutSeconds, {}, std::move(handlers));
}

// Every network request of the program is set up here: the headers asked for, the silence time-out, and
// Qt's default redirect policy (redirects are followed, never from HTTPS to HTTP).
QNetworkReply* NetworkHttpClient::start(const QByteArray& method, const QUrl& url, double timeoutSeconds,
                                        const HttpHeaders& headers, const QByteArray& body) {
    if (!manager_) {
        manager_ = new QNetworkAccessManager(QCoreApplication::instance());
        liveManagers().append(manager_);
        // Runs as the application object is destroyed (a second registration replaces the first).
        qRemovePostRoutine(&releaseAllManagers);
        qAddPostRoutine(&releaseAllManagers);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeoutSeconds * 1000));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    if (!extraAuthorities_.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraAuthorities_);
        request.setSslConfiguration(tls);
    }
    if (method == "POST") return manager_->post(request, body);
    QNetworkReply* reply = manager_->get(request);
    // The network thread hands on at most this much that has not been read yet, and reads no more from
    // the connection until it has been: an answer that comes faster than it is taken then waits in the
    // connection, not in memory, and an end (a cancel, the longest length) reaches the network thread at
    // once instead of behind everything it had queued.
    reply->setReadBufferSize(kReadBufferBytes);
    return reply;
}

std::shared_ptr<HttpTransfer> NetworkHttpClient::getWithHeaders(const QUrl& url, double timeoutSeconds,
                                                                const HttpHeaders& headers, HttpHandlers handlers) {
    QNetworkReply* reply = start("GET", url, timeoutSeconds, headers, {});
    auto transfer = std::make_shared<NetworkTransfer>(reply);
    std::weak_ptr<NetworkTransfer> weak = transfer;
    // A handler may cancel the transfer; nothing more is handed on after that.
    auto live = [weak] {
        auto t = weak.lock();
        return !(t && t->cancelled);
    };
    auto h = std::make_shared<HttpHandlers>(std::move(handlers));
    auto responded = std::make_shared<bool>(false);

    auto respond = [reply, h, responded, live] {
        if (*responded || !live()) return;
        *responded = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (h->onResponse) h->onResponse(status, length.isValid() ? length.toLongLong() : -1);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, respond);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, h, respond, live] {
        respond();
        if (!live() || !reply->isOpen()) return;
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && h->onData) h->onData(chunk);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, h, respond, live] {
        reply->deleteLater();
        if (!live()) return;
        respond();
        if (!live()) return;
        // A reply its time-out aborted is closed already: there is nothing more to read.
        const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
        if (!rest.isEmpty() && h->onData) h->onData(rest);
        if (!live()) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QString> error;
        if (reply->error() != QNetworkReply::NoError && status <= 0)
            error = networkFailureText(int(reply->error()));
        else if (status >= 400)
            error = serverFailureText(status);
        else if (reply->error() != QNetworkReply::NoError)
            error = networkFailureText(int(reply->error()));
        if (h->onFinished) h->onFinished(error);
    });
    return transfer;
}

std::shared_ptr<HttpTransfer> NetworkHttpClient::post(const HttpPostRequest& post,
                                                      std::function<void(const HttpResponse&)> done) {
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("User-Agent"), post.userAgent});
    if (!post.contentType.isEmpty()) headers.append({QByteArrayLiteral("Content-Type"), post.contentType});
    headers.append(post.headers);
    QNetworkReply* reply = start("POST", post.url, post.timeoutSeconds, headers, post.body);
    auto transfer = std::make_shared<NetworkTransfer>(reply);
    std::weak_ptr<NetworkTransfer> weak = transfer;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, done = std::move(done)] {
        reply->deleteLater();
        if (auto t = weak.lock(); t && t->cancelled) return;
        HttpResponse answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() > 0) {
            // An answer came: whatever its status, it is not a transport failure.
            answer.status = status.toInt();
        } else if (reply->error() != QNetworkReply::NoError) {
            answer.error = networkFailureText(int(reply->error()));
            answer.errorDomain = QString::fromLatin1(kNetworkErrorDomain);
            answer.errorCode = int(reply->error());
        }
        done(answer);
    });
    return transfer;
}

// ---------------------------------------------------------------------------------------------------
// Whole answers, gathered from the streaming client above.

namespace {
// What all whole answers still coming in may hold together. One answer may reach its own longest length
// alone, but several answers that never end, asked for at once (a box-art host answering every list
// without end), would otherwise each take that much before any reached it. Past this, the largest
// answer coming in is ended as too long.
constexpr qint64 kGatheringBudgetBytes = 128 * 1024 * 1024;

// A body this long, let go, is given back to the system at once: it came in pieces of the read buffer's
// size, which the allocator would otherwise keep for the process's later use.
constexpr qint64 kTrimAfterBytes = 8 * 1024 * 1024;

void giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

class NetworkCall;

// The whole answers coming in, with what each holds so far. Their data comes on the main thread, as the
// transfers' handlers; a call's last owner may let it go on another.
class Gathering {
public:
    static Gathering& instance() {
        static Gathering* const gathering = new Gathering; // never destroyed, as the clients
        return *gathering;
    }
    void add(NetworkCall* call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    void remove(NetworkCall* call) {
        const std::lock_guard lock(mutex_);
        std::erase(calls_, call);
    }
    // After a call took in more: while the calls hold more than the budget, the largest is ended.
    void keepWithinBudget();

private:
    std::mutex mutex_;
    std::vector<NetworkCall*> calls_;
};

// One whole-body request over a streaming transfer. The answer is handed back at most once: not after
// cancel(), and not when the context is gone. The body is kept as the pieces it came in until it is
// whole, so that a long answer never holds a buffer that grew to twice its length.
class NetworkCall final : public HttpCall, public std::enable_shared_from_this<NetworkCall> {
public:
    NetworkCall(QObject* context, qint64 maxBytes, Http::Done done)
        : context_(context),
          maxBytes_(maxBytes),
          done_(std::move(done)) {}
    ~NetworkCall() override { Gathering::instance().remove(this); }

    void start(HttpClient& client, const HttpRequest& request) {
        HttpHeaders headers;
        headers.append({QByteArrayLiteral("User-Agent"), request.userAgent});
        headers.append(request.headers);
        // The handlers keep the call alive until the answer: dropping the handle does not cancel it.
        auto self = shared_from_this();
        HttpHandlers handlers;
        handlers.onResponse = [self](int status, qint64 expectedLength) { self->response(status, expectedLength); };
        handlers.onData = [self](const QByteArray& chunk) { self->data(chunk); };
        handlers.onFinished = [self](const std::optional<QString>& error) { self->finish(error); };
        Gathering::instance().add(this);
        transfer_ = client.getWithDeadline(request.url, request.timeoutSeconds, request.deadlineSeconds, headers,
                                           std::move(handlers));
    }

    void cancel() override {
        if (ended_) return;
        ended_ = true;
        Gathering::instance().remove(this);
        pieces_.clear();
        if (gathered_.exchange(0) >= kTrimAfterBytes) giveBackFreedMemory();
        if (transfer_) transfer_->cancel();
    }

    qint64 gathered() const { return gathered_.load(); }
    void tooLong() {
        if (transfer_) transfer_->cancel();
        finish(QStringLiteral("The answer is too long."));
    }

private:
    void response(int status, qint64 expectedLength) {
        if (ended_) return;
        answer_.status = status;
        if (expectedLength > maxBytes_) tooLong();
    }
    void data(const QByteArray& chunk) {
        if (ended_) return;
        pieces_.append(chunk);
        gathered_ += chunk.size();
        if (gathered_ > maxBytes_) return tooLong();
        Gathering::instance().keepWithinBudget();
    }
    void finish(const std::optional<QString>& error) {
        if (ended_) return;
        ended_ = true;
        Gathering::instance().remove(this);
        transfer_.reset();
        if (error) {
            answer_.error = error;
        } else {
            answer_.body.reserve(gathered_.load());
            for (const QByteArray& piece : std::as_const(pieces_)) answer_.body.append(piece);
        }
        pieces_.clear();
        if (gathered_.exchange(0) >= kTrimAfterBytes) giveBackFreedMemory();
        if (!context_) return;
        if (context_->thread() == QThread::currentThread()) {
            done_(answer_);
        } else {
            postTo(context_, [done = std::move(done_), answer = answer_] { done(answer); });
        }
    }

    QPointer<QObject> context_;
    qint64 maxBytes_;
    Http::Done done_;
    std::shared_ptr<HttpTransfer> transfer_;
    HttpResponse answer_;
    QByteArrayList pieces_;
    std::atomic<qint64> gathered_ = 0;
    bool ended_ = false;
};

void Gathering::keepWithinBudget() {
    for (;;) {
        std::shared_ptr<NetworkCall> largest; // kept alive while it ends and its caller hears of it
        {
            const std::lock_guard lock(mutex_);
            qint64 held = 0;
            for (NetworkCall* call : calls_) held += call->gathered();
            if (held <= kGatheringBudgetBytes) return;
            const auto most = std::max_element(calls_.begin(), calls_.end(), [](NetworkCall* a, NetworkCall* b) {
                return a->gathered() < b->gathered();
            });
            largest = (*most)->weak_from_this().lock(); // none when its last owner is letting it go
        }
        if (!largest) return;
        largest->tooLong(); // it leaves the list as it ends
    }
}

} // namespace

namespace {
class PostCall final : public HttpCall {
public:
    explicit PostCall(std::shared_ptr<HttpTransfer> transfer)
        : transfer_(std::move(transfer)) {}
    void cancel() override {
        if (transfer_) transfer_->cancel();
    }

private:
    std::shared_ptr<HttpTransfer> transfer_;
};
} // namespace

std::shared_ptr<HttpCall> Http::post(const HttpPostRequest&, QObject* context, Done done) {
    QPointer<QObject> guard(context);
    postTo(context, [guard, done = std::move(done)] {
        if (!guard) return;
        HttpResponse answer;
        answer.error = QStringLiteral("This client cannot send.");
        answer.errorDomain = QString::fromLatin1(kNetworkErrorDomain);
        done(answer);
    });
    return std::make_shared<PostCall>(nullptr);
}

Http& Http::shared() {
    if (Http* h = replacement.get()) return *h;
    // Made once and never destroyed, as HttpClient::shared().
    static NetworkHttp* const network = new NetworkHttp;
    return *network;
}

NetworkHttp::NetworkHttp() = default;
NetworkHttp::NetworkHttp(const QList<QSslCertificate>& extraAuthorities)
    : client_(extraAuthorities) {}
NetworkHttp::~NetworkHttp() = default;

std::shared_ptr<HttpCall> NetworkHttp::get(const HttpRequest& request, QObject* context, Done done) {
    auto call = std::make_shared<NetworkCall>(context, request.maxBytes, std::move(done));
    call->start(client_, request);
    return call;
}

} // namespace quelm

namespace quelm {

std::shared_ptr<HttpCall> NetworkHttp::post(const HttpPostRequest& request, QObject* context, Done done) {
    QPointer<QObject> guard(context);
    // The answer goes once: the server's, or the deadline's transport failure.
    struct Once {
        Done done;
        Scheduler::TimerId timer = 0;
        std::shared_ptr<HttpTransfer> transfer;
        ~Once() {
            if (timer) Scheduler::shared().cancel(timer);
        }
        void answer(const HttpResponse& response) {
            if (!done) return;
            if (timer) Scheduler::shared().cancel(timer);
            timer = 0;
            Done d = std::move(done);
            done = nullptr;
            d(response);
        }
    };
    auto once = std::make_shared<Once>();
    once->done = [guard, done = std::move(done)](const HttpResponse& answer) {
        if (!guard) return;
        if (guard->thread() == QThread::currentThread())
            done(answer);
        else
            postTo(guard, [done, answer] { done(answer); });
    };
    std::weak_ptr<Once> weak = once;
    const double deadline = request.deadlineSeconds;
    once->timer = Scheduler::shared().after(deadline, [weak, deadline] {
        auto o = weak.lock();
        if (!o || !o->done) return;
        o->timer = 0;
        if (o->transfer) o->transfer->cancel();
        HttpResponse late;
        late.error = httpDeadlineMessage(deadline);
        late.errorDomain = QString::fromLatin1(kNetworkErrorDomain);
        late.errorCode = int(QNetworkReply::TimeoutError);
        o->answer(late);
    });
    once->transfer = client_.post(request, [once](const HttpResponse& answer) { once->answer(answer); });
    return std::make_shared<PostCall>(once->transfer);
}

} // namespace quelm
