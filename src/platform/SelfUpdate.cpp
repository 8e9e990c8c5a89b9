/*
 * Runs one update check at a time as a chain of steps. begin fetches the feed, feedArrived picks
 * the newest offered version and answered acts on the user's choice. download streams the archive
 * into the staging folder under a size limit, downloaded checks its Ed25519 signature before
 * unpacking in the background, unpacked checks the bundle's version, and install hands the bundle
 * to the installer. Each step shows a screen through the driver and continues from the driver's
 * callback; begin, fail and end each advance token_, and every callback checks its captured token
 * with current, so a reply left over from an earlier step is ignored. Automatic checks run from a
 * Scheduler timer, and the last check time and skipped version live in UserDefaults.
 */
#include "platform/SelfUpdate.h"

#include "platform/Background.h"

#include "platform/Ed25519.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quelm {

namespace {

const QString kAutomaticChecks = QStringLiteral("updateAutomaticChecks");
const QString kLastCheck = QStringLiteral("updateLastCheck");
const QString kSkippedVersion = QStringLiteral("updateSkippedVersion");
// A feed that grows past 8 MiB while arriving is refused without waiting for the end.
constexpr qsizetype kMaxFeedBytes = 8 * 1024 * 1024;
constexpr double kTimeout = 60;
// The feed lookup ends within this, however its answer trickles in.
constexpr double kLookupDeadline = 30;

// Wraps a reply so that only its first call counts.
template <typename F>
auto once(F f) {
    // The flag is shared, so every copy of the returned lambda sees the first call; a driver that
    // answers twice acts once.
    auto used = std::make_shared<bool>(false);
    return [f = std::move(f), used](auto&&... args) {
        if (*used) return;
        *used = true;
        f(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

bool AppcastUpdater::isAllowedAddress(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    // An address needs a host and https, or plain http only when the configuration allows it.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || (config_.allowsPlainHttp && scheme == QLatin1String("http")));
}

qint64 AppcastUpdater::downloadLimit() const {
    const qint64 announced = item_ ? item_->length : 0;
    // With an announced length, the limit is that length plus a margin, capped by the maximum:
    // e.g. maximum 500 MB, announced 100 MB, margin 1 MB gives 101 MB; without one, the maximum
    // alone.
    if (announced <= 0) return config_.maxDownloadBytes;
    return std::min(config_.maxDownloadBytes, announced + config_.downloadMargin);
}

AppcastUpdater::AppcastUpdater(UpdateUserDriver& driver, UpdateFeedDelegate& feed, AppcastUpdaterConfig config)
    : driver_(driver),
      feed_(feed),
      config_(std::move(config)) {}

AppcastUpdater::~AppcastUpdater() {
    // A transfer or timer still running would otherwise reach back into a destroyed updater.
    if (transfer_) transfer_->cancel();
    if (timer_) Scheduler::shared().cancel(*timer_);
}

std::optional<QString> AppcastUpdater::start() {
    // A second start does nothing and reports no error.
    if (started_) return std::nullopt;
    // The key, version and installer are checked before started_ is set, so a failed start can be
    // retried.
    if (config_.publicKey.size() != 32)
        return QStringLiteral("the update signing key is not a valid Ed25519 public key");
    if (config_.currentVersion.isEmpty()) return QStringLiteral("the running version is unknown");
    if (!config_.installer) return QStringLiteral("there is no installer");
    started_ = true;
    // With no stored choice the user is asked first; no check is scheduled until the answer sets
    // the preference.
    if (!UserDefaults::standard().contains(kAutomaticChecks)) {
        QPointer<AppcastUpdater> self(this);
        driver_.showUpdatePermissionRequest(once([self](bool automatic, bool) {
            if (self) self->setAutomaticallyChecksForUpdates(automatic);
        }));
    } else if (automaticallyChecksForUpdates()) {
        scheduleAutomaticCheck();
    }
    return std::nullopt;
}

// Only one check runs at a time: a check or background check while one is active is ignored.
bool AppcastUpdater::canCheckForUpdates() const { return started_ && !active_; }

void AppcastUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) return;
    begin(true);
}

void AppcastUpdater::checkInBackground() {
    if (!canCheckForUpdates()) return;
    begin(false);
}

std::optional<Date> AppcastUpdater::lastUpdateCheckDate() const {
    if (auto d = UserDefaults::standard().date(kLastCheck)) return Date::fromDateTime(*d);
    return std::nullopt;
}

bool AppcastUpdater::automaticallyChecksForUpdates() const {
    return UserDefaults::standard().boolValue(kAutomaticChecks);
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool on) {
    UserDefaults::standard().set(kAutomaticChecks, on);
    // The old timer is cancelled in both cases, so turning checks on again never leaves two
    // timers.
    if (timer_) {
        Scheduler::shared().cancel(*timer_);
        timer_.reset();
    }
    if (on && started_) scheduleAutomaticCheck();
}

void AppcastUpdater::scheduleAutomaticCheck() {
    const double interval = config_.automaticCheckInterval;
    double delay = interval;
    // The delay counts from the last check, clamped to [min(60, interval), interval]: with
    // interval 86400 s, a check 86000 s ago gives 400 s, one 100000 s ago gives 60 s, none gives
    // 86400 s.
    if (auto last = lastUpdateCheckDate()) delay = interval - now().secondsSince(*last);
    delay = std::clamp(delay, std::min(60.0, interval), interval);
    QPointer<AppcastUpdater> self(this);
    timer_ = Scheduler::shared().after(delay, [self] {
        if (!self) return;
        // The timer has fired, so it is forgotten before the next one is set; each firing
        // schedules the next.
        self->timer_.reset();
        self->checkInBackground();
        self->scheduleAutomaticCheck();
    });
}

void AppcastUpdater::recordCheck() { UserDefaults::standard().set(kLastCheck, now().toDateTime()); }

void AppcastUpdater::begin(bool userInitiated) {
    active_ = true;
    userInitiated_ = userInitiated;
    // Every reply of this check captures t; a later begin, fail or end makes it stale.
    const quint64 t = ++token_;
    item_.reset();
    feedData_.clear();
    QPointer<AppcastUpdater> self(this);
    if (userInitiated) {
        driver_.showUserInitiatedUpdateCheck([self, t] {
            if (!self || !self->current(t)) return;
            self->end();
        });
        // The driver may call the cancel reply during the call itself, which ends the check and
        // advances the token.
        if (!current(t)) return;
    }
    const QUrl url(feed_.feedURLString().trimmed());
    if (!isAllowedAddress(url)) {
        fail(QStringLiteral("The update feed address is not valid."));
        return;
    }
    HttpClient& http = config_.http ? *config_.http : HttpClient::shared();
    HttpHandlers handlers;
    handlers.onData = [self, t](const QByteArray& chunk) {
        if (!self || !self->current(t)) return;
        self->feedData_ += chunk;
        // fail advances the token, so later chunks and the finish of this transfer are ignored.
        if (self->feedData_.size() > kMaxFeedBytes) self->fail(QStringLiteral("The update feed is too large."));
    };
    handlers.onFinished = [self, t, url](const std::optional<QString>& error) {
        if (!self || !self->current(t)) return;
        // The finished transfer is dropped before fail, so fail doesn't cancel it again.
        self->transfer_.reset();
        if (error)
            self->fail(QStringLiteral("The update feed couldn't be read: %1").arg(*error));
        else
            self->feedArrived(self->feedData_, url);
    };
    // However the feed trickles in, the lookup ends within its deadline.
    transfer_ = http.getWithDeadline(url, kTimeout, kLookupDeadline, {}, std::move(handlers));
}

void AppcastUpdater::feedArrived(const QByteArray& data, const QUrl& feedUrl) {
    QString error;
    const std::optional<QList<AppcastItem>> items = parseAppcast(data, feedUrl, &error);
    if (!items) {
        fail(error);
        return;
    }
    // The check time is recorded only for a feed that parsed, so a failed check keeps the next
    // automatic one on its earlier schedule.
    recordCheck();
    std::optional<AppcastItem> best;
    // Keeps the highest version above the running one: with 1.2 running and 1.1, 1.3, 1.4 offered,
    // 1.4 wins.
    for (const AppcastItem& item : *items) {
        if (compareVersions(item.version, config_.currentVersion) <= 0) continue;
        if (!best || compareVersions(item.version, best->version) > 0) best = item;
    }
    // A skipped version is hidden only from background checks; a check the user starts still
    // offers it.
    if (best && !userInitiated_ && UserDefaults::standard().string(kSkippedVersion) == best->version) best.reset();
    QPointer<AppcastUpdater> self(this);
    const quint64 t = token_;
    if (!best) {
        // A background check that finds nothing ends quietly, without a screen.
        if (!userInitiated_) {
            end();
            return;
        }
        driver_.showUpdateNotFound(QStringLiteral("You're up to date."), once([self, t] {
                                       if (self && self->current(t)) self->end();
                                   }));
        return;
    }
    item_ = best;
    UpdateItem offered{best->displayVersion, best->version, best->description, quint64(best->length)};
    driver_.showUpdateFound(offered, UpdateState{false}, once([self, t](UpdateChoice choice) {
                                if (self && self->current(t)) self->answered(choice);
                            }));
}

void AppcastUpdater::answered(UpdateChoice choice) {
    switch (choice) {
    case UpdateChoice::install: download(); return;
    case UpdateChoice::skip:
        // The version is remembered so later background checks pass over it.
        if (item_) UserDefaults::standard().set(kSkippedVersion, item_->version);
        end();
        return;
    case UpdateChoice::dismiss: end(); return;
    }
}

void AppcastUpdater::download() {
    if (!item_) return;
    // An item without a signature is refused before anything is downloaded.
    if (item_->signature.isEmpty()) {
        fail(QStringLiteral("The update %1 is not signed: it was not installed.").arg(item_->displayVersion));
        return;
    }
    if (!isAllowedAddress(item_->url)) {
        fail(QStringLiteral("The update's address is not secure: it was not downloaded."));
        return;
    }
    const quint64 t = token_;
    QPointer<AppcastUpdater> self(this);
    driver_.showDownloadInitiated([self, t] {
        if (self && self->current(t)) self->end();
    });
    // As in begin, the driver may cancel during the call.
    if (!current(t)) return;
    Files::makeFolder(config_.stagingFolder);
    archivePath_ = config_.stagingFolder + QStringLiteral("/update.archive");
    // A previous archive is removed so the file starts empty and the size check counts only this
    // download.
    QFile::remove(archivePath_);
    auto file = std::make_shared<QFile>(archivePath_);
    if (!file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("The update couldn't be saved: %1").arg(file->errorString()));
        return;
    }
    HttpClient& http = config_.http ? *config_.http : HttpClient::shared();
    HttpHandlers handlers;
    const qint64 limit = downloadLimit();
    auto tooLarge = [self] {
        self->fail(QStringLiteral("The update is larger than announced: it was not downloaded."));
    };
    // A Content-Length above the limit stops the download before any data is written; an unknown
    // length is left to the per-chunk check.
    handlers.onResponse = [self, t, limit, tooLarge](int, qint64 length) {
        if (!self || !self->current(t) || length <= 0) return;
        if (length > limit) {
            tooLarge();
            return;
        }
        self->driver_.showDownloadDidReceiveExpectedContentLength(quint64(length));
    };
    handlers.onData = [self, t, file, limit, tooLarge](const QByteArray& chunk) {
        if (!self || !self->current(t)) return;
        // Bytes already written plus this chunk are checked, so the file never grows past the
        // limit.
        if (file->size() + chunk.size() > limit) {
            tooLarge();
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            self->fail(QStringLiteral("The update couldn't be saved: %1").arg(file->errorString()));
            return;
        }
        self->driver_.showDownloadDidReceiveData(quint64(chunk.size()));
    };
    handlers.onFinished = [self, t, file](const std::optional<QString>& error) {
        // The file is closed even for a stale transfer, so its descriptor is released.
        file->close();
        if (!self || !self->current(t)) return;
        self->transfer_.reset();
        if (error)
            self->fail(QStringLiteral("The update couldn't be downloaded: %1").arg(*error));
        else
            self->downloaded();
    };
    transfer_ = http.get(item_->url, kTimeout, std::move(handlers));
}

void AppcastUpdater::downloaded() {
    // The signature is checked before anything of the archive is read or unpacked.
    bool valid = false;
    {
        QFile file(archivePath_);
        if (file.open(QIODevice::ReadOnly)) {
            // An empty file can't be mapped, so its signature is verified over empty data; a
            // failed map leaves the archive invalid.
            if (file.size() == 0) {
                valid = Ed25519::verify(QByteArray(), item_->signature, config_.publicKey);
            } else if (uchar* data = file.map(0, file.size())) {
                valid = Ed25519::verify(data, file.size(), item_->signature, config_.publicKey);
                file.unmap(data);
            }
        }
    }
    if (!valid) {
        fail(QStringLiteral("The update's signature is not valid: it was not installed."));
        return;
    }
    driver_.showDownloadDidStartExtractingUpdate();
    unpackFolder_ = config_.stagingFolder + QStringLiteral("/unpacked");
    // Files of an earlier unpack are removed so only this archive's content is found.
    QDir(unpackFolder_).removeRecursively();
    const quint64 t = token_;
    // The updater is the context: a result for an updater that is gone is dropped.
    runInBackground(
        this, [archive = archivePath_, folder = unpackFolder_] { return unpackArchive(archive, folder); },
        [this, t](const std::optional<QString>& error) {
            // An unpack that ends after a cancel or failure has a stale token and is dropped.
            if (current(t)) unpacked(error);
        });
}

void AppcastUpdater::unpacked(const std::optional<QString>& error) {
    if (error) {
        fail(QStringLiteral("The update couldn't be unpacked: %1").arg(*error));
        return;
    }
    driver_.showExtractionReceivedProgress(1.0);
    std::optional<QString> bundleVersion;
    // The first .app folder with a readable Info.plist and a version is taken; CFBundleVersion is
    // preferred over CFBundleShortVersionString.
    const QStringList apps =
        QDir(unpackFolder_).entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& app : apps) {
        const auto info =
            Plist::readFile(unpackFolder_ + QLatin1Char('/') + app + QStringLiteral("/Contents/Info.plist"));
        if (!info) continue;
        const QVariantMap map = info->toMap();
        QString version = map.value(QStringLiteral("CFBundleVersion")).toString();
        if (version.isEmpty()) version = map.value(QStringLiteral("CFBundleShortVersionString")).toString();
        if (version.isEmpty()) continue;
        bundleVersion = version;
        bundlePath_ = unpackFolder_ + QLatin1Char('/') + app;
        break;
    }
    if (!bundleVersion) {
        fail(QStringLiteral("The update holds no application."));
        return;
    }
    // The bundle must be newer than the running version and equal to the offered one; either
    // mismatch stops the install.
    if (compareVersions(*bundleVersion, config_.currentVersion) <= 0) {
        fail(QStringLiteral("The update holds version %1, not newer than this one (%2): it was not installed.")
                 .arg(*bundleVersion, config_.currentVersion));
        return;
    }
    if (compareVersions(*bundleVersion, item_->version) != 0) {
        fail(QStringLiteral("The update holds version %1 instead of the offered %2: it was not installed.")
                 .arg(*bundleVersion, item_->version));
        return;
    }
    const quint64 t = token_;
    QPointer<AppcastUpdater> self(this);
    driver_.showReadyToInstallAndRelaunch(once([self, t](UpdateChoice choice) {
        if (self && self->current(t)) self->install(choice);
    }));
}

void AppcastUpdater::install(UpdateChoice choice) {
    // Any answer other than install ends the check and removes the downloaded files.
    if (choice != UpdateChoice::install) {
        end();
        return;
    }
    driver_.showInstallingUpdate(false, [] {});
    // The installer's message is shown as is; on success the driver is told the update is
    // installed and will relaunch.
    if (const std::optional<QString> error = config_.installer->install(bundlePath_)) {
        fail(*error);
        return;
    }
    const quint64 t = token_;
    QPointer<AppcastUpdater> self(this);
    driver_.showUpdateInstalledAndRelaunched(true, once([self, t] {
                                                 if (self && self->current(t)) self->end();
                                             }));
}

void AppcastUpdater::fail(const QString& message) {
    if (transfer_) {
        transfer_->cancel();
        transfer_.reset();
    }
    // The check stays active while the error shows; end runs when the user dismisses it.
    const quint64 t = ++token_; // nothing of the failed step may act any more
    QPointer<AppcastUpdater> self(this);
    driver_.showUpdaterError(message, once([self, t] {
                                 if (self && self->current(t)) self->end();
                             }));
}

void AppcastUpdater::end() {
    // Guards against a second end, for example a stale dismissal after a new check began.
    if (!active_) return;
    active_ = false;
    // Advancing the token makes any reply still pending from this check inert.
    ++token_;
    if (transfer_) {
        transfer_->cancel();
        transfer_.reset();
    }
    // The archive and unpacked folder are removed on every ending, including after a successful
    // install.
    if (!archivePath_.isEmpty()) QFile::remove(archivePath_);
    if (!unpackFolder_.isEmpty()) QDir(unpackFolder_).removeRecursively();
    item_.reset();
    driver_.dismissUpdateInstallation();
}

} // namespace quelm
