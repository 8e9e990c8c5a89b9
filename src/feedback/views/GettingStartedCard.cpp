/*
 * Draws the Getting Started card: a header with a symbol, title, subtitle, progress bar and hide
 * button, followed by a grid of step rows. refresh() rebuilds everything from the checklist
 * whenever it reports a change. It hides the card when the checklist is hidden, animates the bar
 * towards the share of steps done, and recreates the rows, or none once every step is done.
 * layoutGrid() places the rows in as many equal columns as the width allows, and only when that
 * number changes. Each GettingStartedStepRow fits its title and hint to its width and reports a
 * matching height for that width.
 */
#include "feedback/views/GettingStartedCard.h"

#include "feedback/views/GuideParts.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// Length of the progress bar's animation, in seconds.
constexpr double kAnimation = 0.25;
constexpr int kGettingStartedCardPadding = 22;
constexpr int kGridSpacing = 12;

// The header's symbol.
class HeaderIcon : public QWidget {
public:
    explicit HeaderIcon(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(30, 30);
        setAccessibleRole(this, QAccessible::Graphic);
    }
    // Repaints at once with the new symbol and colour.
    void set(const QString& symbol, const QColor& color) {
        symbol_ = symbol;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawSymbol(p, symbol_, QRectF(rect()), 22, color_);
    }

private:
    QString symbol_;
    QColor color_;
};

// The 180 x 8 bar: a faint capsule and, from its leading edge, the blue-to-green done part.
class ProgressBarView : public QWidget {
public:
    // Keeps a reference to the card's fraction, so an animation only changes the number and
    // repaints the bar.
    ProgressBarView(const double& fraction, QWidget* parent)
        : QWidget(parent),
          fraction_(fraction) {
        setFixedSize(GettingStartedCard::kBarWidth, 8);
        setAccessibleRole(this, QAccessible::ProgressBar);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, 0.1f));
        // The fraction is clamped, so values outside 0 to 1 still draw a bar of valid width.
        const double w = r.width() * std::clamp(fraction_, 0.0, 1.0);
        if (w <= 0) return;
        // The gradient spans the whole bar, so a partly done bar shows only the blue end of the
        // blue-to-green blend.
        QLinearGradient gradient(r.topLeft(), r.topRight());
        gradient.setColorAt(0, Palette::blue());
        gradient.setColorAt(1, Palette::green());
        QPainterPath path;
        // The x radius is limited to half the width, so a very short done part stays rounded
        // instead of overflowing.
        path.addRoundedRect(QRectF(0, 0, w, r.height()), std::min(w, r.height()) / 2, r.height() / 2);
        p.fillPath(path, gradient);
    }

private:
    const double& fraction_;
};

} // namespace

// ---- A step's row ------------------------------------------------------------------------------------------

GettingStartedStepRow::GettingStartedStepRow(GettingStarted::Step step, bool done, QWidget* parent)
    : QAbstractButton(parent),
      step_(step),
      done_(done) {
    // The object name is "step." followed by the step's raw value.
    setObjectName(QStringLiteral("step.") + GettingStarted::rawValue(step));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // As tall as its wrapped lines need, and as the tallest row beside it.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(GettingStarted::title(step));
    setAccessibleDescription(GettingStarted::hint(step));
    // Checked reads as done to assistive tools; a click never changes it.
    setCheckable(true);
    setChecked(done);
}

// The title and the hint fitted to the room beside the icon: each wraps at words onto its lines, and
// only what does not fit them is cut with "…".
struct GettingStartedStepRow::Texts {
    double left = 0; // where the texts start
    double width = 0;
    FittedText title;
    FittedText hint;
    double height = 0; // of both, with the 2 points between them
};

GettingStartedStepRow::Texts GettingStartedStepRow::texts(int width) const {
    Texts t;
    // Texts start after a 12-point inset, the 34-point circle and another 12 points, that is at
    // 58.
    t.left = 12 + 34 + 12;
    const double chevron = showsChevron() ? 12 + 12 : 0;
    // Example at width 260 with a chevron: 260 − 58 − 12 − 24 = 166; the width never drops below
    // 1.
    t.width = std::max(1.0, width - t.left - 12 - chevron);
    QFont titleFont = Fonts::system(14, QFont::Bold);
    // A done step's title is struck through, and fitting uses that same font.
    titleFont.setStrikeOut(done_);
    t.title = fitText(GettingStarted::title(step_), titleFont, t.width, kMaxLines, 1.0);
    t.hint = fitText(GettingStarted::hint(step_), Fonts::style(TextStyle::caption), t.width, kMaxLines, 1.0);
    // The height is the line height times the number of lines of each text, plus the 2 points
    // between the title and the hint.
    t.height = QFontMetricsF(t.title.font).height() * double(t.title.lines.size()) + 2 +
               QFontMetricsF(t.hint.font).height() * double(t.hint.lines.size());
    return t;
}

QStringList GettingStartedStepRow::shownLines() const {
    const Texts t = texts(width());
    // The title lines and then the hint lines, exactly as they are painted at the current width.
    return t.title.lines + t.hint.lines;
}

int GettingStartedStepRow::heightForWidth(int width) const {
    // 12 points above and below the texts, but never shorter than kHeight.
    return std::max(kHeight, int(std::ceil(12 + texts(width).height + 12)));
}

QSize GettingStartedStepRow::sizeHint() const { return {260, heightForWidth(260)}; }

void GettingStartedStepRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Done rows show no hover change.
    const bool hover = underMouse() && !done_;
    // Fill alpha is 0.03 when done, 0.09 when hovered, and 0.06 otherwise.
    p.fillPath(continuousRoundedRect(r, 14), QColor::fromRgbF(1, 1, 1, done_ ? 0.03f : (hover ? 0.09f : 0.06f)));
    if (hasFocus()) strokeContinuousRoundedRectInside(p, r, 14, QPen(Palette::blue(), 1.5));

    // The 34-point circle is centred vertically, 12 points from the left edge.
    const QRectF circle(12, (r.height() - 34) / 2, 34, 34);
    QColor disc = done_ ? Palette::green() : Palette::blue();
    disc.setAlphaF(0.2f);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(circle);
    drawSymbol(p, done_ ? QStringLiteral("checkmark.circle.fill") : GettingStarted::icon(step_), circle, 16,
               done_ ? Palette::green() : guideLightBlue());

    const Texts t = texts(width());
    // The title and hint block is centred vertically in the row.
    double y = (r.height() - t.height) / 2;
    const auto drawLines = [&](const FittedText& text, const QColor& color) {
        const double line = QFontMetricsF(text.font).height();
        p.setFont(text.font);
        p.setPen(color);
        for (const QString& shown : text.lines) {
            p.drawText(QRectF(t.left, y, t.width, line), Qt::AlignLeft | Qt::AlignVCenter, shown);
            y += line;
        }
    };
    drawLines(t.title, done_ ? Palette::grey() : Palette::nearWhite());
    y += 2;
    drawLines(t.hint, Palette::grey());
    if (showsChevron())
        drawSymbol(p, QStringLiteral("chevron.right"), QRectF(r.width() - 12 - 12, 0, 12, r.height()), 11,
                   Palette::grey());
}

// ---- The card ------------------------------------------------------------------------------------------------

GettingStartedCard::GettingStartedCard(LibraryStore* library, AppState* appState, QWidget* parent)
    : QWidget(parent),
      checklist_(library, appState) {
    setObjectName(QStringLiteral("GettingStartedCard"));
    setAccessibleRole(this, QAccessible::Grouping);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kGettingStartedCardPadding, kGettingStartedCardPadding, kGettingStartedCardPadding,
                               kGettingStartedCardPadding);
    column->setSpacing(16);

    auto* header = new QHBoxLayout();
    header->setSpacing(14);
    icon_ = new HeaderIcon(this);
    header->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    title_ = makeTextLabel(QString(), Fonts::rounded(24, QFont::Black), Palette::nearWhite(), false, this);
    title_->setObjectName(QStringLiteral("gettingStartedTitle"));
    subtitle_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), false, this);
    subtitle_->setObjectName(QStringLiteral("gettingStartedSubtitle"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    header->addLayout(texts);
    header->addStretch(1);
    // The bar reads barFraction_ by reference, so it must not outlive the card.
    bar_ = new ProgressBarView(barFraction_, this);
    bar_->setObjectName(QStringLiteral("gettingStartedBar"));
    header->addWidget(bar_, 0, Qt::AlignVCenter);
    hideButton_ = new CloseGlyphButton(30, 12, localized(QStringLiteral("Hide")), this);
    hideButton_->setObjectName(QStringLiteral("hideGettingStarted"));
    // After the checklist hides itself, the next refresh hides the card.
    connect(hideButton_, &QAbstractButton::clicked, &checklist_, &GettingStartedChecklist::hide);
    header->addWidget(hideButton_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("gettingStartedSteps"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(kGridSpacing);
    gridLayout_->setAlignment(Qt::AlignTop);
    column->addWidget(grid_);

    connect(&checklist_, &GettingStartedChecklist::changed, this, &GettingStartedCard::refresh);
    // The first refresh fills the card before it is shown.
    refresh();
}

GettingStartedStepRow* GettingStartedCard::row(GettingStarted::Step step) const {
    for (GettingStartedStepRow* r : rows_)
        if (r->step() == step) return r;
    return nullptr;
}

QString GettingStartedCard::titleText() const { return title_->text(); }
QString GettingStartedCard::subtitleText() const { return subtitle_->text(); }

int GettingStartedCard::columnCount() const {
    const int available = std::max(0, width() - 2 * kGettingStartedCardPadding);
    // Fits n columns when n × kMinimumColumn + (n − 1) × 12 is at most the width minus the 44
    // points of padding; there is always at least one column.
    return std::max(1, (available + kGridSpacing) / (kMinimumColumn + kGridSpacing));
}

void GettingStartedCard::refresh() {
    if (checklist_.hidden()) {
        setVisible(false);
        // A hidden checklist hides the whole card and leaves the rows as they were.
        return;
    }
    const QList<GettingStarted::Step> done = checklist_.doneSteps();
    const int count = int(done.size());
    const int total = int(GettingStarted::steps().size());
    const bool all = count == total;
    static_cast<HeaderIcon*>(icon_)->set(all ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("flag.checkered"),
                                         all ? Palette::green() : guideLightBlue());
    title_->setText(localized(all ? QStringLiteral("You're all set") : QStringLiteral("Get started")));
    subtitle_->setText(all ? localized(QStringLiteral("You've tried everything that matters. Have fun!"))
                           : format(localizedCount(QStringLiteral("%ld of %ld done"), count), count, total));
    setAccessibleName(title_->text());
    bar_->setAccessibleName(subtitle_->text());

    // The bar's target is the share of steps done, for example 3 of 5 gives 0.6.
    const double target = double(count) / total;
    // The first refresh, or one while the card is not visible, sets the bar directly with no
    // animation.
    if (shownDone_ < 0 || !isVisible()) {
        barFraction_ = target;
        bar_->update();
    } else if (count != shownDone_) {
        const double from = barFraction_;
        QPointer<QWidget> bar = bar_;
        // The animation starts from the bar's current fraction, which may be in the middle of an
        // earlier animation; the QPointer skips repaints once the bar is gone.
        Motion::animate(this, kAnimation, Motion::easeInOut(), [this, bar, from, target](double t) {
            barFraction_ = from + (target - from) * t;
            if (bar) bar->update();
        });
    }
    shownDone_ = count;

    // Rows are rebuilt on every refresh, so each one's done state and click target match the
    // checklist.
    qDeleteAll(rows_);
    rows_.clear();
    if (!all) {
        for (GettingStarted::Step step : GettingStarted::steps()) {
            auto* r = new GettingStartedStepRow(step, done.contains(step), grid_);
            connect(r, &QAbstractButton::clicked, this, [this, step] { checklist_.perform(step); });
            rows_.append(r);
        }
    }
    grid_->setVisible(!all);
    // Resetting columns_ forces layoutGrid to place the new rows even when the column count is
    // unchanged.
    columns_ = 0;
    layoutGrid();
}

void GettingStartedCard::layoutGrid() {
    const int columns = columnCount();
    if (columns == columns_) return;
    columns_ = columns;
    for (GettingStartedStepRow* r : rows_) gridLayout_->removeWidget(r);
    // Stretch is cleared on every existing column, so columns left over from a wider layout do not
    // keep taking space.
    for (int c = 0; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, 0);
    // The rows of a line share its height: the tallest one's.
    for (int i = 0; i < rows_.size(); ++i) gridLayout_->addWidget(rows_[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c) gridLayout_->setColumnStretch(c, 1);
}

void GettingStartedCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize re-places the rows only when the number of columns that fit has changed.
    layoutGrid();
}

void GettingStartedCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The checklist's appear runs only on the card's first show, not each time it is shown again.
    if (appeared_) return;
    appeared_ = true;
    checklist_.appear();
}

void GettingStartedCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QColor from = Palette::blue();
    from.setAlphaF(0.16f);
    // A diagonal gradient from faint blue to almost transparent white, then a faint blue edge
    // drawn inside the same rounded shape.
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.03f));
    p.fillPath(continuousRoundedRect(r, 24), gradient);
    QColor edge = Palette::blue();
    edge.setAlphaF(0.35f);
    strokeContinuousRoundedRectInside(p, r, 24, QPen(edge, 1));
}

} // namespace quelm
