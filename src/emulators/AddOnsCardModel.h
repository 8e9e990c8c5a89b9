#pragma once

#include "emulators/AddOns.h"
#include "emulators/ShadPS4AddOns.h"
#include "library/GameEntry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The "Updates & DLC" card of a game, without any widget: which emulator it speaks of and how that
// emulator takes updates, DLC and licences, what is installed for shadPS4 games, and the handling of
// dropped or chosen items (licence files copied for RPCS3, update and DLC folders installed for
// shadPS4, asking when a folder's kind is unclear), with its progress and result line.
class AddOnsCardModel : public QObject {
    Q_OBJECT
public:
    explicit AddOnsCardModel(const GameEntry& game, QObject* parent = nullptr);
    ~AddOnsCardModel() override;

    const GameEntry& game() const { return game_; }

    // The card's emulator: "nxnative" for a native build, else the console's installed emulator, else
    // the first of its list; nothing for an unknown console or one without emulators.
    const std::optional<QString>& emulatorID() const { return emulatorID_; }
    // No card for a console of native applications or without an emulator id.
    bool drawn() const { return drawn_; }
    // The emulator's name from the table, else its id.
    QString emulatorName() const;
    AddOns::Mode mode() const;
    // Drops and "Choose…" take items: for shadPS4 (folders) and RPCS3 (files).
    bool acceptsItems() const;
    bool choosesFolders() const;
    QString subtitle() const;
    QStringList steps() const;
    // The emulator's application for "Open %@": only where updates are installed from its own menu.
    std::optional<QString> openableApp() const;
    void openEmulator() const;

    // What is installed for a shadPS4 game, read afresh.
    struct Installed {
        std::optional<ShadPS4::InstalledUpdate> update;
        QList<ShadPS4::InstalledDLC> dlc;
    };
    Installed installed() const;
    // "UPDATE 1.05" / "UPDATE" / "NO UPDATE", and "2 DLC" / "NO DLC".
    static QString updateTagText(const Installed& installed);
    static QString dlcTagText(const Installed& installed);

    // ---- on-screen state
    const std::optional<QString>& busy() const { return busy_; }
    const std::optional<QString>& message() const { return message_; }
    bool error() const { return error_; }
    int tick() const { return tick_; }
    const std::optional<QString>& askKind() const { return askKind_; }
    // Installs started by this card that have not ended.
    int running() const { return running_; }

    // ---- items
    // One dropped or chosen item.
    void handle(const QString& path);
    // Several, in order.
    void handleAll(const QStringList& paths);
    // "Choose…": the open panel for several items; each chosen one is handled.
    void choose();
    // The question's answer: install the asked folder as that kind; nothing closes it unanswered.
    void answerKind(std::optional<ShadPS4::AddOnKind> kind);
    void install(const QString& folder, ShadPS4::AddOnKind kind);
    // Waits for the installs under way (tests and quitting).
    void waitForInstalls() { installer_.waitForInstalls(); }

Q_SIGNALS:
    void changed();

private:
    GameEntry game_;
    std::optional<QString> emulatorID_;
    bool drawn_ = false;
    std::optional<QString> busy_;
    std::optional<QString> message_;
    bool error_ = false;
    int tick_ = 0;
    std::optional<QString> askKind_;
    int running_ = 0;
    ShadPS4::AddOnInstaller installer_;
};

} // namespace quelm
