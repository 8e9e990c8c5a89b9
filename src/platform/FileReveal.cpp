/*
 * Turns a path into a reveal request and carries it out through two injected functions: a
 * file-manager call and an opener. By default these are the FileManager1 D-Bus interface on the
 * session bus and xdg-open. reveal and openFolder ask the file manager first, and start the opener
 * with the folder only when the call ends in an error or a time-out. open goes straight to the
 * opener.
 */
#include "platform/FileReveal.h"

#include "platform/DesktopOpener.h"
#include "platform/Files.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

namespace quelm {

namespace {
// Long enough for a file manager that is started by the call itself.
constexpr int kFileManagerTimeoutMs = 8000;
} // namespace

FileReveal& FileReveal::shared() {
    if (FileReveal* standIn = replacement.get()) return *standIn;
    static DesktopFileReveal desktop;
    return desktop;
}

std::optional<RevealRequest> revealRequest(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString parent = QFileInfo(absolute).absolutePath();
    // An existing item is shown selected in its parent. Otherwise the parent is opened, unless the
    // path was a root such as "/" whose parent is itself.
    if (Files::exists(absolute)) return RevealRequest{RevealRequest::Kind::showItem, absolute, parent};
    if (absolute != parent && QFileInfo(parent).isDir())
        return RevealRequest{RevealRequest::Kind::openFolder, parent, parent};
    return std::nullopt;
}

void callFileManager(const QDBusConnection& bus, const QString& method, const QUrl& item,
                     std::function<void(bool answered)> done) {
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("/org/freedesktop/FileManager1"),
                                                          QStringLiteral("org.freedesktop.FileManager1"), method);
    // The item's URI, and an empty start-up id.
    message << QStringList{QString::fromLatin1(item.toEncoded())} << QString();
    QDBusConnection connection(bus);
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message, kFileManagerTimeoutMs));
    // The watcher is its own context object and is deleted later once it has finished, so done
    // runs once, from this thread's event loop.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         // Any error reply counts as not answered, including the time-out after
                         // kFileManagerTimeoutMs and the case where no file manager owns the name.
                         done(!call->isError());
                     });
}

DesktopFileReveal::DesktopFileReveal()
    : DesktopFileReveal(
          [](const QString& method, const QUrl& item, std::function<void(bool)> done) {
              callFileManager(QDBusConnection::sessionBus(), method, item, std::move(done));
          },
          startDesktopOpener) {}

DesktopFileReveal::DesktopFileReveal(FileManagerCall fileManager, OpenerStart opener)
    : fileManager_(std::move(fileManager)),
      opener_(std::move(opener)) {}

void DesktopFileReveal::reveal(const QString& path) {
    const std::optional<RevealRequest> request = revealRequest(path);
    if (!request) return;
    // When the item is missing, the request holds its parent, so ShowFolders opens that folder.
    const QString method =
        request->kind == RevealRequest::Kind::showItem ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders");
    fileManager_(method, QUrl::fromLocalFile(request->item),
                 [opener = opener_, folder = request->folder](bool answered) {
                     if (!answered) opener(folder);
                 });
}

void DesktopFileReveal::open(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) return;
    // The path is made absolute before it is handed over, so it always begins with "/".
    opener_(QDir::cleanPath(file.absoluteFilePath()));
}

void DesktopFileReveal::openFolder(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo folder(path);
    if (!folder.isDir()) return;
    const QString absolute = QDir::cleanPath(folder.absoluteFilePath());
    fileManager_(QStringLiteral("ShowFolders"), QUrl::fromLocalFile(absolute),
                 [opener = opener_, absolute](bool answered) {
                     if (!answered) opener(absolute);
                 });
}

} // namespace quelm
