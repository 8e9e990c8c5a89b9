#pragma once

// Whether the emulators installed here have a newer release on GitHub, and which file of it suits a Mac
// bundle. Stateless functions over three small tables; the requests go through Http::shared() to the
// host of the "githubAPIHost" setting.

#include "emulators/EmulatorDescriptor.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace quelm {

class HttpCall;

// One found emulator update (at most one per emulator).
struct EmulatorUpdate {
    const EmulatorDescriptor* def = nullptr; // the emulator's row of the table (never null in a result)
    QString app; // the installed application bundle that was examined
    QString installed; // its version text
    QString latest; // the release tag as published, or RPCS3's build text
    std::optional<QUrl> download; // the chosen asset (a bundle's Mac archive, shadPS4's Linux build); never for RPCS3
    std::optional<QString> sha256; // that asset's digest, 64 lower-case hex digits, when the release gives one
    QUrl page; // the release's web page
    bool opensApp = false; // the emulator downloads and installs the update itself once opened (RPCS3)

    friend bool operator==(const EmulatorUpdate&, const EmulatorUpdate&) = default;
};

// What one lookup ended with: an update, none, or a failure to find out (offline, time-out, refused,
// an answer that is not a release record). A failure never holds an update.
struct UpdateLookup {
    std::optional<EmulatorUpdate> update;
    bool failed = false;
};

// Emulator id -> "owner/name" of its GitHub repository (nine rows).
const QHash<QString, QString>& releaseRepositories();
// RPCS3's two build repositories, asked in this order.
const QStringList& rpcs3Repositories();
// The emulators that update themselves and are never looked up.
const QSet<QString>& selfUpdatingEmulators();

// What brings an installed emulator its updates, by how it is installed.
enum class UpdateRoad {
    checked, // Quelm asks its releases: a bundle or an AppImage with a release repository (RPCS3 too),
    // shadPS4's AppImage that Quelm installs
    itself, // it updates itself once opened (a bundle of the self-updating ones, DuckStation's AppImage)
    packageManager, // a program of the system's folders: the system's package manager updates it
    flatpak, // a Flatpak: "flatpak update" updates it
    elsewhere, // none of these (a program built or copied by hand, an AppImage Quelm knows no releases of):
    // Quelm can't tell, the user updates it the way they installed it
};
UpdateRoad updateRoadOf(const EmulatorDescriptor& def, const QString& app);

// Every emulator of the table whose application is found, sorted by name in plain character order
// ("Azahar" … "PPSSPP", "RPCS3", "mGBA", "melonDS", "shadPS4", "xemu"), with the application's path.
QList<std::pair<const EmulatorDescriptor*, QString>> installedEmulatorApps();

// The installed version of an emulator, read as the problem report reads it (Emulators::installedVersionOf:
// a bundle's short version, an AppImage's name or Quelm's record of it, a package's or a Flatpak's
// version); for a bundle without a short version, its "CFBundleVersion".
std::optional<QString> installedVersion(const QString& app);
// Whether version text `a` is newer than `b`, comparing their numbers position by position (a missing
// position counts 0); false when either has no number.
bool isNewerVersion(const QString& a, const QString& b);
// The runs of letters of a text.
QStringList letterWords(const QString& text);
// Not a pre-release, not a draft, and no word of the tag and name is a pre-release word.
bool isStableRelease(const QJsonObject& release, const QString& tag);
// The first "digits.digits.digits-digits" in a text.
std::optional<QString> rpcs3VersionText(const QString& text);

// The host requests go to: the "githubAPIHost" setting ("scheme://host[:port]"), else
// "https://api.github.com".
QString releaseAPIHost();
// The latest-release address of a repository; empty when it cannot be formed.
QUrl latestReleaseURL(const QString& repository);
// True for the only downloads an update installs: https on "github.com" (no user, no other port)
// under that repository's release downloads.
bool isAcceptedDownloadURL(const QUrl& url, const QString& repository);

// Reads a release record of the general road against the installed version: the update, none (not
// newer, a pre-release), or failed (not a JSON object, no "tag_name" or "html_url").
UpdateLookup readRelease(const EmulatorDescriptor& def, const QString& app, const QString& installed,
                         const QByteArray& body);

// Looks up one installed emulator's update. `done` runs once on `context`'s thread (never when the
// returned call was cancelled or `context` is gone). An emulator without a repository row, or whose
// version cannot be read, ends at once (inside this call) with no update and no request.
class UpdateLookupCall {
public:
    virtual ~UpdateLookupCall() = default;
    virtual void cancel() = 0;
};
std::shared_ptr<UpdateLookupCall> lookUpUpdate(const EmulatorDescriptor& def, const QString& app, QObject* context,
                                               std::function<void(UpdateLookup)> done);

} // namespace quelm
