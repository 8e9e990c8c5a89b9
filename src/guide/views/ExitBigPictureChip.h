#pragma once

// The chip that leaves Big Picture: the Menu button's symbol, "Exit Big Picture" on one line and the
// leaving symbol in grey, on a capsule. Its tooltip tells the controller's way out. Where a narrow
// screen leaves no room for its words it shows only its two symbols (still named for assistive tools).
// While its screen shows the keyboard's keys (the keyboard was used last) the key that does the same,
// Ctrl+Shift+B, stands in the Menu button's place, as a badge of the hints.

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
    // Only the symbols (true) or the symbols and the words; the chip takes its size for the form.
    void setCompact(bool compact);
    bool compact() const { return compact_; }
    // The chip's size in a form, without changing it.
    QSize sizeFor(bool compact) const;
    // The key that leaves Big Picture from the keyboard, as the chip shows it.
    static QString key();
    // Whether the chip shows that key in place of the Menu button.
    bool showsKey() const { return showsKey_; }
    // Follows its screen's choice of keys (ButtonBadge.h's hintsShowKeys): the chip grows or shrinks by
    // what the key takes beside the symbol it replaces.
    void keysChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChip(QPainter& painter) const;
    KeptPainting kept_;
    bool compact_ = false;
    bool showsKey_ = false;
};

} // namespace quelm
