#pragma once

#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quelm {

class ControllerService;

// What the controller test shows: the buttons held at the last poll and where both sticks were, with
// the stick's y positive upwards (the controller service reports it positive downwards).
class ControllerTestState {
public:
    // The rows of button names, in drawing order.
    static const QList<QStringList>& rows();

    const QSet<QString>& on() const { return on_; }
    QPointF left() const { return left_; }
    QPointF right() const { return right_; }

    // Reads the current controller (the last connected): with none, or one without the full gamepad
    // layout, every button goes dark and the sticks stay where they were. Writes a value only when it
    // changed; true when anything did.
    bool poll(const ControllerService& controllers);

private:
    QSet<QString> on_;
    QPointF left_;
    QPointF right_;
};

} // namespace quelm
