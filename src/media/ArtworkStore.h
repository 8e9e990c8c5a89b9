#pragma once

#include "library/Console.h"
#include "library/GameEntry.h"
#include "media/Boxart.h"
#include "platform/Background.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quelm {

class HttpCall;

// A user cover waiting to be framed by the crop sheet.
struct CropRequest {
    QUuid id; // new for every request, so that each one presents the sheet anew
    GameEntry game; // the game as it was when the request was made
    QImage image; // the picture the sheet shows
    QImage cg; // the picture that is cropped (the same pixels)
};

// Every game's cover and every console's logo. Pictures are found lazily, once per run, from the
// user's own files, the caches under the support folder, application bundles and the libretro
// repositories (box art matched by name); downloads and the user's choices are kept as files under the
// support folder. Lives on the main thread; downloads and decoding run in the background and hand their
// result back here. Each game and console carries a generation that the user's own operations (a
// chosen, framed or reset cover; a chosen or reset logo) bump: a lookup that ends after that belongs to
// an older generation and is dropped, so it can never replace the user's choice.
class ArtworkStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kCoverLimit = 200;
    // The covers kept also stay within this many bytes of pixels (about 27 covers of 480 x 640), the
    // least recently used going first; a cover some view has in sight (asked for by loadCover and not
    // yet let go by cancelCover) is never dropped for the budget, only for the count.
    static constexpr qint64 kCoverBudgetBytes = 32LL * 1024 * 1024;
    static constexpr double kListFreshSeconds = 604800; // 7 days
    static constexpr double kRequestTimeoutSeconds = 20;
    static constexpr int kLogoMaxPixels = 1024;

    // Settings keys of the two hosts (values are "scheme://host[:port]").
    static constexpr const char* kAPIHostKey = "githubAPIHost";
    static constexpr const char* kRawHostKey = "githubRawHost";
    static constexpr const char* kDefaultAPIHost = "https://api.github.com";
    static constexpr const char* kDefaultRawHost = "https://raw.githubusercontent.com";

    explicit ArtworkStore(QObject* parent = nullptr);
    ~ArtworkStore() override;

    // Published fields.
    const QHash<QString, QImage>& consoleImages() const { return consoleImages_; }
    const QHash<QUuid, QImage>& covers() const { return covers_; }
    const QSet<QUuid>& squareCovers() const { return squareCovers_; }
    const std::optional<CropRequest>& cropRequest() const { return cropRequest_; }
    // The crop sheet clears the request when it closes.
    void setCropRequest(std::optional<CropRequest> request);

    // --- Covers ---------------------------------------------------------------------------------
    // Looks the game's cover up unless it is in memory (then it becomes the most recently used) or was
    // already looked for in this run: user cover file, box-art file, application icon, box art. The
    // cover is in sight until cancelCover.
    void loadCover(const GameEntry& game);
    // The game's tile went out of sight: a lookup still running is stopped (its download aborted) and
    // forgotten, so that the next loadCover tries again.
    void cancelCover(const QUuid& gameID);
    // Publishes a cover and keeps at most 200 within the byte budget, dropping the least recently used.
    void storeCover(const QImage& image, const QUuid& gameID);
    void touchCover(const QUuid& gameID);
    bool isLookingUp(const QUuid& gameID) const { return coverLookups_.contains(gameID); }
    bool hasTriedCover(const QUuid& gameID) const { return triedCovers_.contains(gameID); }
    bool isCoverInSight(const QUuid& gameID) const { return coversInSight_.contains(gameID); }
    const QList<QUuid>& coverOrder() const { return coverOrder_; }
    qint64 coverBytes() const { return coverBytes_; }

    // --- Box-art lists ----------------------------------------------------------------------------
    using ListDone = std::function<void(const std::optional<QStringList>&)>;
    // A list with the match index made from it.
    struct LoadedList {
        std::optional<QStringList> names;
        std::shared_ptr<const BoxartIndex> index;
    };
    // A repository's box-art file names: from memory, else a list file younger than 7 days, else two
    // requests to the REST API (shared by every caller asking while they run). Reading, decoding and
    // indexing the list run off the main thread. `done` runs on the main thread, before this returns
    // when the list is in memory.
    void boxartList(const QString& repository, ListDone done);
    // The list held in memory for a repository, if any.
    std::optional<QStringList> cachedBoxartList(const QString& repository) const;

    // --- Logos ------------------------------------------------------------------------------------
    void loadConsoleImage(const Console& console);
    bool isLookingUpLogo(const QString& consoleID) const { return logoLookups_.contains(consoleID); }
    bool hasTriedLogo(const QString& consoleID) const { return triedConsoles_.contains(consoleID); }
    // Makes a picture file the console's own logo (PNG under "logos"), decoded and encoded off the main
    // thread. `done` gets false, nothing having changed, when the file is not a picture.
    void setCustomLogo(const QString& imageFile, const Console& console, std::function<void(bool)> done = {});
    // Drops the user's logo and looks the logo up again.
    void resetLogo(const Console& console);
    bool hasCustomLogo(const Console& console) const;
    // The open panel's message for choosing a logo (the panel itself belongs to the views).
    static QString chooseLogoMessage(const Console& console);

    // --- User covers, crop and tint -----------------------------------------------------------
    static QString chooseCoverMessage(const GameEntry& game);
    // The picture work below runs off the main thread; `done` (optional) gets the outcome on it.
    // Saves the picture as the cover source and asks for it to be framed. False when it is not a picture.
    void startCoverCrop(const QString& imageFile, const GameEntry& game, std::function<void(bool)> done = {});
    // Asks for the saved cover source to be framed again. False when there is none.
    void reframeCover(const GameEntry& game, std::function<void(bool)> done = {});
    // Makes the framed picture the game's user cover and shows it. False when it cannot be encoded.
    void applyCrop(const QImage& cropped, const QUuid& gameID, std::function<void(bool)> done = {});
    // Forgets every cover of the game (files, memory, tint, attempt mark) and looks it up again.
    void resetCover(const GameEntry& game);
    static bool hasUserCover(const QUuid& gameID);
    // The tint of the game's cover in memory, computed once per cover.
    std::optional<QColor> tint(const QUuid& gameID);

    // --- Files and network -----------------------------------------------------------------------
    static QString supportFolderPath();
    // The support folder joined with `relative`, created once per run when missing (errors ignored).
    static QString supportSubfolder(const QString& relative);
    static QString userCoverPath(const QUuid& gameID); // covers/<UUID>.png
    static QString coverSourcePath(const QUuid& gameID); // covers/<UUID>-source.png
    static QString boxartFilePath(const QUuid& gameID); // cache/covers/<UUID>.png
    static QString listFilePath(const QString& repository); // cache/lists/<repository>.json
    static QString userLogoPath(const QString& consoleID); // logos/<id>.png
    static QString downloadedLogoPath(const QString& consoleID); // cache/systems/<id>.png
    static QString apiHost();
    static QString rawHost();
    // The box-art download address of a file name of a repository; invalid when it does not form one.
    static QUrl boxartURL(const QString& repository, const QString& fileName);
    static QUrl logoURL(const QString& name);

    // A picture decoded off the main thread at most 640 pixels on its longest side; `done` runs on the
    // main thread (not at all once the store is gone).
    void thumbnailFromData(const QByteArray& bytes, std::function<void(std::optional<QImage>)> done);

    // A GET with a 20 s time-out and "User-Agent: Quelm"; `done` gets the body of a status-200 answer,
    // nothing for anything else. The call can be cancelled (then `done` is not called).
    std::shared_ptr<HttpCall> fetchData(const QUrl& url, std::function<void(std::optional<QByteArray>)> done);

Q_SIGNALS:
    void consoleImagesChanged();
    void coversChanged();
    void squareCoversChanged();
    void cropRequestChanged();
    // A cover or logo lookup ended (with or without a picture, or dropped as stale).
    void coverLookupFinished(const QUuid& gameID);
    void logoLookupFinished(const QString& consoleID);

private:
    struct Lookup {
        quint64 generation = 0;
        std::shared_ptr<HttpCall> call;
    };
    bool coverCurrent(const QUuid& id, quint64 generation) const { return coverGeneration_.value(id) == generation; }
    bool logoCurrent(const QString& id, quint64 generation) const { return consoleGeneration_.value(id) == generation; }
    void bumpCover(const QUuid& id);
    void bumpLogo(const QString& id);
    void finishCover(const QUuid& id, quint64 generation);
    void finishLogo(const QString& id, quint64 generation);
    void coverFromApplication(const GameEntry& game, quint64 generation);
    void coverFromBoxart(const GameEntry& game, quint64 generation);
    void downloadBoxart(const GameEntry& game, quint64 generation, const QString& repository);
    void logoFromName(const Console& console, quint64 generation, const QStringList& names, int index);
    void fetchBoxartList(const QString& repository);
    void finishBoxartList(const QString& repository, LoadedList loaded);
    std::shared_ptr<const BoxartIndex> boxartIndex(const QString& repository);
    void decodeInBackground(std::function<std::optional<QImage>()> job,
                            std::function<void(std::optional<QImage>)> then);
    void setLookupCall(const QUuid& id, quint64 generation, std::shared_ptr<HttpCall> call);
    // The hand-back of a picture to frame: the crop request, then `done` with the outcome.
    std::function<void(std::optional<QImage>)> askToFrame(const GameEntry& game, std::function<void(bool)> done);

    // Published.
    QHash<QString, QImage> consoleImages_;
    QHash<QUuid, QImage> covers_;
    QSet<QUuid> squareCovers_;
    std::optional<CropRequest> cropRequest_;
    // Private.
    QSet<QString> triedConsoles_;
    QSet<QUuid> triedCovers_;
    QSet<QUuid> coversInSight_;
    QList<QUuid> coverOrder_;
    qint64 coverBytes_ = 0;
    QHash<QString, QStringList> boxartLists_;
    QHash<QUuid, QColor> tintCache_;

    QHash<QString, std::shared_ptr<const BoxartIndex>> boxartIndexes_;
    QHash<QString, std::vector<ListDone>> listWaiters_;
    QHash<QUuid, quint64> coverGeneration_;
    QHash<QString, quint64> consoleGeneration_;
    QHash<QUuid, Lookup> coverLookups_;
    QHash<QString, quint64> logoLookups_;
    // The picture work the user asks for (logos, cover sources, crops), in order. Last: joined first.
    SerialWorker imageWorker_;
};

} // namespace quelm
