/*
 * Reads an application bundle's Info.plist into an AppBundleInfo and finds the bundles in the
 * application folders. read() gives nothing unless the path is a folder whose plist parses to a
 * dictionary; each field is then filled only from a text value.
 */
#include "platform/AppBundle.h"

#include "platform/Files.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QVariantMap>

namespace quelm::AppBundle {

namespace {

std::optional<QString> textValue(const QVariantMap& info, const QString& key) {
    const auto it = info.constFind(key);
    // A key whose value is not text, such as a number, is treated like a missing one.
    if (it == info.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

} // namespace

std::optional<AppBundleInfo> read(const QString& bundlePath) {
    if (!Files::isDirectory(bundlePath)) return std::nullopt;
    const std::optional<QVariant> plist = Plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!plist || plist->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap info = plist->toMap();
    AppBundleInfo out;
    out.path = bundlePath;
    out.identifier = textValue(info, QStringLiteral("CFBundleIdentifier"));
    out.displayName = textValue(info, QStringLiteral("CFBundleDisplayName"));
    out.name = textValue(info, QStringLiteral("CFBundleName"));
    out.executable = textValue(info, QStringLiteral("CFBundleExecutable"));
    out.shortVersion = textValue(info, QStringLiteral("CFBundleShortVersionString"));
    return out;
}

QStringList applicationFolders() {
    return {QStringLiteral("/Applications"), Files::underHome(QStringLiteral("Applications"))};
}

QStringList listApplications(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList out;
    for (const QString& name : names) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The test is case-sensitive and uses the last dot: "Foo.app" is kept, while "Foo.App",
        // "Foo.app.zip" and a name like ".app" whose only dot comes first are skipped. Files count
        // as well as folders.
        if (dot <= 0 || QStringView(name).mid(dot + 1) != QLatin1String("app")) continue;
        out.append(dir.filePath(name));
    }
    return out;
}

} // namespace quelm::AppBundle
