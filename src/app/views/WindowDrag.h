#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <optional>

namespace quelm {

// A press on the window's drag area (or its edges) that becomes a move (or a resize) of the window only
// once the pointer has moved with the button held. A click, or a tap of a touchpad whose press and
// release come at once, moves nothing: the window system, asked to move the window on the press, would
// wait for a release that has already come and leave the window stuck to the pointer until the next click.
class WindowDrag {
public:
    // Remembers a left press at its place on the screen; `edges` to resize by them, none to move.
    void press(const QMouseEvent& event, Qt::Edges edges = {}) {
        from_ = event.globalPosition();
        edges_ = edges;
    }
    bool pending() const { return from_.has_value(); }
    // A move with the left button held far enough hands the window to the window system; true when it
    // took it.
    bool move(const QMouseEvent& event, QWindow* window) {
        if (!from_ || !window || !(event.buttons() & Qt::LeftButton)) return false;
        if ((event.globalPosition() - *from_).manhattanLength() < QApplication::startDragDistance()) return false;
        from_.reset();
        return edges_ ? window->startSystemResize(edges_) : window->startSystemMove();
    }
    void release() { from_.reset(); }

private:
    std::optional<QPointF> from_;
    Qt::Edges edges_;
};

} // namespace quelm
