#pragma once

#include "platform/Appcast.h"
#include "platform/Archive.h"
#include "platform/Date.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class HttpClient;
class HttpTransfer;

// The application's self-update framework: reads the update feed, decides whether a newer version
// exists, downloads it with progress, checks its Ed25519 signature before anything is unpacked, unpacks
// it, checks the unpacked version and hands it to the installer. It tells the user interface where it
// stands through a user driver, and asks it for its decisions through one-shot replies.

// What an answer to an offered update passes back.
enum class UpdateChoice { skip, install, dismiss };

// The offered update, as the driver sees it.
struct UpdateItem {
    QString displayVersion;
    QString version;
    std::optional<QString> description; // HTML text
    quint64 contentLength = 0; // 0 when the feed gives none
};

// Where an offered update stands when it is offered.
struct UpdateState {
    bool installing = false; // already downloaded and at the installing stage
};

using UpdateReply = std::function<void(UpdateChoice)>;
using UpdateAcknowledge = std::function<void()>;

// The user-interface side of the framework. Every call arrives on the main thread.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    virtual void
    showUpdatePermissionRequest(std::function<void(bool automaticChecks, bool sendSystemProfile)> reply) = 0;
    virtual void showUserInitiatedUpdateCheck(std::function<void()> cancellation) = 0;
    virtual void showUpdateFound(const UpdateItem& item, const UpdateState& state, UpdateReply reply) = 0;
    virtual void showUpdateReleaseNotes(const QByteArray& notes) = 0;
    virtual void showUpdateReleaseNotesFailedToDownload(const QString& error) = 0;
    virtual void showUpdateNotFound(const QString& error, UpdateAcknowledge acknowledge) = 0;
    virtual void showUpdaterError(const QString& error, UpdateAcknowledge acknowledge) = 0;
    virtual void showDownloadInitiated(std::function<void()> cancellation) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(quint64 length) = 0;
    virtual void showDownloadDidReceiveData(quint64 length) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double progress) = 0;
    virtual void showReadyToInstallAndRelaunch(UpdateReply reply) = 0;
    virtual void showInstallingUpdate(bool applicationTerminated,
                                      std::function<void()> retryTerminatingApplication) = 0;
    virtual void showUpdateInstalledAndRelaunched(bool relaunched, UpdateAcknowledge acknowledge) = 0;
    virtual void showUpdateInFocus() = 0;
    virtual void dismissUpdateInstallation() = 0;
};

// Names the feed.
class UpdateFeedDelegate {
public:
    virtual ~UpdateFeedDelegate() = default;
    virtual QString feedURLString() = 0;
};

// Replaces the running application with an unpacked, verified one and relaunches it.
class UpdateInstaller {
public:
    virtual ~UpdateInstaller() = default;
    // A message when the installation did not happen.
    virtual std::optional<QString> install(const QString& bundlePath) = 0;
    // Why this installer can never install (said before an update is offered for installing); nothing
    // when it can.
    virtual std::optional<QString> blocked() const { return std::nullopt; }
};

// A copy that cannot be replaced: the installer says why.
class UnavailableUpdateInstaller final : public UpdateInstaller {
public:
    explicit UnavailableUpdateInstaller(QString message)
        : message_(std::move(message)) {}
    std::optional<QString> install(const QString&) override { return message_; }
    std::optional<QString> blocked() const override { return message_; }

private:
    QString message_;
};

// The framework's updater object.
class SelfUpdater {
public:
    virtual ~SelfUpdater() = default;
    // None when it started, else the error's description.
    virtual std::optional<QString> start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    // A check asked for by the user; its progress and result arrive as driver callbacks.
    virtual void checkForUpdates() = 0;
    virtual std::optional<Date> lastUpdateCheckDate() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // Why an update can never be installed by this updater (this copy cannot be replaced); nothing when
    // it can.
    virtual std::optional<QString> installBlocked() const { return std::nullopt; }
};

// What the feed-reading updater needs from its host.
struct AppcastUpdaterConfig {
    QString currentVersion; // the running application's build version
    QByteArray publicKey; // raw Ed25519 key, 32 bytes
    QString stagingFolder; // where downloads are kept and unpacked
    HttpClient* http = nullptr; // the shared client when null
    std::shared_ptr<UpdateInstaller> installer; // must be set
    double automaticCheckInterval = 86400;
    // Feed and archive come over https only; a local test server may be allowed plain http.
    bool allowsPlainHttp = false;
    // A download stops with an error beyond the feed's announced length plus `downloadMargin`, and
    // beyond `maxDownloadBytes` in any case.
    qint64 downloadMargin = 1024 * 1024;
    qint64 maxDownloadBytes = qint64(1) << 30;
};

// The updater over an appcast feed. Its own settings: "updateAutomaticChecks", "updateLastCheck",
// "updateSkippedVersion" (the user defaults).
class AppcastUpdater final : public QObject, public SelfUpdater {
    Q_OBJECT
public:
    AppcastUpdater(UpdateUserDriver& driver, UpdateFeedDelegate& feed, AppcastUpdaterConfig config);
    ~AppcastUpdater() override;

    std::optional<QString> start() override;
    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    std::optional<Date> lastUpdateCheckDate() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    std::optional<QString> installBlocked() const override;

    // A check on the framework's own schedule (shows no progress, honours a skipped version).
    void checkInBackground();

private:
    void begin(bool userInitiated);
    void feedArrived(const QByteArray& data, const QUrl& feedUrl);
    void answered(UpdateChoice choice);
    void download();
    void downloaded();
    void unpacked(const std::optional<QString>& error);
    void install(UpdateChoice choice);
    void fail(const QString& message);
    void end();
    void scheduleAutomaticCheck();
    void recordCheck();
    bool current(quint64 token) const { return active_ && token == token_; }
    bool isAllowedAddress(const QUrl& url) const;
    qint64 downloadLimit() const;

    UpdateUserDriver& driver_;
    UpdateFeedDelegate& feed_;
    AppcastUpdaterConfig config_;
    bool started_ = false;
    bool active_ = false;
    bool userInitiated_ = false;
    quint64 token_ = 0;
    std::optional<AppcastItem> item_;
    std::shared_ptr<HttpTransfer> transfer_;
    QByteArray feedData_;
    QString archivePath_;
    QString unpackFolder_;
    QString bundlePath_;
    std::optional<quint64> timer_;
};

} // namespace quelm
