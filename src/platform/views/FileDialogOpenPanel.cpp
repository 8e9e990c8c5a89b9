#include "platform/views/FileDialogOpenPanel.h"

#include <QAbstractItemView>
#include <QFileDialog>

namespace quelm {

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
    dialog->open();
}

void FileDialogOpenPanel::runMultiple(const Request& request, MultipleCompletion completion) {
    auto* dialog = new QFileDialog(window_, request.message, request.startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(request.canChooseFolders ? QFileDialog::Directory : QFileDialog::ExistingFiles);
    if (request.canChooseFolders) {
        // Qt's own dialog lists files beside folders only in its file modes; show both and let several
        // entries of either kind be selected.
        dialog->setOption(QFileDialog::ShowDirsOnly, false);
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
