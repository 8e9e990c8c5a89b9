#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace quelm {

// One running copy of the program per user: the first start holds a lock beside the support folder and
// listens on a local socket; a later start with the same home finds the lock taken, asks the first copy
// to come to the front and ends. A lock left by a copy that is no longer running is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `supportFolder` names the user's copy (by default Files::supportFolder()).
    explicit SingleInstance(const QString& supportFolder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening: true for the first copy. A later copy gets false, after it
    // has asked the first one to come to the front (waiting at most `timeoutMs` for it to hear).
    bool claim(int timeoutMs = 2000);

    // The local socket's name for this user's copy.
    const QString& serverName() const { return serverName_; }

Q_SIGNALS:
    // Another start asked this copy to come to the front.
    void activationRequested();

private:
    QString lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace quelm
