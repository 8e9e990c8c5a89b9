#pragma once

#include "ui/views/DropZone.h"

class QLabel;
class QStackedLayout;

namespace quelm {

class BuildStore;
class ElidedLabel;
class SymbolLabel;

// The game's drop zone of the Switch build page: a folder or file dropped or chosen goes to the build
// store's scan; it shows what the scan found, or the instructions and the last scan's error.
class GameFolderDropZone : public DropZone {
    Q_OBJECT
public:
    explicit GameFolderDropZone(BuildStore& store, QWidget* parent = nullptr);
    // The two lines shown (the name and kind of the game, or the instructions and the error).
    QStringList shownLines() const;

private:
    GameFolderDropZone(BuildStore& store, QWidget* content, QWidget* parent);
    void refresh();

    BuildStore& store_;
    ElidedLabel* name_ = nullptr;
    QLabel* kind_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLabel* error_ = nullptr;
};

// The keys' drop zone: the user's own "prod.keys", remembered for next time; not needed for an
// extracted game folder.
class KeysDropZone : public DropZone {
    Q_OBJECT
public:
    explicit KeysDropZone(BuildStore& store, QWidget* parent = nullptr);
    QStringList shownLines() const;

private:
    KeysDropZone(BuildStore& store, QWidget* content, QWidget* parent);
    void refresh();

    BuildStore& store_;
    SymbolLabel* notNeeded_ = nullptr;
    QLabel* notNeededDetail_ = nullptr;
    QLabel* empty_ = nullptr;
    ElidedLabel* fileName_ = nullptr;
    ElidedLabel* folder_ = nullptr;
};

} // namespace quelm
