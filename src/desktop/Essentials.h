#pragma once

// What the Essentials page decides without widgets: its emulators in their fixed order, which are
// missing, their Flatpak install, the refresh, and each emulator card's state, buttons and actions.

#include "emulators/EmulatorDescriptor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

class AppState;

namespace Essentials {

// "openemu", "retroarch", "mgba", "duckstation", "pcsx2", "rpcs3", "shadps4", "ppsspp", "dolphin", "cemu",
// "melonds", "azahar", "flycast", "xemu".
const QStringList& emulatorOrder();
// The table's rows in that order (an id the table lacks is skipped, and one that cannot be installed on
// this system, OpenEmu off macOS, unless its application is found all the same).
QList<const EmulatorDescriptor*> essentialsEmulators();
// Those whose application is not found, shadPS4 left out (the program installs it itself).
QList<const EmulatorDescriptor*> missingEmulators();
// The missing emulators that can be installed with Flatpak, in the same order.
QList<const EmulatorDescriptor*> missingFlatpaks();
// Whether the banner offers the Flatpak install: a missing emulator has a Flatpak.
bool offersFlatpak();
// Opens the website of every missing emulator, in order; an address that is not a web address is
// skipped.
void openMissingWebsites();
// Writes the "install-emulators" script (the Flatpak install of the missing emulators) and opens it in a
// terminal. Answers why no terminal runs it.
std::optional<QString> installMissingWithFlatpak();
// Shows the "switch" console's page; false when the catalogue has no such console.
bool openSwitchPage(AppState& appState);

// The page's refresh: the finder's cache emptied, `refresh` counted up and `refreshed` emitted; the
// background search of missing emulators is started once per process and counts up again when it
// finds something.
class Refresh : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return value_; }
    void checkAgain();

Q_SIGNALS:
    void refreshed(int value);

private:
    void bump();
    int value_ = 0;
};

} // namespace Essentials

// ---- One emulator's card ----------------------------------------------------------------------------------

enum class EmulatorCardState { notInstalled, locatedByYou, installed };

struct EmulatorCardFacts {
    EmulatorCardState state = EmulatorCardState::notInstalled;
    std::optional<QString> app; // the found application
    bool locationStored = false; // "emulatorPath.<id>" is set (whether or not it is what was found)
    QString consoles; // the names of the consoles it serves, joined with " · "
    QString status; // "Not installed", "Located by you", "Installed" (translated)
    // How it installs on this system while it is not found: its Debian packages ("sudo apt install …") and
    // its Flatpak id on Flathub (translated); empty when it has neither or is found.
    QString installRoad;
    friend bool operator==(const EmulatorCardFacts&, const EmulatorCardFacts&) = default;
};
EmulatorCardFacts emulatorCardFacts(const EmulatorDescriptor& def);

// The card's buttons, in order.
enum class EmulatorCardAction { website, open, installShadPS4, openShadPS4Folder, shadPS4Website, locate, forget };
struct EmulatorCardButton {
    EmulatorCardAction action;
    QString title; // the text of the full row (translated); empty for the symbol-only forget button
    QString symbol; // the symbol (the compact row's label for compact-aware buttons)
    QString toolTip;
    bool primary = false;
    bool compactAware = false; // shows only its symbol in the compact row
};
QList<EmulatorCardButton> emulatorCardButtons(const EmulatorDescriptor& def, const EmulatorCardFacts& facts);

// Locate…: stores `path` under "emulatorPath.<id>" and empties the finder's cache, but only for an
// ".app" bundle or a program that the workspace can start; otherwise nothing is stored and the message
// says why.
std::optional<QString> locateEmulator(const EmulatorDescriptor& def, const QString& path);
// Forgets the located path and empties the finder's cache.
void forgetEmulator(const EmulatorDescriptor& def);
// Creates shadPS4's folder (a failure is ignored) and opens it in the file manager.
void openShadPS4Folder();

} // namespace quelm
