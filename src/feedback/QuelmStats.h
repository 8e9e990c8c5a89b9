#pragma once

#include "library/GameEntry.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace quelm {

class LibraryStore;

// The facts about this machine and installation that the daily statistics carry beside the library.
struct StatsFacts {
    QString id; // the install identity
    QString version; // "?" when unknown
    QString build; // "?" when unknown
    QString macOS; // the system's version, three numbers
    QString mac; // the machine's model, "Mac" when unknown
    QString chip; // the processor, "?" when unknown
    qint64 cpuCores = 0; // physical cores
    qint64 perfCores = 0; // a hybrid processor's performance cores (0 without)
    qint64 effCores = 0; // its efficiency cores (0 without)
    std::optional<QString> gpu; // the graphics processor as the problem report names it; none when unknown
    std::optional<qint64> gpuCores; // none when unknown (always, on this system): left out, never a false 0
    QString screen; // the main screen in pixels, "<width>x<height>"; empty without a screen
    qint64 diskFreeGB = 0; // free space of the home folder's volume, in units of 10^9 bytes
    QString arch; // the architecture the program was built for
    qint64 ramGB = 0; // physical memory in whole gibibytes
    qint64 displays = 0;
    QString language; // the interface language's raw value
    QString controller; // the first connected controller's vendor name, empty without one
    qint64 bigPicture = 0; // the "statsBigPicture" count

    // Read from the system and the settings now (may make the install identity).
    static StatsFacts current();
};

// The physical cores of a processor from its CPU topology: the distinct (package, core) pairs of the
// logical CPUs. `cpus` are the logical CPUs' sysfs folders; for a hybrid processor, `subset` limits the
// count to the CPUs listed in a "cpus" range text such as "0-7,16".
qint64 physicalCoreCount(const QString& cpuRoot, const std::optional<QString>& subset = std::nullopt);
// The logical CPU numbers of a range text ("0-3,8,10-11").
QList<int> cpuRange(const QString& text);

// The once-a-day anonymous statistics: when to send, the document, and the upload to the statistics
// service's primary endpoint with one fallback. Owned by the app object; main thread only.
class QuelmStats : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kEndpointKey = "statsEndpoint";
    static constexpr const char* kFallbackEndpointKey = "statsFallbackEndpoint";
    // The built-in addresses of the statistics service (two hosts, path "/ping").
    static QString defaultEndpoint();
    static QString defaultFallbackEndpoint();
    // The stored address when set, else the built-in one; none when it is not https (plain http only
    // for this machine's loopback host).
    static std::optional<QUrl> endpoint();
    static std::optional<QUrl> fallbackEndpoint();

    explicit QuelmStats(QObject* parent = nullptr);
    ~QuelmStats() override;

    // Keeps `library` weakly (every call replaces it); the first call schedules a check 60 s later and
    // every 3,600 s after the start.
    void start(LibraryStore* library);
    LibraryStore* library() const;

    // The daily decision: nothing while "statsOff" is set, a send is under way, there is no library, or
    // today has been sent already; else builds the document and sends it.
    void check();
    bool isSending() const { return sending_; }

    // The document of `games` with the facts read now.
    static QJsonObject payload(const QList<GameEntry>& games);
    // The document of `games` with the given facts, at `now`, with the per-game play of the completed
    // days after `titlesThrough` (a day key, empty for none).
    static QJsonObject payload(const QList<GameEntry>& games, const StatsFacts& facts, const Date& now,
                               const QString& titlesThrough);
    // The same document as it is sent: compact JSON (UTF-8) with every object's keys in sorted order.
    static QByteArray document(const QList<GameEntry>& games, const StatsFacts& facts, const Date& now,
                               const QString& titlesThrough);
    // The text "See what's sent" shows: the document with indentation and sorted keys.
    static QString readableText(const QJsonObject& document);

    // Posts a document; `done` gets true only for an answer with status 200.
    void post(const QByteArray& body, const QUrl& endpoint, std::function<void(bool)> done);

private:
    void setSending(bool on);
    void finishSend(bool success, const QString& builtDay, const QString& builtThrough, qint64 sentBigPicture);

    QPointer<LibraryStore> library_;
    bool started_ = false;
    bool sending_ = false;
    Scheduler* scheduler_ = nullptr;
    Scheduler::TimerId first_ = 0;
    Scheduler::TimerId hourly_ = 0;
};

} // namespace quelm
