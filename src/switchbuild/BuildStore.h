#pragma once

// Stand-in: the native Switch build store. Holds the published fields the window root and the quit
// path read; the build itself, the dependency checker and the tool upkeep come with the build work.

#include "library/GameScanner.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <optional>

namespace quelm {

// The build pipeline's state.
struct BuildState {
    enum class Kind { idle, running, cancelling, success, failed };
    Kind kind = Kind::idle;
    std::optional<QString> builtApp; // success: the built application's location, when known
    QString message; // failed: why

    static BuildState idle() { return {}; }
    static BuildState running() { return {Kind::running, std::nullopt, {}}; }
    static BuildState cancelling() { return {Kind::cancelling, std::nullopt, {}}; }
    static BuildState success(std::optional<QString> app) { return {Kind::success, std::move(app), {}}; }
    static BuildState failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }
    friend bool operator==(const BuildState&, const BuildState&) = default;
};

class BuildStore : public QObject {
    Q_OBJECT
public:
    // Reads "nxnativePath" and "keysPath" from the settings.
    explicit BuildStore(QObject* parent = nullptr);

    const BuildState& state() const { return state_; }
    void setState(BuildState state);
    bool isBuilding() const {
        return state_.kind == BuildState::Kind::running || state_.kind == BuildState::Kind::cancelling;
    }

    const std::optional<GameInfo>& game() const { return game_; }
    void setGame(std::optional<GameInfo> game) { game_ = std::move(game); }

    // The build tool's running process, if any.
    QProcess* process() const { return process_; }
    void setProcess(QProcess* process) { process_ = process; }

    const QString& nxnativePath() const { return nxnativePath_; }
    // Stores the value under "nxnativePath".
    void setNxnativePath(const QString& path);
    const QString& keysPath() const { return keysPath_; }
    // Stores the value under "keysPath".
    void setKeysPath(const QString& path);

Q_SIGNALS:
    void stateChanged();
    void nxnativePathChanged();
    void keysPathChanged();

private:
    BuildState state_;
    std::optional<GameInfo> game_;
    QPointer<QProcess> process_;
    QString nxnativePath_;
    QString keysPath_;
};

} // namespace quelm
