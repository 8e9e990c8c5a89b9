#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quelm {

// One release of an update feed (an RSS "appcast": one <item> per release, its archive in <enclosure>).
struct AppcastItem {
    QString title;
    QString version; // the build version compared with the running one
    QString displayVersion; // the version shown to the user (the build version when the feed gives none)
    std::optional<QString> description; // HTML text
    QUrl url; // the archive, http or https
    qint64 length = 0; // announced archive length in bytes, 0 when not given
    QByteArray signature; // Ed25519 signature of the archive (decoded), empty when the item has none
};

// Reads a feed. Elements and attributes are matched by their local names, whatever their namespace:
// item > title, description, version, shortVersionString, enclosure (url, length, version,
// shortVersionString, edSignature). Items without a version or an http(s) archive address are left out;
// relative addresses are resolved against `feedUrl`. Nothing (with `error` set) when the text is not a
// well-formed feed.
std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& xml, const QUrl& feedUrl, QString* error = nullptr);

// Orders two version texts: <0, 0 or >0. Runs of digits compare as numbers, runs of letters as text;
// "." "-" "_" and blanks only separate; when one runs out, a remaining number makes the longer one newer
// ("1.2.1" > "1.2") and remaining letters make it older ("1.2b1" < "1.2").
int compareVersions(const QString& a, const QString& b);

} // namespace quelm
