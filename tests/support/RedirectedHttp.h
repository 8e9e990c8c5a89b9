#pragma once

#include "platform/Http.h"
#include "support/ScopedService.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <utility>

namespace quelm::test {

// For its lifetime, the program's requests to one outside site go to another address (a local test
// server) through the real network client, the rest of each address kept: a test answers what the
// program asks an outside service without the program carrying a way to be pointed elsewhere.
class RedirectedHttp final : public Http {
public:
    // `site` and `target` are address beginnings such as "https://api.github.com" and
    // "http://127.0.0.1:4000".
    RedirectedHttp(QString site, QString target, const QList<QSslCertificate>& trusted = {})
        : site_(std::move(site)),
          target_(std::move(target)),
          network_(trusted) {}
    void setTarget(QString target) { target_ = std::move(target); }

    std::shared_ptr<HttpCall> get(const HttpRequest& request, QObject* context, Done done) override {
        HttpRequest redirected = request;
        const QString address = request.url.toString(QUrl::FullyEncoded);
        if (address.startsWith(site_)) redirected.url = QUrl(target_ + address.mid(site_.size()), QUrl::StrictMode);
        return network_.get(redirected, context, std::move(done));
    }
    std::shared_ptr<HttpCall> post(const HttpPostRequest& request, QObject* context, Done done) override {
        HttpPostRequest redirected = request;
        const QString address = request.url.toString(QUrl::FullyEncoded);
        if (address.startsWith(site_)) redirected.url = QUrl(target_ + address.mid(site_.size()), QUrl::StrictMode);
        return network_.post(redirected, context, std::move(done));
    }

private:
    QString site_;
    QString target_;
    NetworkHttp network_;
    ScopedService<Http> inPlace_{*this};
};

// The same for the streaming client of large downloads: a download from `site` comes from `target`,
// through the real network client, trusting the test's own certificate authorities besides the system's.
class RedirectedHttpClient final : public HttpClient {
public:
    RedirectedHttpClient(QString site, QString target, const QList<QSslCertificate>& trusted = {})
        : site_(std::move(site)),
          target_(std::move(target)),
          network_(trusted) {}

    std::shared_ptr<HttpTransfer> get(const QUrl& url, double timeoutSeconds, HttpHandlers handlers) override {
        return network_.get(redirected(url), timeoutSeconds, std::move(handlers));
    }
    std::shared_ptr<HttpTransfer> getWithHeaders(const QUrl& url, double timeoutSeconds, const HttpHeaders& headers,
                                                 HttpHandlers handlers) override {
        requested.append(url);
        return network_.getWithHeaders(redirected(url), timeoutSeconds, headers, std::move(handlers));
    }

    QList<QUrl> requested; // as the program asked for them

private:
    QUrl redirected(const QUrl& url) const {
        const QString address = url.toString(QUrl::FullyEncoded);
        if (!address.startsWith(site_)) return url;
        return QUrl(target_ + address.mid(site_.size()), QUrl::StrictMode);
    }

    QString site_;
    QString target_;
    NetworkHttpClient network_;
    ScopedService<HttpClient> inPlace_{*this};
};

} // namespace quelm::test
