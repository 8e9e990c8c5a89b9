#include "guide/views/GuidePanelWindow.h"

#include "guide/GuidePause.h"
#include "l10n/Localization.h"
#include "platform/AppWindows.h"
#include "platform/WindowSystem.h"
#include "ui/Palette.h"
#include "ui/views/KeptInFront.h"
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
    // Above the game's window (full screen or not), with the keyboard while it is open.
    inFront_ = KeptInFront::install(this, true);
    connect(&guide_, &GuideOverlay::sessionChanged, this, [this] { update(); });
}

void GuidePanelWindow::placeSidePanel(double shown) {
    shown_ = shown;
    const int width = std::min(GuideMenuView::kWidth, this->width());
    menu_->setGeometry(int(std::round(-width * (1 - shown))), 0, width, height());
    menu_->setVisible(guide_.hasSession() && !givingBack_);
    update();
}

void GuidePanelWindow::resizeEvent(QResizeEvent*) { placeSidePanel(shown_); }

QImage GuidePanelWindow::screenAtOpening(QRectF* area) const {
    if (area) *area = capture_.isNull() ? QRectF() : captureArea_;
    return capture_.toImage();
}

void GuidePanelWindow::open(const QRectF& screen, bool takeFocus) {
    const QRect area = screen.toAlignedRect();
    givingBack_ = false;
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
    // The window manager may refuse an application's own request, dated by the program's last input
    // (the hot key comes through a grab, not through this window), while the game holds the focus: the
    // window system keeps the panel in front and gives it the keyboard as a direct user action would.
    inFront_->setFocus(takeFocus);
    const bool wasVisible = QWidget::isVisible();
    show();
    slide_.moveTo(1, kSlideSeconds);
    raise();
    if (takeFocus) {
        activateWindow();
        menu_->setFocus(Qt::OtherFocusReason);
    }
    if (wasVisible) inFront_->bringForward();
    wantsFocus_ = takeFocus;
}

void GuidePanelWindow::orderFront() {
    raise();
    inFront_->bringForward();
}

void GuidePanelWindow::letGo() {
    // The game comes back in front of the panel: it gets its picture back first.
    giveBack();
    inFront_->release();
}

void GuidePanelWindow::orderOut() {
    giveBack();
    hide();
}

void GuidePanelWindow::giveBack() {
    // The screen gets back what it showed under the panel, drawn while the panel still covers it.
    if (!QWidget::isVisible() || capture_.isNull() || givingBack_) return;
    givingBack_ = true;
    menu_->hide();
    repaint();
    QGuiApplication::sync(); // on the screen before the panel goes
}

bool GuidePanelWindow::isVisible() const { return QWidget::isVisible(); }

bool GuidePanelWindow::isOnActiveSpace() const { return QWidget::isVisible() && !isMinimized(); }

void GuidePanelWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!capture_.isNull()) painter.drawPixmap(rect(), capture_);
    if (givingBack_) return;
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
