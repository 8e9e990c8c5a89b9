#pragma once

#include "app/views/WindowDrag.h"

#include <QWidget>

#include <memory>

class QScreen;

namespace quelm {

class AppQuit;
class OpenPanel;
class RootView;
class QuelmApp;

// The program's one window: the hidden-title-bar look (no system title bar; the content reaches the top
// edge, its top band moves the window and the edges resize it), always the dark scheme, at least
// 1000 x 700 where the screen has room for it. It opens at 1280 x 820, within the screen's available
// area and centred in it. Its content is built when it is made: a new RootView, then the app object's
// five stores in their order, handed to the root.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 1000;
    static constexpr int kMinimumHeight = 700;
    static constexpr int kPreferredWidth = 1280;
    static constexpr int kPreferredHeight = 820;

    explicit MainWindow(QuelmApp& app, QWidget* parent = nullptr);
    ~MainWindow() override;
    RootView* root() const { return root_; }
    // Sizes and places the window on `screen` (see above).
    void placeOn(QScreen* screen);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The window system's close (a taskbar, Alt+F4, the window menu) is the Quit command: the library's
    // last changes and a running build are asked about first, and the closing overlay shows. The window
    // closes once that quit has decided to end the program, or at once before the content has appeared.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppQuit* quit_; // the app object's
    RootView* root_;
    WindowDrag drag_; // a press on the drag area or an edge, until it moves
    // The file dialog every "choose a file" request of the program opens over this window.
    std::unique_ptr<OpenPanel> openPanel_;
};

// The dark colour scheme for the whole application, whatever the system's setting.
void applyDarkScheme();

} // namespace quelm
