#pragma once

#include "library/GameEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace quelm {

// One planned move of a game or an emulator application into the Quelm folder.
struct FolderPlanItem {
    // What moves: a game of the library (by its id) or an emulator (by its table id).
    struct Kind {
        enum class Type { game, emulator };
        Type type = Type::game;
        QUuid gameID;
        QString emulatorID;

        static Kind game(const QUuid& id) { return Kind{Type::game, id, QString()}; }
        static Kind emulator(const QString& id) { return Kind{Type::emulator, QUuid(), id}; }
        bool isGame() const { return type == Type::game; }
        friend bool operator==(const Kind&, const Kind&) = default;
    };

    QUuid id; // new for each planned move
    Kind kind;
    QString title; // the game's title or the emulator's name
    QString group; // the console's name, or "Emulators"
    QStringList sources; // everything that moves; the first carries the game or application
    QString destDir; // where the sources go
    std::optional<QString> container; // set when loose files move together into their own folder (destDir's name)
    QString newPath; // the game's path (or the application's location) after the move
    qint64 bytes = 0;
    bool crossVolume = false;

    friend bool operator==(const FolderPlanItem&, const FolderPlanItem&) = default;
};

// A reviewed plan of a move into the Quelm folder.
struct FolderPlan {
    using Item = FolderPlanItem;
    struct Stay {
        QString title;
        QString reason;
        friend bool operator==(const Stay&, const Stay&) = default;
    };

    QList<Item> games; // in folderItemOrder
    QList<Item> emulators; // in the order of the emulators' names
    QList<Stay> stay; // games in library order, then emulators in name order
    QString root;

    friend bool operator==(const FolderPlan&, const FolderPlan&) = default;
};

// The plan for one game: an item, a reason to stay, or neither (the game already lies in the root).
struct GamePlan {
    std::optional<FolderPlanItem> item;
    std::optional<QString> reason;
};

// What planning needs besides the game and the root (taken on the main thread).
struct PlanContext {
    QStringList protectedFolders; // folders a game folder may never be (LibraryStore::protectedFolders)
    std::function<std::optional<QString>(const QString& path)> volumeIdentifier;
};

// The plan for one game; the reason texts are translated. Blocking (reads the disk); any thread.
GamePlan planGame(const GameEntry& game, const QString& root, const PlanContext& context);

// True when `a` comes before `b`: by group, then by title, in plain text order.
bool folderItemOrder(const FolderPlanItem& a, const FolderPlanItem& b);

// The folder of a console's games in the root: "Games/<name with "/" and ":" as "-">".
QString consoleFolder(const QString& root, const QString& consoleName);

} // namespace quelm
