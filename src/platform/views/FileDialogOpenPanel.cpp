#include "platform/views/FileDialogOpenPanel.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>

namespace quelm {

namespace {

// "Files (*.rap *.RAP)": the allowed extensions in both cases, for the dialog's filter.
QString extensionFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

} // namespace

void FileDialogOpenPanel::run(const Request& request, Completion completion) {
    auto* dialog = new QFileDialog(window_, request.message, request.startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // A panel that may not make new folders is read-only: no new folder, no renaming or deleting.
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    // Qt's own dialog picks either files or folders; with both allowed it shows every entry and lets a
    // folder be chosen by name (bundles included, which are folders here).
    if (request.canChooseFolders && !request.canChooseFiles) {
        dialog->setFileMode(QFileDialog::Directory);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (request.canChooseFolders && request.canChooseFiles) {
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty() || !QFileInfo::exists(chosen.first())) {
            completion(std::nullopt);
            return;
        }
        completion(chosen.first());
    });
    if (!request.allowedExtensions.isEmpty()) dialog->setNameFilter(extensionFilter(request.allowedExtensions));
    dialog->open();
}

void FileDialogOpenPanel::runMany(const Request& request, ManyCompletion completion) {
    auto* dialog = new QFileDialog(window_, request.message, request.startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    if (request.canChooseFolders && !request.canChooseFiles) {
        // Qt's dialogs choose one folder; its own dialog's views take several once their selection
        // mode allows it.
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(QFileDialog::Directory);
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (!request.allowedExtensions.isEmpty()) dialog->setNameFilter(extensionFilter(request.allowedExtensions));
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        QStringList chosen;
        if (result == QDialog::Accepted)
            for (const QString& path : dialog->selectedFiles())
                if (QFileInfo::exists(path)) chosen << path;
        completion(chosen);
    });
    dialog->open();
}

} // namespace quelm
