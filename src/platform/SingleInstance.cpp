#include "platform/SingleInstance.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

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

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(int timeoutMs) {
    Files::makeFolder(QFileInfo(lockPath_).path());
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0); // only a lock whose process is gone is stale
    if (lock_->tryLock(0)) {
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
        return true;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(timeoutMs)) {
        socket.write(kActivate);
        socket.waitForBytesWritten(timeoutMs);
        socket.waitForDisconnected(timeoutMs);
    } else {
        Log::system(QStringLiteral("Quelm is already running, but did not answer: ") + socket.errorString());
    }
    return false;
}

} // namespace quelm
