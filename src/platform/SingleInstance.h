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
//
// The lock is two locks: the lock file (which every copy of the program has always used) and a lock
// on the folder that holds it, which needs no room on the disk. A start that cannot write the lock file
// (the disk is full) still runs when the folder's lock shows that no other copy runs; only when neither
// can be taken for another reason than a running copy does it not know, and it says so.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first, // this copy runs
        otherRuns, // another copy runs: it was asked to come to the front
        unknown, // whether another copy runs cannot be told (problem() says why)
    };

    // `supportFolder` names the user's copy (by default Files::supportFolder()).
    explicit SingleInstance(const QString& supportFolder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the locks and starts listening: `first` for the first copy. A later copy gets `otherRuns`,
    // after it has asked the first one to come to the front (waiting at most `timeoutMs` for it to hear).
    Claim claim(int timeoutMs = 2000);
    // Why the last claim could not tell (the folder and the system's reason), for the user.
    const QString& problem() const { return problem_; }

    // The local socket's name for this user's copy.
    const QString& serverName() const { return serverName_; }

Q_SIGNALS:
    // Another start asked this copy to come to the front.
    void activationRequested();

private:
    // Locks the folder of the lock file; false when another copy holds it. `opened` tells whether the
    // folder's lock could be taken at all (not on a file system without such locks).
    bool lockFolder(bool* opened);
    void listen();
    void askOtherCopy(int timeoutMs);

    QString lockPath_;
    QString serverName_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    int folderLock_ = -1;
    QLocalServer* server_ = nullptr;
};

} // namespace quelm
