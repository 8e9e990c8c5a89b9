#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {
class HttpCall;
}

namespace quelm::ShadPS4 {

// The latest shadPS4 release as the installer uses it.
struct Release {
    QString version; // the tag's numbers joined with "." (possibly empty)
    QUrl archiveURL; // the chosen macOS archive, an accepted address (see below)
    std::optional<QString> sha256; // the archive's digest from the release record, 64 lower-case hex digits

    friend bool operator==(const Release&, const Release&) = default;
};

// Where shadPS4's release record is asked for: the GitHub REST API's host (releaseAPIHost).
QString releaseAPIBase();
// The full address of the latest-release record.
QUrl latestReleaseURL();

// True for the only archive addresses the installer downloads: https on "github.com" (no user, no other
// port) under the shadPS4 repository's release downloads.
bool isAcceptedArchiveURL(const QUrl& url);

// Reads a latest-release record: its "tag_name", the best macOS archive among its "assets" and that
// asset's "digest" ("sha256:<hex>"). Nothing when the body is not a JSON object, has no tag, no macOS
// archive, an archive address that is not accepted, or a SHA-256 digest that is not 64 hex digits.
std::optional<Release> parseLatestRelease(const QByteArray& body);

// Asks GitHub for the latest release (60 s time-out, "Accept: application/vnd.github+json",
// "User-Agent: Quelm"); `done` runs on `context`'s thread with the release, or nothing when the request
// failed or the answer is unusable. The HTTP status is not examined.
std::shared_ptr<HttpCall> latestRelease(QObject* context, std::function<void(std::optional<Release>)> done);

// Looks up the latest release and hands the install script to a terminal ("install-shadps4"); `done`
// gets nothing when the script was handed over, else the message to show.
std::shared_ptr<HttpCall> install(QObject* context, std::function<void(std::optional<QString>)> done);

// The body of the install script (a zsh script; the terminal helper puts the interpreter line in front).
// Every value is put in through shell quoting; an archive address that is not accepted gives a script
// that downloads nothing and says the download failed. With a digest the archive is checked before it
// is unpacked. The downloaded program is never started by the script.
QString installScript(const QUrl& archiveURL, const QString& version,
                      const std::optional<QString>& sha256 = std::nullopt);

// shadPS4's application: the located application ("emulatorPath.shadps4") when that path ends in
// ".app" and exists, else "Applications/shadPS4.app" in the home folder.
QString appPath();

} // namespace quelm::ShadPS4
