#pragma once

// The names of the supporters who left a nickname with their donation: fetched once per run from the
// maker's servers, cached in the settings so the last known list shows at once at the next start,
// even offline. Owned by the app object; main thread only.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class HttpCall;

class SupportersStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCacheKey = "supporters"; // list of texts
    static constexpr double kTimeoutSeconds = 10; // the longest a host may take to answer whole
    // The setting that lets updates go over plain http (tests with a local server); the list follows it.
    static constexpr const char* kAllowsPlainHttpKey = "updateAllowsPlainHttp";
    static constexpr qint64 kMaxBytes = 256 * 1024;

    // Gives the address of the update feed (the maker's web site), asked at each refresh.
    using FeedAddress = std::function<QString()>;

    // Starts from the cached list ("supporters"; anything but a list of texts counts as none).
    explicit SupportersStore(FeedAddress feedAddress, QObject* parent = nullptr);
    ~SupportersStore() override;

    const QStringList& names() const { return names_; }
    // Whether this run's fetch has been started.
    bool fetched() const { return fetched_; }

    // A wall came on screen: the first time in the run, starts the fetch; afterwards nothing.
    void wallAppeared();
    // Asks the two addresses in order ("/supporters.json" on the statistics host, then on the update
    // feed's host) until one answers 200 with a list; publishes and caches that list, even an empty one.
    // When neither does, the names and the cache stay as they were.
    void refresh();

    // The two addresses in the order they are asked; an address that cannot be formed is missing.
    QList<QUrl> endpoints() const;
    // "/supporters.json" on the scheme, host and port of `address`; none unless it is an https address
    // with a host (or http, when "updateAllowsPlainHttp" is set).
    static std::optional<QUrl> supportersAddress(const QString& address);
    // The names of a served document ({"names": [texts]}), trimmed, the empty ones dropped, duplicates
    // and order kept; none when the document does not decode.
    static std::optional<QStringList> decodeNames(const QByteArray& body);

Q_SIGNALS:
    void namesChanged();
    // The refresh ended (with or without a new list).
    void refreshFinished();

private:
    void ask(QList<QUrl> remaining);

    FeedAddress feedAddress_;
    QStringList names_;
    bool fetched_ = false;
    std::shared_ptr<HttpCall> call_;
};

} // namespace quelm
