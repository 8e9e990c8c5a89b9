/*
 * Shows the modal file dialog for a PickRequest, or passes the request to a function that tests
 * installed. testPicker keeps that function in a function-local static, so one replacement holds
 * for every later call until an empty function is set.
 */
#include "ui/views/FilePicker.h"

#include <QFileDialog>
#include <QImageReader>

namespace quelm {

namespace {
PathPicker& testPicker() {
    static PathPicker picker;
    return picker;
}
} // namespace

void setPathPickerForTesting(PathPicker picker) { testPicker() = std::move(picker); }

std::optional<QString> pickPath(QWidget* parent, const PickRequest& request) {
    // A non-empty test picker answers the request, and no dialog is created.
    if (testPicker()) return testPicker()(request);
    QFileDialog dialog(parent, request.message);
    dialog.setLabelText(QFileDialog::LookIn, request.message);
    if (request.chooseFolders) {
        // Folders are the panel's choice here; a file can still be dropped on the card.
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // The filter lists every format the image reader supports; formats png and jpg give "Images
    // (*.png *.jpg)".
    if (request.imagesOnly) {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        dialog.setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    }
    // A cancel, an empty selection or an empty first path all give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

} // namespace quelm
