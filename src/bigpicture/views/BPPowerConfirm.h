#pragma once

// The red power button of Big Picture's top bar and the full-screen question it opens ("Turn Quelm
// off?"). The question takes no clicks: it is answered with A (or Return, Space) and B (or Escape).

#include "ui/views/HoverButton.h"
#include "ui/views/KeptPainting.h"

#include <QWidget>
#include <functional>

namespace quelm {

// The power button: the symbol "power" on a red circle, 40 x 40. Its tooltip and accessible name are
// "Turn Quelm off"; a click runs `action`.
class PowerChip : public HoverButton {
    Q_OBJECT
public:
    explicit PowerChip(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeptPainting kept_;
};

// The question over the whole screen: a dimmed backdrop and the card.
class BPPowerConfirm : public QWidget {
    Q_OBJECT
public:
    explicit BPPowerConfirm(QWidget* parent = nullptr);

    // The card's rectangle in the widget (centred).
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSizeF cardSize() const;
};

} // namespace quelm
