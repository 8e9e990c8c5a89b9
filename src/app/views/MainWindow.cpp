#include "app/views/MainWindow.h"

#include "app/QuelmApp.h"
#include "app/views/AppMenu.h"
#include "app/views/RootView.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/views/FileDialogOpenPanel.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QWindow>

namespace quelm {

namespace {
constexpr int kResizeMargin = 6;
}

void applyDarkScheme() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QPalette pal;
    const QColor base = sRGBColor(0.075, 0.08, 0.11);
    pal.setColor(QPalette::Window, Palette::nearBlack());
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, sRGBColor(0.1, 0.105, 0.14));
    pal.setColor(QPalette::Text, Palette::nearWhite());
    pal.setColor(QPalette::Button, sRGBColor(0.12, 0.125, 0.16));
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    pal.setColor(QPalette::ToolTipBase, base);
    pal.setColor(QPalette::ToolTipText, Palette::nearWhite());
    pal.setColor(QPalette::Highlight, Palette::blue());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, Palette::grey());
    pal.setColor(QPalette::Disabled, QPalette::Text, Palette::grey());
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::grey());
    QApplication::setPalette(pal);
    QApplication::setFont(Fonts::system(13));
}

MainWindow::MainWindow(QuelmApp& app, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quelm"));
    setWindowFlag(Qt::FramelessWindowHint); // the hidden title bar
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1280, 820);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::nearBlack());
    setPalette(pal);
    setAutoFillBackground(true);

    // The content, in this order: the root, then the stores (made by this first read).
    root_ = new RootView(this);
    app.readStores();
    RootStores stores;
    stores.appState = &app.appState();
    stores.library = &app.library();
    stores.store = &app.buildStore();
    stores.controller = &app.controller();
    stores.artwork = &app.artwork();
    stores.guide = &app.guide();
    stores.updater = &app.updater();
    stores.organizer = &app.organizer();
    stores.stats = &app.stats();
    stores.nudge = &app.nudge();
    stores.screenshots = &app.screenshots();
    stores.supporters = &app.supporters();
    root_->attach(stores);
    root_->setGeometry(rect());
    new AppMenu(this, app.appState(), app.updater()); // the menu commands and their keys

    qApp->installEventFilter(this);

    // From now on the open panel (a moved game's "Where is … now?") shows over this window; without it
    // every such request would count as cancelled.
    openPanel_ = std::make_unique<FileDialogOpenPanel>(this);
    OpenPanel::installWindowPanel(openPanel_.get());
}

MainWindow::~MainWindow() { OpenPanel::withdrawWindowPanel(openPanel_.get()); }

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    root_->setGeometry(rect());
}

// The edges of a window without a system frame resize it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || isFullScreen() || isMaximized()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint p = mapFromGlobal(mouse->globalPosition().toPoint());
    Qt::Edges edges;
    if (p.x() < kResizeMargin) edges |= Qt::LeftEdge;
    if (p.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
    if (p.y() < kResizeMargin) edges |= Qt::TopEdge;
    if (p.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
    if (!edges || !windowHandle()) return false;
    return windowHandle()->startSystemResize(edges);
}

} // namespace quelm
