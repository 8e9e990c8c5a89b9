#pragma once

// The Updates card's model: one check of the installed emulators at a time, the result kept for the run,
// the card's title and rows, and what "Update all" and each row's button do.

#include "emulators/ReleaseLookup.h"
#include "emulators/ShadPS4Install.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace quelm {

// What the Essentials page keeps for the run: the result of the last check that reached every emulator
// (absent until one did), and the one shadPS4 install (which installs and updates it). The app object keeps
// it and hands it to the Essentials page (RootStores), so a card made later shows it and a download goes on.
struct KeptUpdates {
    std::optional<QList<EmulatorUpdate>> result;
    QStringList asked; // the ids of the emulators that check asked about
    ShadPS4::Installer shadPS4;
};

class UpdatesCheck : public QObject {
    Q_OBJECT
public:
    // Keeps its full result in `kept`, and installs shadPS4's update through its installer.
    explicit UpdatesCheck(KeptUpdates& kept, QObject* parent = nullptr);
    // A check still under way stops here: what it had not asked yet counts as not checked.
    ~UpdatesCheck() override;

    const QList<EmulatorUpdate>& updates() const { return updates_; }
    bool checking() const { return checking_; }
    bool checked() const { return checked_; }
    // The names of the emulators the last check could not ask about.
    const QStringList& failed() const { return failed_; }
    // The installed emulators the last check asked about and found no update for (none before a check
    // ends or while one runs), in name order: (emulator, application).
    QList<std::pair<const EmulatorDescriptor*, QString>> upToDate() const;

    // The card comes on screen: the kept result when there is one, else a check.
    void appear();
    // Runs one full check (nothing while one runs): every installed emulator with a release repository
    // (and RPCS3), in name order, one request at a time.
    void check();

    // The card's texts (translated).
    QString title() const;
    // "Couldn't check: %@" with the names; empty when every emulator was checked.
    QString failureLine() const;
    // The installed emulators whose updates come by `road`, in name order: (emulator, application).
    static QList<std::pair<const EmulatorDescriptor*, QString>> installedOn(UpdateRoad road);
    // The installed emulators that update themselves, in name order: (emulator, application).
    static QList<std::pair<const EmulatorDescriptor*, QString>> selfUpdatingInstalled() {
        return installedOn(UpdateRoad::itself);
    }
    // What a road's block of the card says before its emulators' names; empty for the checked road.
    static QString roadLabel(UpdateRoad road);
    // The line under a road's block; empty when it has none.
    static QString roadNote(UpdateRoad road);

    // Whether the emulator of an update runs now (its row's button is then disabled and "Update all"
    // leaves it alone).
    static bool isRunning(const EmulatorUpdate& update);
    // A row's button: "Update in %@" (opensApp), "Update" (with a download), else "Download page".
    static QString rowButtonTitle(const EmulatorUpdate& update);
    static QString rowButtonToolTip(const EmulatorUpdate& update);
    // A row's action: opens the emulator, runs its update, or opens the release page. Answers why no
    // terminal runs the update's script.
    std::optional<QString> runRow(const EmulatorUpdate& update) const;
    // "Update all": the updates with a download through the scripts, then the emulators that update
    // themselves opened; a running emulator is skipped. Answers why no terminal runs the script.
    std::optional<QString> updateAll() const;

Q_SIGNALS:
    void changed();

private:
    void next();
    void finish();

    KeptUpdates& kept_;
    QList<EmulatorUpdate> updates_;
    QList<EmulatorUpdate> found_;
    QStringList failed_;
    QStringList failing_;
    QStringList asked_; // the ids the last check asked about
    QStringList asking_;
    QList<std::pair<const EmulatorDescriptor*, QString>> remaining_;
    std::shared_ptr<UpdateLookupCall> call_;
    bool checking_ = false;
    bool checked_ = false;
};

} // namespace quelm
