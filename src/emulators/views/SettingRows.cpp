/*
 * Builds the parts of the game settings view: a titled row over any control, a row with a switch,
 * a segmented picker, and the 60 FPS status and advice block. The picker and the advice block hold
 * no setting of their own. The picker reads its marks and reports picks by index through the
 * functions it was given. The advice block keeps the last state passed to setState and calls its
 * change function with the settings switched to Minimum. Values flow in through setOn, refresh and
 * setState without being sent back out.
 */
#include "emulators/views/SettingRows.h"

#include "emulators/views/CardParts.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/HoverButton.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The 15-point semibold used for the titles of both setting rows and switch rows.
QFont rowTitleFont() { return Fonts::system(15, QFont::DemiBold); }

} // namespace

// ---- SettingRow -------------------------------------------------------------------------------------

SettingRow::SettingRow(const QString& title, const QString& detail, QWidget* content, QWidget* parent)
    : QWidget(parent),
      content_(content) {
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* line = new QHBoxLayout;
    auto* titleLabel = makeTextLabel(title, rowTitleFont(), Palette::nearWhite(), false, this);
    line->addWidget(titleLabel, 0, Qt::AlignBottom);
    line->addStretch(1);
    detail_ = makeTextLabel(detail, Fonts::style(TextStyle::callout), Palette::grey(), false, this);
    line->addWidget(detail_, 0, Qt::AlignBottom);
    column->addLayout(line);
    // The content is reparented to the row, which then owns it; it sits at full width under the
    // title line.
    content->setParent(this);
    column->addWidget(content);
}

void SettingRow::setDetail(const QString& detail) { detail_->setText(detail); }

// ---- ToggleLabel ------------------------------------------------------------------------------------

ToggleLabel::ToggleLabel(const QString& title, const QString& hint, QWidget* parent)
    : QWidget(parent) {
    // Exposed as static text with the hint as its description; the switch beside it is the control
    // itself.
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(title);
    setAccessibleDescription(hint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    column->addWidget(makeTextLabel(title, rowTitleFont(), Palette::nearWhite(), false, this));
    column->addWidget(makeWrappingLabel(hint, Fonts::style(TextStyle::caption), Palette::grey(), this));
    // Expanding, so the label takes the row's spare width and pushes the switch to the right edge.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

SwitchRow::SwitchRow(const QString& title, const QString& hint, QWidget* parent)
    : QWidget(parent) {
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ToggleLabel(title, hint, this), 1);
    // The switch carries the same hint as its description, so assistive tools announce it on the
    // control itself.
    switch_ = new ToggleSwitch(title, true, this);
    switch_->setAccessibleDescription(hint);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // The row forwards the switch's toggled, so code using the row connects to the row rather than
    // to the switch.
    connect(switch_, &QAbstractButton::toggled, this, &SwitchRow::toggled);
}

void SwitchRow::setOn(bool on) {
    // Signals are blocked so that setting the state from the model does not send toggled and write
    // the value back.
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(on);
    switch_->update();
}

void SwitchRow::mousePressEvent(QMouseEvent* event) {
    // A left press anywhere on the row clicks the switch, which flips it and sends toggled. Other
    // buttons do nothing here.
    if (event->button() == Qt::LeftButton) switch_->click();
}

// ---- Segmented --------------------------------------------------------------------------------------

namespace {

// A segment is 38 high inside a 4-point plate margin, so the picker stands 46 tall.
constexpr int kSegmentHeight = 38;
constexpr int kPlatePadding = 4;
constexpr int kSegmentSpacing = 4;

class Segment : public HoverButton {
public:
    Segment(const QString& label, QWidget* parent)
        : HoverButton(parent) {
        setAccessibleRole(this, QAccessible::RadioButton);
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFixedHeight(kSegmentHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The width is the label's advance in bold 14 points plus 16. Using the same size as the
    // minimum keeps a segment from being squeezed below its label.
    QSize sizeHint() const override {
        const QFontMetricsF m(Fonts::system(14, QFont::Bold));
        return QSize(int(std::ceil(m.horizontalAdvance(text()))) + 16, kSegmentHeight);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        // Only the chosen segment gets the white rounded plate, and its text turns near-black on
        // it.
        if (chosen) p.fillPath(continuousRoundedRect(QRectF(rect()), 10), Qt::white);
        drawPreparedText(p, QRectF(rect()), Qt::AlignCenter, Fonts::system(14, QFont::Bold),
                         chosen ? Palette::nearBlack() : Palette::grey(), text());
    }
    // A click is taken over the whole segment; the picker decides what is chosen.
    void nextCheckState() override {}
};

} // namespace

// A click on a segment calls choose with the segment's index and then refreshes from the marks.
// What shows is therefore what the owner reports, not the click itself.
Segmented::Segmented(const QStringList& labels, std::function<QList<bool>()> marks, std::function<void(int)> choose,
                     QWidget* parent)
    : QWidget(parent),
      marks_(std::move(marks)),
      choose_(std::move(choose)) {
    setAccessibleRole(this, QAccessible::Grouping);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPlatePadding, kPlatePadding, kPlatePadding, kPlatePadding);
    row->setSpacing(kSegmentSpacing);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels[i], this);
        segments_ << segment;
        row->addWidget(segment, 1);
        connect(segment, &QAbstractButton::clicked, this, [this, i] {
            if (choose_) choose_(i);
            refresh();
        });
    }
    // The picker is named for its options, for example "Minimum, Medium, Maximum".
    setAccessibleName(labels.join(QStringLiteral(", ")));
    refresh();
}

// If the marks list is shorter than the segments, the extra segments stay unchecked; if several
// marks are true, all of those segments are checked.
void Segmented::refresh() {
    const QList<bool> chosen = marks();
    for (int i = 0; i < segments_.size(); ++i) {
        segments_[i]->setChecked(i < chosen.size() && chosen[i]);
        segments_[i]->update();
    }
}

void Segmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The plate is a rounded field of white at 6 %. A blue outline inside its edge shows keyboard
    // focus.
    p.fillPath(continuousRoundedRect(QRectF(rect()), 14), withAlpha(Qt::white, 0.06));
    if (hasFocus()) {
        QPen pen(Palette::blue(), 1.5);
        strokeContinuousRoundedRectInside(p, QRectF(rect()), 14, pen);
    }
}

// Left and Right move one segment from the first marked one and stop at the ends: with three
// segments and the last one marked, Right picks the last again. With nothing marked, Right picks
// the first segment and Left the last. Other keys go to QWidget.
void Segmented::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || segments_.isEmpty()) return QWidget::keyPressEvent(event);
    const QList<bool> chosen = marks();
    const qsizetype at = chosen.indexOf(true);
    const int next =
        at < 0 ? (step > 0 ? 0 : int(segments_.size()) - 1) : qBound(0, int(at) + step, int(segments_.size()) - 1);
    if (choose_) choose_(next);
    refresh();
}

void Segmented::focusInEvent(QFocusEvent* event) {
    // Repaints so the focus outline appears; focusOutEvent does the same to remove it.
    QWidget::focusInEvent(event);
    update();
}

void Segmented::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// ---- FPSAdvice --------------------------------------------------------------------------------------

FPSAdvice::FPSAdvice(bool large, std::function<void(const GameSettings&)> change, QWidget* parent)
    : QWidget(parent),
      large_(large),
      change_(std::move(change)) {
    // The block starts empty; the first setState builds its contents.
    setAccessibleRole(this, QAccessible::Grouping);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
}

// The block rebuilds only the first time, or when the status line or whether the advice shows has
// changed. The settings are stored even when nothing is rebuilt, so the Switch to Minimum button
// always starts from the latest ones.
void FPSAdvice::setState(const GameSettings& settings, const std::optional<FPSPatch::Status>& status, bool canLower) {
    const FPSStatusLine line = fpsStatusLine(status);
    const bool adviceBefore = built_ && fpsAdviceShown(settings_, canLower_);
    const bool adviceNow = fpsAdviceShown(settings, canLower);
    const bool same = built_ && line == line_ && adviceBefore == adviceNow;
    settings_ = settings;
    canLower_ = canLower;
    line_ = line;
    if (same) return;
    built_ = true;
    rebuild();
}

void FPSAdvice::rebuild() {
    // The old widgets are deleted outright. The button pointer is only cleared, since the button
    // was deleted along with its advice box.
    delete lineWidget_;
    delete advice_;
    lineWidget_ = nullptr;
    advice_ = nullptr;
    minimumButton_ = nullptr;
    const TextStyle style = large_ ? TextStyle::callout : TextStyle::caption;
    const QFont plain = Fonts::style(style);
    const QFont semibold = Fonts::style(style, QFont::DemiBold);

    lineWidget_ = new QWidget(this);
    lineWidget_->setAccessibleName(line_.text);
    auto* row = new QHBoxLayout(lineWidget_);
    row->setContentsMargins(0, 0, 0, 0);
    // A row with a spinner gets 8 points of spacing; a row with a symbol or with text alone gets
    // 6.
    row->setSpacing(line_.kind == FPSStatusLine::Kind::checking ? 8 : 6);
    // Icons are sized from the text style: a style of 13 points gives 15-point symbols.
    const double points = textStyleMetrics(style).points;
    switch (line_.kind) {
    case FPSStatusLine::Kind::community:
        row->addWidget(makeWrappingLabel(line_.text, plain, Palette::grey(), lineWidget_), 1);
        break;
    case FPSStatusLine::Kind::checking:
        row->addWidget(new ProgressSpinner(points + 2, lineWidget_), 0, Qt::AlignVCenter);
        row->addWidget(makeWrappingLabel(line_.text, plain, Palette::grey(), lineWidget_), 1);
        break;
    case FPSStatusLine::Kind::found:
        row->addWidget(makeSymbol(QStringLiteral("checkmark.seal.fill"), points + 2, Palette::green(), lineWidget_), 0,
                       Qt::AlignTop);
        row->addWidget(makeWrappingLabel(line_.text, semibold, Palette::green(), lineWidget_), 1);
        break;
    case FPSStatusLine::Kind::unavailable:
        row->addWidget(makeSymbol(QStringLiteral("xmark.octagon.fill"), points + 2, Palette::grey(), lineWidget_), 0,
                       Qt::AlignTop);
        row->addWidget(makeWrappingLabel(line_.text, semibold, Palette::grey(), lineWidget_), 1);
        break;
    }
    column_->addWidget(lineWidget_);
    // Made while the block may already be on screen: shown now, not on a later turn of the loop.
    lineWidget_->show();

    // The advice box follows only when fpsAdviceShown says so for the stored settings.
    if (!fpsAdviceShown(settings_, canLower_)) return;
    advice_ = new FilledBox(withAlpha(Palette::amber(), 0.12), 12, std::nullopt, this);
    const QString text =
        localized(QStringLiteral("60 FPS needs twice the power: we advise the Minimum quality so it holds 60."));
    advice_->setAccessibleName(text);
    auto* box = new QHBoxLayout(advice_);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(8);
    box->addWidget(makeSymbol(QStringLiteral("exclamationmark.triangle.fill"), points + 2, Palette::amber(), advice_),
                   0, Qt::AlignTop);
    box->addWidget(makeWrappingLabel(text, semibold, Palette::amber(), advice_), 1);
    auto* button = new QPushButton(localized(QStringLiteral("Switch to Minimum")), advice_);
    QFont underlined = semibold;
    underlined.setUnderline(true);
    button->setFont(underlined);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The stylesheet makes the button read as an underlined amber link, with an amber outline when
    // it has focus.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }"
                                         "QPushButton:focus { outline: 1px solid %1; }")
                              .arg(Palette::amber().name()));
    connect(button, &QPushButton::clicked, this, [this] {
        // Reads settings_ at the moment of the click, not when the box was built.
        if (change_) change_(switchedToMinimum(settings_));
    });
    minimumButton_ = button;
    box->addWidget(button, 0, Qt::AlignTop);
    column_->addWidget(advice_);
    advice_->show();
}

} // namespace quelm
