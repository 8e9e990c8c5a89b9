#pragma once

#include <QAbstractButton>

namespace quelm {

// An on/off switch in the small control size: a capsule track (green when on) with a round knob, and
// its label beside it on the leading side unless the label is hidden. Checkable; Space flips it when
// focused. Its accessible name is the label, or the given name when the label is hidden.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 32;
    static constexpr int kTrackHeight = 18;

    ToggleSwitch(const QString& label, bool labelHidden, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool labelHidden_;
};

} // namespace quelm
