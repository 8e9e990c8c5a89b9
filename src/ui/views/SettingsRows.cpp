/*
 * Builds the pieces of a settings screen: rounded rows holding a title, an optional detail line
 * and a control on the right, notes and headings, and three controls that draw themselves, namely
 * a row of choice pills, a button that opens a menu of choices, and a switch. The choice views do
 * not hold the chosen value: they read it from the marks callback as one flag per label and report
 * a pick through choose. Each focusable control draws the same blue keyboard-focus ring.
 */
#include "ui/views/SettingsRows.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelm {

namespace {
constexpr int kChoiceHeight = 32;
constexpr int kChoiceMargin = 14;

QFont choiceFont() { return Fonts::system(13, QFont::Bold); }

// Sets both WindowText and Text, so the colour holds whichever role the label paints with.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
} // namespace

void paintKeyboardFocus(QPainter& painter, const QRectF& rect, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::blue(), 2));
    // Inset by one, half the 2-pixel pen, so the ring stays inside rect.
    painter.drawPath(continuousRoundedRect(rect.adjusted(1, 1, -1, -1), radius));
    painter.restore();
}

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& detail, QWidget* control, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(title, this)),
      row_(new QHBoxLayout(this)) {
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(title);
    // The row is never squeezed below its hint, which wrapped titles need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    row_->setContentsMargins(16, 16, 16, 16);
    row_->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(0, 0, 0, 0);
    title_->setObjectName(QStringLiteral("rowTitle"));
    title_->setFont(Fonts::system(15, QFont::DemiBold));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    texts->addWidget(title_);
    // Layout order: the texts column (stretch 1, so it takes the spare width), a fixed 16-pixel
    // gap, then the control; setDetail relies on the texts column being item 0.
    row_->addLayout(texts, 1);
    row_->addSpacing(12 + 4); // the flexible space's minimum and the row's spacing
    setDetail(detail);
    setControl(control);
}

void SettingsRow::setTitle(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
}

void SettingsRow::setDetail(const std::optional<QString>& detail) {
    if (!detail) {
        // nullopt deletes the detail label; a later call with text makes a new one.
        delete detail_;
        detail_ = nullptr;
        return;
    }
    if (!detail_) {
        detail_ = new QLabel(this);
        detail_->setObjectName(QStringLiteral("rowDetail"));
        detail_->setFont(Fonts::style(TextStyle::callout));
        detail_->setTextFormat(Qt::PlainText);
        detail_->setWordWrap(true);
        setTextColor(detail_, Palette::grey());
        // Appended below the title in the texts column, the first item of row_.
        static_cast<QVBoxLayout*>(row_->itemAt(0)->layout())->addWidget(detail_);
    }
    detail_->setText(*detail);
    setAccessibleDescription(*detail);
}

void SettingsRow::setControl(QWidget* control) {
    if (control_) {
        // The old control is taken out of the layout and deleted, so the caller must not keep
        // using it.
        row_->removeWidget(control_);
        control_->hide(); // it goes at once; deleted once its events are done
        control_->deleteLater();
    }
    control_ = control;
    if (control_) {
        // The row takes ownership; reparenting hides a widget, hence the show.
        control_->setParent(this);
        row_->addWidget(control_, 0, Qt::AlignVCenter);
        control_->show();
    }
}

void SettingsRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(continuousRoundedRect(r, 14), Palette::white05());
    strokeContinuousRoundedRectInside(p, r, 14, QPen(Palette::white10(), 1));
}

SettingsNote::SettingsNote(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setFont(Fonts::style(TextStyle::callout));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextColor(this, Palette::grey());
}

SettingsHeading::SettingsHeading(const QString& text, QWidget* parent, int spaceAbove)
    : QLabel(text, parent) {
    setAccessibleRole(this, QAccessible::Heading);
    setFont(Fonts::style(TextStyle::headline));
    setTextFormat(Qt::PlainText);
    // spaceAbove becomes a top content margin, so the label's own height includes it.
    setContentsMargins(0, spaceAbove, 0, 0);
}

ChoicePill::ChoicePill(const QString& label, QWidget* parent)
    : HoverButton(parent) {
    setText(label);
    setAccessibleName(label);
    // One of several choices: a radio button, checked while chosen.
    setAccessibleRole(this, QAccessible::RadioButton);
    setAccessibleChecked(this, false);
    setFocusPolicy(Qt::StrongFocus);
    // The chosen state lives in chosen_ and is set by SettingsChoiceView, not by Qt's checking on
    // click.
    setCheckable(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoicePill::setChosen(bool chosen) {
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    setAccessibleChecked(this, chosen);
    update();
}

QSize ChoicePill::sizeHint() const {
    // 14 of margin on each side plus a pixel of slack, 32 high.
    return {kChoiceMargin * 2 + QFontMetrics(choiceFont()).horizontalAdvance(text()) + 1, kChoiceHeight};
}

void ChoicePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    fillCapsule(p, r, chosen_ ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, hover() ? 0.14f : 0.08f));
    drawPreparedText(p, r, Qt::AlignHCenter, choiceFont(), chosen_ ? Palette::nearBlack() : Palette::nearWhite(),
                     text());
    // A capsule-shaped ring, its radius half the height.
    if (hasFocus()) paintKeyboardFocus(p, r, r.height() / 2);
}

SettingsChoiceView::SettingsChoiceView(const QStringList& labels, std::function<QList<bool>()> marks,
                                       std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent),
      marks_(std::move(marks)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int i = 0; i < labels.size(); ++i) {
        auto* pill = new ChoicePill(labels[i], this);
        pill->setObjectName(QStringLiteral("choice.%1").arg(i));
        pills_.append(pill);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        // After choose runs, every pill is re-marked from the marks callback, so the view shows
        // whatever the owner now holds.
        connect(pill, &QAbstractButton::clicked, this, [this, choose, i] {
            if (choose) choose(i);
            refresh();
        });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

void SettingsChoiceView::refresh() {
    const QList<bool> marks = marks_ ? marks_() : QList<bool>();
    // A pill with no matching mark, or with no marks at all, is shown unchosen.
    for (int i = 0; i < pills_.size(); ++i) pills_[i]->setChosen(i < marks.size() && marks[i]);
}

SettingsMenuChoiceView::SettingsMenuChoiceView(const QStringList& labels, std::function<QList<bool>()> marks,
                                               std::function<QString()> label, std::function<void(int)> choose,
                                               QWidget* parent)
    : HoverButton(parent),
      labels_(labels),
      marks_(std::move(marks)),
      label_(std::move(label)),
      choose_(std::move(choose)) {
    setAccessibleRole(this, QAccessible::ButtonMenu);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleValue(this, shownLabel()); // the option chosen, read after the name
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeMenu();
        // A fresh menu on each click, built from the current marks and deleted when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Opens just below the button's bottom-left corner.
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

QMenu* SettingsMenuChoiceView::makeMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("choiceMenu"));
    const QList<bool> marks = marks_ ? marks_() : QList<bool>();
    for (int i = 0; i < labels_.size(); ++i) {
        QAction* action = menu->addAction(labels_[i]);
        action->setCheckable(true);
        action->setChecked(i < marks.size() && marks[i]);
        // Goes through choose, which also refreshes the accessible value and the size.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
    return menu;
}

void SettingsMenuChoiceView::choose(int position) {
    // Out-of-range positions are ignored.
    if (position < 0 || position >= labels_.size()) return;
    if (choose_) choose_(position);
    setAccessibleValue(this, shownLabel());
    // The shown label may change width.
    updateGeometry();
    update();
}

QSize SettingsMenuChoiceView::sizeHint() const {
    const int text = QFontMetrics(choiceFont()).horizontalAdvance(shownLabel());
    // Margins, the label, an 8-pixel gap when there is a label, the 12-wide chevron and a pixel of
    // slack: a 50-pixel label gives 28 + 50 + 8 + 12 + 1 = 99.
    return {kChoiceMargin * 2 + text + (text > 0 ? 8 : 0) + 12 + 1, kChoiceHeight};
}

void SettingsMenuChoiceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, hover() ? 0.14f : 0.08f));
    const QString label = shownLabel();
    // Keeps the accessible value in step when the label changes without going through choose.
    if (label != accessibleValueOf(this)) setAccessibleValue(this, label);
    double x = kChoiceMargin;
    if (!label.isEmpty()) {
        const double w = QFontMetrics(choiceFont()).horizontalAdvance(label);
        drawPreparedText(p, QRectF(x, 0, w + 1, r.height()), Qt::AlignLeft, choiceFont(), Palette::nearWhite(), label);
        x += w + 8;
    }
    drawSymbol(p, QStringLiteral("chevron.up.chevron.down"), QRectF(x, 0, 12, r.height()), 10, Palette::grey());
    if (hasFocus()) paintKeyboardFocus(p, r, r.height() / 2);
}

SwitchToggle::SwitchToggle(bool on, const QString& accessibleName, QWidget* parent)
    : HoverButton(parent) {
    // Qt's checked state is the switch's on state, and a click toggles it.
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(this, QAccessible::CheckBox);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    fillCapsule(p, r, isChecked() ? Palette::blue() : QColor::fromRgbF(1, 1, 1, hover() ? 0.22f : 0.16f));
    // The knob is a circle 2 inside the inset track: at 50 by 30 the track is 48 by 28 and the
    // knob 24 wide, its left at 3 when off and 23 when on.
    const double knob = r.height() - 4;
    const double x = isChecked() ? r.right() - 2 - knob : r.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
    // The focus ring follows the full rect, outside the inset track.
    if (hasFocus()) paintKeyboardFocus(p, QRectF(rect()), height() / 2.0);
}

} // namespace quelm
