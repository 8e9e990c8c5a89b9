/*
 * Builds the Storage page as a column of three settings rows: the downloaded artwork's size with a
 * button that empties it, a button that reveals the support folder, and one that opens the window
 * placement log. The size is measured in the background once per page and fed back through
 * refresh(). refresh(), with paintEvent, keeps the row texts and buttons in step with cleared_,
 * cacheSize_ and whether the log file exists.
 */
#include "settings/views/SettingsStorage.h"

#include "guide/PlacementLog.h"
#include "l10n/Localization.h"
#include "library/FolderSize.h"
#include "library/GameScanner.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/Files.h"
#include "ui/views/Pill.h"
#include "ui/views/SettingsRows.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {
QPushButton* pillButton(const QString& title, const char* name) {
    auto* button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    PillButtonStyle::apply(button, false);
    return button;
}
} // namespace

// The downloaded artwork sits in a "cache" folder under the support folder; both emptyCache and
// the size measurement use this path.
QString SettingsStorage::cacheFolder() { return Files::supportFolder() + QStringLiteral("/cache"); }

SettingsStorage::SettingsStorage(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    empty_ = pillButton(localized(QStringLiteral("Empty")), "emptyCache");
    connect(empty_, &QPushButton::clicked, this, &SettingsStorage::emptyCache);
    cacheRow_ = new SettingsRow(localized(QStringLiteral("Downloaded covers and logos")), QStringLiteral("…"), empty_);
    column->addWidget(cacheRow_);

    show_ = pillButton(localized(QStringLiteral("Show in Finder")), "showSupportFolder");
    connect(show_, &QPushButton::clicked, this, [] { FileReveal::shared().reveal(Files::supportFolder()); });
    column->addWidget(
        new SettingsRow(localized(QStringLiteral("Quelm's folder")),
                        localized(QStringLiteral("Library, your own covers and logos, downloaded files.")), show_));

    openLog_ = pillButton(localized(QStringLiteral("Open")), "openPlacementLog");
    connect(openLog_, &QPushButton::clicked, this, [] { FileReveal::shared().open(placementLogPath()); });
    column->addWidget(new SettingsRow(
        localized(QStringLiteral("Window placement log")),
        localized(QStringLiteral("What Quelm did to put each game in full screen on the right screen. Useful when a "
                                 "game shows up on the wrong screen.")),
        openLog_));

    // Measured on every visit, off the main thread; a result for a page that went is dropped with it.
    runInBackground(
        this, [folder = cacheFolder()] { return folderSize(folder); },
        [this](qint64 size) {
            // A result that arrives after "Empty" still lands here, but refresh() checks cleared_
            // first, so the row keeps the "Emptied" text.
            cacheSize_ = size;
            refresh();
        });
    // Shows "…" until the measurement returns.
    refresh();
}

void SettingsStorage::emptyCache() {
    // The folder is removed off the main thread. The page does not wait for it and shows the
    // emptied state at once, with the size set to zero.
    runInBackground(this, [folder = cacheFolder()] { QDir(folder).removeRecursively(); });
    cleared_ = true;
    cacheSize_ = 0;
    refresh();
}

void SettingsStorage::paintEvent(QPaintEvent* event) {
    // The log's button follows the file each time the page is drawn.
    const bool logExists = QFileInfo(placementLogPath()).isFile();
    // The button's state is changed only when it differs from whether the file is there.
    if (openLog_->isEnabled() != logExists) openLog_->setEnabled(logExists);
    QWidget::paintEvent(event);
}

void SettingsStorage::refresh() {
    // cleared_ wins over any size. An unset optional (the measurement still pending) shows "…",
    // while a measured size, zero included, is formatted by byteCountText.
    if (cleared_)
        cacheRow_->setDetail(localized(QStringLiteral("Emptied: they'll be downloaded again when needed.")));
    else if (!cacheSize_)
        cacheRow_->setDetail(QStringLiteral("…"));
    else
        cacheRow_->setDetail(byteCountText(*cacheSize_));
    // Once emptied, the button stays disabled for the life of this page; a new page starts with
    // cleared_ false.
    empty_->setEnabled(!cleared_);
    openLog_->setEnabled(QFileInfo(placementLogPath()).isFile());
}

} // namespace quelm
