#pragma once

#include "emulators/Emulators.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace quelm::test {

// A latest-release record of `repo` as GitHub answers it, with one asset under its release downloads
// when `asset` is given.
inline QByteArray releaseRecord(const QString& repo, const QString& tag, const QString& asset = {}) {
    QJsonArray assets;
    if (!asset.isEmpty())
        assets.append(
            QJsonObject{{"name", asset},
                        {"browser_download_url",
                         QStringLiteral("https://github.com/%1/releases/download/%2/%3").arg(repo, tag, asset)}});
    return QJsonDocument(
               QJsonObject{{"tag_name", tag},
                           {"html_url", QStringLiteral("https://github.com/%1/releases/tag/%2").arg(repo, tag)},
                           {"assets", assets}})
        .toJson();
}

// An emulator's bundle "Applications/<name>.app" under the temporary home, at a version; its path.
inline QString installedBundle(const TempHome& home, const QString& emulatorID, const QString& version) {
    const QString path =
        home(QStringLiteral("Applications/") + Emulators::find(emulatorID)->name + QStringLiteral(".app"));
    writeFile(path + QStringLiteral("/Contents/Info.plist"),
              QStringLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>"
                             "CFBundleShortVersionString</key><string>%1</string></dict></plist>\n")
                  .arg(version)
                  .toUtf8());
    return path;
}

} // namespace quelm::test
