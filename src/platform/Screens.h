#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace quelm {

// The displays, the screen that shows the program's window, and the mouse pointer.
class Screens {
public:
    virtual ~Screens();

    // The frames of the displays, the main display first; empty when there is no display.
    virtual QList<QRect> screenFrames() const = 0;
    // The frame of the display that shows the program's main window; nothing when no window shows.
    virtual std::optional<QRect> appWindowScreen() const = 0;
    virtual QPoint pointerPosition() const = 0;
    // Moves the mouse pointer (global coordinates).
    virtual void movePointer(QPoint position) = 0;

    int screenCount() const { return int(screenFrames().size()); }

    // The process-wide service (the Qt one unless a test installed another).
    static Screens& shared();
    // Installs `service` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(Screens* service);
};

// Through Qt: QGuiApplication's screens, the top-level window's screen, QCursor. Without a GUI
// application there are no screens.
class QtScreens final : public Screens {
public:
    QList<QRect> screenFrames() const override;
    std::optional<QRect> appWindowScreen() const override;
    QPoint pointerPosition() const override;
    void movePointer(QPoint position) override;
};

// For tests: displays and pointer set by hand; moves are recorded.
class FakeScreens final : public Screens {
public:
    QList<QRect> screenFrames() const override { return frames; }
    std::optional<QRect> appWindowScreen() const override { return appScreen; }
    QPoint pointerPosition() const override { return pointer; }
    void movePointer(QPoint position) override {
        pointer = position;
        moves.append(position);
    }

    QList<QRect> frames{QRect(0, 0, 1920, 1080)};
    std::optional<QRect> appScreen;
    QPoint pointer;
    QList<QPoint> moves;
};

} // namespace quelm
