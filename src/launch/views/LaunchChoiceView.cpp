/*
 * Shows the choice of where to start a game, as a dimmed overlay card with the cover, the title
 * and two rows: continue from the save state (row 0) or start normally (row 1). Pointer hover,
 * arrow keys and pad directions all move choice_ through setChoice. setChoice animates the row
 * highlights and moves the assistive focus. Taps, Return, Space and pad confirm go through choose,
 * which launches. Escape, pad back or menu and the backdrop go through cancel, which clears the
 * pending launch. The controller is held through a token from the first show until a choice, a
 * cancel or destruction.
 */
#include "launch/views/LaunchChoiceView.h"

#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/LaunchTexts.h"
#include "launch/views/LaunchWidgets.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelm {

// One choice row: a symbol in a disc, the title over its second line, and a chevron when highlighted.
// The whole row takes the pointer and clicks.
class LaunchChoiceView::ChoiceRow : public QWidget {
public:
    ChoiceRow(LaunchChoiceView* view, int index, QString symbol, QString title, QString second)
        : QWidget(view),
          view_(view),
          index_(index),
          symbol_(std::move(symbol)),
          title_(std::move(title)),
          second_(std::move(second)) {
        // For assistive tools, one radio button of two: checked while highlighted, pressed as a click.
        setAccessibleRole(this, QAccessible::RadioButton);
        // Title and second line are joined so a screen reader reads both, such as "Start the game
        // normally, Title screen, then the game's own saves".
        setAccessibleName(second_.isEmpty() ? title_ : title_ + QStringLiteral(", ") + second_);
        setAccessibleChecked(this, false);
        // The press captures the view and index by value, so an assistive press behaves like a
        // click on this row.
        setAccessiblePress(this, [view, index] { view->tapChoice(index); });
        setFixedHeight(kRowHeight);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Follows the view's choice, easing out over 0.12 s.
    void setHighlighted(bool on) {
        // An unchanged state returns early so no animation restarts.
        if (on == highlighted_) return;
        highlighted_ = on;
        setAccessibleChecked(this, on);
        // The animation starts from the current shown_, so reversing mid-animation continues
        // smoothly without a jump.
        const double from = shown_;
        const double to = on ? 1.0 : 0.0;
        Motion::animate(this, kRowAnimation, Motion::easeOut(), [this, from, to](double v) {
            // v runs from 0 to 1. For example, going from 0.4 to 0 at v = 0.5 gives shown_ = 0.2.
            shown_ = from + (to - from) * v;
            update();
        });
    }
    bool highlighted() const { return highlighted_; }

protected:
    void enterEvent(QEnterEvent*) override { view_->hoverChoice(true, index_); }
    // hoverChoice ignores leaving, so the choice stays on the last hovered row.
    void leaveEvent(QEvent*) override { view_->hoverChoice(false, index_); }
    // Accepting the press makes the release arrive here. A release outside the row, after dragging
    // off, does not choose.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) view_->tapChoice(index_);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor accent = view_->accent();
        const double h = shown_;
        // Each channel, alpha included, is mixed linearly. h = 0 gives the off colour and h = 1
        // the on colour.
        auto mix = [h](QColor off, QColor on) {
            return QColor::fromRgbF(
                off.redF() + (on.redF() - off.redF()) * h, off.greenF() + (on.greenF() - off.greenF()) * h,
                off.blueF() + (on.blueF() - off.blueF()) * h, off.alphaF() + (on.alphaF() - off.alphaF()) * h);
        };
        p.fillPath(continuousRoundedRect(rect(), 16), mix(QColor::fromRgbF(1, 1, 1, 0.05f), accent));
        const QColor dark = QColor::fromRgbF(0, 0, 0, 0.85f);
        const QColor text = mix(Palette::nearWhite(), dark);
        QColor discOff = accent;
        discOff.setAlphaF(0.18f);
        // The 42-point disc sits 14 points from the left, centred vertically.
        const QRectF disc(14, (height() - 42) / 2.0, 42, 42);
        p.setPen(Qt::NoPen);
        p.setBrush(mix(discOff, QColor::fromRgbF(0, 0, 0, 0.15f)));
        p.drawEllipse(disc);
        drawSymbol(p, symbol_, disc, 17, mix(accent, dark));
        double x = disc.right() + 14;
        // While h is above zero, 28 points are reserved on the right for the chevron. On a
        // 470-wide row, text ends at 428 instead of 456.
        const double right = width() - 14 - (h > 0 ? 14 + 14 : 0);
        const QFont titleFont = Fonts::system(18, QFont::Bold);
        const QFont secondFont = Fonts::style(TextStyle::caption);
        const QFontMetricsF tm(titleFont);
        const QFontMetricsF sm(secondFont);
        // With no second line, the title alone is centred vertically.
        const double block = tm.height() + (second_.isEmpty() ? 0 : 2 + sm.height());
        double y = (height() - block) / 2;
        p.setPen(text);
        p.setFont(titleFont);
        p.drawText(QRectF(x, y, right - x, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(title_, Qt::ElideRight, right - x));
        if (!second_.isEmpty()) {
            QColor faded = text;
            // The second line uses the current text colour at three quarters of its alpha.
            faded.setAlphaF(faded.alphaF() * 0.75f);
            p.setPen(faded);
            p.setFont(secondFont);
            p.drawText(QRectF(x, y + tm.height() + 2, right - x, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       sm.elidedText(second_, Qt::ElideRight, right - x));
        }
        if (h > 0) {
            // The chevron fades in with the highlight. Opacity is set last so nothing drawn
            // earlier is faded.
            p.setOpacity(h);
            drawSymbol(p, QStringLiteral("chevron.right"), QRectF(width() - 14 - 14, 0, 14, height()), 14, dark);
        }
    }

private:
    LaunchChoiceView* view_;
    int index_;
    QString symbol_;
    QString title_;
    QString second_;
    bool highlighted_ = false;
    double shown_ = 0;
};

LaunchChoiceView::LaunchChoiceView(const GameEntry& game, LibraryStore* library, ArtworkStore* artwork,
                                   ControllerInput* controller, QWidget* parent)
    : DimmedOverlay(parent),
      game_(game),
      library_(library),
      artwork_(artwork),
      controller_(controller),
      accent_(LaunchTexts::accentColor(game, artwork)),
      savedText_(LaunchTexts::savedStateText(game.stateSavedAt)) {
    setObjectName(QStringLiteral("LaunchChoiceView"));
    showKeysInHintsAfterKeyboard(this, controller);
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(localized(QStringLiteral("Where do you want to start?")));
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    setPalette(pal);
    setBackdropAction([this] { cancel(); });

    card_ = new OverlayCard(accent_, 0.25, this);

    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(36, 36, 36, 36);
    row->setSpacing(36);
    QColor coverShadow = accent_;
    coverShadow.setAlphaF(0.55f);
    row->addWidget(makeShadowedCover(artwork, game_, 20, QSize(240, 320), coverShadow, 30, 14, card_), 0,
                   Qt::AlignVCenter);

    auto* columnWidget = new QWidget(card_);
    columnWidget->setFixedWidth(470);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(makeTextLabel(localized(QStringLiteral("Where do you want to start?")),
                                    Fonts::style(TextStyle::callout, QFont::DemiBold), Palette::grey(), false,
                                    columnWidget));
    column->addWidget(new FittingLabel(game_.title.toString(), Fonts::rounded(32, QFont::Black), 2, 0.6, columnWidget));
    // Each row's index decides what choose does: 0 continues from the state and 1 starts normally.
    rows_ << new ChoiceRow(this, 0, QStringLiteral("clock.arrow.circlepath"),
                           localized(QStringLiteral("Continue from your save state")), savedText_);
    rows_ << new ChoiceRow(this, 1, QStringLiteral("play.fill"), localized(QStringLiteral("Start the game normally")),
                           localized(QStringLiteral("Title screen, then the game's own saves")));
    for (ChoiceRow* choiceRow : rows_) {
        choiceRow->setParent(columnWidget);
        column->addWidget(choiceRow);
    }
    column->addSpacing(4);
    column->addWidget(makeHintRow({{QStringLiteral("A"), localized(QStringLiteral("Choose"))},
                                   {QStringLiteral("B"), localized(QStringLiteral("Cancel"))}},
                                  22, Fonts::style(TextStyle::callout), Palette::grey(), columnWidget));
    row->addWidget(columnWidget, 0, Qt::AlignVCenter);
    // Row 0 is highlighted directly rather than through setChoice, so no assistive focus is moved
    // during construction.
    rows_[0]->setHighlighted(true);
    setCard(card_);
}

LaunchChoiceView::~LaunchChoiceView() {
    releaseControllerFromOverlay(controller_, token_);
    // Clears assistive focus if it is on a row being destroyed, so assistive tools are not left on
    // a deleted row.
    for (ChoiceRow* row : std::as_const(rows_))
        if (hasAccessibleFocus(QAccessible::queryAccessibleInterface(row))) setAccessibleFocus(nullptr);
}

QAccessibleInterface* LaunchChoiceView::accessibleFocusRow() const {
    // Gives null when choice_ is not below the row count.
    return choice_ < rows_.size() ? QAccessible::queryAccessibleInterface(rows_[choice_]) : nullptr;
}

void LaunchChoiceView::focusInEvent(QFocusEvent* event) {
    DimmedOverlay::focusInEvent(event);
    // Qt tells assistive tools that the card has the focus; the highlighted row is told after that, so
    // that a screen reader reads the start that Return would choose.
    followAccessibleFocusAfter(this, [this] { setAccessibleFocus(accessibleFocusRow()); });
}

void LaunchChoiceView::showEvent(QShowEvent* event) {
    DimmedOverlay::showEvent(event);
    if (captured_) return;
    captured_ = true;
    QPointer<LaunchChoiceView> self(this);
    token_ = captureControllerForOverlay(this, controller_, [self](PadEvent e) {
        if (self) self->handlePad(e);
    });
}

void LaunchChoiceView::setChoice(int choice) {
    // Any value other than 0 becomes 1, so both 5 and −1 select the normal start.
    choice_ = choice == 0 ? 0 : 1;
    for (int i = 0; i < rows_.size(); ++i) rows_[i]->setHighlighted(i == choice_);
    // Assistive focus follows the choice only while the view holds keyboard focus.
    if (hasFocus()) setAccessibleFocus(accessibleFocusRow());
}

void LaunchChoiceView::choose() {
    releaseControllerFromOverlay(controller_, token_);
    // Passes true as the second argument only for row 0, the continue row.
    if (library_) library_->launches().launch(game_, choice_ == 0, false);
}

void LaunchChoiceView::cancel() {
    releaseControllerFromOverlay(controller_, token_);
    if (library_) library_->launches().setPendingLaunch(std::nullopt);
}

void LaunchChoiceView::hoverChoice(bool inside, int row) {
    // Leaving a row is ignored, so the pointer never clears the choice.
    if (inside) setChoice(row);
}

void LaunchChoiceView::tapChoice(int row) {
    // The tapped row is set before choosing, so the launch uses it even without an earlier hover.
    setChoice(row);
    choose();
}

void LaunchChoiceView::handlePad(PadEvent event) {
    switch (event) {
    case PadEvent::left:
    // Directions only pick an end and never wrap: up from row 0 stays on row 0.
    case PadEvent::up: setChoice(0); break;
    case PadEvent::right:
    case PadEvent::down: setChoice(1); break;
    case PadEvent::confirm: choose(); break;
    case PadEvent::back:
    case PadEvent::menu: cancel(); break;
    default: break;
    }
}

void LaunchChoiceView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: setChoice(0); break;
    case Qt::Key_Down:
    case Qt::Key_Right: setChoice(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: choose(); break;
    case Qt::Key_Escape: cancel(); break;
    // Unhandled keys return before the accept below, so they propagate; every handled key is
    // accepted.
    default: event->ignore(); return;
    }
    event->accept();
}

} // namespace quelm
