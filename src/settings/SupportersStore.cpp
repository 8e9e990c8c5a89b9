/*
 * Keeps the supporters' names, starting from the cached list and fetching once per run.
 * wallAppeared lets only its first call through to refresh. refresh builds the ordered endpoint
 * list, and ask tries each endpoint in turn through the shared Http client, moving on after any
 * failed response or undecodable body. The first good list is cached and replaces names_ when it
 * differs; refreshFinished closes every refresh. call_ holds the request in flight so the
 * destructor can cancel it.
 */
#include "settings/SupportersStore.h"

#include "feedback/QuelmStats.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelm {

SupportersStore::SupportersStore(FeedAddress feedAddress, QObject* parent)
    : QObject(parent),
      feedAddress_(std::move(feedAddress)),
      names_(UserDefaults::standard().stringList(QString::fromLatin1(kCacheKey)).value_or(QStringList())) {}

SupportersStore::~SupportersStore() {
    // The callback of a pending request captures this, so a request still in flight is cancelled
    // here.
    if (call_) call_->cancel();
}

void SupportersStore::wallAppeared() {
    if (fetched_) return;
    // The flag is set before the request starts, so a second wall shown during the fetch does not
    // start another.
    fetched_ = true;
    refresh();
}

std::optional<QUrl> SupportersStore::supportersAddress(const QString& address) {
    // Surrounding whitespace is trimmed first; StrictMode makes a malformed address fail isValid
    // below.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Over https only, as updates are, unless plain http was allowed for updates too (a local test server).
    const bool plainAllowed = UserDefaults::standard().boolValue(QString::fromLatin1(kAllowsPlainHttpKey));
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && !(plainAllowed && scheme == QLatin1String("http"))))
        return std::nullopt;
    // Only scheme, host and port are carried over, so any path, query or user info in the given
    // address is dropped. When the address has no port, url.port() returns -1, which leaves the
    // port unset.
    QUrl out;
    out.setScheme(scheme);
    out.setHost(url.host());
    out.setPort(url.port());
    out.setPath(QStringLiteral("/supporters.json"));
    return out;
}

QList<QUrl> SupportersStore::endpoints() const {
    // The statistics own their host's setting and its built-in address.
    const std::optional<QString> stats = UserDefaults::standard().string(QString::fromLatin1(QuelmStats::kEndpointKey));
    // A missing or blank statistics setting falls back to the built-in address. An empty feed
    // function yields an empty string, which supportersAddress rejects, so that endpoint is simply
    // left out.
    const QString statsAddress = stats && !stats->trimmed().isEmpty() ? *stats : QuelmStats::defaultEndpoint();
    QList<QUrl> out;
    for (const QString& address : {statsAddress, feedAddress_ ? feedAddress_() : QString()})
        if (const std::optional<QUrl> url = supportersAddress(address)) out.append(*url);
    return out;
}

std::optional<QStringList> SupportersStore::decodeNames(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue names = document.object().value(QStringLiteral("names"));
    if (!names.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& name : names.toArray()) {
        // One non-string entry rejects the whole document, not just that entry; for example,
        // {"names": ["a", 3]} gives none.
        if (!name.isString()) return std::nullopt;
        const QString trimmed = name.toString().trimmed();
        if (!trimmed.isEmpty()) out.append(trimmed);
    }
    return out;
}

void SupportersStore::refresh() { ask(endpoints()); }

void SupportersStore::ask(QList<QUrl> remaining) {
    // The list is exhausted, either because every address failed or because none could be formed.
    // Names and cache stay as they were, and only refreshFinished is sent.
    if (remaining.isEmpty()) {
        call_.reset();
        Q_EMIT refreshFinished();
        return;
    }
    HttpRequest request;
    request.url = remaining.takeFirst();
    request.timeoutSeconds = kTimeoutSeconds;
    request.deadlineSeconds = kTimeoutSeconds; // a host that trickles its answer is left for the next
    request.maxBytes = kMaxBytes;
    // The client keeps no local cache, so the server is always asked.
    call_ = Http::shared().get(request, this, [this, remaining](const HttpResponse& response) {
        const std::optional<QStringList> names = response.isOk() ? decodeNames(response.body) : std::nullopt;
        if (!names) {
            // This tries the next address with whatever is left; the new request replaces call_.
            ask(remaining);
            return;
        }
        call_.reset();
        // The cache is written even when the list is unchanged or empty, but namesChanged fires
        // only on a real difference.
        UserDefaults::standard().set(QString::fromLatin1(kCacheKey), *names);
        if (names_ != *names) {
            names_ = *names;
            Q_EMIT namesChanged();
        }
        Q_EMIT refreshFinished();
    });
}

} // namespace quelm
