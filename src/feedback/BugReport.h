#pragma once

// The problem report: the facts about this installation, this machine and the emulator behind a game
// (also read by the daily statistics), the report's multipart upload with its fallback endpoint, and the
// road through the user's mail program. Nothing here keeps state in memory; every fact is read again at
// each call. BugReport::Category is declared with the report request (library/AppState.h), which the
// window's state holds.

#include "library/AppState.h"
#include "library/GameEntry.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace quelm::BugReport {

// The categories in the order the report sheet offers them.
inline const QList<Category>& allCategories() {
    static const QList<Category> all{Category::game, Category::controller, Category::bigpicture, Category::other};
    return all;
}

// The raw value of a category ("game", "controller", "bigpicture", "other"), and the category of a raw
// value compared exactly.
QString rawValue(Category category);

// ---- Device facts --------------------------------------------------------------------------------------

// The install identity stored under "installID": made (a random UUID in upper case) and stored the first
// time it is asked for while the key is absent; a stored value is returned as it is, an empty one too.
QString installID();

// "<short version> (<build>)" of the program's information dictionary; "?" for a value that is missing
// or not text: "1.4 (212)", "1.4 (?)".
QString appVersion();
QString appVersion(const QVariantMap& info);
// The text under `key` of an information dictionary; "?" when it is missing or not text.
QString infoText(const QVariantMap& info, const QString& key);

// The system's version in three numbers joined by ".": "12" gives "12.0.0", "15.1" gives "15.1.0".
QString macOSVersion();
QString versionText(const QString& productVersion);

// A text-valued fact of the machine by the names the reports use: "hw.model" (the machine's model:
// /sys/class/dmi/id/product_name, the device-tree model on ARM) and "machdep.cpu.brand_string" (the
// processor's "model name" in /proc/cpuinfo); none for every other name and for a fact that cannot be
// read or is blank.
std::optional<QString> sysctlString(const QString& name);
// A fact's raw bytes as text: up to the first NUL, invalid UTF-8 replaced, spaces and tabs trimmed at
// both ends (line breaks kept); none when nothing is left.
std::optional<QString> controlText(const QByteArray& raw);

// The GPU's core count: this system does not say it, none.
std::optional<int> gpuCoreCount();
// The graphics processor: the renderer OpenGL names, else the display device of /sys; none when
// neither says.
std::optional<QString> gpuName();
// The display device of a /sys tree (`sysRoot`): the first "card<N>" of its DRM class with a PCI vendor
// and device, named by the pci.ids list (`pciIDs`) as vendor and device, else by its driver and ids
// ("i915 (8086:9a49)").
std::optional<QString> gpuFromSys(const QString& sysRoot, const QByteArray& pciIDs);

// The physical memory in bytes.
quint64 physicalMemory();

// "<model> · <processor> · <GPU> · <GiB> GB", with "Computer" and "?" for a model or processor that
// cannot be read, no GPU piece when it is unknown, and the memory in whole gibibytes rounded down.
QString deviceDescription();
QString deviceDescription(const std::optional<QString>& model, const std::optional<QString>& chip, quint64 memoryBytes,
                          const std::optional<QString>& gpu = std::nullopt);

// What runs a game: none without a game or for an unknown console; "Native Mac app" (translated) for a
// natively rebuilt console's game or a path ending in ".app"; "No emulator installed" (translated) when
// no emulator of the console is found; else the emulator's name and, when its bundle says so, its
// version.
std::optional<QString> emulatorDescription(const std::optional<GameEntry>& game);

// ---- The upload ----------------------------------------------------------------------------------------

// Why a report did not go.
struct Failure {
    enum class Kind {
        server, // the service answered a status other than 200 and 429 (`status`), 0 for no HTTP answer
        network, // no answer came; `message` says why
        tooMany, // the service answered 429
        unexpected, // the report could not be made (`message`)
    };
    Kind kind = Kind::network;
    int status = 0;
    QString message;

    friend bool operator==(const Failure&, const Failure&) = default;
};
// None: the service took the report.
using Result = std::optional<Failure>;

// The settings that hold the report service's addresses and the maker's contact address, with their
// built-in values.
inline constexpr char kEndpointKey[] = "reportEndpoint";
inline constexpr char kFallbackEndpointKey[] = "reportFallbackEndpoint";
inline constexpr char kContactAddressKey[] = "reportContactAddress";
QString defaultEndpoint();
QString defaultFallbackEndpoint();
QString defaultContactAddress();
// The address stored under the key, else the built-in one. An address that is not https (plain http is
// taken for this machine's own loopback host only) or has no host is refused: none.
std::optional<QUrl> primaryEndpoint();
std::optional<QUrl> fallbackEndpoint();
std::optional<QUrl> serviceAddress(const QString& key, const QString& builtIn);
QString contactAddress();

// The largest screenshot that goes with a report, in bytes of JPEG.
inline constexpr qsizetype kMaxScreenshotBytes = 8'000'000;
// The log tail's length in bytes.
inline constexpr qint64 kLogTailBytes = 64'000;

// The placement log's last 64,000 bytes (cut by byte count), the whole file when shorter; none when it
// cannot be read or is empty.
std::optional<QByteArray> logTail();
std::optional<QByteArray> logTail(const QString& path);

// The image at `path` as JPEG: decoded with its orientation applied, at most 2400 pixels on its longer
// side, quality 85. None when it cannot be read or encoded.
std::optional<QByteArray> screenshotJPEG(const QString& path);

// Appends one part to a multipart body: the boundary line, the disposition with the name (and the file
// name when given; neither escaped), the content type, a blank line, the data and CR LF.
void appendPart(QByteArray& body, const QString& name, const std::optional<QString>& fileName,
                const QString& contentType, const QByteArray& data, const QString& boundary);

// The whole upload: the "report" part (the fields as compact JSON), the "screenshot" part when a JPEG
// of at most kMaxScreenshotBytes is given, the "log" part when a tail is given, and the closing line.
QByteArray multipartBody(const QMap<QString, QString>& fields, const std::optional<QByteArray>& jpeg,
                         const std::optional<QByteArray>& log, const QString& boundary);

// A new boundary: "QuelmReport-" and a new random UUID.
QString newBoundary();

// The message of a transport failure, and the placement-log line written for it.
QString networkMessage(const QString& description, const QString& domain, int code);
QString transportLogLine(const QUrl& endpoint, const QString& description, const QString& domain, int code);

using Done = std::function<void(const Result&)>;

// One attempt at one endpoint: the screenshot is encoded and the log read off the main thread, then the
// body is posted (40 s time-out, a boundary of its own, "X-Quelm-Client: quelm-mac"). A transport failure
// writes one line to the placement log. `done` runs on the main thread while `context` lives.
void send(const QMap<QString, QString>& fields, const std::optional<QString>& screenshot, bool includeLog,
          const QUrl& endpoint, QObject* context, Done done);

// The report to the primary endpoint, and once more to the fallback when the primary could not be
// reached at all; any other failure is final. `done` runs on the main thread; the upload is not tied to
// the caller and goes on when it goes away (its answer is then dropped).
void submit(const QMap<QString, QString>& fields, const std::optional<QString>& screenshot, bool includeLog,
            QObject* receiver, Done done);

// The folder the mail road's log copy is written to: private to the user (mode 0700), under the home
// folder.
QString mailFolder();

// Hands the report to the user's mail program: the body, the screenshot file (as it is) and, when the
// log is to go and can be read, a copy of its tail as "quelm-log.txt" in mailFolder().
void mailFallback(const QString& subject, const QString& body, const std::optional<QString>& screenshot,
                  bool includeLog);

} // namespace quelm::BugReport
