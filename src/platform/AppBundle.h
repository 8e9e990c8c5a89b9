#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// What an application bundle ("X.app/Contents/Info.plist") says about itself.
struct AppBundleInfo {
    QString path; // the bundle folder
    std::optional<QString> identifier; // "CFBundleIdentifier" when it is text
    std::optional<QString> displayName; // "CFBundleDisplayName" when it is text
    std::optional<QString> name; // "CFBundleName" when it is text
    std::optional<QString> executable; // "CFBundleExecutable" when it is text
    std::optional<QString> shortVersion; // "CFBundleShortVersionString" when it is text
};

namespace AppBundle {

// Reads the information dictionary of the bundle at `bundlePath`: nothing when the path is not a folder
// or its "Contents/Info.plist" is missing, does not parse, or is not a dictionary.
std::optional<AppBundleInfo> read(const QString& bundlePath);

// The folders searched for applications: "/Applications", then "Applications" in the home folder.
QStringList applicationFolders();

// The entries of `folder` whose extension is exactly "app", one level deep, hidden entries included,
// in name order; empty when the folder cannot be listed.
QStringList listApplications(const QString& folder);

} // namespace AppBundle

} // namespace quelm
