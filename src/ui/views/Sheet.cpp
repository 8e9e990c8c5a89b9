#include "ui/views/Sheet.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, QColor::fromRgbF(0.075f, 0.08f, 0.11f));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
        p.drawPath(path);
    }
};
} // namespace

SheetPanel::SheetPanel(QWidget* content, std::function<void()> onClosed, QWidget* parent)
    : QWidget(parent),
      card_(new SheetCard(this)),
      content_(content),
      onClosed_(std::move(onClosed)) {
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // A modal dialog for assistive tools, named as its content; what lies under it stops showing.
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleCovering(this);
    if (!content->accessibleName().isEmpty()) setAccessibleName(content->accessibleName());
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    content_->setParent(card_);
    layout->addWidget(content_);
    content_->installEventFilter(this);
    if (parent) setGeometry(parent->rect());
    layoutContent();
    show();
    raise();
    setFocus();
    Motion::fadeIn(this, 0.2);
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
}

void SheetPanel::discard() {
    closed_ = true;
    hide();
    deleteLater();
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

void SheetPanel::layoutContent() {
    QSize want = content_->sizeHint().expandedTo(content_->minimumSizeHint()).expandedTo(QSize(420, 240));
    want = want.boundedTo(size() - QSize(80, 80));
    card_->setGeometry((width() - want.width()) / 2, (height() - want.height()) / 2, want.width(), want.height());
}

void SheetPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeSheet();
        return;
    }
    event->accept(); // a sheet is modal: keys stop here
}

} // namespace quelm
