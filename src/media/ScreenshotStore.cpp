/*
 * Reads the screenshots folder into a list of shots and title groups, keeps the published copy on
 * the main thread, and names new captures so they can be read back. scan picks the folder's
 * picture files, parseFile takes each name's title and capture time (else the file's birth time),
 * and the shots are sorted newest first; listing adds groupByTitle. reload runs listing in the
 * background and publish swaps the result in, then drops, through forget, any file trashed since
 * that reload began. deleteShot trashes in the background and forgets the shot the same way.
 * groups matches title groups to library games through the same fileSafeTitle that names captures.
 */
#include "media/ScreenshotStore.h"

#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"
#include "platform/Trash.h"
#include "platform/Unawaited.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quelm {

namespace {

// " yyyy-MM-dd HH.mm.ss.heic": the longest end a capture's name gets.
constexpr int kNameEndBytes = 25;
// The length of "yyyy-MM-dd HH.mm.ss": 4 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2 = 19.
constexpr int kTimeLength = 19;

// Composed and decomposed accents give the same NFC text, so either spelling finds the same hash
// key.
QString canonical(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

bool isScreenshotExtension(QStringView extension) {
    for (const char* known : {"png", "jpg", "jpeg", "heic"})
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The text cut at the last character boundary that keeps it within `maxBytes` of UTF-8.
QString cutToBytes(const QString& text, int maxBytes) {
    // Already short enough: returned untouched, and no boundary walk is needed.
    if (text.toUtf8().size() <= maxBytes) return text;
    // Whole graphemes are kept or dropped, so an accent is never split from its letter. For
    // example, "abé" with a 2-byte "é" and maxBytes 3 sums 1, 2, then 4, which is over, and keeps
    // "ab".
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    // toNextBoundary gives -1 past the last boundary, which ends the loop.
    for (qsizetype end = boundaries.toNextBoundary(); end > 0; end = boundaries.toNextBoundary()) {
        bytes += QStringView(text).mid(kept, end - kept).toUtf8().size();
        if (bytes > maxBytes) break;
        kept = end;
    }
    return text.left(kept);
}

// -1 for a non-digit, which every range check in parseCaptureTime rejects.
int twoDigits(QStringView text, int at) {
    const QChar a = text[at], b = text[at + 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return -1;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

} // namespace

// Combines the url, the title and the date's seconds: the same fields the defaulted == compares.
size_t qHash(const Screenshot& shot, size_t seed) {
    return qHashMulti(seed, shot.url, shot.title, shot.date.secondsSinceReference);
}

QString screenshotCountText(qsizetype count) {
    if (count == 1) return localized(QStringLiteral("1 screenshot"));
    return format(localizedCount(QStringLiteral("%ld screenshots"), count), count);
}

// The leading "." test runs after the replacements. The title may take 255 − 25 = 230 bytes,
// leaving room for the longest time and extension.
QString fileSafeTitle(const QString& title) {
    QString safe = title;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    safe.replace(QLatin1Char(':'), QLatin1Char('-'));
    if (safe.startsWith(QLatin1Char('.'))) safe[0] = QLatin1Char('-');
    return cutToBytes(safe, ScreenshotStore::kMaxFileNameBytes - kNameEndBytes);
}

QString screenshotFileName(const QString& title, const QDateTime& time, const QString& extension) {
    // Local time, which parseCaptureTime reads back in the system zone during a scan.
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const QString stamp = QString::asprintf("%04d-%02d-%02d %02d.%02d.%02d", d.year(), d.month(), d.day(), t.hour(),
                                            t.minute(), t.second());
    return fileSafeTitle(title) + QLatin1Char(' ') + stamp + QLatin1Char('.') + extension;
}

ScreenshotStore::ScreenshotStore(QObject* parent)
    : QObject(parent) {}
ScreenshotStore::~ScreenshotStore() = default;

QString ScreenshotStore::folder() { return Files::picturesFolder() + QStringLiteral("/Quelm"); }

// Every separator sits at a fixed place, and each field has its own range. A day the month lacks,
// such as day 30 in month 2, fails QDate::isValid, and a moment the zone cannot give fails
// QDateTime::isValid.
std::optional<Date> ScreenshotStore::parseCaptureTime(QStringView text, const QTimeZone& zone) {
    if (text.size() != kTimeLength) return std::nullopt;
    for (int i = 0; i < 4; ++i)
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u'.' || text[16] != u'.')
        return std::nullopt;
    const int year = text.left(4).toInt();
    const int month = twoDigits(text, 5), day = twoDigits(text, 8);
    const int hour = twoDigits(text, 11), minute = twoDigits(text, 14), second = twoDigits(text, 17);
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    const QDateTime moment(date, QTime(hour, minute, second), zone);
    if (!moment.isValid()) return std::nullopt;
    return Date::fromDateTime(moment);
}

// statx can succeed without a birth time when the file system keeps none; the mask bit tells
// whether stx_btime was filled in.
std::optional<Date> ScreenshotStore::birthTime(const QString& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &info) != 0) return std::nullopt;
    if (!(info.stx_mask & STATX_BTIME)) return std::nullopt;
    // Seconds and nanoseconds are joined into one fractional second count.
    return Date::fromUnixSeconds(double(info.stx_btime.tv_sec) + double(info.stx_btime.tv_nsec) / 1e9);
}

Screenshot ScreenshotStore::parseFile(const QString& path, const std::function<std::optional<Date>()>& creation,
                                      const QTimeZone& zone) {
    Screenshot shot;
    shot.url = QUrl::fromLocalFile(path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(path).mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".png" whole rather than leaving an empty base.
    const QString base = (dot > 0 ? name.left(dot) : name).toString();

    // Walk back over the last 20 user-perceived characters; the title is what stays before them.
    if (base.size() >= kTimeLength + 2) {
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, base);
        boundaries.toEnd();
        qsizetype timeStart = -1;
        qsizetype titleEnd = -1;
        for (int step = 1; step <= kTimeLength + 1; ++step) {
            const qsizetype at = boundaries.toPreviousBoundary();
            // Reaching the start first leaves titleEnd at -1, so there is no title to keep and the
            // whole base name is used.
            if (at <= 0) break;
            if (step == kTimeLength) timeStart = at;
            if (step == kTimeLength + 1) titleEnd = at;
        }
        if (titleEnd > 0) {
            if (const auto date = parseCaptureTime(QStringView(base).mid(timeStart), zone)) {
                shot.title = base.left(titleEnd);
                shot.date = *date;
                return shot;
            }
        }
    }
    shot.title = base;
    // creation runs only here, so a scan calls statx only for files whose name carries no time.
    const std::optional<Date> created = creation ? creation() : std::nullopt;
    shot.date = created.value_or(Date::distantPast());
    return shot;
}

QList<Screenshot> ScreenshotStore::scan(const QString& folder) {
    QStringList names;
    // A folder that cannot be opened leaves names empty, and the scan returns no shots.
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        const int dirFd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            // Skips ".", "..", and hidden files.
            if (entry->d_name[0] == '.') continue;
            const QByteArray raw(entry->d_name);
            const QString name = QFile::decodeName(raw);
            // A name that does not come back to the same bytes (not valid UTF-8) could be neither shown
            // nor opened nor deleted: it is left out.
            if (QFile::encodeName(name) != raw) continue;
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot <= 0 || !isScreenshotExtension(QStringView(name).mid(dot + 1))) continue;
            // Pictures are files: a folder, a FIFO, a device or a link to anything but a file is none.
            struct stat st {};
            // Flags 0 make fstatat follow links, so a link to a regular file is kept.
            if (::fstatat(dirFd, raw.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
            names.append(name);
        }
        ::closedir(dir);
    }
    // The listing's own order is the file system's; name order makes it the same everywhere.
    std::sort(names.begin(), names.end());
    QList<Screenshot> shots;
    shots.reserve(names.size());
    const QString prefix = folder + QLatin1Char('/');
    const QTimeZone zone = QTimeZone::systemTimeZone(); // one for the whole listing
    for (const QString& name : names) {
        const QString path = prefix + name;
        shots.append(parseFile(
            path, [&path] { return birthTime(path); }, zone));
    }
    // Newest first, which groupByTitle relies on to make each group's first shot its newest.
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.date > b.date; });
    return shots;
}

ScreenshotStore::Listing ScreenshotStore::listing(const QString& folder) {
    Listing result;
    result.shots = scan(folder);
    // Grouping the already sorted shots orders the groups by their newest shot.
    result.byTitle = groupByTitle(result.shots);
    return result;
}

// A group's title is the spelling of its first shot, the newest one; later shots with an
// equivalent spelling join it under that title.
QList<ScreenshotStore::TitleGroup> ScreenshotStore::groupByTitle(const QList<Screenshot>& shots) {
    QList<TitleGroup> groups;
    QHash<QString, qsizetype> index;
    for (const Screenshot& shot : shots) {
        const QString key = canonical(shot.title);
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, groups.size());
            groups.append({shot.title, {}});
        }
        groups[*found].shots.append(shot);
    }
    return groups;
}

void ScreenshotStore::reload() {
    // Cleared first: files deleted before this reload began are already gone from its listing.
    deletedSinceReload_.clear();
    // A folder on a stalled network disk never keeps the program from quitting.
    runInBackgroundUnawaited(
        this, listing_, listing_.next(), [folder = folder()] { return listing(folder); },
        [this](Listing result) { publish(std::move(result)); });
}

void ScreenshotStore::publish(Listing result) {
    // A folder listed anew may hold a damaged picture mended (under the same name): it is tried again.
    thumbnails_.forgetFailures();
    all_ = std::move(result.shots);
    titleGroups_ = std::move(result.byTitle);
    // The background listing may have been made before these files were trashed, so they are
    // removed again here.
    for (const QUrl& url : std::as_const(deletedSinceReload_)) forget(url);
    Q_EMIT allChanged();
    // loadedChanged fires once, on the first publish.
    if (!loaded_) {
        loaded_ = true;
        Q_EMIT loadedChanged();
    }
}

bool ScreenshotStore::forget(const QUrl& url) {
    const auto shot = std::find_if(all_.cbegin(), all_.cend(), [&url](const Screenshot& s) { return s.url == url; });
    if (shot == all_.cend()) return false;
    // The title is read before the shot is removed, because removal would leave the iterator
    // pointing at a removed element.
    const QString key = canonical(shot->title);
    all_.removeIf([&url](const Screenshot& s) { return s.url == url; });
    for (qsizetype i = 0; i < titleGroups_.size(); ++i) {
        if (canonical(titleGroups_[i].title) != key) continue;
        titleGroups_[i].shots.removeIf([&url](const Screenshot& s) { return s.url == url; });
        // An emptied group goes. Otherwise it takes the title of its first remaining shot, the
        // newest one, keeping the TitleGroup rule.
        if (titleGroups_[i].shots.isEmpty())
            titleGroups_.removeAt(i);
        else
            titleGroups_[i].title = titleGroups_[i].shots.first().title;
        // Only one group can hold a canonical key, so the search stops there.
        break;
    }
    return true;
}

QList<ScreenshotGroup> ScreenshotStore::groups(const QList<GameEntry>& games) const {
    QHash<QString, qsizetype> gameByTitle;
    gameByTitle.reserve(games.size());
    // Walked backwards, so that of games sharing a file-name title the first one stays.
    for (qsizetype i = games.size() - 1; i >= 0; --i)
        gameByTitle.insert(canonical(fileSafeTitle(games[i].title.toString())), i);

    QList<ScreenshotGroup> result;
    result.reserve(titleGroups_.size());
    for (const TitleGroup& collected : titleGroups_) {
        ScreenshotGroup group;
        group.id = collected.title;
        group.shots = collected.shots;
        // Games are keyed by the file-safe form of their title, the same text a capture puts in
        // the name, so a title with "/" or ":" still finds its screenshots.
        const auto found = gameByTitle.constFind(canonical(collected.title));
        if (found != gameByTitle.cend()) {
            group.game = games[*found];
            group.title = group.game->title.toString();
        } else {
            group.title = collected.title;
        }
        result.append(std::move(group));
    }
    const auto newest = [](const ScreenshotGroup& g) {
        // A group with no shots counts as distant past.
        return g.shots.isEmpty() ? Date::distantPast() : g.shots.first().date;
    };
    const auto newer = [&](const ScreenshotGroup& a, const ScreenshotGroup& b) { return newest(a) > newest(b); };
    // Groups made in listing order already come newest first; sort only what is not.
    if (!std::is_sorted(result.cbegin(), result.cend(), newer)) std::stable_sort(result.begin(), result.end(), newer);
    return result;
}

void ScreenshotStore::deleteShot(const QUrl& url, QObject* context, std::function<void(bool)> done) {
    QPointer<QObject> caller(context);
    runInBackground(
        this, [path = url.toLocalFile()] { return !path.isEmpty() && Trash::moveToTrash(path).has_value(); },
        [this, url, caller, done = std::move(done)](bool moved) {
            if (moved) {
                // Recorded so that a reload already running does not publish the file again.
                deletedSinceReload_.insert(url);
                // Clearing also raises the cache's generation, so decodes already under way are
                // not stored.
                thumbnails_.clear();
                if (forget(url)) Q_EMIT allChanged();
            }
            // done is skipped when the caller is gone or when no callback was given; the store's
            // update above happens either way.
            if (caller && done) done(moved);
        });
}

} // namespace quelm
