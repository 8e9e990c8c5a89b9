#pragma once

#include "library/GameEntry.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;

namespace quelm {

class ArtworkStore;
class LibraryStore;

// The checklist after a game was added: its cover and title, what is still to do before it can be
// played (each remedy with its button), quieter remarks, "Don't show again for %@" and "Got it". "Got
// it" (also Return) stores the box when ticked; Escape closes without storing it. Either clears the
// library's `justAdded`.
class ReadyToPlaySheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;

    ReadyToPlaySheet(const GameEntry& game, LibraryStore* library, ArtworkStore* artwork, QWidget* parent = nullptr);

    const GameEntry& game() const { return game_; }
    bool dontShow() const;
    void setDontShow(bool on);
    // The count line: "One thing to do before playing:" or "%ld things to do before playing:".
    static QString countText(qsizetype tips);

    void gotIt();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GameEntry game_;
    QPointer<LibraryStore> library_;
    QCheckBox* dontShow_ = nullptr;
};

} // namespace quelm
