#pragma once

#include <QWidget>

#include <memory>

namespace quelm {

class OpenPanel;
class RootView;
class QuelmApp;

// The program's one window: the hidden-title-bar look (no system title bar; the content reaches the top
// edge, the top bar moves the window and the edges resize it), always the dark scheme, at least
// 1000 x 700. Its content is built when it is made: a new RootView, then the app object's five stores
// in their order, handed to the root.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 1000;
    static constexpr int kMinimumHeight = 700;

    explicit MainWindow(QuelmApp& app, QWidget* parent = nullptr);
    ~MainWindow() override;
    RootView* root() const { return root_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RootView* root_;
    // The file dialog every "choose a file" request of the program opens over this window.
    std::unique_ptr<OpenPanel> openPanel_;
};

// The dark colour scheme for the whole application, whatever the system's setting.
void applyDarkScheme();

} // namespace quelm
