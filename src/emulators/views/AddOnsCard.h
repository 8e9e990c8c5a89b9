#pragma once

// The "Updates & DLC" card of the game page: how the game's emulator takes updates, DLC and licences,
// what is installed for shadPS4 games, and the drop target and "Choose…" for what the program installs
// itself (update and DLC folders for shadPS4, licence files for RPCS3). No card at all for a console of
// native applications or one without an emulator.

#include "emulators/AddOnsCardModel.h"

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quelm {

class AddOnsCard : public QWidget {
    Q_OBJECT
public:
    AddOnsCard(const GameEntry& game, const QColor& accent, QWidget* parent = nullptr);

    AddOnsCardModel& model() { return *model_; }
    bool empty() const { return !model_->drawn(); }
    // A drag of files is over the card.
    bool targeted() const { return targeted_; }
    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* openButton() const { return openButton_; }
    // The open question "Is this an update or a DLC?"; null when none is asked.
    QMessageBox* question() const { return question_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    void syncQuestion();
    void setTargeted(bool on);

    AddOnsCardModel* model_;
    QColor accent_;
    bool targeted_ = false;
    QWidget* content_ = nullptr;
    QPointer<QPushButton> chooseButton_;
    QPointer<QPushButton> openButton_;
    QPointer<QMessageBox> question_;
};

} // namespace quelm
