#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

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

    QHash<QString, Response> responses;  // by full address; others answer 404
    QStringList requested;
    int chunkSize = 1024;
};

} // namespace quelm
