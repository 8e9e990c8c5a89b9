#pragma once

#include "ui/views/RoundedCard.h"

#include <QList>
#include <QStringList>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quelm {

// The Essentials page's controllers card: whether an Xbox controller is connected now, the switch of the
// automatic Xbox controller set-up ("autoXboxSetup", stored at each change), the note on other
// controllers, and how each emulator gets its controller: set up by the program, detected by the
// emulator, or mapped once by the user (the emulator's hint). Everything is read when the card is made.
// It keeps no state of its own: a page that would make it anew asks `restart` whether it still shows
// what it would read now.
class ControllersCard : public RoundedCard {
    Q_OBJECT
public:
    // The emulators in the order the card lists them.
    static const QStringList& emulatorOrder();

    explicit ControllersCard(bool autoXbox, QWidget* parent = nullptr);

    bool autoXbox() const { return autoXbox_; }
    QLabel* headerText() const { return headerText_; }
    // The emulator ids of the rows, in order.
    const QStringList& rowIDs() const { return rowIDs_; }

    // Reads everything again: whether the card, made with `autoXbox`, would show the same.
    bool restart(bool autoXbox) const;

private:
    // What the card reads when it is made.
    struct Read {
        bool connected = false;
        bool autoXbox = false;
        QList<std::optional<bool>> automatic; // per emulator of `emulatorOrder`
        QStringList hints;
        friend bool operator==(const Read&, const Read&) = default;
    };
    static Read read(bool autoXbox);

    Read read_;
    bool autoXbox_;
    QLabel* headerText_ = nullptr;
    QStringList rowIDs_;
};

} // namespace quelm
