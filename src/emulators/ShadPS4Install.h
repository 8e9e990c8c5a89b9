#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {
class HttpCall;
class HttpTransfer;
} // namespace quelm

namespace quelm::ShadPS4 {

// shadPS4 has no installer of its own: the program installs its Linux AppImage from its latest GitHub
// release into ~/Applications, where the finder looks for AppImages, and updates it the same way.

// The latest shadPS4 release as the installer uses it.
struct Release {
    QString version; // the tag's numbers joined with "." (possibly empty)
    QUrl archiveURL; // the chosen Linux build (a zip or tar archive holding the AppImage, or the AppImage)
    std::optional<QString> sha256; // the build's digest from the release record, 64 lower-case hex digits

    friend bool operator==(const Release&, const Release&) = default;
};

// Where shadPS4's release record is asked for: the GitHub REST API's host (releaseAPIHost).
QString releaseAPIBase();
// The full address of the latest-release record.
QUrl latestReleaseURL();

// True for the only archive addresses the installer downloads: https on "github.com" (no user, no other
// port) under the shadPS4 repository's release downloads.
bool isAcceptedArchiveURL(const QUrl& url);

// The position of the Linux build in a release's "assets": a name that mentions Linux or ends in
// ".AppImage", ending in ".zip", ".tar.gz", ".tar.xz" or ".AppImage" (in any case), with a valid address;
// not a build for another processor than this one's; the SDL build before others, debug and symbol
// builds last; the first of equals wins. Nothing when no asset qualifies.
std::optional<qsizetype> linuxBuildIndex(const QJsonArray& assets);

// Reads a latest-release record: its "tag_name", the Linux build among its "assets" and that asset's
// "digest" ("sha256:<hex>"). Nothing when the body is not a JSON object, has no tag, no Linux build, a
// build address that is not accepted, or a SHA-256 digest that is not 64 hex digits.
std::optional<Release> parseLatestRelease(const QByteArray& body);

// Asks GitHub for the latest release (60 s time-out, "Accept: application/vnd.github+json",
// "User-Agent: Quelm"); `done` runs on `context`'s thread with the release, or nothing when the request
// failed or the answer is unusable. The HTTP status is not examined.
std::shared_ptr<HttpCall> latestRelease(QObject* context, std::function<void(std::optional<Release>)> done);

// shadPS4's installed AppImage: the located one ("emulatorPath.shadps4") when it is an AppImage that
// exists, else the one the finder found in ~/Applications; nothing when there is neither.
std::optional<QString> appPath();
// Where an install puts the AppImage named `fileName`: over the installed one (appPath) when there is one,
// else ~/Applications/<fileName>.
QString destination(const QString& fileName);

// The version the program installed at `path`, while that file is still the one it installed (same size
// and modification time); nothing otherwise.
std::optional<QString> installedVersion(const QString& path);

// Puts the AppImage `appImage` in place at `destination` without a moment where neither version is there:
// a copy beside it (mode 0755, on disk) is renamed over it; the version it replaces goes to the desktop's
// Trash. Blocking (background only). A message when nothing was changed.
std::optional<QString> putInPlace(const QString& appImage, const QString& destination);

// Checks a downloaded build (its digest when the release gives one), takes the AppImage out of it (an
// archive is unpacked into `scratch`, and every archive inside it once more) and puts it in place over the
// installed one (else into ~/Applications). The AppImage must be an ELF program: nothing else is put in
// place, and nothing downloaded is ever started. Blocking (background only). The installed path, or the
// message to show.
struct Outcome {
    std::optional<QString> path;
    std::optional<QString> error;
};
Outcome installDownloaded(const QString& download, const QString& downloadName, const std::optional<QString>& sha256,
                          const QString& scratch);

// The one install at a time, on the main thread: looks the latest release up (or takes a given one),
// downloads it into the support folder, installs it in the background and records its version. The app
// object keeps the run's one (with the Essentials page's `KeptUpdates`), so a download goes on when the
// page that started it is made anew.
class Installer : public QObject {
    Q_OBJECT
public:
    explicit Installer(QObject* parent = nullptr)
        : QObject(parent) {}

    // Whether an install runs, and the fraction of its download (when the size is known).
    bool busy() const { return busy_; }
    std::optional<double> fraction() const { return fraction_; }
    // The message of the last install that failed (cleared when the next one starts).
    const std::optional<QString>& error() const { return error_; }

    // Installs the latest release; nothing while an install runs.
    void installLatest();
    // Installs a release already looked up (an update); nothing while an install runs.
    void install(const Release& release);

Q_SIGNALS:
    void changed();
    // An install ended: nothing on success, else its message.
    void finished(const std::optional<QString>& error);

private:
    void download(const Release& release);
    void downloaded(const Release& release, const QString& file);
    void finish(const std::optional<QString>& error);

    bool busy_ = false;
    std::optional<double> fraction_;
    std::optional<QString> error_;
    std::shared_ptr<HttpCall> lookup_;
    std::shared_ptr<HttpTransfer> transfer_;
};

} // namespace quelm::ShadPS4
