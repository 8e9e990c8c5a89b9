#include "guide/views/GuidePanelWindow.h"

#include "l10n/Localization.h"
#include "platform/AppWindows.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWindow>

namespace quelm {

namespace {

enum Role { SubtitleRole = Qt::UserRole + 1, EnabledRole, QuitRole };

constexpr int kRowHeight = 60;
constexpr int kSideWidth = 880;

// A menu row: a rounded highlight in the accent (red for Quit) when selected, the title and under it the
// subtitle; rows that cannot be used now are drawn grey.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width() > 0 ? option.rect.width() : 400, kRowHeight + 6};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = index.data(EnabledRole).toBool();
        const QColor rowColor = index.data(QuitRole).toBool() ? Palette::red() : Palette::blue();
        const QRectF row = QRectF(option.rect).adjusted(0, 3, 0, -3);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(rowColor);
            painter->drawRoundedRect(row, 16, 16);
        }
        QColor text = Palette::nearWhite();
        if (selected)
            text = QColor(0, 0, 0, 217);
        else if (!enabled)
            text = QColor(Palette::grey().red(), Palette::grey().green(), Palette::grey().blue(), 153);
        painter->setPen(text);
        const QRectF texts = row.adjusted(24, 8, -24, -8);
        painter->setFont(Fonts::system(18, QFont::Bold));
        painter->drawText(texts, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        const QString subtitle = index.data(SubtitleRole).toString();
        if (!subtitle.isEmpty()) {
            QColor dim = text;
            dim.setAlphaF(dim.alphaF() * 0.75);
            painter->setPen(dim);
            painter->setFont(Fonts::system(12));
            painter->drawText(texts, Qt::AlignLeft | Qt::AlignBottom,
                              QFontMetrics(painter->font()).elidedText(subtitle, Qt::ElideRight, int(texts.width())));
        }
        painter->restore();
    }
};

} // namespace

// ---- the menu list ----

GuideMenuList::GuideMenuList(GuideOverlay& guide, QWidget* parent)
    : QListView(parent),
      guide_(guide) {
    setModel(&model_);
    setItemDelegate(new RowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setAccessibleName(localized(QStringLiteral("Guide")));
    setFixedWidth(400);
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        if (index.isValid()) guide_.setSelection(index.row());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < guide_.items().size()) guide_.activate(guide_.items()[index.row()]);
    });
    connect(&guide_, &GuideOverlay::selectionChanged, this, &GuideMenuList::refresh);
    connect(&guide_, &GuideOverlay::confirmQuitChanged, this, &GuideMenuList::refresh);
    connect(&guide_, &GuideOverlay::sessionChanged, this, &GuideMenuList::refresh);
    refresh();
}

void GuideMenuList::refresh() {
    const QList<GuideItem>& items = guide_.items();
    if (model_.rowCount() != items.size()) {
        model_.clear();
        for (int i = 0; i < items.size(); ++i) model_.appendRow(new QStandardItem);
    }
    const bool reachable = guide_.canReachSaveStates();
    for (int i = 0; i < items.size(); ++i) {
        const GuideItem item = items[i];
        QStandardItem* row = model_.item(i);
        const QString title = item == GuideItem::quit && guide_.confirmQuit()
                                  ? localized(QStringLiteral("Press A again to quit"))
                                  : guideItemTitle(item);
        const QString subtitle = guide_.hasSession() ? guide_.itemSubtitle(item) : QString();
        const bool enabled = (item != GuideItem::saveState && item != GuideItem::loadState) || reachable;
        row->setData(title, Qt::DisplayRole);
        row->setData(subtitle, SubtitleRole);
        row->setData(enabled, EnabledRole);
        row->setData(item == GuideItem::quit, QuitRole);
        row->setData(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle, Qt::AccessibleTextRole);
    }
    const int height = int(items.size()) * (kRowHeight + 6) + 4;
    setFixedHeight(height);
    const QModelIndex current = model_.index(guide_.selection(), 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

void GuideMenuList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: guide_.handlePad(PadEvent::up); break;
    case Qt::Key_Down: guide_.handlePad(PadEvent::down); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: guide_.handlePad(PadEvent::confirm); break;
    case Qt::Key_Escape: guide_.handlePad(PadEvent::back); break;
    default: event->ignore(); return; // left to the system; Tab moves on
    }
    event->accept();
}

// ---- the panel ----

GuidePanelWindow::GuidePanelWindow(GuideOverlay& guide)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      guide_(guide) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(QStringLiteral("Quelm"));
    create(); // its native window carries the mark that it is no main window
    windowHandle()->setProperty(AppWindows::floatingPanelProperty(), true);
    setAccessibleName(localized(QStringLiteral("Guide")));

    sidePanel_ = new QWidget(this);
    sidePanel_->setObjectName(QStringLiteral("guideSidePanel"));
    sidePanel_->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(sidePanel_);
    column->setContentsMargins(44, 40, 44, 40);
    column->setSpacing(26);
    auto* header = new QLabel(QStringLiteral("Quelm"), sidePanel_);
    header->setFont(Fonts::rounded(22, QFont::Black));
    header->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::nearWhite().name()));
    column->addWidget(header);
    menu_ = new GuideMenuList(guide_, sidePanel_);
    column->addWidget(menu_);
    status_ = new QLabel(sidePanel_);
    status_->setWordWrap(true);
    status_->setFixedWidth(400);
    status_->setFont(Fonts::system(15, QFont::DemiBold));
    status_->setStyleSheet(QStringLiteral("color: %1; background: rgba(64, 133, 255, 60); border-radius: 12px;"
                                          " padding: 14px;")
                               .arg(Palette::nearWhite().name()));
    status_->setAccessibleName(localized(QStringLiteral("Status")));
    column->addWidget(status_);
    column->addStretch(1);
    hints_ = new QLabel(sidePanel_);
    hints_->setFont(Fonts::system(15));
    hints_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::grey().name()));
    column->addWidget(hints_);
    setFocusProxy(menu_);

    connect(&guide_, &GuideOverlay::toastChanged, this, &GuidePanelWindow::refreshStatus);
    connect(&guide_, &GuideOverlay::pageChanged, this, &GuidePanelWindow::refreshStatus);
    refreshStatus();
}

void GuidePanelWindow::refreshStatus() {
    const QString toast = guide_.toastText();
    status_->setText(toast);
    status_->setVisible(!toast.isEmpty());
    hints_->setText(QStringLiteral("A  ") + localized(QStringLiteral("Select")) + QStringLiteral("      B  ") +
                    localized(guide_.page() == GuidePage::menu ? QStringLiteral("Resume") : QStringLiteral("Back")) +
                    QStringLiteral("      View + Menu  ") + localized(QStringLiteral("Close menu")));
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
    setGeometry(area);
    sidePanel_->setGeometry(0, 0, std::min(kSideWidth, area.width()), area.height());
    menu_->refresh();
    refreshStatus();
    show();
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
    if (!guide_.hasSession()) return;
    const QRect side = sidePanel_->geometry();
    QColor back = Palette::nearBlack();
    back.setAlphaF(0.96);
    painter.fillRect(side, back);
    QLinearGradient tint(side.topLeft(), side.bottomRight());
    QColor top = Palette::blue(), bottom = Palette::blue();
    top.setAlphaF(0.30);
    bottom.setAlphaF(0.04);
    tint.setColorAt(0, top);
    tint.setColorAt(1, bottom);
    painter.fillRect(side, tint);
    QColor edge = Palette::blue();
    edge.setAlphaF(0.55);
    painter.fillRect(QRect(side.right() - 1, side.top(), 2, side.height()), edge);
}

void GuidePanelWindow::mousePressEvent(QMouseEvent* event) {
    // A click on the dimmed backdrop closes the guide.
    if (sidePanel_->geometry().contains(event->position().toPoint()) && guide_.hasSession()) return;
    if (guide_.session())
        guide_.resumeGame(guide_.session()->app);
    else
        guide_.hideMenu();
}

GuidePanelFactory guidePanelFactory() {
    return [](GuideOverlay& guide) -> std::unique_ptr<GuidePanel> { return std::make_unique<GuidePanelWindow>(guide); };
}

} // namespace quelm
