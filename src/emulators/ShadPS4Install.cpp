#include "emulators/ShadPS4Install.h"

#include "emulators/Emulators.h"
#include "emulators/ReleaseAssets.h"
#include "emulators/ReleaseLookup.h"
#include "l10n/Localization.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "shell/Shell.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quelm {

namespace {

// A value as one shell word; NUL characters cannot be passed through a shell and are dropped.
QString word(QString value) {
    value.remove(QChar(0));
    return shellQuoted(value);
}

} // namespace

namespace ShadPS4 {

QString releaseAPIBase() { return releaseAPIHost(); }

QUrl latestReleaseURL() { return quelm::latestReleaseURL(QStringLiteral("shadps4-emu/shadPS4")); }

bool isAcceptedArchiveURL(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && url.host() == QLatin1String("github.com") &&
           url.userInfo().isEmpty() && (url.port() == -1 || url.port() == 443) &&
           url.path().startsWith(QLatin1String("/shadps4-emu/shadPS4/releases/download/")) &&
           !url.path().contains(QLatin1String("/../")) && !url.path().contains(QLatin1String("/./"));
}

std::optional<Release> parseLatestRelease(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject release = doc.object();
    const QJsonValue tag = release.value(QStringLiteral("tag_name"));
    if (!tag.isString()) return std::nullopt;
    QJsonArray assets;
    const QJsonValue assetsValue = release.value(QStringLiteral("assets"));
    if (assetsValue.isArray()) {
        for (const QJsonValue& a : assetsValue.toArray())
            if (a.isObject()) assets.append(a);
    }
    const std::optional<qsizetype> index = bestMacAssetIndex(assets);
    if (!index) return std::nullopt;
    const QJsonObject asset = assets.at(*index).toObject();
    Release out;
    out.archiveURL = QUrl(asset.value(QStringLiteral("browser_download_url")).toString(), QUrl::StrictMode);
    if (!isAcceptedArchiveURL(out.archiveURL)) return std::nullopt;
    out.version = versionText(tag.toString());
    const QString digest = asset.value(QStringLiteral("digest")).toString().trimmed();
    if (digest.startsWith(QLatin1String("sha256:"), Qt::CaseInsensitive)) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        const QString sum = digest.mid(7);
        if (!hex.match(sum).hasMatch()) return std::nullopt; // a damaged digest: never install unchecked
        out.sha256 = sum.toLower();
    }
    return out;
}

std::shared_ptr<HttpCall> latestRelease(QObject* context, std::function<void(std::optional<Release>)> done) {
    HttpRequest request;
    request.url = latestReleaseURL();
    request.timeoutSeconds = 60;
    request.deadlineSeconds = 30;
    request.userAgent = "Quelm";
    request.headers = {{"Accept", "application/vnd.github+json"}};
    request.maxBytes = 8 * 1024 * 1024;
    return Http::shared().get(request, context, [done = std::move(done)](const HttpResponse& response) {
        if (response.error) {
            done(std::nullopt);
            return;
        }
        done(parseLatestRelease(response.body));
    });
}

std::shared_ptr<HttpCall> install(QObject* context, std::function<void(std::optional<QString>)> done) {
    return latestRelease(context, [done = std::move(done)](const std::optional<Release>& release) {
        if (!release) {
            done(localized(
                QStringLiteral("Couldn't reach shadPS4's GitHub page. Check your Internet connection and try again.")));
            return;
        }
        runInTerminal(installScript(release->archiveURL, release->version, release->sha256),
                      QStringLiteral("install-shadps4"));
        done(std::nullopt);
    });
}

QString appPath() {
    if (const std::optional<QString> located = Emulators::userAppPath(EmulatorID::shadps4)) {
        if (located->endsWith(QLatin1String(".app")) && Files::exists(*located))
            return QFileInfo(*located).absoluteFilePath();
    }
    return Files::underHome(QStringLiteral("Applications/shadPS4.app"));
}

QString installScript(const QUrl& archiveURL, const QString& version, const std::optional<QString>& sha256) {
    const bool accepted = isAcceptedArchiveURL(archiveURL);
    // A digest that is not a SHA-256 in hex never matches, so the script then installs nothing.
    const QString sum = sha256 ? sha256->trimmed().toLower() : QString();
    QString s;
    const auto line = [&s](const QString& text) { s += text + QLatin1Char('\n'); };

    // Every value the program gives the script is set once here, quoted, and only used as "$name" below.
    // The version is shown in the terminal and written into the bundle's property list: without control
    // characters.
    const QString shownVersion = terminalSafe(version);
    line(QStringLiteral("version=") + word(shownVersion));
    line(QStringLiteral("plist_version=") + word(shownVersion.toHtmlEscaped()));
    line(QStringLiteral("url=") + word(accepted ? archiveURL.toString(QUrl::FullyEncoded) : QString()));
    line(QStringLiteral("sum=") + word(sum));
    line(QStringLiteral("dest=") + word(appPath()));
    line(QStringLiteral(R"SH(printf '%s\n' "Quelm: installing shadPS4 $version (PS4 emulator).")SH"));
    line(QStringLiteral(
        R"SH(echo "shadPS4 exists only as an Intel build: on Apple Silicon it runs through Rosetta. That's expected.")SH"));
    line(QStringLiteral(
        R"SH(if [ ! -e /Library/Apple/usr/share/rosetta/rosetta ] && [ ! -e /usr/libexec/rosetta/oahd ]; then)SH"));
    line(QStringLiteral(
        R"SH(  echo ""; echo "Rosetta isn't installed yet: Apple's installer starts (accept its license).")SH"));
    line(QStringLiteral(R"SH(  softwareupdate --install-rosetta)SH"));
    line(QStringLiteral(R"SH(fi)SH"));
    line(QStringLiteral(R"SH(tmp=$(mktemp -d))SH"));
    line(QStringLiteral(R"SH(echo "⬇︎  Downloading…")SH"));
    // Only the release host's https address is ever fetched, redirects included.
    line(QStringLiteral(
        R"SH(if [ -z "$url" ] || ! curl -L --fail --proto '=https' --proto-redir '=https' --progress-bar -o "$tmp/shadps4.zip" "$url"; then echo "✗ Download failed. Try again later."; rm -rf "$tmp"; exit 1; fi)SH"));
    line(QStringLiteral(R"SH(# The archive must be the one the release record describes.)SH"));
    line(QStringLiteral(R"SH(if [ -n "$sum" ]; then)SH"));
    line(QStringLiteral(R"SH(  got=$(shasum -a 256 "$tmp/shadps4.zip" 2>/dev/null | awk '{print $1}'))SH"));
    line(QStringLiteral(
        R"SH(  if [ "$got" != "$sum" ]; then echo "✗ The download doesn't match the release's checksum. Nothing was installed."; rm -rf "$tmp"; exit 1; fi)SH"));
    line(QStringLiteral(R"SH(fi)SH"));
    line(QStringLiteral(R"SH(mkdir -p "$tmp/x")SH"));
    line(QStringLiteral(R"SH(ditto -x -k "$tmp/shadps4.zip" "$tmp/x")SH"));
    line(QStringLiteral(R"SH(# A zip inside the zip (GitHub artifacts): open it too.)SH"));
    line(QStringLiteral(R"SH(find "$tmp/x" -name "*.zip" 2>/dev/null > "$tmp/zips")SH"));
    line(QStringLiteral(R"SH(while IFS= read -r z; do ditto -x -k "$z" "$tmp/x"; done < "$tmp/zips")SH"));
    line(QStringLiteral(R"SH(bin=$(find "$tmp/x" -name shadps4 -type f 2>/dev/null | head -1))SH"));
    line(QStringLiteral(
        R"SH(if [ -z "$bin" ]; then echo "✗ The download doesn't contain shadPS4."; rm -rf "$tmp"; exit 1; fi)SH"));
    line(QStringLiteral(R"SH(src=$(dirname "$bin"))SH"));
    line(QStringLiteral(R"SH(pkill -x shadps4 >/dev/null 2>&1; sleep 1)SH"));
    line(QStringLiteral(R"SH(mkdir -p "$(dirname "$dest")")SH"));
    line(QStringLiteral(
        R"SH(if [ -d "$dest" ]; then mkdir -p "$HOME/.Trash"; mv "$dest" "$HOME/.Trash/shadPS4 (old $(date +%H%M%S)).app"; fi)SH"));
    line(QStringLiteral(R"SH(mkdir -p "$dest/Contents/MacOS" "$dest/Contents/Resources")SH"));
    line(QStringLiteral(R"SH(ditto "$src" "$dest/Contents/MacOS")SH"));
    line(QStringLiteral(R"SH(chmod +x "$dest/Contents/MacOS/shadps4")SH"));
    line(QStringLiteral(
        R"SH(# The app starts this small launcher: with a game (from VuzedEza) it runs shadPS4 on it; opened on its own)SH"));
    line(QStringLiteral(
        R"SH(# (Dock, Finder), it starts shadPS4's Big Picture game list instead of its "this is a CLI application" notice.)SH"));
    line(QStringLiteral(R"SH(cat > "$dest/Contents/MacOS/shadPS4-launcher" <<'LAUNCHER')SH"));
    line(QStringLiteral(R"SH(#!/bin/sh)SH"));
    line(QStringLiteral(R"SH(DIR="$(cd "$(dirname "$0")" && pwd)")SH"));
    line(QStringLiteral(R"SH(if [ $# -eq 0 ]; then exec "$DIR/shadps4" -b; fi)SH"));
    line(QStringLiteral(R"SH(exec "$DIR/shadps4" "$@")SH"));
    line(QStringLiteral(R"SH(LAUNCHER)SH"));
    line(QStringLiteral(R"SH(chmod +x "$dest/Contents/MacOS/shadPS4-launcher")SH"));
    // Unquoted delimiter so that "$plist_version" is expanded; the rest of the text holds no "$", "`" or "\".
    line(QStringLiteral(R"SH(cat > "$dest/Contents/Info.plist" <<PLIST)SH"));
    line(QStringLiteral(R"SH(<?xml version="1.0" encoding="UTF-8"?>)SH"));
    line(QStringLiteral(
        R"SH(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)SH"));
    line(QStringLiteral(R"SH(<plist version="1.0">)SH"));
    line(QStringLiteral(R"SH(<dict>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundleExecutable</key><string>shadPS4-launcher</string>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundleIdentifier</key><string>ver.erodevod.odored4</string>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundleName</key><string>shadPS4</string>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundleDisplayName</key><string>shadPS4</string>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundlePackageType</key><string>APPL</string>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundleShortVersionString</key><string>$plist_version</string>)SH"));
    line(QStringLiteral(R"SH(  <key>CFBundleVersion</key><string>$plist_version</string>)SH"));
    line(QStringLiteral(R"SH(  <key>LSMinimumSystemVersion</key><string>26.0</string>)SH"));
    line(QStringLiteral(R"SH(  <key>NSHighResolutionCapable</key><true/>)SH"));
    line(QStringLiteral(
        R"SH(  <key>NSMicrophoneUsageDescription</key><string>Some PS4 games use the microphone.</string>)SH"));
    line(QStringLiteral(R"SH(</dict>)SH"));
    line(QStringLiteral(R"SH(</plist>)SH"));
    line(QStringLiteral(R"SH(PLIST)SH"));
    line(QStringLiteral(R"SH(xattr -dr com.apple.quarantine "$dest" 2>/dev/null)SH"));
    line(QStringLiteral(R"SH(codesign --force --deep -s - "$dest" >/dev/null 2>&1)SH"));
    line(QStringLiteral(
        R"SH(/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/Support/lsregister -f "$dest" >/dev/null 2>&1)SH"));
    // shadPS4 is pointed at the add-on folder when the first DLC is installed; the installer never starts
    // the program it just downloaded.
    line(QStringLiteral(
        R"SH(mkdir -p "$HOME/Library/Application Support/shadPS4/sys_modules" "$HOME/Library/Application Support/shadPS4/addcont")SH"));
    line(QStringLiteral(R"SH(rm -rf "$tmp")SH"));
    line(QStringLiteral(R"SH(echo "")SH"));
    line(QStringLiteral(
        R"SH(printf '%s\n' "✓ shadPS4 $version installed in your Applications folder (in your home folder).")SH"));
    line(QStringLiteral(R"SH(echo "  Go back to Quelm: drop a PS4 game folder on the PlayStation 4 page.")SH"));
    line(QStringLiteral(R"SH(echo "  You can close this window.")SH"));
    return s;
}

} // namespace ShadPS4

} // namespace quelm
