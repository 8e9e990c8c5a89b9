#pragma once

// The chip that leaves Big Picture: the Menu button's symbol, "Exit Big Picture" on one line and the
// leaving symbol in grey, on a capsule. Its tooltip tells the controller's way out.

#include "ui/views/HoverButton.h"
#include "ui/views/KeptPainting.h"

#include <functional>

namespace quelm {

class ExitBigPictureChip : public HoverButton {
    Q_OBJECT
public:
    explicit ExitBigPictureChip(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChip(QPainter& painter) const;
    KeptPainting kept_;
};

} // namespace quelm
