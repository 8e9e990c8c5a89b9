#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace quelm {

// What the per-game settings of a native Switch build ask of the build store (which lives in a layer
// above): the 60 FPS pass on the folder of the game's .nsp files, and whether a native build runs. The
// host of the settings hands in the store's own (the window and the guide wire the build store's).
class FPSUnlocker : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(bool ok, QString message)>;
    using QObject::QObject;
    ~FPSUnlocker() override;

    // Lifts the game's frame cap and rebuilds it; `then` gets whether a rebuild started and a message for
    // the user, on the main thread, also after the asker went away.
    virtual void unlock60FPS(const QString& folder, Answer then) = 0;
    // True while a native build runs or is being cancelled.
    virtual bool isBuilding() const = 0;
    // Whether this system can rebuild a game at all (it has the native build's tool chain); where it
    // cannot, the settings offer no pass.
    virtual bool rebuildsHere() const = 0;

Q_SIGNALS:
    void buildingChanged();
};

} // namespace quelm
