/*
 * Builds and runs the card that collects one location. The constructor stacks a heading row (icon,
 * title, check mark), the caller's content, a stretch and a left-aligned button, and paintEvent
 * draws the rounded background and border itself. A location reaches onPick_ by one of two paths:
 * the button calls choose(), which asks the open panel, or a drop is passed to handleFileDrop.
 * filled_ drives refresh(), which recolours the icon, shows the check mark and switches the button
 * label. targeted_ only changes the painting; a drag entering with files sets it, and a leave or a
 * drop clears it.
 */
#include "ui/views/DropZone.h"

#include "l10n/Localization.h"
#include "platform/OpenPanel.h"
#include "ui/DropRules.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {
constexpr double kCorner = 16;
constexpr int kMinimumHeight = 150;
constexpr int kIconPoints = 16;
} // namespace

// refresh() at the end of the body reads iconLabel_, check_ and button_, so all three must be
// created before it runs.
DropZone::DropZone(const QString& title, const QString& icon, bool filled, bool chooseFolders,
                   const QStringList& allowedExtensions, OnPick onPick, QWidget* content, QWidget* parent)
    : QWidget(parent),
      title_(title),
      icon_(icon),
      filled_(filled),
      chooseFolders_(chooseFolders),
      allowedExtensions_(allowedExtensions),
      onPick_(std::move(onPick)) {
    setObjectName(QStringLiteral("DropZone"));
    setAcceptDrops(true);
    setMinimumHeight(kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(kIconPoints + 2, kIconPoints + 2);
    heading->addWidget(iconLabel_);
    auto* titleLabel = new QLabel(title_, this);
    titleLabel->setObjectName(QStringLiteral("dropZoneTitle"));
    titleLabel->setFont(Fonts::system(13, QFont::DemiBold)); // the headline font
    heading->addWidget(titleLabel);
    heading->addStretch(1);
    // The check pixmap is set once here; refresh() only shows or hides it with filled_.
    check_ = new QLabel(this);
    check_->setFixedSize(kIconPoints + 2, kIconPoints + 2);
    check_->setPixmap(
        symbolPixmap(QStringLiteral("checkmark.circle.fill"), kIconPoints, Palette::green(), devicePixelRatioF()));
    heading->addWidget(check_);
    column->addLayout(heading);

    // setParent makes the card the content's parent, so the content is deleted with the card.
    if (content) {
        content->setParent(this);
        column->addWidget(content);
    }
    column->addStretch(1);

    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("dropZoneButton"));
    setAccessibleLabelledBy(button_, titleLabel); // every zone has its "Choose…": read with the zone's title
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, &DropZone::choose);
    column->addWidget(button_, 0, Qt::AlignLeft);
    // Sets the first icon colour, check visibility and button label from the filled state given to
    // the constructor.
    refresh();
}

void DropZone::setFilled(bool filled) {
    // An unchanged value returns early, so the pixmap is not rebuilt and no repaint is queued.
    if (filled_ == filled) return;
    filled_ = filled;
    refresh();
}

void DropZone::setTargeted(bool targeted) {
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    // Only update() is needed: targeted_ is read by paintEvent and by nothing in refresh().
    update();
}

void DropZone::refresh() {
    iconLabel_->setPixmap(
        symbolPixmap(icon_, kIconPoints, filled_ ? Palette::green() : Palette::blue(), devicePixelRatioF()));
    check_->setVisible(filled_);
    button_->setText(localized(filled_ ? QStringLiteral("Change…") : QStringLiteral("Choose…")));
    update();
}

QSize DropZone::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // Keeps a floor under the layout's hint; for example, a layout hint of 280×120 becomes
    // 320×150.
    return {qMax(hint.width(), 320), qMax(hint.height(), kMinimumHeight)};
}

void DropZone::choose() {
    OpenPanel::Request request;
    request.message = title_;
    request.canChooseFiles = true;
    request.canChooseFolders = chooseFolders_;
    // The callback may run after the card is gone; the QPointer becomes null then and the callback
    // returns without touching it.
    QPointer<DropZone> self = this;
    OpenPanel::shared().run(request, [self](std::optional<QString> path) {
        // With no path there was no choice, and onPick_ is not called.
        if (!self || !path) return;
        // A refused choice ends silently.
        if (!DropRules::acceptsChoice(*path, self->allowedExtensions_, self->chooseFolders_)) return;
        if (self->onPick_) self->onPick_(*path);
    });
}

void DropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A targeted card gets a 2-point border; otherwise the border is 1 point.
    const double borderWidth = targeted_ ? 2.0 : 1.0;
    const QRectF outer = QRectF(rect());
    QColor fill = targeted_ ? Palette::blue() : Palette::white05();
    // The targeted fill is the blue at 15 % alpha; the untargeted fill keeps white05 as it is.
    if (targeted_) fill.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(outer, kCorner, kCorner);
    // The border is drawn inside the shape.
    const QRectF inner = outer.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPen pen(targeted_ ? Palette::blue() : Palette::white10(), borderWidth);
    // Qt measures dash lengths in units of the pen width, so dividing by the width keeps the real
    // lengths; at width 2 the pattern {3, 2} draws 6 and leaves 4.
    if (!filled_) pen.setDashPattern({6.0 / borderWidth, 4.0 / borderWidth}); // 6 points drawn, 4 points apart
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The radius shrinks by half the border width so the stroke follows the fill's curve; at width
    // 1 the radius is 15.5 against the fill's 16.
    p.drawRoundedRect(inner, kCorner - borderWidth / 2, kCorner - borderWidth / 2);
}

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    // Data without files is ignored, so the card is not highlighted and no drop is offered for it.
    if (DropRules::carriesFiles(event->mimeData())) {
        event->acceptProposedAction();
        setTargeted(true);
    } else {
        event->ignore();
    }
}

// The check runs again on every move, so the proposed action stays accepted only while files are
// carried.
void DropZone::dragMoveEvent(QDragMoveEvent* event) {
    if (DropRules::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void DropZone::dropEvent(QDropEvent* event) {
    // The drop ends the drag, so the highlight is cleared here before the location is handled.
    setTargeted(false);
    QPointer<DropZone> self = this;
    // handleFileDrop's result decides whether the drop is accepted; its callback is guarded with
    // the same QPointer as in choose().
    if (handleFileDrop(event->mimeData(), this, [self](const QString& path) {
            if (self && self->onPick_) self->onPick_(path);
        }))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace quelm
