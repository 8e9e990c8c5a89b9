/*
 * Builds the large screenshot viewer and the shared delete confirmation. The constructor lays out
 * a header (title, date line, reveal, delete, close) above a row of two chevrons around a stage
 * holder, then refresh() fills them from list() and position(). Buttons and keys move through
 * step(), which changes index_ and calls refresh(); refresh() replaces the ShotThumb stage only
 * when the current url changes. Deleting opens deleteShotAlert, and only a confirmed, successful
 * move replaces shots_ with the captured list minus that shot, or dismisses the viewer when none
 * is left.
 */
#include "media/views/ShotViewer.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "media/views/ShotThumb.h"
#include "platform/FileReveal.h"
#include "ui/Palette.h"
#include "ui/views/HoverButton.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quelm {

namespace {

// A one-line label that cuts its text with "…" instead of widening its layout.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A zero width hint lets the layout give the label any width, so a long title never widens the
    // header; the text is cut when painted instead.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    // Elides to the contents width at paint time, so the cut follows resizes while text() keeps
    // the whole string for titleText() and the accessible names.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// A symbol on a white circle: the close button and the chevrons.
class CircleButton : public HoverButton {
public:
    // `enabledFill` and `disabledFill` are the white circle's alpha in each state; the symbol is
    // also dimmed to 35% alpha when disabled, so a chevron looks inactive at its end of the list.
    CircleButton(const QString& symbol, double points, int side, double enabledFill, double disabledFill,
                 const QString& name, QWidget* parent)
        : HoverButton(parent),
          symbol_(symbol),
          points_(points),
          enabledFill_(enabledFill),
          disabledFill_(disabledFill) {
        setFixedSize(side, side);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, float(isEnabled() ? enabledFill_ : disabledFill_)));
        painter.drawEllipse(QRectF(rect()));
        QColor colour = Palette::nearWhite();
        if (!isEnabled()) colour.setAlphaF(0.35f);
        drawSymbol(painter, symbol_, QRectF(rect()), points_, colour);
    }

private:
    QString symbol_;
    double points_;
    double enabledFill_;
    double disabledFill_;
};

QColor deleteRed() { return sRGBColor(1.0, 0.42, 0.4); }

} // namespace

QString deleteShotMessage() {
    return localized(QStringLiteral("It goes to the Trash: you can still put it back from there."));
}

// Cancel is both the default and the escape button, so neither Enter nor Escape deletes; the box
// is the connection's context and deletes itself on close, so the callback goes with it.
QMessageBox* deleteShotAlert(QWidget* parent, std::function<void(bool confirmed)> confirmed) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(localized(QStringLiteral("Delete this screenshot?")));
    box->setInformativeText(deleteShotMessage());
    QPushButton* trash = box->addButton(localized(QStringLiteral("Move to Trash")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(
        box, &QMessageBox::buttonClicked, box,
        [trash, confirmed = std::move(confirmed)](QAbstractButton* clicked) { confirmed(clicked == trash); });
    return box;
}

QMessageBox* ShotViewer::deleteConfirmation() const { return confirmation_; }

ShotViewer::ShotViewer(const ShotViewerRequest& request, ScreenshotStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      request_(request) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized(QStringLiteral("Screenshots")));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Palette::nearWhite());
    setPalette(colours);
    // The default dismiss closes the enclosing sheet; setDismiss() can replace it.
    dismiss_ = [this] { SheetPanel::dismiss(this); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = new ElidingLabel(this);
    title_->setFont(Fonts::rounded(22, QFont::ExtraBold));
    date_ = new ElidingLabel(this);
    date_->setFont(Fonts::system(12));
    QPalette grey = date_->palette();
    grey.setColor(QPalette::WindowText, Palette::grey());
    date_->setPalette(grey);
    texts->addWidget(title_);
    texts->addWidget(date_);
    header->addLayout(texts, 1);

    reveal_ = new QPushButton(this);
    setLabel(reveal_, localizedLabel(QStringLiteral("Show in Finder"), QStringLiteral("folder")));
    PillButtonStyle::apply(reveal_, false);
    connect(reveal_, &QPushButton::clicked, this, [this] {
        if (const auto shot = current()) FileReveal::shared().reveal(shot->url.toLocalFile());
    });
    delete_ = new QPushButton(this);
    setLabel(delete_, localizedLabel(QStringLiteral("Delete"), QStringLiteral("trash")));
    PillButtonStyle::apply(delete_, false);
    PillButtonStyle::setForeground(delete_, deleteRed());
    connect(delete_, &QPushButton::clicked, this, &ShotViewer::askToDelete);
    close_ = new CircleButton(QStringLiteral("xmark"), 13, 34, 0.08, 0.08, localized(QStringLiteral("Close")), this);
    connect(close_, &QAbstractButton::clicked, this, &ShotViewer::dismiss);
    header->addWidget(reveal_);
    header->addWidget(delete_);
    header->addWidget(close_);
    column->addLayout(header);

    auto* stageRow = new QHBoxLayout();
    stageRow->setSpacing(kSpacing);
    previous_ =
        new CircleButton(QStringLiteral("chevron.left"), 18, 44, 0.1, 0.03, localized(QStringLiteral("Back")), this);
    next_ =
        new CircleButton(QStringLiteral("chevron.right"), 18, 44, 0.1, 0.03, localized(QStringLiteral("Next")), this);
    connect(previous_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });
    stageHolder_ = new QWidget(this);
    auto* holder = new QVBoxLayout(stageHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    stageRow->addWidget(previous_);
    stageRow->addWidget(stageHolder_, 1);
    stageRow->addWidget(next_);
    column->addLayout(stageRow, 1);

    // Keys reach the viewer also while one of its buttons has the focus.
    reveal_->installEventFilter(this);
    delete_->installEventFilter(this);

    shots_ = request_.shots;
    index_ = request_.index;
    refresh();
}

// Clamps rather than trusts index_: with 3 shots an index of 5 reads as 2, and an empty list gives
// 0, so current() and refresh() never index out of range.
int ShotViewer::position() const {
    const int count = int(list().size());
    return count == 0 ? 0 : std::clamp(index_, 0, count - 1);
}

std::optional<Screenshot> ShotViewer::current() const {
    if (list().isEmpty()) return std::nullopt;
    return list().at(position());
}

// At either end the target clamps back to the same index and returns without a refresh; an
// out-of-range index_ is first read through position(), so index 5 of 3 with delta 1 lands on 2.
void ShotViewer::step(int delta) {
    const int count = int(list().size());
    if (count == 0) return;
    const int target = std::clamp(position() + delta, 0, count - 1);
    if (target == index_) return;
    index_ = target;
    refresh();
}

QString ShotViewer::titleText() const { return title_->text(); }
QString ShotViewer::dateLine() const { return date_->text(); }

// Rebuilds the texts and buttons from current(): the second of five shots gets a date line ending
// in " · 2 / 5", and the chevrons are disabled at the ends or when there is no shot.
void ShotViewer::refresh() {
    const std::optional<Screenshot> shot = current();
    const int i = position();
    const int count = int(list().size());
    title_->setText(shot ? shot->title : QString());
    title_->setAccessibleName(title_->text());
    const QLocale locale = appLocale();
    date_->setText(shot ? longDateTimeText(shot->date) + QStringLiteral(" · ") + locale.toString(i + 1) +
                              QStringLiteral(" / ") + locale.toString(count)
                        : QString());
    date_->setAccessibleName(date_->text());
    previous_->setEnabled(shot && i > 0);
    next_->setEnabled(shot && i < count - 1);
    reveal_->setEnabled(bool(shot));
    delete_->setEnabled(bool(shot));

    // Each screenshot gets a stage of its own, so it shows the spinner until it is decoded.
    const QUrl url = shot ? shot->url : QUrl();
    // Keeping the stage when refresh() runs again for the same url avoids a reload and a new
    // spinner.
    if (stage_ && stage_->url() == url) return;
    delete stage_;
    stage_ = nullptr;
    if (shot) {
        // The stage fits the picture into its frame and belongs to stageHolder_; deleting the
        // previous stage above also takes it out of the holder's layout.
        stage_ = new ShotThumb(url, kStagePixels, true, store_.thumbnails(), stageHolder_);
        stage_->setCornerRadius(kStageCorner);
        stageHolder_->layout()->addWidget(stage_);
    }
}

void ShotViewer::askToDelete() {
    const std::optional<Screenshot> shot = current();
    // confirmation_ is a QPointer to a box that deletes itself on close, so it clears once the
    // alert is answered, and a second Delete press meanwhile opens nothing.
    if (!shot || confirmation_) return;
    // The shot, the list and the position as they are now, whatever happens while the alert is open.
    const QList<Screenshot> captured = list();
    const int i = position();
    // The callback can run after the viewer is gone, so it checks this guard before touching it.
    QPointer<ShotViewer> self(this);
    QMessageBox* box = deleteShotAlert(this, [self, shot = *shot, captured, i](bool confirmed) {
        if (self && confirmed) self->deleteCurrent(shot, captured, i);
    });
    confirmation_ = box;
    box->open();
}

// Works on the captured list and position, not on shots_ and index_, so the removal hits the shot
// the user confirmed.
void ShotViewer::deleteCurrent(const Screenshot& shot, QList<Screenshot> list, int position) {
    store_.deleteShot(shot.url, this, [this, list = std::move(list), position](bool moved) mutable {
        // A failed move, or a position outside the captured list, leaves the viewer as it is.
        if (!moved || position < 0 || position >= list.size()) return;
        list.removeAt(position);
        // An empty result dismisses instead of being stored, because an empty shots_ would make
        // list() fall back to the request's full list.
        if (list.isEmpty()) {
            dismiss();
            return;
        }
        shots_ = std::move(list);
        // The next shot moves into the freed position, or the new last one shows: with 3 shots,
        // removing position 2 leaves 2 and shows position 1.
        index_ = std::min(position, int(shots_.size()) - 1);
        refresh();
    });
}

void ShotViewer::dismiss() {
    if (dismiss_) dismiss_();
}

void ShotViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Takes the focus on show so the arrow, delete and Escape keys work before anything is
    // clicked.
    setFocus();
}

void ShotViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::nearBlack());
}

// Shared by keyPressEvent and eventFilter; true means the key was handled and is not passed on.
bool ShotViewer::handleKey(int key) {
    switch (key) {
    case Qt::Key_Left: step(-1); return true;
    case Qt::Key_Right: step(1); return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: askToDelete(); return true;
    case Qt::Key_Escape: dismiss(); return true;
    default: return false;
    }
}

void ShotViewer::keyPressEvent(QKeyEvent* event) {
    // Any modifier other than the keypad flag (Shift+Left, for example) skips the viewer's keys
    // and goes to QWidget's default handling.
    if (event->modifiers() & ~Qt::KeypadModifier || !handleKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Installed on the reveal and delete buttons, which can hold the focus; it handles the viewer's
// keys before the button sees them.
bool ShotViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & ~Qt::KeypadModifier) && handleKey(key->key())) {
            key->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelm
