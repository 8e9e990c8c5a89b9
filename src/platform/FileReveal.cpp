#include "platform/FileReveal.h"

#include <QFileInfo>
#include <QProcess>
#include <atomic>

namespace quelm {

namespace {

// Opens the file's folder with the desktop opener; the absolute path is its one argument, never a shell.
class FolderOpenerReveal final : public FileReveal {
public:
    void reveal(const QString& path) override {
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo(folder).isDir()) QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
    }
};

std::atomic<FileReveal*> g_installed{nullptr};

} // namespace

FileReveal& FileReveal::shared() {
    if (FileReveal* installed = g_installed.load()) return *installed;
    static FolderOpenerReveal desktop;
    return desktop;
}

void FileReveal::setShared(FileReveal* reveal) { g_installed.store(reveal); }

} // namespace quelm
