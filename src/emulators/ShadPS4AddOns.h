#pragma once

#include "library/GameEntry.h"
#include "platform/Background.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quelm::ShadPS4 {

// What a dropped add-on folder is.
enum class AddOnKind { update, dlc };

// An update installed beside a game: its folder and version ("APP_VER", else "VERSION").
struct InstalledUpdate {
    QString folder;
    std::optional<QString> version;
    friend bool operator==(const InstalledUpdate&, const InstalledUpdate&) = default;
};

// A DLC installed in shadPS4's add-on folder: its folder and title ("TITLE", else the folder's name).
struct InstalledDLC {
    QString folder;
    QString title;
    friend bool operator==(const InstalledDLC&, const InstalledDLC&) = default;
};

// shadPS4's add-on folder, "addcont" in shadPS4's folder: one folder per game below it, one per DLC below
// that.
QString addOnFolder();

// Tells an update from a DLC: the "CATEGORY" of the folder's PARAM.SFO ("gp" update, "ac" DLC), else its
// name ("-update"/"-patch" at the end or "update"/"patch" inside: update; "dlc", "addon", "add-on":
// DLC). Nothing when undecided.
std::optional<AddOnKind> addOnKind(const QString& droppedFolder);

using Completion = std::function<void(std::optional<QString>)>;

// Installs dropped updates and DLC folders for PS4 games, one after another on its own worker thread
// (add-ons dropped together never go into the same folder at the same time). Its owner keeps it for as
// long as installs may be asked for; destroying it waits for the install that runs.
class AddOnInstaller : public QObject {
public:
    explicit AddOnInstaller(QObject* parent = nullptr);
    ~AddOnInstaller() override;

    // Installs a dropped update or DLC folder for a PS4 game: an update beside the game folder
    // ("<game>-UPDATE"), a DLC in the add-on folder ("<addcont>/<game>/<dlc>"). The copy is made beside
    // its destination and replaces an earlier add-on (moved to the Trash) only once complete. A dropped
    // folder that already is the installed one changes nothing. `completion` runs on the installer's
    // thread with nothing on success or the message. When the game's folder cannot be found,
    // `completion` runs at once.
    void install(const QString& droppedFolder, const GameEntry& game, AddOnKind kind, Completion completion);

    // Waits until every install handed over so far has ended (quitting).
    void waitForInstalls();

private:
    SerialWorker worker_;
};

// The update installed for a game ("<game>-UPDATE", else "<game>-patch"), or nothing.
std::optional<InstalledUpdate> installedUpdate(const GameEntry& game);

// The DLC installed for a game, by title in code point order.
QList<InstalledDLC> installedDLC(const GameEntry& game);

} // namespace quelm::ShadPS4
