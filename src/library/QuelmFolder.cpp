/*
 * Finds the program's folder and portable library file and reads the auto-place setting, falling
 * back to defaults when user defaults hold nothing usable and to the legacy-named folder or file
 * when only that exists.
 */
#include "library/QuelmFolder.h"

#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QFile>

namespace quelm {

QString quelmFolderPath() {
    const QVariant stored = UserDefaults::standard().object(QStringLiteral("quelmFolder"));
    // A stored value of any other type is ignored and the default folder applies.
    if (stored.typeId() == QMetaType::QString) return stored.toString();
    return defaultQuelmFolderPath();
}

QString defaultQuelmFolderPath() {
    const QString legacy = Files::underHome(QStringLiteral("VuzedEza"));
    if (Files::exists(legacy)) return legacy;
    return Files::underHome(QStringLiteral("Quelm"));
}

QString portableLibraryPath(const QString& root) {
    const QString current = root + QStringLiteral("/Quelm Library.json");
    const QString legacy = root + QStringLiteral("/VuzedEza Library.json");
    // The current path is returned whether or not the rename succeeds.
    if (!Files::exists(current) && Files::exists(legacy)) {
        // QFile::rename never replaces an existing file.
        QFile::rename(legacy, current);
    }
    return current;
}

bool autoPlaceEnabled() {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("folderAutoPlace");
    if (defaults.isBool(key)) return defaults.boolValue(key);
    // A missing or non-boolean setting counts as on.
    return true;
}

} // namespace quelm
