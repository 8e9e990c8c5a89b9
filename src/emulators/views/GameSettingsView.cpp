/*
 * Builds and drives the settings view of one game. The constructor makes a GameSettingsModel,
 * build() lays out only the sections the model's layout asks for, and each change signal from the
 * model runs refresh(), which pushes the model's values into whichever controls exist. The
 * controls act only through the model's setters and slots, so the view holds no setting of its
 * own. Controls wrapped by padded() get a focus ring keyed by their Control, and refresh() lights
 * those rings from the model's focus. Showing and hiding the view tell the model that it appears
 * or disappears.
 */
#include "emulators/views/GameSettingsView.h"

#include "emulators/Quality.h"
#include "emulators/views/CardParts.h"
#include "emulators/views/SettingRows.h"
#include "l10n/Localization.h"
#include "media/views/CoverArt.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FocusRing.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"
#include "ui/views/Underlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quelm {

namespace {

using Control = GameSettingsModel::Control;

// Makes a pill button with a localized title and an optional symbol; primary picks the emphasised
// style, which here goes to Play and Restart.
QPushButton* makePill(const QString& title, const QString& symbol, bool primary, QWidget* parent) {
    auto* button = new QPushButton(parent);
    setLabel(button, LocalizedLabel{title, symbol});
    PillButtonStyle::apply(button, primary);
    return button;
}

// The sheet's close button: "xmark" at 13 points, bold, on a 34-point circle of white at 8 %.
class CloseButton : public QPushButton {
public:
    // The button shows only an icon, so it takes keyboard focus and repeats its accessible name as
    // a tooltip to give it readable text.
    explicit CloseButton(QWidget* parent)
        : QPushButton(parent) {
        setAccessibleName(localized(QStringLiteral("Close")));
        setToolTip(accessibleName());
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The circle is brighter while pressed (14 % against 8 %). With focus, a blue 1.5-point
    // outline is stroked inside the circle's edge before the symbol is drawn on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, isDown() ? 0.14 : 0.08));
        p.drawEllipse(QRectF(rect()));
        if (hasFocus()) strokeCapsuleInside(p, QRectF(rect()), Palette::blue(), 1.5);
        drawSymbol(p, QStringLiteral("xmark"), QRectF(rect()), 13, Palette::nearWhite());
    }
};

// How long a focus ring takes to ease over to a newly focused control; every ring made in padded()
// uses it.
constexpr double kRingSeconds = 0.12;

} // namespace

// Also used by paintEvent as the sheet's fill when the view is not embedded.
QColor GameSettingsView::sheetBackground() { return sRGBColor(0.086, 0.094, 0.133); }

GameSettingsView::GameSettingsView(const GameEntry& game, GameSettingsModel::Host host, LibraryStore& library,
                                   AppState& appState, ArtworkStore* artwork, FPSUnlocker* unlocker, QWidget* parent)
    : QWidget(parent) {
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(game.title.toString());
    // A host that brings no dismiss gets one that closes the enclosing sheet. This has to be set
    // before the host is moved into the model.
    if (!host.dismiss) host.dismiss = [this] { SheetPanel::dismiss(this); };
    // The model is parented to the view, so it lives as long as the view. It must exist before
    // build(), which reads the layout from it.
    model_ = new GameSettingsModel(game, std::move(host), library, appState, unlocker, this);
    build(artwork);
    // Later changes arrive through the signal; the direct call below fills the controls the first
    // time, since no change has been signalled yet.
    connect(model_, &GameSettingsModel::changed, this, &GameSettingsView::refresh);
    refresh();
}

GameSettingsView::~GameSettingsView() {
    // The view goes: the host's saving on close runs while the model still has its stores.
    model_->disappear();
}

// Wraps a control in a frame with equal margins, so the ring drawn on the frame sits padding
// points outside the control. The ring is filed under its control for refresh() and ring(); if a
// control is wrapped twice, only its last ring is kept.
QWidget* GameSettingsView::padded(QWidget* element, int padding, Control control, bool capsule) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(element);
    auto* ring = new FocusRing(frame, capsule, false);
    ring->setEaseSeconds(kRingSeconds); // the focus moves with an ease-out
    rings_.insert(control, ring);
    return frame;
}

// Reads the model's layout once and adds only the sections it lists, in a fixed top-to-bottom
// order. A control not made here stays a null QPointer, which refresh() and the getters rely on.
// An embedded view gets no margins, no fixed width and no trailing stretch.
void GameSettingsView::build(ArtworkStore* artwork) {
    const GameSettingsModel& m = *model_;
    const GameSettingsModel::Layout shown = m.layout();
    const bool embedded = m.host().embedded;
    const bool inGame = m.host().inGame;
    const QColor accent = m.accent();

    auto* row = new QHBoxLayout(this);
    row->setSpacing(28);
    if (embedded) {
        row->setContentsMargins(0, 0, 0, 0);
    } else {
        row->setContentsMargins(30, 30, 30, 30);
        setFixedWidth(kSheetWidth);
        // The sheet's colour comes from paintEvent, not from the palette.
        setAutoFillBackground(false);
    }

    // Without an ArtworkStore there is no cover, even when the layout asks for one.
    if (shown.cover && artwork) {
        auto* cover = new CoverArt(*artwork, m.game(), 18, this);
        cover->setFixedSize(180, 240);
        // The cover's shadow in the console's colour, 12 points down.
        new Underlay(cover, blurReach(24) + 12, [accent](QPainter& p, const QRectF& frame) {
            // The reach given to Underlay is the blur's reach plus these 12 points, so the lowered
            // shadow stays inside the area it draws.
            const QRectF shape = frame.translated(0, 12);
            // The cache key carries the shape's size, so a cover of another size gets a separate
            // key.
            paintBlurredShape(
                p, shape, withAlpha(accent, 0.5), 24,
                QStringLiteral("coverShadow|%1x%2").arg(shape.width()).arg(shape.height()),
                [](QPainter& q, const QRectF& r) { q.fillPath(continuousRoundedRect(r, 18), Qt::black); });
        });
        row->addWidget(cover, 0, Qt::AlignTop);
    }

    auto* column = new QVBoxLayout;
    column->setSpacing(22);
    row->addLayout(column, 1);

    // 1. Header.
    if (shown.header) {
        auto* header = new QHBoxLayout;
        auto* titles = new QVBoxLayout;
        titles->setSpacing(4);
        auto* title = new FittingLabel(m.game().title.toString(), Fonts::rounded(26, QFont::ExtraBold), 2, 1.0, this);
        title->setColor(Palette::nearWhite());
        titles->addWidget(title);
        titles->addWidget(makeWrappingLabel(m.headerLine(), Fonts::style(TextStyle::callout), Palette::grey(), this));
        header->addLayout(titles, 1);
        closeButton_ = new CloseButton(this);
        // Closing goes through the model like every other action, both from this button and from
        // Escape.
        connect(closeButton_, &QPushButton::clicked, model_, &GameSettingsModel::close);
        header->addWidget(closeButton_, 0, Qt::AlignTop);
        column->addLayout(header);
    }

    // 2. Quality row, or the note on how picture quality is handled.
    if (shown.qualityRow) {
        // The order of the options fixes the order of the segments, so Left and Right step between
        // Minimum and Maximum.
        const QList<std::pair<QualityPreset, QString>> options{
            {QualityPreset::minimum, localized(QStringLiteral("Minimum"))},
            {QualityPreset::medium, localized(QStringLiteral("Medium"))},
            {QualityPreset::maximum, localized(QStringLiteral("Maximum"))}};
        // The picker holds no value. On each refresh it asks the model for the shown quality, and
        // it sends a pick straight to setQuality.
        qualityPicker_ = Segmented::over<QualityPreset>(
            options, [this] { return model_->shownQuality(); }, [this](QualityPreset q) { model_->setQuality(q); });
        qualityPicker_->setObjectName(QStringLiteral("GameSettingsView.quality"));
        // The row is made with no detail text; refresh() fills its detail label with the
        // emulator's caption for the shown quality.
        auto* setting = new SettingRow(localized(QStringLiteral("Quality")), QString(), qualityPicker_);
        qualityDetail_ = setting->detailLabel();
        column->addWidget(padded(setting, 8, Control::quality, false));
    } else if (shown.qualityNote) {
        // The note stands in the row's place when the layout shows no quality row but carries a
        // note. Its text is set once here and refresh() never touches it.
        auto* note = new QWidget(this);
        auto* line = new QHBoxLayout(note);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* stars = new QLabel(note);
        stars->setPixmap(symbolPixmap(QStringLiteral("sparkles"), 14, Palette::grey(), devicePixelRatioF()));
        line->addWidget(stars, 0, Qt::AlignTop);
        qualityNote_ = makeWrappingLabel(*shown.qualityNote, Fonts::style(TextStyle::callout), Palette::grey(), note);
        line->addWidget(qualityNote_, 1);
        column->addWidget(note);
    }

    // 3. Frame rate, with the 60 FPS block under it.
    if (shown.fpsRow) {
        auto* stack = new QWidget(this);
        auto* inner = new QVBoxLayout(stack);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(8);
        // Original maps to false and 60 FPS to true, so the picker maps directly onto the
        // settings' fps60 flag.
        const QList<std::pair<bool, QString>> options{{false, localized(QStringLiteral("Original"))},
                                                      {true, QStringLiteral("60 FPS")}};
        fpsPicker_ = Segmented::over<bool>(
            options, [this] { return model_->settings().fps60; }, [this](bool on) { model_->setFPS60(on); });
        fpsPicker_->setObjectName(QStringLiteral("GameSettingsView.frameRate"));
        inner->addWidget(new SettingRow(localized(QStringLiteral("Frame rate")),
                                        localized(QStringLiteral("Only if the game supports it")), fpsPicker_));
        if (shown.fpsAdvice) {
            // The small advice block. Its Switch to Minimum button writes the whole changed
            // settings back through setSettings.
            advice_ = new FPSAdvice(
                false, [this](const GameSettings& s) { model_->setSettings(s); }, stack);
            inner->addWidget(advice_);
        }
        // The frame-rate row and the advice share one ring, so the focus frames both.
        column->addWidget(padded(stack, 8, Control::fps, false));
    }

    // 4. The switches.
    if (shown.widescreen || shown.showFPS) {
        auto* switches = new QVBoxLayout;
        switches->setSpacing(2);
        if (shown.widescreen) {
            widescreenRow_ = new SwitchRow(localized(QStringLiteral("Widescreen 16:9")),
                                           localized(QStringLiteral("Wider view instead of black bars")));
            widescreenRow_->setObjectName(QStringLiteral("GameSettingsView.widescreen"));
            // A flip of the switch goes straight to the model. refresh() later sets the switch
            // from the model without sending toggled again.
            connect(widescreenRow_, &SwitchRow::toggled, model_, &GameSettingsModel::setWidescreen);
            switches->addWidget(padded(widescreenRow_, 8, Control::widescreen, false));
        }
        if (shown.showFPS) {
            showFPSRow_ = new SwitchRow(localized(QStringLiteral("Show FPS")),
                                        localized(QStringLiteral("Performance overlay while playing")));
            showFPSRow_->setObjectName(QStringLiteral("GameSettingsView.showFPS"));
            connect(showFPSRow_, &SwitchRow::toggled, model_, &GameSettingsModel::setShowFPS);
            switches->addWidget(padded(showFPSRow_, 8, Control::showFPS, false));
        }
        column->addLayout(switches);
    }

    // 5. Force 60 FPS for native builds.
    if (shown.force60Card) {
        auto* card = new RoundedCard(14, QColor::fromRgbF(1, 1, 1, 0.04f), std::nullopt, this);
        card->setObjectName(QStringLiteral("force60Card"));
        card->setAccessibleName(localized(QStringLiteral("Force 60 FPS")));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(14, 14, 14, 14);
        inner->setSpacing(8);
        inner->addWidget(makeTextLabel(localized(QStringLiteral("Force 60 FPS")), Fonts::system(15, QFont::DemiBold),
                                       Palette::nearWhite(), false, card));
        inner->addWidget(
            makeWrappingLabel(localized(QStringLiteral("For Unity games: Quelm finds the game's own frame cap "
                                                       "in its code, lifts it, and rebuilds the app (a few "
                                                       "minutes).")),
                              Fonts::style(TextStyle::caption), Palette::grey(), card));
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        unlockButton_ =
            makePill(localized(QStringLiteral("Unlock 60 FPS & rebuild")), QStringLiteral("bolt.fill"), false, card);
        unlockButton_->setObjectName(QStringLiteral("GameSettingsView.unlock"));
        // The spinner is a child of the button so that refresh() can centre it over the button's
        // face. It stays hidden until an unlock runs.
        unlockSpinner_ = new ProgressSpinner(16, unlockButton_);
        unlockSpinner_->hide();
        connect(unlockButton_, &QPushButton::clicked, model_, &GameSettingsModel::unlockAndRebuild);
        // The Fixed policy keeps the button at its hint size instead of stretching beside the
        // message.
        unlockButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(unlockButton_, 0, Qt::AlignVCenter);
        unlockMessage_ = makeWrappingLabel(QString(), Fonts::style(TextStyle::caption), Palette::grey(), card);
        // Caps the message at three lines: a line spacing of 16.4 gives ceil(49.2) = 50 pixels.
        unlockMessage_->setMaximumHeight(int(std::ceil(QFontMetricsF(unlockMessage_->font()).lineSpacing() * 3)));
        line->addWidget(unlockMessage_, 1, Qt::AlignVCenter);
        inner->addLayout(line);
        column->addWidget(card);
    }

    // 6. The footer.
    if (shown.footer) {
        auto* footer = new QHBoxLayout;
        footer->setSpacing(10);
        footer->addStretch(1);
        resetButton_ = makePill(localized(QStringLiteral("Reset")), QString(), false, this);
        connect(resetButton_, &QPushButton::clicked, model_, &GameSettingsModel::reset);
        footer->addWidget(resetButton_);
        playButton_ = makePill(embedded ? localized(QStringLiteral("Play with these settings"))
                                        : localized(QStringLiteral("Play")),
                               QStringLiteral("play.fill"), true, this);
        connect(playButton_, &QPushButton::clicked, model_, &GameSettingsModel::play);
        footer->addWidget(playButton_);
        column->addLayout(footer);
    } else if (shown.inGameFooter) {
        // This footer replaces Play with a restart. It holds a note from the model, then Reset and
        // Restart, each in a capsule-shaped focus ring; the sheet footer's buttons get no ring.
        auto* footer = new QVBoxLayout;
        footer->setSpacing(8);
        auto* note = makeWrappingLabel(m.inGameNote(), Fonts::style(TextStyle::caption), Palette::grey(), this);
        note->setAlignment(Qt::AlignRight | Qt::AlignTop);
        footer->addWidget(note);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addStretch(1);
        resetButton_ = makePill(localized(QStringLiteral("Reset")), QString(), false, this);
        connect(resetButton_, &QPushButton::clicked, model_, &GameSettingsModel::reset);
        buttons->addWidget(padded(resetButton_, 3, Control::reset, true));
        restartButton_ = makePill(localized(QStringLiteral("Restart the game to apply")),
                                  QStringLiteral("arrow.clockwise"), true, this);
        connect(restartButton_, &QPushButton::clicked, model_, &GameSettingsModel::restart);
        buttons->addWidget(padded(restartButton_, 3, Control::restart, true));
        footer->addLayout(buttons);
        column->addLayout(footer);
    }
    // In the sheet the stretch keeps the rows packed at the top; when embedded, the host's layout
    // decides.
    if (!embedded) column->addStretch(1);

    // The sheet's keys: Escape closes, Return plays.
    if (!embedded && !inGame) {
        auto* escape =
            new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, model_, &GameSettingsModel::close);
        // Both the main Return key and the keypad's Enter start play.
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            auto* play = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(play, &QShortcut::activated, model_, &GameSettingsModel::play);
        }
    }
}

// Pushes the model's state into every control that exists; each pointer is checked because its
// section may not have been built. The switches are set with their signals blocked, so this does
// not call back into the model.
void GameSettingsView::refresh() {
    const GameSettingsModel& m = *model_;
    if (qualityPicker_) qualityPicker_->refresh();
    if (qualityDetail_) qualityDetail_->setText(Emulators::qualityCaption(m.emulatorID(), m.shownQuality()));
    if (fpsPicker_) fpsPicker_->refresh();
    // The advice block rebuilds only when its status line changes or when the advice starts or
    // stops showing.
    if (advice_) advice_->setState(m.settings(), m.patchStatus(), m.canLower());
    if (widescreenRow_) widescreenRow_->setOn(m.settings().widescreen);
    if (showFPSRow_) showFPSRow_->setOn(m.settings().showFPS);
    if (unlockButton_) {
        unlockButton_->setEnabled(m.unlockEnabled());
        const QString title = localized(QStringLiteral("Unlock 60 FPS & rebuild"));
        if (m.unlocking()) {
            // The button keeps its size and shows the spinner in place of its label.
            const QSize size = unlockButton_->sizeHint();
            // Fixing the size first keeps the button from shrinking once its label is cleared. The
            // hint above was read while the label was still set.
            unlockButton_->setFixedSize(size);
            setLabel(unlockButton_, LocalizedLabel{QString(), QString()});
            // The accessible name keeps the title while the visible label is empty.
            unlockButton_->setAccessibleName(title);
            // Centres the spinner: a 180×32 button with a 16×16 spinner puts it at (82, 8).
            unlockSpinner_->move((size.width() - unlockSpinner_->sizeHint().width()) / 2,
                                 (size.height() - unlockSpinner_->sizeHint().height()) / 2);
            unlockSpinner_->resize(unlockSpinner_->sizeHint());
            unlockSpinner_->show();
        } else {
            unlockSpinner_->hide();
            setLabel(unlockButton_, LocalizedLabel{title, QStringLiteral("bolt.fill")});
            // Clearing the fixed size lets the button follow its hint again. The Fixed policy from
            // build() then returns it to the label's size.
            unlockButton_->setMinimumSize(0, 0);
            unlockButton_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    if (unlockMessage_) {
        // With no message the label is empty and hidden, so it takes no room beside the button.
        unlockMessage_->setText(m.unlockMessage().value_or(QString()));
        unlockMessage_->setVisible(m.unlockMessage().has_value());
    }
    // Each ring is lit or dimmed from the model's focus; only controls built with padded() have a
    // ring.
    for (auto it = rings_.cbegin(); it != rings_.cend(); ++it) setRing(it.value(), m.isFocused(it.key()));
}

void GameSettingsView::setRing(FocusRing* ring, bool focused) { ring->setFocused(focused); }

bool GameSettingsView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Outside the game page the view is as wide as the sheet and exactly as tall as its rows need at that
    // width: a text that wraps there (the 60 FPS advice, a quality note in German) takes its lines' room
    // rather than squeezing the rows under it.
    if (event->type() == QEvent::LayoutRequest && !model_->host().embedded && layout()) {
        // Asks the layout for its height at exactly the sheet's width. A non-positive answer
        // leaves the height alone, and an unchanged height is not set again.
        const int height = layout()->totalHeightForWidth(kSheetWidth);
        if (height > 0 && height != minimumHeight()) setFixedHeight(height);
    }
    return handled;
}

void GameSettingsView::paintEvent(QPaintEvent*) {
    // An embedded view paints nothing, so the game page shows through.
    if (model_->host().embedded) return;
    QPainter p(this);
    p.fillRect(rect(), sheetBackground());
}

void GameSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The model is told only after Qt's own show handling has run.
    model_->appear();
}

void GameSettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window hidden or minimised by the system does not close the view.
    if (!event->spontaneous()) model_->disappear();
}

} // namespace quelm
