/*
 * Installs a built application at a destination by steps that can each be undone: the source is
 * renamed or copied to a hidden temporary name in the destination's folder, any earlier item there
 * goes to the Trash, and a last rename puts the new one in place. The filesystem calls take error
 * codes instead of throwing. When a step fails, the earlier item and the source are put back as
 * far as the filesystem allows, and the outcome names where the application is now.
 */
#include "switchbuild/AppInstall.h"

#include "emulators/AddOnFiles.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace quelm::AppInstall {

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Uses symlink_status, so a symlink counts as present even when its target is gone; an error
// reading the status counts as absent.
bool present(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

QString describe(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

} // namespace

Outcome moveReplacing(const QString& source, const QString& destination) {
    if (Files::standardized(QFileInfo(source).absoluteFilePath()) ==
        Files::standardized(QFileInfo(destination).absoluteFilePath()))
        return {true, destination, {}};

    const QString folder = QFileInfo(destination).absolutePath();
    if (!QFileInfo(folder).isDir()) return {false, source, QStringLiteral("%1 does not exist").arg(folder)};
    // The destination's file name and the process id make the name, for example
    // ".quelm-install-Game.app-812", so two different destinations, or two processes, get
    // different temporaries.
    const fs::path temporary = toPath(folder + QStringLiteral("/.quelm-install-%1-%2")
                                                   .arg(QFileInfo(destination).fileName())
                                                   .arg(QCoreApplication::applicationPid()));
    std::error_code ec;
    fs::remove_all(temporary, ec); // a leftover of an interrupted install

    // Beside the destination first: a rename on the same file system, else a full copy.
    bool copied = false;
    // A rename fails across file systems; then copyTree makes a full copy, and `copied` tells
    // `undo` whether to delete that copy or rename the temporary back to the source.
    fs::rename(toPath(source), temporary, ec);
    if (ec) {
        QString error;
        if (!AddOnFiles::copyTree(source, QString::fromStdString(temporary.string()), &error))
            return {false, source, error};
        copied = true;
    }
    const auto undo = [&] {
        std::error_code ignored;
        if (copied)
            fs::remove_all(temporary, ignored);
        else
            fs::rename(temporary, toPath(source), ignored);
    };

    std::optional<QString> trashed;
    if (present(toPath(destination))) {
        QString error;
        trashed = AddOnFiles::moveToTrash(destination, &error);
        if (!trashed) {
            undo();
            return {false, source, error};
        }
    }
    // On failure the trashed item is renamed back from its Trash path before `undo`, so the
    // destination gets its earlier item again.
    fs::rename(temporary, toPath(destination), ec);
    if (ec) {
        const QString why = describe(ec);
        std::error_code ignored;
        if (trashed) fs::rename(toPath(*trashed), toPath(destination), ignored);
        undo();
        return {false, source, why};
    }
    if (copied) fs::remove_all(toPath(source), ec); // the application is in place; a leftover copy is harmless
    return {true, destination, {}};
}

} // namespace quelm::AppInstall
