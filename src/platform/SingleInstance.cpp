#include "platform/SingleInstance.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quelm {

namespace {
const QByteArray kActivate = "activate\n";
}

SingleInstance::SingleInstance(const QString& supportFolder, QObject* parent)
    : QObject(parent) {
    const QString folder = Files::standardized(supportFolder.isEmpty() ? Files::supportFolder() : supportFolder);
    lockPath_ = folder + QStringLiteral(".lock");
    // Socket paths are short: the name is made from the folder, in the system's temporary folder.
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    serverName_ = QStringLiteral("quelm-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::~SingleInstance() {
    if (folderLock_ >= 0) ::close(folderLock_);
}

bool SingleInstance::lockFolder(bool* opened) {
    const QByteArray folder = QFile::encodeName(QFileInfo(lockPath_).path());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *opened = fd >= 0;
    if (fd < 0) {
        problem_ = QStringLiteral("%1 (%2)").arg(QFileInfo(lockPath_).path(), qt_error_string(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return false;
        // A file system without such locks: only the lock file can tell.
        *opened = false;
        problem_ = QStringLiteral("%1 (%2)").arg(QFileInfo(lockPath_).path(), qt_error_string(code));
        return true;
    }
    folderLock_ = fd;
    return true;
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs) {
    problem_.clear();
    Files::makeFolder(QFileInfo(lockPath_).path());
    bool folderOpened = false;
    if (!lockFolder(&folderOpened)) {
        askOtherCopy(timeoutMs);
        return Claim::otherRuns;
    }
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0); // only a lock whose process is gone is stale
    if (lock_->tryLock(0)) {
        listen();
        return Claim::first;
    }
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError) {
        // A copy that holds only the lock file runs (one of an earlier version).
        askOtherCopy(timeoutMs);
        return Claim::otherRuns;
    }
    // The lock file could not be written (a full disk, a folder that refuses it): no copy holds it.
    if (folderOpened) {
        Log::system(QStringLiteral("Quelm: the lock file %1 could not be written; no other copy runs, as the lock on "
                                   "its folder shows, so this one starts.")
                        .arg(lockPath_));
        listen();
        return Claim::first;
    }
    return Claim::unknown;
}

void SingleInstance::listen() {
    QLocalServer::removeServer(serverName_); // the socket of a copy that ended without cleaning up
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_))
        Log::system(QStringLiteral("Quelm: a second start could not reach this copy: ") + server_->errorString());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                if (socket->readLine() == kActivate) {
                    Log::system(QStringLiteral("Quelm: another start brought this copy to the front."));
                    Q_EMIT activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::askOtherCopy(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(timeoutMs)) {
        socket.write(kActivate);
        socket.waitForBytesWritten(timeoutMs);
        socket.waitForDisconnected(timeoutMs);
    } else {
        Log::system(QStringLiteral("Quelm is already running, but did not answer: ") + socket.errorString());
    }
}

} // namespace quelm
