#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quelm {

// The integers of a version text: every run of numeric characters is one number, every other character
// separates them ("v1.2.3-45" gives 1, 2, 3, 45). A run that is not an ASCII decimal within the signed
// 64-bit range gives 0. Pure; any thread.
QList<qint64> versionNumbers(const QString& text);

// The numbers of a version text written in decimal and joined with "." ("v.0.12.0" gives "0.12.0"; a
// text without digits gives an empty text).
QString versionText(const QString& text);

// The position in a release's "assets" array of the download that suits a Mac best, or nothing when no
// asset is a Mac archive. An asset qualifies when its "name" (lower-cased) ends with ".dmg", ".zip",
// ".tar.xz" or ".tar.gz" and mentions "mac", "osx", "darwin" or "apple", and its "browser_download_url"
// is a valid URL. Scores: +2 for universal / arm64 / apple-silicon, -2 for x86_64 / x64 / intel, -5 for
// debug / symbols; the first candidate with the highest score wins. Pure; any thread.
std::optional<qsizetype> bestMacAssetIndex(const QJsonArray& assets);

} // namespace quelm
