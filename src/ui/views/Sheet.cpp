#include "ui/views/Sheet.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QKeyEvent>

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace quelm {

namespace {
class SheetCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SheetPanel::kRadius, SheetPanel::kRadius);
        p.fillPath(path, QColor::fromRgbF(0.075f, 0.08f, 0.11f));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
        p.drawPath(path);
    }
};
} // namespace

SheetPanel::SheetPanel(QWidget* content, std::function<void()> onClosed, QWidget* parent)
    : QWidget(parent),
      card_(new SheetCard(this)),
      scroll_(new QScrollArea(card_)),
      content_(content),
      onClosed_(std::move(onClosed)) {
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // A modal dialog for assistive tools, named as its content; what lies under it stops showing.
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleCovering(this);
    if (!content->accessibleName().isEmpty()) setAccessibleName(content->accessibleName());
    auto* layout = new QVBoxLayout(card_);
    // The content inside the card's border line.
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    // The content scrolls inside the card where the window is too small for it.
    scroll_->setObjectName(QStringLiteral("sheetScroll"));
    // The panel keeps the keys; Tab moves into the content, and the area scrolls to the control it reaches.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setAccessibleName(content->accessibleName());
    setUpScrollArea(*scroll_);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded); // a sheet narrower than its content scrolls
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);
    layout->addWidget(scroll_);
    content_->installEventFilter(this);
    if (parent) setGeometry(parent->rect());
    layoutContent();
    // The control that had the keys gets them back when the sheet closes.
    if (QWidget* had = QApplication::focusWidget(); had && parent && parent->window() == had->window())
        returnFocus_ = had;
    show();
    raise();
    setFocus();
    Motion::fadeIn(this, 0.2);
}

SheetPanel::~SheetPanel() = default;

bool SheetPanel::focusNextPrevChild(bool next) {
    // The sheet holds the keys: Tab goes round its own controls and never to what lies under it.
    moveFocusWithin(this, next);
    return true;
}

void SheetPanel::giveFocusBack() {
    QWidget* back = returnFocus_;
    returnFocus_ = nullptr;
    if (!back || !back->isVisible() || !back->isEnabled() || isAccessiblyCovered(back)) return;
    back->setFocus(Qt::OtherFocusReason);
}

void SheetPanel::dismiss(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* panel = qobject_cast<SheetPanel*>(w)) {
            panel->closeSheet();
            return;
        }
    }
}

void SheetPanel::closeSheet() {
    if (closed_) return;
    closed_ = true;
    auto onClosed = std::move(onClosed_);
    hide();
    deleteLater();
    if (onClosed) onClosed();
    giveFocusBack();
}

void SheetPanel::discard() {
    closed_ = true;
    hide();
    deleteLater();
    giveFocusBack();
}

SheetPanel* SheetPanel::showIn(QObject* owner, QPointer<SheetPanel>& slot, QWidget* content,
                               std::function<void()> onClosed, QWidget* window) {
    discardIn(slot);
    QPointer<QObject> alive(owner);
    auto* sheet = new SheetPanel(
        content,
        [alive, &slot, onClosed = std::move(onClosed)] {
            if (!alive) return;
            slot = nullptr;
            if (onClosed) onClosed();
        },
        window);
    slot = sheet;
    sheet->show();
    return sheet;
}

void SheetPanel::discardIn(QPointer<SheetPanel>& slot) {
    if (SheetPanel* sheet = slot) {
        slot = nullptr;
        sheet->discard();
    }
}

void SheetPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.5f));
}

void SheetPanel::resizeEvent(QResizeEvent*) { layoutContent(); }

bool SheetPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) layoutContent();
    return QWidget::eventFilter(watched, event);
}

QSize SheetPanel::cardSize(const QSize& room) const {
    const QSize border(2 * kBorder, 2 * kBorder);
    const QSize least(420, 240);
    const QSize inner = (room - border).expandedTo(QSize(1, 1));
    const QSize hint = content_->sizeHint().expandedTo(least - border);
    const QSize minimum = content_->minimumSizeHint().expandedTo(content_->minimumSize());
    // As wide as the content would be and can be (a content of fixed width is that wide, whatever its
    // texts would like), within the room; then as high as the content is at that width.
    const int width =
        std::min({std::max(hint.width(), minimum.width()), std::max(content_->maximumWidth(), 1), inner.width()});
    // (A content whose height follows its width is as high as it is at that width: its least size holds
    // the height its texts take at their narrowest.)
    int height = std::max(hint.height(), minimum.height());
    if (content_->hasHeightForWidth())
        if (const int atWidth = content_->heightForWidth(width); atWidth > 0)
            height = std::max(atWidth, content_->minimumSize().height());
    QSize size(width, std::min(height, inner.height()));
    // The scroll bars take their room from the card where the content cannot shrink to it.
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    if (height > inner.height() && size.width() + bar <= inner.width()) size.rwidth() += bar;
    if (minimum.width() > inner.width() && size.height() + bar <= inner.height()) size.rheight() += bar;
    return (size + border).expandedTo(least.boundedTo(room));
}

void SheetPanel::layoutContent() {
    const QSize room = (size() - QSize(2 * kMargin, 2 * kMargin)).expandedTo(QSize(1, 1));
    const QSize want = cardSize(room);
    card_->setGeometry((width() - want.width()) / 2, (height() - want.height()) / 2, want.width(), want.height());
    // Whatever the content paints stays inside the card's rounded corners.
    QPainterPath inside;
    inside.addRoundedRect(QRectF(0, 0, want.width() - 2 * kBorder, want.height() - 2 * kBorder), kRadius - kBorder,
                          kRadius - kBorder);
    scroll_->setMask(QRegion(inside.toFillPolygon().toPolygon()));
}

void SheetPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeSheet();
        return;
    }
    event->accept(); // a sheet is modal: keys stop here
}

} // namespace quelm
