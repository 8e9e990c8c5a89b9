#pragma once

#include "library/GameEntry.h"
#include "media/Thumbnails.h"
#include "platform/Background.h"
#include "platform/Date.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <functional>
#include <optional>

namespace quelm {

// One screenshot file of the screenshots folder.
struct Screenshot {
    QUrl url; // the image file
    QString title; // the game-title part of the file name, or the whole base name without a readable date
    Date date; // the capture time from the name, else the file's birth time, else the distant past

    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

size_t qHash(const Screenshot& shot, size_t seed = 0);

// The screenshots of one file-name title, matched to a library game when one has that title.
struct ScreenshotGroup {
    QString id; // the file-name title shared by every shot
    QString title; // the matched game's own title, else id
    std::optional<GameEntry> game; // the first library game whose file-name title is id
    QList<Screenshot> shots; // newest first
};

// The title part of a screenshot's file name: every "/" and then every ":" made "-", a leading "."
// made "-" (a hidden file would never be listed), and cut on a character boundary so that the whole
// name, " yyyy-MM-dd HH.mm.ss.heic" included, stays within the file system's 255 bytes. The capture,
// the grouping and the problem report all use it, so a shot keeps its game.
QString fileSafeTitle(const QString& title);

// "1 screenshot", else "%ld screenshots", in the interface language: a count of screenshots as the
// screens show it.
QString screenshotCountText(qsizetype count);

// The name a capture of `title` at `time` gets: fileSafeTitle, one space, the local time as
// "yyyy-MM-dd HH.mm.ss" (Gregorian, ASCII digits), then "." and the extension.
QString screenshotFileName(const QString& title, const QDateTime& time,
                           const QString& extension = QStringLiteral("png"));

// Every screenshot in Pictures → Quelm, newest first, with the game title and time read back from each
// file name. Main thread only; the folder is listed in the background and the newest listing is handed
// back here. The folder is the data: the store writes nothing of its own.
class ScreenshotStore : public QObject {
    Q_OBJECT
public:
    // Longest a file name may be, in bytes of UTF-8 (the file systems' limit).
    static constexpr int kMaxFileNameBytes = 255;

    explicit ScreenshotStore(QObject* parent = nullptr);
    ~ScreenshotStore() override;

    // "Pictures/Quelm" under the home folder. The store never creates it.
    static QString folder();

    // Published.
    const QList<Screenshot>& all() const { return all_; }
    // The decoded screenshots the screens draw; emptied by every delete.
    ThumbnailCache& thumbnails() { return thumbnails_; }
    bool loaded() const { return loaded_; }

    // Lists the folder in the background and returns at once. Only the newest reload's listing is
    // published (a slower, older one is dropped), without the files deleted after that reload began.
    void reload();

    // The screenshots grouped by file-name title and matched to `games` (the library's games in
    // library order), groups with the newest shots first. Titles that are canonically equivalent
    // (a composed and a decomposed accent) are one title. Worked out afresh on every call, from the
    // grouping by title made with the listing.
    QList<ScreenshotGroup> groups(const QList<GameEntry>& games) const;

    // Moves the file to the desktop's Trash in the background. On success the shot leaves `all` and
    // the whole thumbnail cache is emptied. `done` gets the answer on the main thread, unless
    // `context` is gone by then; the store's own update happens either way.
    void deleteShot(const QUrl& url, QObject* context, std::function<void(bool)> done);

    // The screenshots of one canonical title, in listing order.
    struct TitleGroup {
        QString title; // the title of its newest shot, as written
        QList<Screenshot> shots;
    };
    // A listing ready to publish: the screenshots and, made with them, their groups by title in the
    // order of first appearance.
    struct Listing {
        QList<Screenshot> shots;
        QList<TitleGroup> byTitle;
    };
    // scan() and the grouping, for any thread.
    static Listing listing(const QString& folder);
    static QList<TitleGroup> groupByTitle(const QList<Screenshot>& shots);
    // Publishes a listing (reload's hand-back; main thread): `all` and, the first time, `loaded`; the
    // pictures that failed to decode are tried again.
    void publish(Listing listing);

    // The listing, for any thread: direct entries of `folder` only, hidden ones skipped, "png", "jpg",
    // "jpeg" and "heic" in any case, regular files only (or links to them), names that are valid UTF-8
    // only, newest first, equal dates in file-name order. A folder that cannot be listed gives an empty
    // list.
    static QList<Screenshot> scan(const QString& folder);

    // Reads the title and the capture time back from a file name. A base name of at least 21
    // characters whose last 19 are a time "yyyy-MM-dd HH.mm.ss" (strictly, local time) gives the title
    // without its last 20 characters; otherwise the whole base name, dated by `creation` (called only
    // then), else the distant past.
    // `zone` is the local time zone (one for a whole listing; the system's when not given).
    static Screenshot parseFile(const QString& path, const std::function<std::optional<Date>()>& creation = {},
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The capture time in a base name's last 19 characters, when they are one.
    static std::optional<Date> parseCaptureTime(QStringView text, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The file's birth time where the file system keeps one.
    static std::optional<Date> birthTime(const QString& path);

Q_SIGNALS:
    void allChanged();
    void loadedChanged();

private:
    // Takes a deleted file out of the published listing; true when it was there.
    bool forget(const QUrl& url);

    QList<Screenshot> all_;
    bool loaded_ = false;
    BackgroundToken listing_;
    // Files deleted since the newest reload began; its listing may still hold them.
    QSet<QUrl> deletedSinceReload_;
    QList<TitleGroup> titleGroups_;
    ThumbnailCache thumbnails_;
};

} // namespace quelm
