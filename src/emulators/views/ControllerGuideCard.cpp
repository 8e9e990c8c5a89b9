/*
 * Builds two views of a game's controller guide: a card, small or large, and a wider set-up panel.
 * Each loads the guide in refresh, then deletes and rebuilds its whole content widget in build.
 * Without a guide, build shrinks the view to zero size and paintEvent draws nothing. The card
 * picks its metrics from its large and compact flags. The panel shows a grid of step tiles or a
 * ready box, plus buttons that open the emulator or flip the configured state. A flip goes through
 * toggle, which bumps a counter so the rebuilt body fades in. guide_ must be loaded before build
 * runs, because build reads it throughout.
 */
#include "emulators/views/ControllerGuideCard.h"

#include "emulators/ControllerGuideLook.h"
#include "emulators/views/CardParts.h"
#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Cards.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/WrappingRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

using ControllerSetup::GameGuide;
using ControllerSetup::GuideLook;

// The sizes of the small and the large card.
struct GuideCardMetrics {
    int padding;
    int spacing;
    double headerSymbol;
    int headerCircle;
    QFont title;
    QFont subtitle;
    int boxPadding;
    double boxSymbol;
    QFont boxText;
    int stepSpacing;
    // Diameter of each step's number disc.
    int badge;
    // Point size of the number inside the step disc.
    double badgeNumber;
    QFont stepText;
};

// The first set of values is for the large card. Callers pass large && !compact, so a compact
// large card gets the small values.
GuideCardMetrics cardMetrics(bool large) {
    if (large)
        return {24,
                16,
                20,
                46,
                Fonts::rounded(24, QFont::ExtraBold),
                Fonts::style(TextStyle::callout, QFont::DemiBold),
                18,
                38,
                Fonts::system(17, QFont::DemiBold),
                10,
                24,
                13,
                Fonts::system(16)};
    return {18,
            12,
            16,
            36,
            Fonts::system(17, QFont::Bold),
            Fonts::style(TextStyle::caption, QFont::DemiBold),
            14,
            28,
            Fonts::style(TextStyle::callout, QFont::DemiBold),
            8,
            20,
            11,
            Fonts::style(TextStyle::callout)};
}

// Ready guides use green; all others use amber.
QColor stateColor(const GuideLook& look) { return look.ready ? Palette::green() : Palette::amber(); }

QPushButton* makePillButton(const QString& text, const QString& symbol, bool primary, QWidget* parent) {
    auto* button = new QPushButton(parent);
    setLabel(button, LocalizedLabel{text, symbol});
    // primary selects the pill style variant passed to PillButtonStyle.
    PillButtonStyle::apply(button, primary);
    return button;
}

// "Your controller is set up in %@: just play." beside the green seal, on a green box.
QWidget* makeSetUpBox(const GameGuide& guide, int padding, double symbolPoints, const QFont& font, double radius,
                      QWidget* parent) {
    // The box is green at 0.12 opacity, with no outline.
    auto* box = new FilledBox(withAlpha(Palette::green(), 0.12), radius, std::nullopt, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(padding, padding, padding, padding);
    // The seal beside the line, or above it where the card is too narrow for both and a long word.
    auto* row = new WrappingRow(10, box);
    row->box()->addWidget(makeSymbol(QStringLiteral("checkmark.seal.fill"), symbolPoints, Palette::green(), row), 0,
                          Qt::AlignLeft | Qt::AlignVCenter);
    // The guide's name replaces %@ in the localized sentence.
    const QString text = format(localized(QStringLiteral("Your controller is set up in %@: just play.")), guide.name);
    // The box's accessible name is the full sentence, so it reads the same as what is drawn.
    box->setAccessibleName(text);
    QLabel* line = makeWrappingLabel(text, font, Palette::nearWhite(), row);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); // level with the seal when the seal is taller
    row->box()->addWidget(line, 1);
    layout->addWidget(row);
    return box;
}

void clearLayout(QWidget*& content) {
    // Deleting the content widget also deletes every child widget and layout built inside it.
    // Setting the pointer to null lets the next build start from nothing, and deleting a null
    // pointer does nothing.
    delete content;
    content = nullptr;
}

// The empty form: nothing drawn, no room taken.
void setEmpty(QWidget* widget, bool empty) {
    if (empty) {
        // Zero fixed size takes no room in the parent layout.
        widget->setFixedSize(0, 0);
    } else {
        // Restoring the full minimum and maximum range undoes an earlier fixed zero size.
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

} // namespace

// ---- ControllerGuideCard ----------------------------------------------------------------------------

ControllerGuideCard::ControllerGuideCard(const GameEntry& game, const QColor& accent, bool large, QWidget* parent)
    : QWidget(parent),
      game_(game),
      accent_(accent),
      large_(large) {
    setAccessibleRole(this, QAccessible::Grouping);
    auto* outer = new QVBoxLayout(this);
    // The outer layout holds only the content widget that build adds.
    outer->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void ControllerGuideCard::refresh() {
    // Reloading the guide before build lets the new content reflect its current state.
    guide_ = ControllerSetup::guide(game_);
    build();
    update();
}

void ControllerGuideCard::setCompact(bool compact) {
    // Nothing is rebuilt when the flag does not change.
    if (compact == compact_) return;
    compact_ = compact;
    build();
    update();
}

void ControllerGuideCard::build() {
    clearLayout(content_);
    // The old button was deleted with the old content, so its pointer is cleared before anything
    // could reach it.
    openButton_ = nullptr;
    setEmpty(this, !guide_);
    setAccessibleName(guide_ ? localized(QStringLiteral("Controller")) : QString());
    if (!guide_) return;
    const GameGuide& guide = *guide_;
    const GuideLook look = ControllerSetup::guideLook(guide);
    // Compact forces the small metrics. The picture below still depends on large_ alone.
    const GuideCardMetrics m = cardMetrics(large_ && !compact_);
    const QColor state = stateColor(look);

    content_ = new QWidget(this);
    // layout() is the zero-margin column set up in the constructor.
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The header disc uses the state colour for the symbol and the same colour at 0.2 opacity for
    // its fill.
    header->addWidget(new Disc(Disc::Content::symbol, QStringLiteral("gamecontroller.fill"), m.headerSymbol,
                               QFont::Bold, m.headerCircle, withAlpha(state, 0.2), state, content_));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A narrow card sets its title a little smaller rather than cutting it.
    auto* title = new FittingLabel(localized(QStringLiteral("Controller")), m.title, 1, 0.75, content_);
    title->setColor(Palette::nearWhite());
    titles->addWidget(title);
    titles->addWidget(makeWrappingLabel(look.cardSubtitle, m.subtitle, state, content_));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // A configured guide shows the set-up box. Otherwise each step gets a numbered row, passing
    // its 0-based index.
    if (guide.configured) {
        QWidget* box = makeSetUpBox(guide, m.boxPadding, m.boxSymbol, m.boxText, 16, content_);
        box->setObjectName(QStringLiteral("ControllerGuideCard.setUp"));
        column->addWidget(box);
    } else {
        auto* steps = new QVBoxLayout;
        steps->setSpacing(m.stepSpacing);
        for (int i = 0; i < guide.steps.size(); ++i) {
            QWidget* step =
                makeNumberedRow(i, guide.steps[i], accent_, m.badge, m.badgeNumber, m.stepText, 10, content_);
            step->setObjectName(QStringLiteral("ControllerGuideCard.step"));
            steps->addWidget(step);
        }
        column->addLayout(steps);
    }

    if (large_) {
        // The expanding spacer pushes the picture towards the bottom of the large card.
        column->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
        auto* picture = new ControllerPicture(accent_, ControllerPictureLook{}, content_);
        // The picture takes between 80 and 220 points of height, and its stretch of 1 claims spare
        // room.
        picture->setMinimumHeight(80);
        picture->setMaximumHeight(220);
        picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(picture, 1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        // In the small card the open button is non-primary and appears only when the look asks for
        // it.
        if (look.cardOpenButton) {
            column->addSpacing(2);
            openButton_ = makePillButton(look.openLabel, QStringLiteral("arrow.up.forward.app"), false, content_);
            // The id is copied into the lambda, so a click does not depend on guide_, which a
            // later refresh replaces.
            const QString id = *guide.emulatorID;
            connect(openButton_, &QPushButton::clicked, this, [id] { ControllerSetup::openEmulator(id); });
            column->addWidget(openButton_, 0, Qt::AlignLeft);
        }
        column->addStretch(1);
        // As high as its wrapped steps need at its width: a maximum of its one-line height would cut
        // them.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Content created after the card is shown would stay hidden without this call.
    content_->show();
}

void ControllerGuideCard::paintEvent(QPaintEvent*) {
    // Without a guide the card is zero-sized and paints nothing.
    if (!guide_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(p, QRectF(rect()), accent_);
}

// ---- ControllerSetupPanel ---------------------------------------------------------------------------

namespace {
// The panel picture is fixed at 150×90. The glow ellipse behind it is 130×70, slightly smaller.
constexpr QSize kPanelPicture(150, 90);
constexpr QSizeF kPanelGlow(130, 70);
} // namespace

ControllerSetupPanel::ControllerSetupPanel(const GameEntry& game, const QColor& accent, QWidget* parent)
    : QWidget(parent),
      game_(game),
      accent_(accent) {
    setAccessibleRole(this, QAccessible::Grouping);
    // The panel expands both ways, unlike the card's preferred policies.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void ControllerSetupPanel::refresh() {
    guide_ = ControllerSetup::guide(game_);
    build();
    update();
}

void ControllerSetupPanel::toggle() {
    if (!guide_) return;
    // The configured state is flipped first, so the refresh below reads the new state.
    ControllerSetup::toggleConfigured(*guide_);
    // The new drawing reads the guide again, so title, chip, colours, body and buttons switch together.
    ++tick_;
    refresh();
}

void ControllerSetupPanel::build() {
    clearLayout(content_);
    openButton_ = nullptr;
    tickButton_ = nullptr;
    // Both button pointers are cleared above because their widgets went with the old content.
    setEmpty(this, !guide_);
    if (!guide_) {
        setAccessibleName(QString());
        return;
    }
    const GameGuide& guide = *guide_;
    const GuideLook look = ControllerSetup::guideLook(guide);
    const QColor state = stateColor(look);
    setAccessibleName(look.panelTitle);

    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    // The picture and the titles, with the buttons beside them, or under them where the panel is narrow.
    auto* headerRow = new WrappingRow(14, content_);
    auto* headerLead = new QWidget(headerRow);
    auto* header = new QHBoxLayout(headerLead);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(18);
    headerRow->box()->addWidget(headerLead, 1);
    // The mask starts at 30 and ends at 80 points, with a shadow at 0.8 opacity and a blur radius
    // of 14. This suits the small fixed frame.
    auto* picture = new ControllerPicture(accent_, ControllerPictureLook{30, 80, 0.8, 14}, content_);
    // paintEvent finds the picture by this name to centre the glow behind it.
    picture->setObjectName(QStringLiteral("controllerPicture"));
    picture->setFixedSize(kPanelPicture);
    header->addWidget(picture, 0, Qt::AlignVCenter);
    auto* titleColumn = new QWidget(content_);
    auto* titles = new QVBoxLayout(titleColumn);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(8);
    titles->addWidget(
        makeWrappingLabel(look.panelTitle, Fonts::rounded(26, QFont::ExtraBold), Palette::nearWhite(), content_));
    titles->addWidget(new StatusChip(look.ready ? QStringLiteral("checkmark.circle.fill")
                                                : QStringLiteral("wrench.and.screwdriver.fill"),
                                     look.panelChip, state, content_),
                      0, Qt::AlignLeft);
    header->addWidget(titleColumn, 1, Qt::AlignVCenter);
    // The trailing column of buttons exists only when the look asks for it. emulatorID is read
    // only inside this branch.
    if (look.panelTrailing) {
        auto* trailing = new QVBoxLayout;
        trailing->setSpacing(10);
        const QString id = *guide.emulatorID;
        if (look.panelOpenButton) {
            openButton_ = makePillButton(look.openLabel, QStringLiteral("arrow.up.forward.app"), true, content_);
            connect(openButton_, &QPushButton::clicked, this, [id] { ControllerSetup::openEmulator(id); });
            trailing->addWidget(openButton_, 0, Qt::AlignRight);
        }
        // The label stays the same; the square symbol and foreground colour show whether the guide
        // is configured.
        tickButton_ = makePillButton(
            localized(QStringLiteral("My controller is set up")),
            guide.configured ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), false, content_);
        PillButtonStyle::setForeground(tickButton_, guide.configured ? Palette::green() : Palette::nearWhite());
        tickButton_->setToolTip(look.tickHelp);
        tickButton_->setCheckable(true);
        // The checked state mirrors guide.configured. A click calls toggle, and the rebuild
        // creates a fresh button from the flipped state.
        tickButton_->setChecked(guide.configured);
        connect(tickButton_, &QPushButton::clicked, this, [this] { toggle(); });
        trailing->addWidget(tickButton_, 0, Qt::AlignRight);
        headerRow->box()->addLayout(trailing);
    }
    column->addWidget(headerRow);

    QWidget* body = nullptr;
    if (!look.ready) {
        // Step tiles use columns at least 230 wide, 12 points of spacing, and rows at least 130
        // high.
        auto* grid = new TileGrid(230, 12, 130, content_);
        for (int i = 0; i < guide.steps.size(); ++i) {
            // The tile is created without a parent; addTile below makes the grid its owner.
            auto* tile = new FilledBox(withAlpha(Qt::black, 0.25), 18, withAlpha(accent_, 0.28));
            tile->setAccessibleName(guide.steps[i]);
            auto* tileColumn = new QVBoxLayout(tile);
            tileColumn->setContentsMargins(16, 16, 16, 16);
            tileColumn->setSpacing(8);
            // stepNumber is called with true here, unlike the numbered rows in the card.
            tileColumn->addWidget(new GradientNumber(ControllerSetup::stepNumber(i, true),
                                                     Fonts::rounded(28, QFont::ExtraBold), accent_, tile));
            tileColumn->addWidget(makeWrappingLabel(guide.steps[i], Fonts::system(14), Palette::nearWhite(), tile));
            tileColumn->addStretch(1);
            grid->addTile(tile);
        }
        body = grid;
    } else {
        auto* box = new FilledBox(withAlpha(Palette::green(), 0.1), 18, std::nullopt, content_);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(22, 22, 22, 22);
        row->setSpacing(16);
        row->addWidget(makeSymbol(QStringLiteral("checkmark.seal.fill"), 40, Palette::green(), box), 0,
                       Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        const QFont line = Fonts::system(16, QFont::DemiBold);
        // A ready guide either confirms the set-up with an untick hint, or lists its steps as
        // plain lines followed by a reminder.
        if (guide.configured) {
            texts->addWidget(makeWrappingLabel(
                format(localized(QStringLiteral("Your controller is set up in %@: just play.")), guide.name), line,
                Palette::nearWhite(), box));
            texts->addWidget(
                makeWrappingLabel(localized(QStringLiteral("Changed controller or emulator? Untick “My "
                                                           "controller is set up” to see the steps again.")),
                                  Fonts::style(TextStyle::callout), Palette::grey(), box));
        } else {
            for (const QString& step : guide.steps)
                texts->addWidget(makeWrappingLabel(step, line, Palette::nearWhite(), box));
            texts->addWidget(makeWrappingLabel(
                localized(QStringLiteral("Turn your Xbox controller on before starting the game, and play.")),
                Fonts::style(TextStyle::callout), Palette::grey(), box));
        }
        row->addLayout(texts, 1);
        body = box;
    }
    // The body's object name is the same in both branches.
    body->setObjectName(QStringLiteral("controllerBody"));
    column->addWidget(body);
    column->addStretch(1);
    content_->show();
    // The fade is skipped on the first build and on any build before the first toggle.
    if (tick_ > 0) Motion::fadeIn(body, 0.2, Motion::easeInOut());
}

void ControllerSetupPanel::paintEvent(QPaintEvent*) {
    if (!guide_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBackground(p, QRectF(rect()), accent_);
    // The picture's glow, drawn here so that it spreads past the picture's frame.
    if (auto* picture = findChild<QWidget*>(QStringLiteral("controllerPicture"))) {
        // Adding the picture's offset within the panel to its own centre gives the centre in the
        // panel's coordinates.
        const QPointF centre = QRectF(picture->rect()).center() + QPointF(picture->mapTo(this, QPoint(0, 0)));
        // The glow is painted under all children, in the accent colour at 0.45 opacity with a blur
        // radius of 26.
        paintEllipseGlow(p, centre, kPanelGlow, withAlpha(accent_, 0.45), 26);
    }
}

} // namespace quelm
