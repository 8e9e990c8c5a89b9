/*
 * Wraps an appcast self-update framework behind a small model of phase, offered release and last
 * check for the views. The framework reports through UpdaterDriver callbacks, which keep the
 * framework's pending reply and move the owner's phase and release. The user's answers
 * (installNow, later, skipVersion) each consume that reply once. installWhenFound_ carries an
 * install request across a fresh check when the framework has already dropped its offer.
 * failedRelease_ keeps a release visible next to its failure until another phase or release
 * replaces it.
 */
#include "app/QuelmUpdater.h"

#include "app/ReleaseNotes.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/SelfInstall.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>

#include <utility>

namespace quelm {

bool QuelmUpdater::Phase::operator==(const Phase& other) const {
    // Fraction counts only while downloading and message only for a failure, so two failures with
    // different texts differ, but two idle phases are equal whatever else they hold.
    if (kind != other.kind) return false;
    if (kind == Kind::downloading) return fraction == other.fraction;
    if (kind == Kind::failed) return message == other.message;
    return true;
}

QString QuelmUpdater::defaultFeedURL() { return QStringLiteral("https://quelm.app/updates/appcast.xml"); }

QString QuelmUpdater::defaultPublicKey() { return QStringLiteral("NPnyEgV4g3UFchft7fjz0ZRYca8esGuvetnY1cW8HF0="); }

QByteArray QuelmUpdater::publicKey() {
    const QString text =
        UserDefaults::standard().string(QString::fromLatin1(kPublicKeyKey)).value_or(defaultPublicKey());
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

QString UpdaterFeed::feedURLString() {
    const std::optional<QString> stored =
        UserDefaults::standard().string(QString::fromLatin1(QuelmUpdater::kFeedURLKey));
    // Whitespace around a stored URL is dropped; an empty or blank value falls back to the
    // default.
    return stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QuelmUpdater::defaultFeedURL();
}

namespace {
QuelmUpdater::Factory appcastFactory(QuelmUpdater* owner) {
    // start calls the factory with the owner's driver and feed; owner is a QPointer, so a relaunch
    // after the updater is gone emits nothing.
    return [owner = QPointer<QuelmUpdater>(owner)](UpdateUserDriver& driver,
                                                   UpdateFeedDelegate& feed) -> std::unique_ptr<SelfUpdater> {
        AppcastUpdaterConfig config;
        config.currentVersion = QStringLiteral(QUELM_VERSION);
        config.publicKey = QuelmUpdater::publicKey();
        config.stagingFolder = Files::supportFolder() + QStringLiteral("/Updates");
        config.allowsPlainHttp =
            UserDefaults::standard().boolValue(QString::fromLatin1(QuelmUpdater::kAllowsPlainHttpKey));
        // A copy the user may change (a program folder, an AppImage) is replaced in place and started again
        // once the program has ended the way a quit does; any other copy says how it is updated instead.
        const RunningCopy copy = runningCopy();
        // When the running copy can't be replaced, the reason is localised and given to an
        // installer that refuses with it.
        if (const std::optional<QString> why = whyNotReplaceable(copy)) {
            config.installer = std::make_shared<UnavailableUpdateInstaller>(localized(*why));
        } else {
            config.installer = std::make_shared<ReplacingUpdateInstaller>(copy, config.stagingFolder,
                                                                          [owner](const RelaunchPlan& plan) {
                                                                              scheduleRelaunch(plan);
                                                                              // quitRequested is emitted on a later turn of the
                                                                              // main loop, after the installer's callback has
                                                                              // returned.
                                                                              Scheduler::shared().after(0, [owner] {
                                                                                  if (owner)
                                                                                      Q_EMIT owner->quitRequested();
                                                                              });
                                                                          });
        }
        return std::make_unique<AppcastUpdater>(driver, feed, std::move(config));
    };
}
} // namespace

QuelmUpdater::QuelmUpdater(Factory factory, QObject* parent)
    : QObject(parent),
      factory_(factory ? std::move(factory) : appcastFactory(this)),
      driver_(std::make_unique<UpdaterDriver>()),
      feed_(std::make_unique<UpdaterFeed>()) {}

QuelmUpdater::~QuelmUpdater() {
    // The framework goes first: it must not call into a driver that is gone.
    updater_.reset();
}

void QuelmUpdater::start() {
    // Does nothing once a framework runs; after a failed start updater_ stays empty, so start may
    // be called again.
    if (updater_) return;
    // Set before the factory runs, so callbacks made during start reach this updater.
    driver_->owner = this;
    std::unique_ptr<SelfUpdater> updater = factory_(*driver_, *feed_);
    const std::optional<QString> error = updater ? updater->start() : QStringLiteral("no update framework");
    if (error) {
        Log::system(QStringLiteral("Quelm updates: the update framework didn't start: ") + *error);
        return;
    }
    updater_ = std::move(updater);
    setLastCheck(updater_->lastUpdateCheckDate());
}

void QuelmUpdater::checkNow() {
    // No check is started while a release is offered or while the framework refuses one.
    if (updater_ && !release_ && updater_->canCheckForUpdates()) updater_->checkForUpdates();
}

std::optional<QString> QuelmUpdater::installBlocked() const {
    return updater_ ? updater_->installBlocked() : std::nullopt;
}

void QuelmUpdater::installNow() {
    // Works only from the available phase with no install block; a second click while downloading
    // does nothing.
    if (!release_ || phase_.kind != Phase::Kind::available || installBlocked()) return;
    setPhase(Phase::downloading());
    // The reply is taken out, so it is answered at most once.
    if (UpdateReply reply = std::exchange(driver_->reply, {})) {
        reply(UpdateChoice::install);
        return;
    }
    // The framework has dismissed the offer, so its answer is gone and nothing would follow: ask it again
    // and install the same version as soon as it is offered anew.
    if (updater_ && updater_->canCheckForUpdates()) {
        // Example: offer 2.1 was dismissed by the framework, so installNow records 2.1 and checks;
        // if the check finds 2.1 again it downloads without another click, otherwise the new offer
        // is shown as available.
        installWhenFound_ = release_->version;
        updater_->checkForUpdates();
    } else {
        // When no check is possible, the offer stays available so the user may try again.
        setPhase(Phase::available());
    }
}

void QuelmUpdater::later() { answer(UpdateChoice::dismiss); }

void QuelmUpdater::skipVersion() { answer(UpdateChoice::skip); }

void QuelmUpdater::answer(UpdateChoice choice) {
    // Any pending reply gets the answer; the offer and a waiting install request are dropped
    // either way.
    if (UpdateReply reply = std::exchange(driver_->reply, {})) reply(choice);
    installWhenFound_.reset();
    setRelease(std::nullopt);
    setPhase(Phase::idle());
}

void QuelmUpdater::setPhase(const Phase& phase) {
    // A failed release survives only while the phase stays failed.
    if (phase.kind != Phase::Kind::failed) failedRelease_.reset();
    // Emits only on a real change; a downloading phase with a new fraction counts as a change.
    if (phase_ == phase && phase_.fraction == phase.fraction) return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void QuelmUpdater::setRelease(const std::optional<Release>& release) {
    // A newly offered release replaces any failed one.
    if (release) failedRelease_.reset();
    if (release_ == release) return;
    release_ = release;
    Q_EMIT releaseChanged();
}

void QuelmUpdater::setLastCheck(std::optional<Date> date) {
    lastCheck_ = date;
    // Emitted on every call, even with the same date.
    Q_EMIT lastCheckChanged();
}

// The driver's callbacks. A callback whose owner has gone changes nothing.

void UpdaterDriver::showUpdatePermissionRequest(std::function<void(bool, bool)> answer) {
    // Answered at once with true, false; the user is never asked.
    if (answer) answer(true, false);
}

void UpdaterDriver::showUserInitiatedUpdateCheck(std::function<void()>) {
    if (owner) owner->setPhase(QuelmUpdater::Phase::checking());
}

void UpdaterDriver::showUpdateFound(const UpdateItem& item, const UpdateState& state, UpdateReply answer) {
    if (!owner) return;
    // Kept until an answer, installNow or dismissUpdateInstallation uses it or drops it.
    reply = std::move(answer);
    // A content length of 0 leaves the size unknown.
    QuelmUpdater::Release release{item.displayVersion, releaseNoteLines(item.description),
                                  item.contentLength ? std::optional<qint64>(qint64(item.contentLength))
                                                     : std::nullopt};
    owner->setRelease(release);
    owner->setLastCheck(now());
    // The waiting install request is consumed on every offer, whether it matches or not.
    const std::optional<QString> wanted = std::exchange(owner->installWhenFound_, std::nullopt);
    // An update already installing shows as installing; a version matching the request is
    // installed straight away; anything else waits for the user.
    if (state.installing) {
        owner->setPhase(QuelmUpdater::Phase::installing());
    } else if (wanted && *wanted == release.version && reply) {
        owner->setPhase(QuelmUpdater::Phase::downloading());
        std::exchange(reply, {})(UpdateChoice::install);
    } else {
        owner->setPhase(QuelmUpdater::Phase::available());
    }
}

void UpdaterDriver::showUpdateReleaseNotes(const QByteArray&) {}

void UpdaterDriver::showUpdateReleaseNotesFailedToDownload(const QString&) {}

void UpdaterDriver::showUpdateNotFound(const QString&, UpdateAcknowledge acknowledge) {
    if (owner) {
        // A check that was asked for to install an offer that has since left the feed withdraws it.
        if (std::exchange(owner->installWhenFound_, std::nullopt)) owner->setRelease(std::nullopt);
        owner->setLastCheck(now());
        owner->setPhase(QuelmUpdater::Phase::upToDate());
    }
    // The framework is acknowledged even when the owner is gone.
    if (acknowledge) acknowledge();
}

QString updateFailureText(const QString& english) {
    // The framework's failures, each an English sentence of the translation tables with "%@" where it
    // names a version or says why (a network failure's own sentence, or the system's message).
    static const QStringList sentences{
        QStringLiteral("The update feed couldn't be read: %@"),
        QStringLiteral("The update %@ is not signed: it was not installed."),
        QStringLiteral("The update couldn't be saved: %@"),
        QStringLiteral("The update couldn't be downloaded: %@"),
        QStringLiteral("The update couldn't be unpacked: %@"),
        QStringLiteral("The update holds version %@, not newer than this one (%@): it was not installed."),
        QStringLiteral("The update holds version %@ instead of the offered %@: it was not installed."),
    };
    // Example: "The update couldn't be downloaded: timed out" fails the first three patterns and
    // matches the fourth with "timed out" captured. It returns the localised sentence with the
    // localised capture in place of %@.
    for (const QString& sentence : sentences) {
        // The escape marks "%" and "@" too: the sentence is escaped around its placeholders.
        QStringList pieces = sentence.split(QStringLiteral("%@"));
        for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
        const QString pattern = pieces.join(QStringLiteral("(.*)"));
        const QRegularExpressionMatch match = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                                                 QRegularExpression::DotMatchesEverythingOption)
                                                  .match(english);
        if (!match.hasMatch()) continue;
        QList<FormatArg> parts;
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) parts << FormatArg(localized(match.captured(i)));
        return formatText(localized(sentence), parts);
    }
    // Text that fits no sentence is localised whole.
    return localized(english);
}

void UpdaterDriver::showUpdaterError(const QString& error, UpdateAcknowledge acknowledge) {
    if (owner) {
        using Kind = QuelmUpdater::Phase::Kind;
        const Kind kind = owner->phase().kind;
        // Errors in the idle, available, up-to-date or failed phases change nothing but are still
        // acknowledged.
        if (kind == Kind::downloading || kind == Kind::checking || kind == Kind::installing) {
            owner->installWhenFound_.reset();
            const std::optional<QuelmUpdater::Release> failed = owner->release_;
            owner->setPhase(QuelmUpdater::Phase::failed(error));
            // A failed check keeps no release; a failed download or installation keeps the one it
            // was for. This is set before setRelease(nullopt) emits releaseChanged, so a listener
            // then finds it as failedRelease.
            if (kind != Kind::checking) owner->failedRelease_ = failed;
            owner->setRelease(std::nullopt);
        }
    }
    if (acknowledge) acknowledge();
}

void UpdaterDriver::showDownloadInitiated(std::function<void()>) {
    // The counters restart for each download.
    expected = 0;
    received = 0;
    if (owner && owner->release()) owner->setPhase(QuelmUpdater::Phase::downloading());
}

void UpdaterDriver::showDownloadDidReceiveExpectedContentLength(quint64 length) { expected = length; }

void UpdaterDriver::showDownloadDidReceiveData(quint64 length) {
    received += length;
    if (!owner || !owner->release()) return;
    // With no expected length, downloading() is set without a fraction; otherwise, for example, 25
    // MB of 100 MB gives 0.25, capped at 1.0 if more arrives than expected.
    if (expected == 0)
        owner->setPhase(QuelmUpdater::Phase::downloading());
    else
        owner->setPhase(QuelmUpdater::Phase::downloading(std::min(double(received) / double(expected), 1.0)));
}

void UpdaterDriver::showDownloadDidStartExtractingUpdate() {
    if (owner && owner->release()) owner->setPhase(QuelmUpdater::Phase::installing());
}

void UpdaterDriver::showExtractionReceivedProgress(double) {}

void UpdaterDriver::showReadyToInstallAndRelaunch(UpdateReply answer) {
    // Installation proceeds without asking once the update is ready.
    if (answer) answer(UpdateChoice::install);
}

void UpdaterDriver::showInstallingUpdate(bool, std::function<void()>) {
    if (owner && owner->release()) owner->setPhase(QuelmUpdater::Phase::installing());
}

void UpdaterDriver::showUpdateInstalledAndRelaunched(bool, UpdateAcknowledge acknowledge) {
    if (acknowledge) acknowledge();
}

void UpdaterDriver::showUpdateInFocus() {}

void UpdaterDriver::dismissUpdateInstallation() {
    reply = {};
    // Only a check in progress falls back to idle; an offer shown as available, or a download,
    // keeps its phase.
    if (owner && owner->phase().kind == QuelmUpdater::Phase::Kind::checking) {
        // A check asked for to install a dismissed offer that ends without one withdraws that offer.
        if (std::exchange(owner->installWhenFound_, std::nullopt)) owner->setRelease(std::nullopt);
        owner->setPhase(QuelmUpdater::Phase::idle());
    }
}

} // namespace quelm
