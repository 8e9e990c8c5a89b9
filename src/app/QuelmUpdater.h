#pragma once

#include "platform/Date.h"
#include "platform/SelfUpdate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class UpdaterDriver;
class UpdaterFeed;

// The application's own update state over the self-update framework: a phase, the release on offer and
// the time of the last check, with the four actions the screens offer. Main thread only.
class QuelmUpdater : public QObject {
    Q_OBJECT
public:
    struct Release {
        QString version;
        QStringList notes;
        std::optional<qint64> size;
        bool operator==(const Release&) const = default;
    };

    struct Phase {
        enum class Kind { downloading, failed, idle, checking, upToDate, available, installing };
        Kind kind = Kind::idle;
        std::optional<double> fraction; // downloading only
        QString message; // failed only: the framework's English sentence (updateFailureText shows it)

        static Phase downloading(std::optional<double> fraction = std::nullopt) {
            return {Kind::downloading, fraction, {}};
        }
        static Phase failed(const QString& message) { return {Kind::failed, std::nullopt, message}; }
        static Phase idle() { return {Kind::idle, std::nullopt, {}}; }
        static Phase checking() { return {Kind::checking, std::nullopt, {}}; }
        static Phase upToDate() { return {Kind::upToDate, std::nullopt, {}}; }
        static Phase available() { return {Kind::available, std::nullopt, {}}; }
        static Phase installing() { return {Kind::installing, std::nullopt, {}}; }
        bool operator==(const Phase& other) const;
    };

    // Makes the framework's updater for a driver and a feed.
    using Factory = std::function<std::unique_ptr<SelfUpdater>(UpdateUserDriver&, UpdateFeedDelegate&)>;

    // Settings: the feed address and the base64 Ed25519 public key that update archives must be signed
    // with; both have built-in values.
    static constexpr const char* kFeedURLKey = "updateFeedURL";
    static constexpr const char* kPublicKeyKey = "updatePublicKey";
    // Lets the feed and the archive come over plain http (a local test server); https only otherwise.
    static constexpr const char* kAllowsPlainHttpKey = "updateAllowsPlainHttp";
    static QString defaultFeedURL();
    static QString defaultPublicKey();
    static QByteArray publicKey();

    // A fresh instance over the framework `factory` makes (the feed-reading one when empty).
    explicit QuelmUpdater(Factory factory = {}, QObject* parent = nullptr);
    ~QuelmUpdater() override;

    void start();
    void checkNow();
    void installNow();
    void later();
    void skipVersion();
    void answer(UpdateChoice choice);

    const Phase& phase() const { return phase_; }
    const std::optional<Release>& release() const { return release_; }
    // While the phase is failed after a download or an installation: the release that failed (the
    // updater no longer offers it, but the screens that showed it can still tell what went wrong).
    const std::optional<Release>& failedRelease() const { return failedRelease_; }
    std::optional<Date> lastCheck() const { return lastCheck_; }
    // Why this copy cannot install an update (it is updated the way it was installed); nothing when it
    // can. The screens then offer no install.
    std::optional<QString> installBlocked() const;
    // The framework's updater once it has started (its automatic-checks flag is read and set through it).
    SelfUpdater* updater() const { return updater_.get(); }
    UpdaterDriver& driver() { return *driver_; }
    UpdaterFeed& feed() { return *feed_; }

    // The version Big Picture's update overlay has already announced.
    std::optional<QString> bigPictureShown;

Q_SIGNALS:
    void phaseChanged();
    void releaseChanged();
    void lastCheckChanged();
    // The update is in place and the program starts again once it has ended: the app object quits the
    // way the Quit command does.
    void quitRequested();

private:
    friend class UpdaterDriver;
    void setPhase(const Phase& phase);
    void setRelease(const std::optional<Release>& release);
    void setLastCheck(std::optional<Date> date);

    Factory factory_;
    Phase phase_;
    std::optional<Release> release_;
    std::optional<Release> failedRelease_;
    std::optional<Date> lastCheck_;
    std::unique_ptr<SelfUpdater> updater_;
    std::unique_ptr<UpdaterDriver> driver_;
    std::unique_ptr<UpdaterFeed> feed_;
    // The version to install as soon as a new check finds it again (after the framework had dismissed
    // the offer the user chose to install).
    std::optional<QString> installWhenFound_;
};

// A failure of the update framework in the user's language: its sentence translated, with what it names
// (a version, the reason) put in, translated too where the reason is a sentence of the tables.
QString updateFailureText(const QString& english);

// The framework's user driver: turns its callbacks into QuelmUpdater's state.
class UpdaterDriver final : public QObject, public UpdateUserDriver {
    Q_OBJECT
public:
    QPointer<QuelmUpdater> owner;
    UpdateReply reply;
    quint64 expected = 0;
    quint64 received = 0;

    void showUpdatePermissionRequest(std::function<void(bool, bool)> answer) override;
    void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
    void showUpdateFound(const UpdateItem& item, const UpdateState& state, UpdateReply answer) override;
    void showUpdateReleaseNotes(const QByteArray& notes) override;
    void showUpdateReleaseNotesFailedToDownload(const QString& error) override;
    void showUpdateNotFound(const QString& error, UpdateAcknowledge acknowledge) override;
    void showUpdaterError(const QString& error, UpdateAcknowledge acknowledge) override;
    void showDownloadInitiated(std::function<void()> cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(quint64 length) override;
    void showDownloadDidReceiveData(quint64 length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(UpdateReply answer) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, UpdateAcknowledge acknowledge) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;
};

// Names the feed: the "updateFeedURL" setting, else the built-in address.
class UpdaterFeed final : public UpdateFeedDelegate {
public:
    QString feedURLString() override;
};

} // namespace quelm
