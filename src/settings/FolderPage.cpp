/*
 * Helpers the folder page reads from the organiser's published fields and the user defaults: which
 * slot to show, progress text and bar total, the Quelm folder for a chosen one, changing it, what
 * to reveal, and whether undo shows.
 */
#include "settings/FolderPage.h"

#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace quelm {

FolderPageSlot folderPageSlot(const FolderOrganizer& organizer) {
    // Progress wins over a plan, so a running move or undo hides the preview.
    if (organizer.progress()) return FolderPageSlot::progress;
    if (organizer.plan()) return FolderPageSlot::preview;
    return FolderPageSlot::previewRow;
}

QString movingText(const FolderOrganizer::Progress& progress) {
    // Counts the item under way: done 3 of total 10 reads "4 / 10".
    return format(localized(QStringLiteral("Moving… %ld / %ld")), qint64(progress.done) + 1, qint64(progress.total));
}

int progressBarTotal(const FolderOrganizer::Progress& progress) { return std::max(progress.total, 1); }

QString quelmFolderForChoice(const QString& chosen) {
    const QString folder = QDir::cleanPath(chosen);
    const QString name = QFileInfo(folder).fileName();
    // A trailing slash is cleaned first: "/a/" gives "/a/Quelm"; the root gives "/Quelm", not
    // "//Quelm".
    if (name == QLatin1String("Quelm") || name == QLatin1String("VuzedEza")) return folder;
    return folder == QLatin1String("/") ? QStringLiteral("/Quelm") : folder + QStringLiteral("/Quelm");
}

QString changeQuelmFolder(const QString& chosen, FolderOrganizer& organizer, LibraryStore& library) {
    const QString root = quelmFolderForChoice(chosen);
    UserDefaults::standard().set(QStringLiteral("quelmFolder"), root);
    // Read before cancelPlan clears the plan.
    const bool planOnShow = organizer.plan().has_value();
    if (planOnShow) organizer.cancelPlan();
    if (planOnShow || UserDefaults::standard().boolValue(QStringLiteral("folderOrganized")))
        organizer.makePlan(library);
    return root;
}

QString quelmFolderToReveal(const QString& root) {
    const QString folder = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString parent = QFileInfo(folder).path();
    if (!QFileInfo(folder).exists() && QFileInfo(parent).isDir()) QDir().mkdir(folder);
    QString at = folder;
    while (!QFileInfo::exists(at) && at != QLatin1String("/")) at = QFileInfo(at).path();
    return at;
}

bool folderUndoOffered(const FolderOrganizer& organizer) { return !organizer.progress() && organizer.undoAvailable(); }

} // namespace quelm
