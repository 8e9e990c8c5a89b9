#include "platform/views/FileDialogOpenPanel.h"

#include "platform/Files.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

namespace quelm {

namespace {

// "Files (*.rap *.RAP)": the allowed extensions in both cases, for the dialog's filter.
QString extensionFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

// The folder shown first: the one asked for, else the home folder (never the program's working folder).
QString startFolder(const OpenPanel::Request& request) {
    return request.startFolder.isEmpty() ? Files::homeFolder() : request.startFolder;
}

// Qt's own dialog sized to its window, and its columns as wide as their entries need (the name takes
// the rest).
void fitToWindow(QFileDialog& dialog, const QWidget* window) {
    if (window) {
        const QSize room = window->size() - QSize(80, 80);
        dialog.resize(std::clamp(room.width(), std::min(640, room.width()), 960),
                      std::clamp(room.height(), std::min(420, room.height()), 620));
    }
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// Once the dialog is shown: its side list of places as wide as their names.
void fitPlaces(QFileDialog& dialog) {
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() != 2) return;
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8;
    const int side = std::clamp(wanted, std::min(120, total / 3), total / 3);
    splitter->setSizes({side, total - side});
}

} // namespace

void FileDialogOpenPanel::run(const Request& request, Completion completion) {
    auto* dialog = new QFileDialog(window_, request.message, startFolder(request));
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
    fitToWindow(*dialog, window_);
    dialog->open();
    fitPlaces(*dialog);
}

void FileDialogOpenPanel::runMany(const Request& request, ManyCompletion completion) {
    auto* dialog = new QFileDialog(window_, request.message, startFolder(request));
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
    fitToWindow(*dialog, window_);
    dialog->open();
    fitPlaces(*dialog);
}

} // namespace quelm
