#pragma once

#include "ui/views/RoundedCard.h"

#include <QStringList>

class QAbstractButton;
class QLabel;

namespace quelm {

// The Essentials page's controllers card: whether an Xbox controller is connected now, the switch of the
// automatic Xbox controller set-up ("autoXboxSetup", stored at each change), the note on other
// controllers, and how each emulator gets its controller: set up by the program, detected by the
// emulator, or mapped once by the user (the emulator's hint). Everything is read when the card is made.
class ControllersCard : public RoundedCard {
    Q_OBJECT
public:
    // The emulators in the order the card lists them.
    static const QStringList& emulatorOrder();

    explicit ControllersCard(bool autoXbox, QWidget* parent = nullptr);

    bool autoXbox() const { return autoXbox_; }
    QAbstractButton* autoXboxSwitch() const { return switch_; }
    QLabel* headerText() const { return headerText_; }
    // The emulator ids of the rows, in order.
    const QStringList& rowIDs() const { return rowIDs_; }

private:
    bool autoXbox_;
    QAbstractButton* switch_ = nullptr;
    QLabel* headerText_ = nullptr;
    QStringList rowIDs_;
};

} // namespace quelm
