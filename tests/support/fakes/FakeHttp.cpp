/*
 * Two fake HTTP layers answer from tables keyed by address text, with 404 for unknown addresses.
 * FakeHttpClient replays a response on the shared scheduler as headers, body chunks and a finish,
 * checking cancellation between steps; FakeHttp hands a whole response to a callback on a context
 * object. Both return a cancel handle whose flag the delivery reads.
 */
#include "support/fakes/FakeHttp.h"

#include "platform/Background.h"
#include "platform/Scheduler.h"

#include <algorithm>

namespace quelm {

namespace {
class FakeTransfer final : public HttpTransfer {
public:
    void cancel() override { cancelled = true; }
    bool cancelled = false;
};

class FakeCall final : public HttpCall {
public:
    void cancel() override { cancelled = true; }
    bool cancelled = false;
};
} // namespace

std::shared_ptr<HttpTransfer> FakeHttpClient::get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) {
    return getWithHeaders(url, timeoutSeconds, {}, std::move(handlers));
}

std::shared_ptr<HttpTransfer> FakeHttpClient::getWithHeaders(const QUrl& url, double, const HttpHeaders& headers,
                                                             HttpHandlers handlers) {
    requested << url.toString();
    requestedHeaders << headers;
    auto transfer = std::make_shared<FakeTransfer>();
    Response response;
    // The key here is the default toString() form, while FakeHttp looks up the FullyEncoded form.
    if (auto it = responses.constFind(url.toString()); it != responses.constEnd())
        response = *it;
    else
        response.status = 404;
    // At least 1, so a zero or negative chunkSize cannot stall the loop; 2500 bytes with 1024
    // arrive as 1024, 1024 and 452.
    const int chunk = std::max(1, chunkSize);
    // The lambda holds the transfer by shared_ptr, so a caller dropping its handle does not stop
    // delivery; only cancel does.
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
        // A status of 400 or more without an explicit error finishes with the serverFailureText
        // for that status, so an unknown address ends with the 404 text.
        if (!error && response.status >= 400) error = serverFailureText(response.status);
        if (handlers.onFinished) handlers.onFinished(error);
    });
    return transfer;
}

std::shared_ptr<HttpCall> FakeHttp::get(const HttpRequest& request, QObject* context, Done done) {
    requests_.append(request);
    return answer(request.url, context, std::move(done));
}

std::shared_ptr<HttpCall> FakeHttp::post(const HttpPostRequest& request, QObject* context, Done done) {
    posts_.append(request);
    return answer(request.url, context, std::move(done));
}

std::shared_ptr<HttpCall> FakeHttp::answer(const QUrl& url, QObject* context, Done done) {
    auto call = std::make_shared<FakeCall>();
    HttpResponse response;
    const auto found = answers_.constFind(url.toString(QUrl::FullyEncoded));
    if (found != answers_.constEnd())
        response = *found;
    else
        response.status = 404;
    // The call is held weakly: if every handle is dropped before delivery, lock gives null and
    // done still runs; only an explicit cancel skips it.
    std::weak_ptr<FakeCall> weak = call;
    postTo(context, [weak, response, done = std::move(done)] {
        auto c = weak.lock();
        if (c && c->cancelled) return;
        done(response);
    });
    return call;
}

} // namespace quelm
