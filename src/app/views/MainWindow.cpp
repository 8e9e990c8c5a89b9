#include "app/views/MainWindow.h"

#include "app/AppQuit.h"
#include "app/QuelmApp.h"
#include "app/WindowPlacement.h"
#include "app/views/AppMenu.h"
#include "app/views/RootView.h"
#include "input/ControllerInput.h"
#include "l10n/ToolkitTranslation.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/views/FileDialogOpenPanel.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"
#include "ui/views/DarkStyle.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace quelm {

namespace {
constexpr int kResizeMargin = 6;
// The height of the band at the window's top that moves the window, the height of a title bar.
constexpr int kDragBand = 40;
} // namespace

void applyDarkScheme() {
    QApplication::setStyle(new DarkStyle);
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
    // Tooltips keep a palette of their own, made before this one: dark too.
    QToolTip::setPalette(pal);
    QApplication::setFont(Fonts::system(13));
}

MainWindow::MainWindow(QuelmApp& app, QWidget* parent)
    : QWidget(parent),
      quit_(&app.quit()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quelm"));
    setWindowFlag(Qt::FramelessWindowHint); // the hidden title bar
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
    stores.buildStore = &app.buildStore();
    stores.controller = &app.controller();
    stores.artwork = &app.artwork();
    stores.guide = &app.guide();
    stores.updater = &app.updater();
    stores.organizer = &app.organizer();
    stores.stats = &app.stats();
    stores.nudge = &app.nudge();
    stores.screenshots = &app.screenshots();
    stores.supporters = &app.supporters();
    stores.quit = &app.quit();
    stores.coverBackdrops = &app.coverBackdrops();
    stores.updates = &app.keptUpdates();
    root_->attach(stores);
    placeOn(QGuiApplication::primaryScreen());
    root_->setGeometry(rect());
    new AppMenu(this, app.appState(), app.updater(), app.quit()); // the menu commands and their keys
    // The toolkit's own dialogs (the folder dialog) speak the program's language too.
    useToolkitTranslation(currentLanguage());
    connect(&app.appState(), &AppState::languageChanged, this,
            [](AppLanguage language) { useToolkitTranslation(language); });

    qApp->installEventFilter(this);

    // From now on the open panel (a moved game's "Where is … now?") shows over this window; without it
    // every such request would count as cancelled.
    openPanel_ = std::make_unique<FileDialogOpenPanel>(this);
    OpenPanel::installWindowPanel(openPanel_.get());
}

MainWindow::~MainWindow() { OpenPanel::withdrawWindowPanel(openPanel_.get()); }

void MainWindow::placeOn(QScreen* screen) {
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const WindowPlacement placement =
        placeWindow(available, QSize(kPreferredWidth, kPreferredHeight), QSize(kMinimumWidth, kMinimumHeight));
    setMinimumSize(placement.minimum);
    root_->setMinimumSize(placement.minimum);
    setGeometry(placement.geometry);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    root_->setGeometry(rect());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const AppState* appState = quit_->appState();
    if (!appState || appState->quitting()) {
        event->accept();
        return;
    }
    event->ignore();
    quit_->quit();
}

namespace {
// Whether a press on `widget` is its own (a control's) rather than on the window's background.
bool takesPresses(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
            (w->focusPolicy() & Qt::ClickFocus))
            return true;
    }
    return false;
}
} // namespace

// The edges of a window without a system frame resize it, and a press on its top band where nothing
// takes it moves it: the band of the hidden title bar stays a drag area whatever covers it (the top bar,
// the welcome tour, a launch overlay, a sheet's backdrop).
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The press waits for the pointer to move before the window system takes the window (a tap moves
    // nothing); the events of that press stay here.
    if (type == QEvent::MouseMove) {
        if (!drag_.pending()) return false;
        drag_.move(*mouse, windowHandle());
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        if (!drag_.pending() || mouse->button() != Qt::LeftButton) return false;
        drag_.release();
        return true;
    }
    if (isFullScreen() || mouse->button() != Qt::LeftButton || !windowHandle()) return false;
    const QPoint p = mapFromGlobal(mouse->globalPosition().toPoint());
    if (!isMaximized()) {
        Qt::Edges edges;
        if (p.x() < kResizeMargin) edges |= Qt::LeftEdge;
        if (p.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
        if (p.y() < kResizeMargin) edges |= Qt::TopEdge;
        if (p.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
        if (edges) {
            drag_.press(*mouse, edges);
            return true;
        }
    }
    if (p.y() < kDragBand && !takesPresses(widget)) {
        drag_.press(*mouse);
        return true;
    }
    return false;
}

} // namespace quelm
