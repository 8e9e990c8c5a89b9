#include "guide/views/GuidePanelWindow.h"

#include "guide/GuidePause.h"
#include "l10n/Localization.h"
#include "platform/AppWindows.h"
#include "platform/WindowSystem.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace quelm {

namespace {
constexpr double kSlideSeconds = 0.3;
} // namespace

// ---- the panel ----

GuidePanelWindow::GuidePanelWindow(GuideOverlay& guide)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      guide_(guide),
      slide_(1, [this] { placeSidePanel(slide_.value()); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(QStringLiteral("Quelm"));
    create(); // its native window carries the mark that it is no main window
    windowHandle()->setProperty(AppWindows::floatingPanelProperty(), true);
    setAccessibleName(localized(QStringLiteral("Guide")));
    menu_ = new GuideMenuView(guide_, this);
    setFocusProxy(menu_);
    connect(&guide_, &GuideOverlay::sessionChanged, this, [this] { update(); });
}

void GuidePanelWindow::placeSidePanel(double shown) {
    shown_ = shown;
    const int width = std::min(GuideMenuView::kWidth, this->width());
    menu_->setGeometry(int(std::round(-width * (1 - shown))), 0, width, height());
    menu_->setVisible(guide_.hasSession());
    update();
}

void GuidePanelWindow::resizeEvent(QResizeEvent*) { placeSidePanel(shown_); }

QImage GuidePanelWindow::screenAtOpening(QRectF* area) const {
    if (area) *area = capture_.isNull() ? QRectF() : captureArea_;
    return capture_.toImage();
}

void GuidePanelWindow::open(const QRectF& screen, bool takeFocus) {
    const QRect area = screen.toAlignedRect();
    capture_ = QPixmap();
    if (!WindowSystem::shared().compositorRunning()) {
        // What the screen shows now, before the panel covers it.
        if (QScreen* s = QGuiApplication::screenAt(area.center()) ? QGuiApplication::screenAt(area.center())
                                                                  : QGuiApplication::primaryScreen())
            capture_ = s->grabWindow(0, area.x() - s->geometry().x(), area.y() - s->geometry().y(), area.width(),
                                     area.height());
    }
    captureArea_ = capture_.isNull() ? QRectF() : QRectF(area);
    setGeometry(area);
    menu_->refresh();
    slide_.jump(Motion::enabled() ? 0 : 1);
    show();
    slide_.moveTo(1, kSlideSeconds);
    raise();
    if (takeFocus) {
        activateWindow();
        // The window manager may refuse an application's own request, dated by the program's last input
        // (the hot key comes through a grab, not through this window), while the game holds the focus:
        // the request goes through the window system as well, as a direct user action would.
        focusThroughWindowSystem();
        menu_->setFocus(Qt::OtherFocusReason);
    }
    wantsFocus_ = takeFocus;
}

void GuidePanelWindow::orderFront() {
    raise();
    if (wantsFocus_ && !isActiveWindow()) focusThroughWindowSystem();
}

void GuidePanelWindow::focusThroughWindowSystem() {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        WindowSystem::shared().focus(static_cast<std::uint32_t>(winId()));
}

void GuidePanelWindow::orderOut() { hide(); }

bool GuidePanelWindow::isVisible() const { return QWidget::isVisible(); }

bool GuidePanelWindow::isOnActiveSpace() const { return QWidget::isVisible() && !isMinimized(); }

void GuidePanelWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!capture_.isNull()) painter.drawPixmap(rect(), capture_);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    if (!guide_.hasSession() || !menu_->isVisible()) return;
    // The side panel's shadow: black at 0.6, radius 40, no offset.
    const QRectF side(menu_->geometry());
    paintBlurredShape(painter, side, QColor::fromRgbF(0, 0, 0, 0.6f), 40,
                      QStringLiteral("guide-side-shadow-%1x%2").arg(side.width()).arg(side.height()),
                      [](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::black); });
}

void GuidePanelWindow::mousePressEvent(QMouseEvent* event) {
    // A click on the dimmed backdrop closes the guide.
    if (menu_->isVisible() && menu_->geometry().contains(event->position().toPoint())) return;
    if (guide_.session())
        guide_.pausing().resumeGame(guide_.session()->app);
    else
        guide_.hideMenu();
}

GuidePanelFactory guidePanelFactory() {
    return [](GuideOverlay& guide) -> std::unique_ptr<GuidePanel> { return std::make_unique<GuidePanelWindow>(guide); };
}

} // namespace quelm
