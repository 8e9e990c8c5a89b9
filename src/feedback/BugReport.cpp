/*
 * Gathers facts about the machine, the program and a game's emulator for problem reports, then
 * builds and sends a multipart upload, with the user's mail program as the other route. Machine
 * facts come from Linux sources (/proc, /sys, sysconf, a throwaway OpenGL context) but are asked
 * for by macOS sysctl names. They are read again at every call, except the OpenGL renderer, which
 * is asked once. submit drives send: each send builds its body off the main thread through
 * screenshotJPEG, logTail and multipartBody, then posts it, and submit tries the fallback address
 * once, only after a network failure. Service and contact addresses come from user defaults,
 * falling back to built-in values.
 */
#include "feedback/BugReport.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/InstalledVersion.h"
#include "guide/PlacementLog.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "media/Thumbnails.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Mail.h"
#include "platform/MainBundle.h"
#include "platform/RawValues.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace quelm::BugReport {

namespace {

const QString kInstallIDKey = QStringLiteral("installID");

// Returns none only when the file cannot be opened. An opened but empty file gives an empty array,
// which callers treat as missing.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// The "model name" of the first processor in /proc/cpuinfo.
std::optional<QString> processorName() {
    // The first line whose key, trimmed, is "model name" decides: its value goes through
    // controlText. A blank value there gives none rather than moving on to a later processor.
    const std::optional<QByteArray> info = readWhole(QStringLiteral("/proc/cpuinfo"));
    if (!info) return std::nullopt;
    for (const QByteArray& line : info->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        if (line.left(colon).trimmed() == "model name") return controlText(line.mid(colon + 1));
    }
    return std::nullopt;
}

std::optional<QString> machineModel() {
    // The DMI product name is tried first, then the device-tree model. A file that is missing or
    // blank after trimming falls through to the next path.
    for (const char* path : {"/sys/class/dmi/id/product_name", "/proc/device-tree/model"}) {
        if (const std::optional<QByteArray> raw = readWhole(QString::fromLatin1(path))) {
            // A trailing line break is not part of the model's name.
            QByteArray value = *raw;
            while (value.endsWith('\n')) value.chop(1);
            // Trailing line breaks are chopped before controlText because controlText trims only
            // spaces and tabs. It also cuts at the first NUL, which ends the device-tree string.
            if (std::optional<QString> text = controlText(value)) return text;
        }
    }
    return std::nullopt;
}

// The renderer of an OpenGL context made for the question, when the windowing system offers one.
std::optional<QString> openGLRenderer() {
    // A plain QCoreApplication has no windowing system, and the offscreen and minimal platforms
    // offer no real GL. In those cases no context is attempted.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return std::nullopt;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // The surface must exist before the context is made current on it. Any step that fails gives
    // none, and gpuName then falls back to /sys.
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::optional<QString> renderer = text ? controlText(QByteArray(text)) : std::nullopt;
    // The context is released before it and the surface go out of scope.
    context.doneCurrent();
    return renderer;
}

// Sent with every upload in send, so the service can tell which client posted.
const QByteArray kClientHeader = QByteArrayLiteral("X-Quelm-Client");
const QByteArray kClientName = QByteArrayLiteral("quelm-mac");

} // namespace

namespace {
// Pairs each Category with its raw text. rawValueIn looks the category up here for rawValue.
constexpr RawName<Category> kCategoryNames[] = {
    {Category::game, u"game"},
    {Category::controller, u"controller"},
    {Category::bigpicture, u"bigpicture"},
    {Category::other, u"other"},
};
} // namespace

QString rawValue(Category category) { return rawValueIn(kCategoryNames, category); }

// ---- Device facts --------------------------------------------------------------------------------------

QString installID() {
    UserDefaults& defaults = UserDefaults::standard();
    // An existing value is returned untouched, even an empty one. Only an absent key makes and
    // stores a new random UUID, so later calls return that same value.
    if (const std::optional<QString> stored = defaults.string(kInstallIDKey)) return *stored;
    const QString made = uuidText(QUuid::createUuid());
    defaults.set(kInstallIDKey, made);
    return made;
}

QString appVersion() { return appVersion(mainBundleInfo()); }

QString infoText(const QVariantMap& info, const QString& key) {
    const auto it = info.constFind(key);
    // The type check makes a numeric build entry give "?" instead of a converted number. For
    // example, {"CFBundleShortVersionString": "1.4", "CFBundleVersion": 212} gives "1.4 (?)".
    if (it == info.constEnd() || it->typeId() != QMetaType::QString) return QStringLiteral("?");
    return it->toString();
}

QString appVersion(const QVariantMap& info) {
    return infoText(info, QStringLiteral("CFBundleShortVersionString")) + QStringLiteral(" (") +
           infoText(info, QStringLiteral("CFBundleVersion")) + QLatin1Char(')');
}

QString macOSVersion() { return versionText(QSysInfo::productVersion()); }

QString versionText(const QString& productVersion) {
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
    QList<qint64> numbers;
    for (const QString& piece : productVersion.split(QLatin1Char('.'))) {
        if (numbers.size() == 3) break;
        const QRegularExpressionMatch match = leadingDigits.match(piece.trimmed());
        numbers.append(match.hasMatch() ? match.captured(0).toLongLong() : 0);
    }
    while (numbers.size() < 3) numbers.append(0);
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

std::optional<QString> controlText(const QByteArray& raw) {
    // Text past the first NUL is dropped before decoding. Only spaces and tabs are trimmed, so a
    // "\n" inside or at the end survives.
    const qsizetype nul = raw.indexOf('\0');
    QString text = QString::fromUtf8(nul < 0 ? raw : raw.left(nul));
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    if (start == end) return std::nullopt;
    return text.mid(start, end - start);
}

std::optional<QString> sysctlString(const QString& name) {
    // These macOS sysctl names are kept so callers stay the same. Every other name gives none.
    if (name == QLatin1String("hw.model")) return machineModel();
    if (name == QLatin1String("machdep.cpu.brand_string")) return processorName();
    return std::nullopt;
}

std::optional<int> gpuCoreCount() { return std::nullopt; }

// Only entries named exactly "card<N>" are devices, visited in name order. The first card with
// both a vendor and a device id decides the answer, found in pci.ids or not.
std::optional<QString> gpuFromSys(const QString& sysRoot, const QByteArray& pciIDs) {
    const QDir drm(sysRoot + QStringLiteral("/class/drm"));
    QStringList cards = drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    static const QRegularExpression cardName(QStringLiteral("^card\\d+$"));
    for (const QString& card : cards) {
        if (!cardName.match(card).hasMatch()) continue; // "card0-HDMI-A-1" is a connector
        const QString device = drm.filePath(card) + QStringLiteral("/device");
        // Reads a sysfs id such as "0x8086\n" and normalises it to "8086": trimmed, lower case,
        // prefix removed. A missing file gives an empty value, which skips the card.
        auto hex = [&](const char* name) {
            QByteArray value = readWhole(device + QLatin1Char('/') + QLatin1String(name)).value_or(QByteArray());
            value = value.trimmed().toLower();
            if (value.startsWith("0x")) value.remove(0, 2);
            return value;
        };
        const QByteArray vendor = hex("vendor");
        const QByteArray product = hex("device");
        if (vendor.isEmpty() || product.isEmpty()) continue;
        // pci.ids: a vendor line "8086  Intel Corporation", then its devices "\t9a49  Iris Xe Graphics".
        QString vendorName;
        QString productName;
        bool inVendor = false;
        // A vendor line is "<4 hex><2 spaces><name>", so its name starts at 6. A device line is a
        // tab, 4 hex and 2 spaces, so its name starts at 7. Lines starting with two tabs are
        // subdevices and are never matched. Once the matching vendor's block ends, the scan stops.
        for (const QByteArray& line : pciIDs.split('\n')) {
            if (line.isEmpty() || line.startsWith('#')) continue;
            if (line[0] != '\t') {
                if (inVendor) break;
                inVendor = line.left(4).toLower() == vendor && line.mid(4, 2) == "  ";
                if (inVendor) vendorName = QString::fromUtf8(line.mid(6)).trimmed();
            } else if (inVendor && line.size() > 1 && line[1] != '\t' && line.mid(1, 4).toLower() == product) {
                productName = QString::fromUtf8(line.mid(7)).trimmed();
                break;
            }
        }
        // With a pci.ids match, the result reads like "Intel Corporation Iris Xe Graphics".
        // Without one, the driver link's last component and the ids are used, for example "i915
        // (8086:9a49)", or just "8086:9a49" when there is no driver link.
        if (!productName.isEmpty())
            return vendorName.isEmpty() ? productName : vendorName + QLatin1Char(' ') + productName;
        const QString driver = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
        const QString ids = QString::fromLatin1(vendor + ':' + product);
        return driver.isEmpty() ? ids : driver + QStringLiteral(" (") + ids + QLatin1Char(')');
    }
    return std::nullopt;
}

std::optional<QString> gpuName() {
    // The renderer OpenGL names, asked once: it does not change while the program runs.
    static const std::optional<QString> renderer = openGLRenderer();
    if (renderer) return renderer;
    QByteArray pciIDs;
    // The first readable list wins. With none readable, pciIDs stays empty and gpuFromSys falls
    // back to the driver and ids.
    for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"})
        if (std::optional<QByteArray> text = readWhole(QString::fromLatin1(path))) {
            pciIDs = std::move(*text);
            break;
        }
    return gpuFromSys(QStringLiteral("/sys"), pciIDs);
}

quint64 physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, so a missing count becomes 0 bytes and the description then
    // shows "0 GB".
    if (pages <= 0 || pageSize <= 0) return 0;
    return quint64(pages) * quint64(pageSize);
}

QString deviceDescription() {
    return deviceDescription(sysctlString(QStringLiteral("hw.model")),
                             sysctlString(QStringLiteral("machdep.cpu.brand_string")), physicalMemory(), gpuName());
}

QString deviceDescription(const std::optional<QString>& model, const std::optional<QString>& chip, quint64 memoryBytes,
                          const std::optional<QString>& gpu) {
    const QString dot = QStringLiteral(" \u00B7 ");
    QString line = model.value_or(QStringLiteral("Computer")) + dot + chip.value_or(QStringLiteral("?")) + dot;
    if (gpu) line += *gpu + dot;
    // Memory is shown in whole GiB, rounded down by the shift. For example, 4,194,304 pages of
    // 4096 bytes is 17,179,869,184 bytes, which gives "16 GB".
    return line + QString::number(memoryBytes >> 30) + QStringLiteral(" GB");
}

std::optional<QString> emulatorDescription(const std::optional<GameEntry>& game) {
    if (!game) return std::nullopt;
    const std::optional<Console> console = Console::find(game->consoleID);
    if (!console) return std::nullopt;
    // A natively rebuilt console's game, or any game whose path is an app bundle, needs no
    // emulator lookup.
    if (console->engine == Engine::nxnative || game->path.endsWith(QLatin1String(".app")))
        return localized(QStringLiteral("Native Mac app"));
    const std::optional<FoundEmulator> found = Emulators::lookup().installedEmulator(*console);
    if (!found) return localized(QStringLiteral("No emulator installed"));
    if (const std::optional<QString> version = Emulators::installedVersionOf(found->appPath))
        return found->name + QLatin1Char(' ') + *version;
    return found->name;
}

// ---- Addresses -----------------------------------------------------------------------------------------

QString defaultEndpoint() { return QStringLiteral("https://reports.quelm.app"); }
QString defaultFallbackEndpoint() { return QStringLiteral("https://reports-backup.quelm.app"); }
QString defaultContactAddress() { return QStringLiteral("olvan@quelm.app"); }

std::optional<QUrl> serviceAddress(const QString& key, const QString& builtIn) {
    const std::optional<QString> stored = UserDefaults::standard().string(key);
    // A stored value is used trimmed, and a blank one counts as absent. StrictMode refuses loosely
    // formed text instead of guessing a URL from it.
    const QString text = stored && !stored->trimmed().isEmpty() ? stored->trimmed() : builtIn;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return url;
    const QString host = url.host().toLower();
    if (scheme == QLatin1String("http") &&
        (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1")))
        return url;
    return std::nullopt;
}

std::optional<QUrl> primaryEndpoint() { return serviceAddress(QString::fromLatin1(kEndpointKey), defaultEndpoint()); }

std::optional<QUrl> fallbackEndpoint() {
    return serviceAddress(QString::fromLatin1(kFallbackEndpointKey), defaultFallbackEndpoint());
}

QString contactAddress() {
    const std::optional<QString> stored = UserDefaults::standard().string(QString::fromLatin1(kContactAddressKey));
    // The '@' test alone decides whether a stored value is used. Anything without it falls back to
    // the built-in address.
    return stored && stored->contains(QLatin1Char('@')) ? stored->trimmed() : defaultContactAddress();
}

// ---- The body ------------------------------------------------------------------------------------------

std::optional<QByteArray> logTail() { return logTail(placementLogPath()); }

std::optional<QByteArray> logTail(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    // Only the last kLogTailBytes are read. For example, a 100,000-byte log is read from byte
    // 36,000 to its end, while a 20,000-byte log is read whole.
    if (size > kLogTailBytes && !file.seek(size - kLogTailBytes)) return std::nullopt;
    const QByteArray tail = file.read(kLogTailBytes);
    if (tail.isEmpty()) return std::nullopt;
    return tail;
}

std::optional<QByteArray> screenshotJPEG(const QString& path) {
    const std::optional<QImage> image = decodeThumbnail(path, 2400);
    if (!image || image->isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    // JPEG has no alpha: a transparent shot is laid on white rather than on black.
    QImage opaque = image->hasAlphaChannel() ? QImage(image->size(), QImage::Format_RGB32) : *image;
    if (image->hasAlphaChannel()) {
        opaque.fill(Qt::white);
        QImage source = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < opaque.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                const int a = qAlpha(in[x]);
                // Premultiplied channels composite over white as c + 255 − a, which never exceeds
                // 255 because c ≤ a. For example, a = 128 with red 64 gives 191, and a fully
                // transparent pixel gives white.
                out[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
            }
        }
    }
    if (!writer.write(opaque) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

void appendPart(QByteArray& body, const QString& name, const std::optional<QString>& fileName,
                const QString& contentType, const QByteArray& data, const QString& boundary) {
    // Each part opens with "--boundary". Its headers end with a blank line, and its data ends with
    // CR LF before the next boundary or the closing line.
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + '"';
    if (fileName) body += "; filename=\"" + fileName->toUtf8() + '"';
    body += "\r\nContent-Type: " + contentType.toUtf8() + "\r\n\r\n";
    body += data;
    body += "\r\n";
}

QByteArray multipartBody(const QMap<QString, QString>& fields, const std::optional<QByteArray>& jpeg,
                         const std::optional<QByteArray>& log, const QString& boundary) {
    QJsonObject object;
    // QMap iterates its keys in sorted order, and that order feeds the JSON object.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) object.insert(it.key(), it.value());
    QByteArray body;
    appendPart(body, QStringLiteral("report"), std::nullopt, QStringLiteral("application/json"),
               QJsonDocument(object).toJson(QJsonDocument::Compact), boundary);
    // An oversized screenshot is left out silently. The report still goes without it.
    if (jpeg && jpeg->size() <= kMaxScreenshotBytes)
        appendPart(body, QStringLiteral("screenshot"), QStringLiteral("screenshot.jpg"), QStringLiteral("image/jpeg"),
                   *jpeg, boundary);
    if (log && !log->isEmpty())
        appendPart(body, QStringLiteral("log"), QStringLiteral("quelm-log.txt"), QStringLiteral("text/plain"), *log,
                   boundary);
    // The closing delimiter "--boundary--" ends the body. The same boundary must appear in the
    // request's content type.
    body += "--" + boundary.toUtf8() + "--\r\n";
    return body;
}

QString newBoundary() { return QStringLiteral("QuelmReport-") + uuidText(QUuid::createUuid()); }

// The domain and code are accepted but not used here. They are written to the log by
// transportLogLine.
QString networkMessage(const QString& description, const QString&, int) {
    // What the user reads: the failure in words (the log line keeps its domain and number).
    return description;
}

QString transportLogLine(const QUrl& endpoint, const QString& description, const QString& domain, int code) {
    const QString host = endpoint.host().isEmpty() ? QStringLiteral("?") : endpoint.host();
    // For example, this gives "report: send to <host> failed: <domain> <code> <description>", with
    // "?" when the endpoint has no host.
    return QStringLiteral("report: send to ") + host + QStringLiteral(" failed: ") + domain + QLatin1Char(' ') +
           QString::number(code) + QLatin1Char(' ') + description;
}

// ---- Sending -------------------------------------------------------------------------------------------

void send(const QMap<QString, QString>& fields, const std::optional<QString>& screenshot, bool includeLog,
          const QUrl& endpoint, QObject* context, Done done) {
    // The boundary is made on the main thread and captured by both stages, so the body and the
    // content-type header always agree.
    const QString boundary = newBoundary();
    QPointer<QObject> guard(context);
    runInBackground(
        context,
        [fields, screenshot, includeLog, boundary] {
            const std::optional<QByteArray> jpeg = screenshot ? screenshotJPEG(*screenshot) : std::nullopt;
            const std::optional<QByteArray> log = includeLog ? logTail() : std::nullopt;
            return multipartBody(fields, jpeg, log, boundary);
        },
        [guard, endpoint, boundary, done = std::move(done)](const QByteArray& body) {
            // When the context is gone before the body is ready, nothing is posted and `done`
            // never runs.
            if (!guard) return;
            HttpPostRequest post;
            post.url = endpoint;
            post.body = body;
            post.contentType = "multipart/form-data; boundary=" + boundary.toUtf8();
            post.timeoutSeconds = 40;
            post.headers.append({kClientHeader, kClientName});
            Http::shared().post(post, guard, [endpoint, done](const HttpResponse& answer) {
                if (answer.error) {
                    placementLog(transportLogLine(endpoint, *answer.error, answer.errorDomain, answer.errorCode));
                    // A transport error always carries status 0, whatever status the response
                    // holds.
                    done(Failure{Failure::Kind::network, 0,
                                 networkMessage(*answer.error, answer.errorDomain, answer.errorCode)});
                } else if (answer.status == 200) {
                    done(std::nullopt);
                } else if (answer.status == 429) {
                    done(Failure{Failure::Kind::tooMany, 429, {}});
                } else {
                    done(Failure{Failure::Kind::server, answer.status, {}});
                }
            });
        });
}

void submit(const QMap<QString, QString>& fields, const std::optional<QString>& screenshot, bool includeLog,
            QObject* receiver, Done done) {
    // The upload lives on its own carrier, so it goes on when the receiver goes away.
    auto* carrier = new QObject();
    QPointer<QObject> target(receiver);
    auto finish = [carrier, target, done = std::move(done)](const Result& result) {
        carrier->deleteLater();
        // The result is dropped when the receiver has gone. The carrier is still deleted.
        if (target) done(result);
    };
    const std::optional<QUrl> primary = primaryEndpoint();
    if (!primary) {
        // The invalid-address failure is handed to postTo on the carrier instead of calling finish
        // directly.
        postTo(carrier, [finish] {
            finish(Failure{Failure::Kind::unexpected, 0, QStringLiteral("The report service's address is not valid.")});
        });
        return;
    }
    send(fields, screenshot, includeLog, *primary, carrier,
         [fields, screenshot, includeLog, carrier, finish](const Result& result) {
             const std::optional<QUrl> fallback = fallbackEndpoint();
             // Only a network failure with a valid fallback address leads to a retry. Success, a
             // 429 and server or unexpected failures end the attempt as they are.
             if (!result || result->kind != Failure::Kind::network || !fallback) {
                 finish(result);
                 return;
             }
             // The retry goes through send again, so the screenshot is encoded, the log read and a
             // boundary made afresh. Its result is final.
             send(fields, screenshot, includeLog, *fallback, carrier, finish);
         });
}

QString mailFolder() { return Files::underHome(QStringLiteral("Library/Caches/Quelm/Report")); }

void mailFallback(const QString& subject, const QString& body, const std::optional<QString>& screenshot,
                  bool includeLog) {
    MailMessage message;
    message.recipient = contactAddress();
    message.subject = subject;
    message.body = body;
    if (screenshot) message.attachments << *screenshot;
    if (includeLog) {
        if (const std::optional<QByteArray> tail = logTail()) {
            const QString folder = mailFolder();
            // The log copy is attached only when the folder exists and is narrowed to owner-only
            // access. If any step fails, the mail still opens, just without the log.
            if (Files::makeFolder(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0) {
                const QString path = folder + QStringLiteral("/quelm-log.txt");
                if (Files::atomicWrite(path, *tail)) message.attachments << path;
            }
        }
    }
    // The screenshot is attached from its original path, not re-encoded.
    MailComposer::shared().compose(message);
}

} // namespace quelm::BugReport
