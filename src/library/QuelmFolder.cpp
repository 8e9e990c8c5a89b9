#include "library/QuelmFolder.h"

#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QFile>

namespace quelm {

QString quelmFolderURL() {
    const QVariant stored = UserDefaults::standard().object(QStringLiteral("quelmFolder"));
    if (stored.typeId() == QMetaType::QString) return stored.toString();
    return defaultQuelmFolderURL();
}

QString defaultQuelmFolderURL() {
    const QString legacy = files::underHome(QStringLiteral("VuzedEza"));
    if (files::exists(legacy)) return legacy;
    return files::underHome(QStringLiteral("Quelm"));
}

QString portableLibraryURL(const QString& root) {
    const QString current = root + QStringLiteral("/Quelm Library.json");
    const QString legacy = root + QStringLiteral("/VuzedEza Library.json");
    if (!files::exists(current) && files::exists(legacy)) {
        // QFile::rename never replaces an existing file.
        QFile::rename(legacy, current);
    }
    return current;
}

bool autoPlaceEnabled() {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("folderAutoPlace");
    if (defaults.isBool(key)) return defaults.boolValue(key);
    return true;
}

} // namespace quelm
