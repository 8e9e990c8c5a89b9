#pragma once

#include <QObject>

class QWidget;

namespace quelm {

// Keeps a top-level window of ours in front of every other window (a full-screen game's included)
// for as long as it is shown, through the window system's keepInFront; with `focus` it also takes the
// keyboard. Installed once on the window; it follows the window's showing and hiding. Does nothing
// where windows are not the system's own (the offscreen platform of tests).
class KeptInFront final : public QObject {
    Q_OBJECT
public:
    static KeptInFront* install(QWidget* window, bool focus);
    // Brings the window forward once more (after another program may have covered it).
    void bringForward();
    void setFocus(bool focus);
    // Stops keeping it in front until it is shown (or brought forward) again.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeptInFront(QWidget* window, bool focus);
    QWidget* window_;
    bool focus_;
    bool kept_ = false;
};

} // namespace quelm
