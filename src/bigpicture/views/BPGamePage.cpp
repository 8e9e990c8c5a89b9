/*
 * Builds the Big Picture page of one game: a header of tab chips, previous/next game chips and an
 * exit chip (each with a FocusRing), above a body host holding the current tab's body and a hints
 * row. refresh() reads the model's state, sets chips and rings, and rebuilds the body when the
 * game, tab, configTick or accent changed; otherwise it refreshes the body in place. A body
 * rebuilt for another game on the same tab slides and fades in. Every body derives from PageBody,
 * which maps the model's pageScroll steps onto its scroll areas and reports the step count back.
 * All children get NoFocus: focus moves through the model's state, never through Qt focus.
 */
#include "bigpicture/views/BPGamePage.h"

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/BigPictureModel.h"
#include "bigpicture/views/BPColors.h"
#include "bigpicture/views/BPTopBar.h"
#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "emulators/GameSettingsModel.h"
#include "emulators/Quality.h"
#include "emulators/views/CardParts.h"
#include "emulators/views/ControllerGuideCard.h"
#include "emulators/views/SettingRows.h"
#include "gamepage/GamePageData.h"
#include "gamepage/views/GamePageViews.h"
#include "guide/views/ExitBigPictureChip.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "library/views/ActivityChart.h"
#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "platform/TextFormat.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessiblePaintedItems.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/FocusRing.h"
#include "ui/views/PaintedRow.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// kFocusEase is handed to each header FocusRing's setEaseSeconds. kSlide is the length of a new
// body's fade and slide, passed to Motion.
constexpr double kFocusEase = 0.12;
constexpr double kSlide = 0.25;

using bp::alpha;

// A vertical scroll view without indicators around `content`.
QScrollArea* scrollOf(QWidget* content, QWidget* parent) {
    // Scroll bars stay off and the view takes no focus: only the pad or the page's steps move it.
    // The transparent style lets the body's own painting show behind the content.
    auto* scroll = new QScrollArea(parent);
    setUpScrollArea(*scroll, Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // the scroll area turns it on
    return scroll;
}

// A symbol drawn in a fixed frame.
class SymbolView final : public QWidget {
public:
    SymbolView(const QString& symbol, double points, const QColor& color, int width, QWidget* parent)
        : QWidget(parent),
          symbol_(symbol),
          points_(points),
          color_(color) {
        // A fixed width keeps symbols of different shapes aligned in a column. The minimum height
        // leaves 3 points above and below the symbol.
        setFixedWidth(width);
        setMinimumHeight(int(points) + 6);
        // Clicks pass through to the card or row underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawSymbol(p, symbol_, QRectF(rect()), points_, color_);
    }

private:
    QString symbol_;
    double points_;
    QColor color_;
};

// A card of the Controller tab and the tick row of the controller column: a symbol, a title above a
// wrapping sub-line, a button badge, on the card background of its colour.
class ControllerCard final : public QWidget {
public:
    ControllerCard(const QString& symbol, double symbolPoints, const QFont& titleFont, const QString& title,
                   const QFont& subFont, const QString& sub, const QString& button, const QColor& color,
                   const QColor& symbolColor, int padding, int spacing, QWidget* parent)
        : QWidget(parent),
          color_(color) {
        // Assistive tools read the card as one group named by its title and described by its
        // sub-line.
        setAccessibleRole(this, QAccessible::Grouping);
        setAccessibleName(title);
        setAccessibleDescription(sub);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding, padding, padding, padding);
        row->setSpacing(spacing);
        // The symbol frame is 8 points wider than the symbol's size, e.g. 34 for a 26-point
        // symbol.
        row->addWidget(new SymbolView(symbol, symbolPoints, symbolColor, int(symbolPoints) + 8, this));
        auto* column = new QVBoxLayout;
        column->setSpacing(symbolPoints > 27 ? 2 : 4);
        // Both texts wrap: a long language on a narrow screen never widens the card past its column.
        column->addWidget(makeTextLabel(title, titleFont, Palette::nearWhite(), true, this));
        column->addWidget(makeTextLabel(sub, subFont, Palette::grey(), true, this));
        row->addLayout(column, 1);
        // The badge takes the button's own colour where buttonColor knows one, else the card's
        // colour.
        const QColor fill = buttonColor(button).value_or(color);
        // A Y badge gets dark text; every other button gets white.
        const QColor fg = button == QLatin1String("Y") ? QColor::fromRgbF(0, 0, 0, 0.8f) : QColor(Qt::white);
        row->addWidget(new ButtonBadge(button, fill, fg, this), 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardBackground(p, QRectF(rect()), color_);
    }

private:
    QColor color_;
};

ControllerCard* controllerTickRow(const ControllerSetup::GameGuide& guide, const QColor& accent, QWidget* parent) {
    // Ticked: a filled checkmark square on a green card. Unticked: an empty square in grey on the
    // accent card.
    const bool on = guide.configured;
    return new ControllerCard(
        on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 28, Fonts::rounded(17, QFont::Bold),
        localized("My controller is set up"), Fonts::style(TextStyle::caption),
        on ? localized("No more reminder before playing") : localized("Tick it once it works"), QStringLiteral("Y"),
        on ? Palette::green() : accent, on ? Palette::green() : Palette::grey(), 16, 14, parent);
}

// On a short screen the column has less height than its cards ask for: the controller's picture goes
// first, then the set-up card takes the small card's sizes, and only then do the numbered steps or the
// "set up" line go (the Controller tab shows them whole), so that the card's title and the tick row
// stay whole; they come back when there is room for them.
class ControllerColumn final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Each resize starts from the full form (full-size card, everything shown) and then gives up
    // parts one at a time, so parts return as soon as the height allows. The picture is hidden
    // only if it cannot fit even at its least height. If the card is still too tall it becomes
    // compact, which builds a new picture and texts: they are shown again, then the new picture
    // hidden. Last, all step and set-up texts hide together.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Before a layout exists there is nothing to measure.
        if (!layout()) return;
        ControllerGuideCard* card = findChild<ControllerGuideCard*>();
        if (card) card->setCompact(false);
        showAll();
        if (ControllerPicture* picture = findChild<ControllerPicture*>(); picture && needed(picture) > height())
            picture->setHidden(true);
        if (card && needed() > height()) {
            card->setCompact(true); // made anew: its picture and texts too
            showAll();
            if (ControllerPicture* picture = findChild<ControllerPicture*>()) picture->setHidden(true);
        }
        if (const QList<QWidget*> texts = textBlocks(); !texts.isEmpty() && needed() > height())
            for (QWidget* text : texts) text->setHidden(true);
    }

private:
    void showAll() {
        if (ControllerPicture* picture = findChild<ControllerPicture*>()) picture->setHidden(false);
        for (QWidget* text : textBlocks()) text->setHidden(false);
    }
    // The text blocks are found by object name, so both the numbered steps and the set-up line are
    // caught in whichever form the card is built.
    QList<QWidget*> textBlocks() const {
        QList<QWidget*> blocks = findChildren<QWidget*>(QStringLiteral("ControllerGuideCard.step"));
        blocks << findChildren<QWidget*>(QStringLiteral("ControllerGuideCard.setUp"));
        return blocks;
    }

    // The height the column's cards need at its width, their wrapped texts at the height they take at
    // that width (a wrapping label's least size is that of a narrow column); with `picture`, the picture
    // at its least height.
    int needed(const ControllerPicture* picture = nullptr) {
        // Their sizes as they are now (some hidden, some made anew), not as they were last laid out.
        for (QWidget* widget : findChildren<QWidget*>()) widget->updateGeometry();
        // Nested layouts cache their sizes too; without invalidating them, heightForWidth would
        // report the layout from before the hiding.
        for (QLayout* nested : findChildren<QLayout*>()) nested->invalidate();
        QLayout* column = layout();
        column->invalidate();
        // A layout with wrapping labels answers for this exact width. Any other layout falls back
        // to its minimum height.
        int height = column->hasHeightForWidth() ? column->heightForWidth(width()) : column->minimumSize().height();
        // Example: a picture hinting 300 with a least height of 120 takes 180 off, so the result
        // is the height with the picture shrunk to 120.
        if (picture && !picture->isHidden()) height -= picture->sizeHint().height() - picture->minimumHeight();
        return height;
    }
};

// The right column of the Play and Stats tabs: the emulator's set-up card and, for a manual set-up,
// the tick row. On Stats, Y marks the favourite, so the row carries no Y badge there.
ControllerColumn* controllerColumn(const GameEntry& game, const QColor& accent, bool withBadge, QWidget* parent) {
    // The object name lets tests and lookups find this column.
    auto* column = new ControllerColumn(parent);
    column->setObjectName(QStringLiteral("BPGamePage.controllerColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new ControllerGuideCard(game, accent, true, column));
    // The tick row exists only for a manual set-up. A guide that needs nothing, or no guide, shows
    // the card alone.
    if (const std::optional<ControllerSetup::GameGuide> guide = ControllerSetup::guide(game); guide && guide->manual) {
        ControllerCard* tick = controllerTickRow(*guide, accent, column);
        tick->setObjectName(QStringLiteral("BPGamePage.controllerTick"));
        // On Stats, Y is taken by the favourite, so the row's badge is hidden while the row itself
        // stays.
        if (!withBadge)
            for (ButtonBadge* badge : tick->findChildren<ButtonBadge*>()) badge->hide();
        layout->addWidget(tick);
    }
    layout->addStretch(1);
    // A fixed width keeps the controller column the same on both tabs. The tab's scroll view gets
    // whatever width remains.
    column->setFixedWidth(BPGamePage::kColumnWidth);
    return column;
}

// ---- The Play tab's rows ------------------------------------------------------------------------------

// The big Play row: a click plays.
class PlayButton final : public QWidget {
public:
    PlayButton(BigPictureModel& model, QWidget* parent)
        : QWidget(parent),
          model_(model) {
        setObjectName(QStringLiteral("BPGamePage.playButton"));
        setAccessibleRole(this, QAccessible::Button);
        setAccessibleName(localized("Play"));
        // Assistive press and mouse press both start the game through the page model.
        setAccessiblePress(this, [this] { model_.page().play(); });
        setFixedHeight(86);
        setCursor(Qt::PointingHandCursor);
    }
    void setState(bool focused, const QColor& accent) {
        focused_ = focused;
        accent_ = accent;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const bool focused = focused_;
        const QColor accent = accent_;
        // The cache key carries both values the shape depends on, the accent as 8 hex digits and
        // the focus, so each state gets its own entry.
        paintCachedShape(p, r, QStringLiteral("BPPlayRow|%1|%2").arg(accent.rgba(), 8, 16).arg(focused),
                         [focused, accent](QPainter& c, const QRectF& box) {
                             QLinearGradient fill(box.topLeft(), box.topRight());
                             // Left to right, the accent fades from 0.6 (focused) or 0.3 down to
                             // 0.12.
                             fill.setColorAt(0, alpha(accent, focused ? 0.6 : 0.3));
                             fill.setColorAt(1, alpha(accent, 0.12));
                             c.fillPath(continuousRoundedRect(box, 26), fill);
                             // Focus shows as a 3-point white ring inside the edge; otherwise a
                             // thin accent line.
                             if (focused)
                                 strokeContinuousRoundedRectInside(c, box, 26, QPen(Qt::white, 3));
                             else
                                 strokeContinuousRoundedRectInside(c, box, 26, QPen(accent, 1.5));
                         });
        const QRectF inner = r.adjusted(26, 0, -26, 0);
        // A 44-point circle for the A button, vertically centred, at the left of the 26-point
        // inner margin.
        const QRectF badge(inner.left(), r.center().y() - 22, 44, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(buttonColor(QStringLiteral("A")).value_or(accent_));
        p.drawEllipse(badge);
        drawPreparedText(p, badge, Qt::AlignHCenter, Fonts::rounded(20, QFont::Black), Qt::white, QStringLiteral("A"));
        // The title starts 16 points right of the badge. Its width gives back 120 points so it
        // stays clear of the play symbol in the last 36.
        drawPreparedText(p, QRectF(badge.right() + 16, r.top(), inner.width() - 120, r.height()), Qt::AlignLeft,
                         Fonts::rounded(36, QFont::Black), Palette::nearWhite(), localized("Play"));
        drawSymbol(p, QStringLiteral("play.fill"), QRectF(inner.right() - 36, r.top(), 36, r.height()), 28,
                   Palette::nearWhite());
    }
    // Any mouse button plays; the press is not passed on.
    void mousePressEvent(QMouseEvent*) override { model_.page().play(); }

private:
    BigPictureModel& model_;
    bool focused_ = false;
    QColor accent_;
};

// The focusable card of a settings row; its content is laid out inside 18 points of padding.
class BPRow final : public QWidget {
public:
    explicit BPRow(QWidget* parent)
        : QWidget(parent) {
        setAccessibleRole(this, QAccessible::Grouping);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 18, 18, 18);
        layout->setSpacing(10);
    }
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }
    void setState(bool focused, const QColor& accent) {
        // Skipping an unchanged state avoids a repaint, since refresh sets every row on each call.
        if (focused == focused_ && accent == accent_) return;
        focused_ = focused;
        accent_ = accent;
        update();
    }
    bool focused() const { return focused_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardBackground(p, QRectF(rect()), accent_);
        // The white ring is drawn inside the card's edge, so it is never clipped.
        if (focused_) strokeContinuousRoundedRectInside(p, QRectF(rect()), 22, QPen(Qt::white, 3));
    }

private:
    bool focused_ = false;
    QColor accent_;
};

// An "On" / "Off" capsule.
void paintValueCapsule(QPainter& p, const QRectF& right, bool on) {
    const QFont font = Fonts::system(15, QFont::Black);
    const QString text = on ? localized("On") : localized("Off");
    // The capsule is the text plus 14 points each side, 32 high, right-aligned and vertically
    // centred in `right`. Example: a 30-point "Off" gives 58.
    const double w = preparedText(font, text).size.width() + 28;
    const QRectF capsule(right.right() - w, right.center().y() - 16, w, 32);
    // On: green with near-black text. Off: a faint white with grey text.
    fillCapsule(p, capsule, on ? Palette::green() : QColor::fromRgbF(1, 1, 1, 0.1f));
    drawPreparedText(p, capsule, Qt::AlignHCenter, font, on ? QColor::fromRgbF(0, 0, 0, 0.85f) : Palette::grey(), text);
}

QString presetName(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return localized("Minimum");
    case QualityPreset::medium: return localized("Medium");
    case QualityPreset::maximum: return localized("Maximum");
    }
    // A value outside the three presets gives an empty name.
    return {};
}

// Same order as the painted cells, left to right. The accessible cells use it to map an index to a
// preset.
constexpr QualityPreset kRowPresets[] = {QualityPreset::minimum, QualityPreset::medium, QualityPreset::maximum};

QString presetDescription(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return localized("Runs on any Mac");
    case QualityPreset::medium: return localized("Sharp, for most Macs");
    case QualityPreset::maximum: return localized("The best picture, for powerful Macs");
    }
    return {};
}

// The support of a game's console; an unknown console keeps only the frame counter.
Emulators::SettingsSupport supportOf(const GameEntry& game) {
    // A console the catalogue knows gets its emulator's real support.
    if (const std::optional<Console> console = Console::find(game.consoleID))
        return Emulators::settingsSupport(*console);
    Emulators::SettingsSupport support;
    // An unknown console gets only the frame counter; the other fields keep their defaults.
    support.hud = true;
    return support;
}

void paintTitleLabel(QPainter& p, const QRectF& r, const QString& symbol, const QString& text) {
    const QFont font = Fonts::style(TextStyle::title3, QFont::Bold);
    // The symbol sits in a 20-point slot and the text starts 26 points in.
    drawSymbol(p, symbol, QRectF(r.left(), r.top(), 20, r.height()), 15, Palette::nearWhite());
    drawPreparedText(p, QRectF(r.left() + 26, r.top(), r.width() - 26, r.height()), Qt::AlignLeft, font,
                     Palette::nearWhite(), text);
}

// The Play tab: the Play row, then quality, 60 FPS and the frame counter where the emulator takes them.
class PlayRows final : public QWidget {
public:
    // The rows exist only for what the console's emulator supports. The quality row, the FPS row
    // and the HUD row may each be absent, and refresh, accessibility and card snapping all cope
    // with that.
    PlayRows(BigPictureModel& model, const GameEntry& game, QWidget* parent)
        : QWidget(parent),
          model_(model),
          game_(game) {
        setObjectName(QStringLiteral("BPGamePage.playTab"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(16);
        play_ = new PlayButton(model, this);
        column->addWidget(play_);
        const Emulators::SettingsSupport support = supportOf(game);
        if (support.quality) {
            quality_ = new BPRow(this);
            quality_->setObjectName(QStringLiteral("BPGamePage.qualityRow"));
            quality_->setAccessibleName(localized("Quality"));
            quality_->column()->addWidget(new PaintedRow(
                [this](QPainter& p, const QRectF& r) {
                    // The row reads shown() at each paint, so a changed setting appears on the
                    // next update without rebuilding the row.
                    const QString caption = Emulators::qualityCaption(supportOf(shown()).emulatorID, currentPreset());
                    const QFont captionFont = Fonts::style(TextStyle::callout);
                    // The caption gets at most 60% of the row; the title takes the rest. Example:
                    // a 500-point row with a 400-point caption gives 300 to the caption (elided to
                    // it) and 200 to the title.
                    const double cw = std::min(r.width() * 0.6, preparedText(captionFont, caption).size.width());
                    paintTitleLabel(p, QRectF(r.left(), r.top(), r.width() - cw, r.height()),
                                    QStringLiteral("sparkles"), localized("Quality"));
                    p.setFont(captionFont);
                    p.setPen(Palette::grey());
                    p.drawText(QRectF(r.right() - cw, r.top(), cw, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                               QFontMetricsF(captionFont).elidedText(caption, Qt::ElideRight, cw));
                },
                22, quality_));
            quality_->column()->addWidget(new PaintedRow(
                [this](QPainter& p, const QRectF& r) {
                    const QualityPreset current = currentPreset();
                    // Three cells share the width less two 10-point gaps. Example: 620 gives cells
                    // 200 wide at x 0, 210 and 420.
                    const double w = (r.width() - 20) / 3;
                    int i = 0;
                    for (QualityPreset preset :
                         {QualityPreset::minimum, QualityPreset::medium, QualityPreset::maximum}) {
                        const QRectF cell(r.left() + i++ * (w + 10), r.top(), w, 70);
                        const bool on = preset == current;
                        p.fillPath(continuousRoundedRect(cell, 14),
                                   on ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.06f));
                        const QColor fg = on ? Palette::nearBlack() : Palette::grey();
                        drawPreparedText(p, QRectF(cell.left(), cell.top() + 14, cell.width(), 22), Qt::AlignHCenter,
                                         Fonts::system(17, QFont::Bold), fg, presetName(preset));
                        QFont small = Fonts::style(TextStyle::caption2);
                        const QString description = presetDescription(preset);
                        const double natural = QFontMetricsF(small).horizontalAdvance(description);
                        // Shrinks to 0.7 before it is cut (the style's fonts are sized in pixels).
                        if (natural > cell.width() - 12)
                            small.setPixelSize(std::max(
                                1, int(std::floor(small.pixelSize() * std::max(0.7, (cell.width() - 12) / natural)))));
                        p.setFont(small);
                        p.setPen(fg);
                        p.drawText(QRectF(cell.left() + 6, cell.top() + 38, cell.width() - 12, 18), Qt::AlignCenter,
                                   QFontMetricsF(small).elidedText(description, Qt::ElideRight, cell.width() - 12));
                    }
                },
                70, quality_));
            // For assistive tools the three cells are radio buttons, the preset in use checked.
            QWidget* presets = quality_->column()->itemAt(1)->widget();
            PaintedItemsAccess cells;
            cells.itemRole = QAccessible::RadioButton;
            cells.count = [] { return 3; };
            cells.name = [](int i) { return presetName(kRowPresets[i]); };
            // The same geometry as the painting, in the cells row's own coordinates, so each
            // accessible cell covers the one painted.
            cells.rect = [presets](int i) {
                const double w = (presets->width() - 20) / 3.0;
                return QRectF(i * (w + 10), 0, w, 70);
            };
            cells.press = [this](int i) {
                const auto at = std::find(std::begin(kRowPresets), std::end(kRowPresets), currentPreset());
                // The model steps the quality relative to the current preset: from medium (index
                // 1), pressing maximum steps +1 and pressing minimum steps -1.
                model_.page().stepQuality(shown(), i - int(at - std::begin(kRowPresets)));
            };
            cells.checked = [this](int i) -> std::optional<bool> { return kRowPresets[i] == currentPreset(); };
            setAccessiblePaintedItems(presets, std::move(cells));
            column->addWidget(quality_);
        }
        if (support.fps) {
            fps_ = new BPRow(this);
            fps_->setObjectName(QStringLiteral("BPGamePage.fpsRow"));
            fps_->setAccessibleName(QStringLiteral("60 FPS"));
            setAccessibleRole(fps_, QAccessible::CheckBox);
            // Pressing the row toggles 60 FPS for the game as the library now holds it.
            setAccessiblePress(fps_, [this] { model_.page().toggleFPS60(shown()); });
            fps_->column()->addWidget(new PaintedRow(
                [this](QPainter& p, const QRectF& r) {
                    paintTitleLabel(p, r, QStringLiteral("speedometer"), QStringLiteral("60 FPS"));
                    paintValueCapsule(p, r, shown().effectiveSettings().fps60);
                },
                32, fps_));
            const std::optional<Console> console = Console::find(game.consoleID);
            // The advice appears for any console not on the nxnative engine, and for an unknown
            // console.
            if (!console || console->engine != Engine::nxnative) {
                QPointer<BigPictureModel> model(&model_);
                const QUuid id = game.id;
                advice_ = new FPSAdvice(
                    true,
                    [model, id, game](const GameSettings&) {
                        // The page can be gone when the advice calls back, so the model is held by
                        // QPointer. The game is looked up again by id, and the copy taken here is
                        // used only when the library has no entry for it.
                        if (model) model->page().switchToMinimum(model->library().game(id).value_or(game));
                    },
                    fps_);
                fps_->column()->addWidget(advice_);
            }
            column->addWidget(fps_);
        }
        if (support.hud) {
            hud_ = new BPRow(this);
            hud_->setObjectName(QStringLiteral("BPGamePage.hudRow"));
            hud_->setAccessibleName(localized("Show FPS"));
            hud_->setAccessibleDescription(localized("Frame rate counter in a corner of the game"));
            setAccessibleRole(hud_, QAccessible::CheckBox);
            setAccessiblePress(hud_, [this] { model_.page().toggleShowFPS(shown()); });
            hud_->column()->addWidget(new PaintedRow(
                [this](QPainter& p, const QRectF& r) {
                    // The title and its sub-line leave 80 points on the right for the On/Off
                    // capsule.
                    const QRectF top(r.left(), r.top(), r.width() - 80, 22);
                    paintTitleLabel(p, top, QStringLiteral("gauge.with.dots.needle.67percent"), localized("Show FPS"));
                    drawPreparedText(p, QRectF(r.left(), r.top() + 26, r.width() - 80, 18), Qt::AlignLeft,
                                     Fonts::style(TextStyle::callout), Palette::grey(),
                                     localized("Frame rate counter in a corner of the game"));
                    paintValueCapsule(p, r, shown().effectiveSettings().showFPS);
                },
                44, hud_));
            column->addWidget(hud_);
        }
        column->addStretch(1);
    }

    // Called on every model change. It sets each row's focus and accessible values, brings the
    // focused row into view, updates the FPS advice, and repaints the painted rows, which read the
    // game's settings only when painted.
    void refresh(const QColor& accent) {
        const BigPictureState& s = model_.state();
        play_->setState(s.launchFocus == BPLaunchRow::play, accent);
        if (quality_) quality_->setState(s.launchFocus == BPLaunchRow::quality, accent);
        if (fps_) fps_->setState(s.launchFocus == BPLaunchRow::fps, accent);
        if (hud_) hud_->setState(s.launchFocus == BPLaunchRow::hud, accent);
        const GameSettings settings = shown().effectiveSettings();
        if (quality_) setAccessibleValue(quality_, presetName(currentPreset()));
        if (fps_) setAccessibleChecked(fps_, settings.fps60);
        if (hud_) setAccessibleChecked(hud_, settings.showFPS);
        // The focused row in view when the rows are taller than the room they have.
        QWidget* focused = s.launchFocus == BPLaunchRow::quality ? static_cast<QWidget*>(quality_)
                           : s.launchFocus == BPLaunchRow::fps   ? static_cast<QWidget*>(fps_)
                           : s.launchFocus == BPLaunchRow::hud   ? static_cast<QWidget*>(hud_)
                                                                 : static_cast<QWidget*>(play_);
        // The rows sit in the nearest enclosing QScrollArea. The focused row is kept 16 points
        // clear of its top and bottom edges.
        for (QWidget* p = parentWidget(); p && focused; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(focused, 0, 16);
                break;
            }
        if (advice_) {
            const GameEntry game = shown();
            const GameSettings settings = game.effectiveSettings();
            const Emulators::SettingsSupport support = supportOf(game);
            // The patch status matters only while 60 FPS is on; otherwise the advice gets no
            // status.
            advice_->setState(settings, settings.fps60 ? s.launchStatus : std::optional<FPSPatch::Status>(),
                              support.quality);
        }
        // The painted rows have no state of their own, so a repaint is what shows the new
        // settings.
        for (QWidget* w : findChildren<PaintedRow*>()) w->update();
    }

private:
    // The library's current entry for this game, so settings changed elsewhere show. If the
    // library no longer has it, the copy taken when the tab was built is used.
    GameEntry shown() const { return model_.library().game(game_.id).value_or(game_); }
    // A game without its own quality uses the default preset.
    QualityPreset currentPreset() const { return shown().effectiveSettings().quality.value_or(defaultQualityPreset()); }

    BigPictureModel& model_;
    GameEntry game_;
    PlayButton* play_;
    BPRow* quality_ = nullptr;
    BPRow* fps_ = nullptr;
    BPRow* hud_ = nullptr;
    FPSAdvice* advice_ = nullptr;
};

// ---- Bodies ---------------------------------------------------------------------------------------

class PageBody : public QWidget {
public:
    using QWidget::QWidget;
    // Default: nothing to update. Only BannerBody overrides it, and only for the Play tab.
    virtual void refresh(const QColor&) {}

    // The pad scrolls the tab's content by half a screen a step: `steps` down from its top. Tells
    // `stepsChanged` how many steps there are whenever the content's height or the room changes. Each
    // column that scrolls (the Controller tab's middle and its set-up card) moves with the same steps,
    // each as far as it goes.
    void scrollSteps(int steps, std::function<void(int)> stepsChanged) {
        // A body without scroll areas neither stores the steps nor calls back.
        const QList<QScrollArea*> areas = findChildren<QScrollArea*>();
        if (areas.isEmpty()) return;
        steps_ = steps;
        stepsChanged_ = std::move(stepsChanged);
        // The rangeChanged connections are made once per body. Later calls only replace the steps
        // and the callback, then reapply.
        if (!following_) {
            following_ = true;
            for (QScrollArea* area : areas)
                connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { applySteps(); });
        }
        applySteps();
    }

private:
    void applySteps() {
        int count = 0;
        for (QScrollArea* area : findChildren<QScrollArea*>()) {
            QScrollBar* bar = area->verticalScrollBar();
            // A step is half the visible height, at least 80. Example: a 500-high viewport with a
            // maximum of 600 gives steps of 250 and 3 steps. Asking for 2 scrolls to 500; asking
            // for 5 stops at 600.
            const int step = std::max(80, area->viewport()->height() / 2);
            const int steps = bar->maximum() > 0 ? (bar->maximum() + step - 1) / step : 0;
            bar->setValue(std::min(bar->maximum(), std::min(steps_, steps) * step));
            // The reported count is the largest over all areas, so the pad can step until the
            // longest column reaches its end.
            count = std::max(count, steps);
        }
        if (stepsChanged_) stepsChanged_(count);
    }

    int steps_ = 0;
    bool following_ = false;
    std::function<void(int)> stepsChanged_;
};

// Play and Stats: the banner over the tab's column beside the controller column.
class BannerBody final : public PageBody {
public:
    BannerBody(BigPictureModel& model, ArtworkStore* artwork, const GameEntry& game, const QColor& accent, bool stats,
               QWidget* parent)
        : PageBody(parent) {
        setObjectName(stats ? QStringLiteral("BPGamePage.statsTab") : QStringLiteral("BPGamePage.playBody"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kBannerSpacing);
        // The banner starts at its full height; fitBanner sets the height it keeps.
        banner_ = new BPGameBanner(game, accent, model.library(), artwork, this);
        banner_->setFixedHeight(BPGamePage::kBannerHeight);
        column->addWidget(banner_);
        auto* row = new QHBoxLayout;
        row->setSpacing(26);
        QWidget* content;
        if (stats) {
            // The 4-point padding matches the Play rows' margins, and wholeStatsEnd counts it at
            // both ends.
            auto* padded = new QWidget(this);
            auto* pad = new QVBoxLayout(padded);
            pad->setContentsMargins(4, 4, 4, 4);
            stats_ = new BPStatsPage(game, accent, model.library(), padded);
            pad->addWidget(stats_);
            pad->addStretch(1);
            content = padded;
        } else {
            rows_ = new PlayRows(model, game, this);
            content = rows_;
        }
        scroll_ = scrollOf(content, this);
        // The scroll view ends under a whole row of tiles (or the chart), or under a whole card of the Play
        // tab, the room under it left empty: a row or a card is never shown cut at its bottom.
        auto* held = new QVBoxLayout;
        held->setSpacing(0);
        held->addWidget(scroll_, 1);
        // A zero stretch below the scroll view takes the height that snapScroll withholds, so that
        // room stays empty instead of stretching the view.
        held->addStretch(0);
        row->addLayout(held, 1);
        // The content's own resizes (wrapping text, rows appearing) refit the banner and snap the
        // view again.
        if (stats_)
            stats_->installEventFilter(this);
        else
            rows_->installEventFilter(this);
        column_ = controllerColumn(game, accent, !stats, this); // its cards at its top
        row->addWidget(column_);
        column->addLayout(row, 1);
    }
    void refresh(const QColor& accent) override {
        if (rows_) rows_->refresh(accent);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The banner is fitted before the base handler runs, using the body's new height.
        fitBanner();
        PageBody::resizeEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter only watches; the event still goes on.
        if ((watched == stats_ || watched == rows_) && event->type() == QEvent::Resize) fitBanner();
        return PageBody::eventFilter(watched, event);
    }

private:
    // A short screen gives the banner less height (its title then takes one line), so that the rows and
    // the controller column under it keep their room and never run under it.
    // On the Play tab, a card that the room misses by no more than the banner can give up (down to its
    // smallest height) takes that height from the banner and shows whole.
    void fitBanner() {
        // Example: a 700-high body asks 315 for the banner, then the clamp keeps it between the
        // smallest and full banner heights.
        int banner = std::clamp(int(height() * 0.45), BPGamePage::kSmallestBannerHeight, BPGamePage::kBannerHeight);
        if (rows_) {
            const int room = height() - kBannerSpacing - banner;
            // Example: 500 points of room with the next card ending at 540 misses by 40. The
            // banner gives those 40 only if it stays at or above its smallest height.
            const int missed = nextCardEnd(room) - room;
            if (missed > 0 && banner - missed >= BPGamePage::kSmallestBannerHeight) banner -= missed;
        }
        if (banner_->height() != banner || banner_->minimumHeight() != banner) banner_->setFixedHeight(banner);
        // The room is measured with the banner's new height.
        snapScroll(height() - kBannerSpacing - banner);
    }
    // The end of the Play tab's first card that does not end within `room`; 0 when every card does.
    int nextCardEnd(int room) const {
        int next = 0;
        // Only the direct children are cards; hidden ones are skipped.
        for (const QWidget* card : rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!card->isVisibleTo(rows_)) continue;
            // QRect::bottom() is the last pixel row, so one is added to get where the card ends.
            const int end = card->geometry().bottom() + 1;
            if (end > room && (next == 0 || end < next)) next = end;
        }
        return next;
    }
    // Where the stats' content ends, in its scroll view: the whole of it, else under its lowest row of
    // tiles (or its chart) that ends within `room`, as long as the chart, where the room can hold it, can
    // come into sight in that height; 0 when none does.
    int wholeStatsEnd(int room) const {
        // `top` is the stats page's offset inside its padding. Adding it twice counts the margin
        // above and below.
        const int top = stats_->geometry().top();
        const QWidget* chart = stats_->chart();
        const int whole = top + stats_->sizeHint().height() + top;
        if (whole <= room) return whole;
        QList<int> ends;
        // Tile boxes are fractional and are rounded up, so a tile is never counted as ending
        // inside the room when it does not.
        for (const BPStatsPage::TileText& tile : stats_->tileTexts()) ends << top + int(std::ceil(tile.box.bottom()));
        if (chart) ends << top + chart->geometry().bottom() + 1;
        int fits = 0;
        for (const int end : ends)
            if (end <= room) fits = std::max(fits, end);
        // A chart the room cannot hold whole is cut whatever the view's height: the tiles then stay whole.
        if (chart && fits < chart->height() + 2 * top && chart->height() + 2 * top <= room) return 0;
        return fits;
    }
    // Where the Play tab's cards end in their scroll view: under the last one (and the column's margin)
    // when the room holds them all, else under the lowest card that ends within `room`; 0 when none does.
    int wholeCardsEnd(int room) const {
        int last = 0;
        int fits = 0;
        for (const QWidget* card : rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!card->isVisibleTo(rows_)) continue;
            const int end = card->geometry().bottom() + 1;
            last = std::max(last, end);
            if (end <= room) fits = std::max(fits, end);
        }
        // With every card in, the view also keeps the rows' bottom margin.
        const int whole = last + rows_->layout()->contentsMargins().bottom();
        return whole <= room ? whole : fits;
    }
    // The scroll view as high as the whole rows of tiles (then the chart), or the whole cards, that fit
    // in the room under the banner, the room under it left empty: a row or a card is never shown cut at
    // its bottom.
    void snapScroll(int room) {
        const int end = stats_ ? wholeStatsEnd(room) : rows_ ? wholeCardsEnd(room) : 0;
        // No cap when nothing fits or everything does. Example: 600 of room with cards ending at
        // 540 caps the view at 540 and leaves 60 empty below.
        const int height = end > 0 && end < room ? end : QWIDGETSIZE_MAX;
        if (scroll_->maximumHeight() != height) scroll_->setMaximumHeight(height);
    }

    static constexpr int kBannerSpacing = 22;
    QScrollArea* scroll_;
    BPGameBanner* banner_;
    ControllerColumn* column_;
    PlayRows* rows_ = nullptr;
    BPStatsPage* stats_ = nullptr;
};

// The Controller tab's middle: the title, the test card, then the notice or the tick and open cards.
QWidget* controllerTab(const GameEntry& game, const QColor& accent, QWidget* parent) {
    auto* tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("BPGamePage.controllerTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The game's title heads the middle column.
    auto* title = new FittingLabel(game.title.toString(), Fonts::rounded(44, QFont::Black), 2, 0.5, tab);
    title->setColor(Palette::nearWhite());
    column->addWidget(title);
    const QFont cardTitle = Fonts::style(TextStyle::title3, QFont::Bold);
    const QFont cardSub = Fonts::style(TextStyle::callout);
    auto* test = new ControllerCard(
        QStringLiteral("gamecontroller.fill"), 26, cardTitle, localized("Test the controller"), cardSub,
        localized("Every button lights up, nothing else happens. To leave: press LS and RS together."),
        QStringLiteral("A"), accent, accent, 20, 16, tab);
    test->setObjectName(QStringLiteral("BPGamePage.testCard"));
    column->addWidget(test);
    const std::optional<ControllerSetup::GameGuide> guide = ControllerSetup::guide(game);
    // With no guide, or a guide that needs no manual set-up, a single green notice replaces the
    // tick and open cards.
    if (!guide || !guide->manual) {
        QWidget* notice =
            makeSymbolLabel(QStringLiteral("checkmark.seal.fill"),
                            localized("Nothing to set up: the Xbox controller works by itself here."),
                            Fonts::style(TextStyle::title3, QFont::DemiBold), Palette::green(), true, tab);
        notice->setObjectName(QStringLiteral("BPGamePage.nothingToSetUp"));
        column->addWidget(notice);
    } else {
        const bool on = guide->configured;
        const QColor c = on ? Palette::green() : accent;
        auto* tick = new ControllerCard(
            on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 26, cardTitle,
            localized("My controller is set up"), cardSub,
            format(on ? localized("Done: no more reminder in %@.") : localized("Tick it once it works in %@."),
                   guide->name),
            QStringLiteral("Y"), c, c, 20, 16, tab);
        tick->setObjectName(QStringLiteral("BPGamePage.tickCard"));
        column->addWidget(tick);
        auto* open = new ControllerCard(QStringLiteral("arrow.up.forward.app.fill"), 26, cardTitle,
                                        format(localized("Open %@ to set it up"), guide->name), cardSub,
                                        localized("The steps are on the right."), QStringLiteral("X"), accent, accent,
                                        20, 16, tab);
        open->setObjectName(QStringLiteral("BPGamePage.openCard"));
        column->addWidget(open);
    }
    column->addStretch(1);
    return tab;
}

// The three columns of the Controller tab: the cover, the middle in a scroll view, the set-up card.
class BPGameScreen final : public PageBody {
public:
    BPGameScreen(ArtworkStore* artwork, const GameEntry& game, const QColor& accent, QWidget* middle, QWidget* parent)
        : PageBody(parent),
          accent_(accent) {
        setObjectName(QStringLiteral("BPGameScreen"));
        // Without an artwork store there is no cover; its column stays empty.
        if (artwork) cover_ = new CoverArt(*artwork, game, 30, this);
        scroll_ = scrollOf(middle, this);
        // The side content has no parent yet; the scroll view becomes its parent when scrollOf
        // sets it as its widget.
        auto* sideContent = new QWidget;
        auto* sideLayout = new QVBoxLayout(sideContent);
        sideLayout->setContentsMargins(0, 0, 0, 0);
        card_ = new ControllerGuideCard(game, accent, true, sideContent);
        sideLayout->addWidget(card_);
        sideLayout->addStretch(1);
        // The set-up steps show whole here: on a short screen the controller's picture goes first, then
        // the card scrolls with the pad like the middle.
        side_ = scrollOf(sideContent, this);
    }
    // An empty rect when there is no cover.
    QRect coverRect() const { return cover_ ? cover_->geometry() : QRect(); }
    QRect sideRect() const { return side_->geometry(); }
    // The cover's glow, drawn by the page under the whole body: it reaches past the body's edges into
    // the page's margins, where the body would cut it straight.
    void paintCoverGlow(QPainter& p, const QPointF& origin) const {
        if (!cover_) return;
        const QRectF cover = QRectF(cover_->geometry()).translated(origin);
        // The glow is the cover's rounded shape blurred in the accent at 0.6, 24 points lower. It
        // is keyed by the cover's size, since only the size changes the shape.
        paintBlurredShape(p, cover.translated(0, 24), alpha(accent_, 0.6), 50,
                          QStringLiteral("BPGameScreen.cover.%1x%2").arg(cover.width()).arg(cover.height()),
                          [](QPainter& painter, const QRectF& r) {
                              painter.setPen(Qt::NoPen);
                              painter.setBrush(Qt::black);
                              painter.drawPath(continuousRoundedRect(r, 30));
                          });
    }

protected:
    // The three columns are placed by hand, not by a layout. Example: width 1600 with a 300 cover
    // and a 400 side: the cover is 400 high (3:4), the middle starts at 340 and is 820 wide, and
    // the side starts at 1200.
    void resizeEvent(QResizeEvent*) override {
        const GameScreenColumns columns = gameScreenColumns(width(), height());
        const int c = int(std::lround(columns.cover));
        const int s = int(std::lround(columns.side));
        if (cover_) cover_->setGeometry(0, 0, c, int(std::lround(columns.cover / 0.75)));
        const int middleLeft = c + 40;
        const int middleWidth = std::max(0, width() - s - 40 - middleLeft);
        scroll_->setGeometry(middleLeft, 0, middleWidth, height());
        // The picture is shown again, then measured at the side's width. It is hidden only when
        // the card would then need more than the body's height.
        if (ControllerPicture* picture = card_->findChild<ControllerPicture*>()) {
            picture->setHidden(false);
            QLayout* layout = card_->layout();
            layout->invalidate();
            const int needed = layout->hasHeightForWidth() ? layout->heightForWidth(s) : layout->minimumSize().height();
            picture->setHidden(needed > height());
        }
        side_->setGeometry(width() - s, 0, s, height());
    }
    void moveEvent(QMoveEvent*) override {
        // The glow under the body follows it as it slides in.
        QWidget* host = parentWidget();
        if (!host || !host->parentWidget()) return;
        for (Underlay* glow : host->parentWidget()->findChildren<Underlay*>(Qt::FindDirectChildrenOnly))
            if (glow->element() == host) glow->update();
    }

private:
    QColor accent_;
    CoverArt* cover_ = nullptr;
    QScrollArea* scroll_;
    ControllerGuideCard* card_;
    QScrollArea* side_;
};

// Holds the tab's body at its own size (a sliding body is moved, never laid out).
class BodyHost final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override {
        // Only the size is set, never the position, so a body that is sliding keeps its offset.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->resize(size());
    }
};

// The cover's accent border drawn over the cover itself.
class CoverBorder final : public QWidget {
public:
    CoverBorder(QWidget* cover, const QColor& accent)
        : QWidget(cover),
          accent_(accent) {
        // The border draws over the cover and lets clicks through to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The border is fitted to the cover at each paint, so it follows the cover when the screen
        // places it.
        resize(parentWidget()->size());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        strokeContinuousRoundedRectInside(p, QRectF(rect()), 30, QPen(alpha(accent_, 0.5), 2));
    }

private:
    QColor accent_;
};

class InfoBody final : public PageBody {
public:
    InfoBody(BigPictureModel& model, ArtworkStore* artwork, const GameEntry& game, const QColor& accent,
             QWidget* parent)
        : PageBody(parent) {
        setObjectName(QStringLiteral("BPGamePage.infoTab"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch below keeps a short info page at the top of its scroll view.
        column->addWidget(new BPInfoPage(game, accent, false, model.library(), artwork, holder));
        column->addStretch(1);
        layout->addWidget(scrollOf(holder, this));
    }
};

} // namespace

// =====================================================================================================
// Tab and neighbour chips
// =====================================================================================================

QString tabTitleText(BPTab tab) {
    // These English titles name the chips' objects and also serve as the keys passed to
    // localized().
    switch (tab) {
    case BPTab::play: return QStringLiteral("Play");
    case BPTab::controller: return QStringLiteral("Controller");
    case BPTab::stats: return QStringLiteral("Stats");
    case BPTab::info: return QStringLiteral("Info & files");
    }
    return {};
}

QString tabIcon(BPTab tab) {
    switch (tab) {
    case BPTab::play: return QStringLiteral("play.fill");
    case BPTab::controller: return QStringLiteral("gamecontroller.fill");
    case BPTab::stats: return QStringLiteral("chart.bar.fill");
    case BPTab::info: return QStringLiteral("info.circle.fill");
    }
    return {};
}

BPTabChip::BPTabChip(BPTab tab, std::function<void()> action, QWidget* parent)
    : QWidget(parent),
      tab_(tab),
      action_(std::move(action)) {
    setObjectName(QStringLiteral("BPGamePage.tabChip.") + tabTitleText(tab));
    setAccessibleRole(this, QAccessible::PageTab);
    setAccessibleName(localized(tabTitleText(tab)));
    setAccessibleSelected(this, false);
    setAccessiblePress(this, [this] {
        if (action_) action_();
    });
    setCursor(Qt::PointingHandCursor);
    // Fixed at its hint; setSymbolOnly refits it when the form changes.
    setFixedSize(sizeHint());
}

QSize BPTabChip::sizeHint() const {
    // Symbol-only chips are 42-point squares.
    if (symbolOnly_) return {42, 42};
    const QFont font = Fonts::system(17, QFont::Bold);
    // 18 padding, a 20-point symbol slot, an 8-point gap, the text, then 18 padding. Example: 60
    // points of text gives 124. The width is measured in bold, the weight used when selected.
    const double w = 18 + 20 + 8 + preparedText(font, localized(tabTitleText(tab_))).size.width() + 18;
    return {int(std::ceil(w)), 42};
}

void BPTabChip::setState(bool selected, const QColor& accent) {
    // An unchanged state neither repaints nor re-announces the selection.
    if (selected == selected_ && accent == accent_) return;
    selected_ = selected;
    accent_ = accent;
    setAccessibleSelected(this, selected);
    update();
}

void BPTabChip::setSymbolOnly(bool symbolOnly) {
    if (symbolOnly == symbolOnly_) return;
    symbolOnly_ = symbolOnly;
    setFixedSize(sizeHint());
    update();
}

void BPTabChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    fillCapsule(p, r, selected_ ? accent_ : QColor::fromRgbF(1, 1, 1, 0.06f));
    const QColor fg = selected_ ? QColor::fromRgbF(0, 0, 0, 0.85f) : Palette::grey();
    const QFont font = Fonts::system(17, selected_ ? QFont::Bold : QFont::Medium);
    if (symbolOnly_) {
        drawSymbol(p, tabIcon(tab_), r, 16, fg);
        return;
    }
    drawSymbol(p, tabIcon(tab_), QRectF(18, 0, 20, r.height()), 16, fg);
    // The title starts at 46 (symbol slot plus gap) and stops 18 points short of the right edge.
    drawPreparedText(p, QRectF(18 + 28, 0, r.width() - 46 - 18, r.height()), Qt::AlignLeft, font, fg,
                     localized(tabTitleText(tab_)));
}

void BPTabChip::mousePressEvent(QMouseEvent*) {
    if (action_) action_();
}

BPNeighborChip::BPNeighborChip(const QString& button, bool leading, ArtworkStore* artwork, std::function<void()> action,
                               QWidget* parent)
    : QWidget(parent),
      button_(button),
      leading_(leading),
      artwork_(artwork),
      action_(std::move(action)) {
    setObjectName(leading ? QStringLiteral("BPGamePage.previousGame") : QStringLiteral("BPGamePage.nextGame"));
    setAccessibleRole(this, QAccessible::Button);
    setAccessiblePress(this, [this] {
        if (action_) action_();
    });
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void BPNeighborChip::setGame(const std::optional<GameEntry>& game) {
    // The same neighbour again leaves the chip untouched.
    if (game_ == game) return;
    game_ = game;
    // Without a neighbour in that direction the chip is hidden and has no name or tooltip.
    setVisible(game.has_value());
    setAccessibleName(game ? button_ + QStringLiteral(": ") + game->title.toString() : QString());
    setToolTip(game ? game->title.toString() : QString());
    setFixedSize(sizeHint());
    update();
}

void BPNeighborChip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    setFixedSize(sizeHint());
    update();
}

QSize BPNeighborChip::sizeHint() const {
    const QFont title = Fonts::system(14, QFont::DemiBold);
    // The title takes at most 170 points plus a 10-point gap. A compact chip, or one without a
    // game, shows none.
    const double titleWidth =
        game_ && !compact_ ? std::min(170.0, preparedText(title, game_->title.toString()).size.width()) + 10 : 0;
    const double badge = preparedText(Fonts::rounded(13, QFont::Black), button_).size.width() + 18;
    // 10 + badge + 10 + 42-point cover + title + 10, 68 high. Example: a 20-point "LT" gives a 38
    // badge, and with a full 170-point title the chip is 290 wide.
    return {int(std::ceil(10 + badge + 10 + 42 + titleWidth + 10)), 68};
}

void BPNeighborChip::paintEvent(QPaintEvent*) {
    // Nothing is drawn for a chip without a neighbour.
    if (!game_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    fillCapsule(p, r, QColor::fromRgbF(1, 1, 1, 0.07f));
    strokeCapsuleInside(p, r, QColor::fromRgbF(1, 1, 1, 0.12f), 1);
    const QFont badgeFont = Fonts::rounded(13, QFont::Black);
    const QFont titleFont = Fonts::system(14, QFont::DemiBold);
    const double badgeWidth = preparedText(badgeFont, button_).size.width() + 18;
    const double titleWidth =
        compact_ ? 0 : std::min(170.0, preparedText(titleFont, game_->title.toString()).size.width());
    double x = 10;
    // Each part draws at `x` and moves it on, so the call order below sets the order left to
    // right.
    auto badge = [&] {
        const QRectF b(x, r.center().y() - 14, badgeWidth, 28);
        fillCapsule(p, b, QColor::fromRgbF(1, 1, 1, 0.18f));
        drawPreparedText(p, b, Qt::AlignHCenter, badgeFont, Palette::nearWhite(), button_);
        x += badgeWidth + 10;
    };
    auto cover = [&] {
        const QRectF c(x, r.center().y() - 28, 42, 56);
        if (artwork_) CoverArt::paint(p, c, *game_, *artwork_, 8);
        x += 42 + 10;
    };
    auto title = [&] {
        if (compact_) return;
        // The text is elided at 170, the same cap that sizes the title's box.
        const QString text = QFontMetricsF(titleFont).elidedText(game_->title.toString(), Qt::ElideRight, 170);
        p.setFont(titleFont);
        p.setPen(Palette::grey());
        p.drawText(QRectF(x, 0, titleWidth, r.height()), (leading_ ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                   text);
        x += titleWidth + 10;
    };
    // The previous chip reads badge, cover, title; the next chip mirrors it, so each badge sits at
    // the chip's outer edge.
    if (leading_) {
        badge();
        cover();
        title();
    } else {
        title();
        cover();
        badge();
    }
}

QWidget* BPGamePage::accessibleFocusWidget() const {
    const BigPictureState& s = model_.state();
    // Focus on the header row wins: the tab chip matching the focused tab, the neighbour chips, or
    // the exit chip.
    if (s.launchTop) {
        switch (s.launchTop->kind) {
        case BPLaunchTop::Kind::tab:
            for (BPTabChip* chip : tabs_)
                if (chip->tab() == s.launchTop->tab) return chip;
            // A focused tab with no chip reports no widget.
            return nullptr;
        case BPLaunchTop::Kind::prev: return prev_;
        case BPLaunchTop::Kind::next: return next_;
        case BPLaunchTop::Kind::exit: return exit_;
        }
    }
    if (body_ && bodyTab_ == BPTab::play) {
        // The array is indexed by launchFocus's integer value, so its order follows BPLaunchRow's
        // values. A row that was not built (no quality or FPS support) is not found.
        static const char* const kRows[] = {"BPGamePage.playButton", "BPGamePage.qualityRow", "BPGamePage.fpsRow",
                                            "BPGamePage.hudRow"};
        if (QWidget* row = body_->findChild<QWidget*>(QString::fromLatin1(kRows[int(s.launchFocus)]))) return row;
    }
    // Otherwise the selected tab chip stands for the page.
    for (BPTabChip* chip : tabs_)
        if (chip->selected()) return chip;
    return nullptr;
}

void BPNeighborChip::mousePressEvent(QMouseEvent*) {
    if (action_) action_();
}

// =====================================================================================================
// The page
// =====================================================================================================

BPGamePage::BPGamePage(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      model_(model),
      artwork_(artwork) {
    setObjectName(QStringLiteral("BPGamePage"));
    setAccessibleRole(this, QAccessible::Pane);
    auto* column = new QVBoxLayout(this);
    // The sides and top are reduced by kHeaderRoom, which the header's own margins add back, so
    // the chips' glow is not cut at the page's edge.
    column->setContentsMargins(kPadSide - kHeaderRoom, kPadTop - kHeaderRoom, kPadSide - kHeaderRoom, kPadBottom);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("BPGamePage.header"));
    auto* row = new QHBoxLayout(header_);
    // The chips' padding (3), where the rings are drawn, and the room their glow takes.
    row->setContentsMargins(3 + kHeaderRoom, 3 + kHeaderRoom, 3 + kHeaderRoom, 3 + kHeaderRoom);
    row->setSpacing(kHeaderSpacing);
    row->addWidget(
        new ButtonBadge(QStringLiteral("LB"), QColor::fromRgbF(1, 1, 1, 0.14f), Palette::nearWhite(), header_));
    // The tabs' order here is the header's order. Each chip asks the model for its tab, and the
    // model's state then selects it.
    for (BPTab tab : {BPTab::play, BPTab::controller, BPTab::stats, BPTab::info}) {
        auto* chip = new BPTabChip(
            tab, [this, tab] { model_.page().setTab(tab); }, header_);
        tabs_.append(chip);
        row->addWidget(chip);
        auto* ring = new FocusRing(chip, true);
        ring->setEaseSeconds(kFocusEase);
        tabRings_.append(ring);
    }
    row->addWidget(
        new ButtonBadge(QStringLiteral("RB"), QColor::fromRgbF(1, 1, 1, 0.14f), Palette::nearWhite(), header_));
    row->addStretch(1);
    // LT goes to the previous game (-1) and RT to the next (+1).
    prev_ = new BPNeighborChip(
        QStringLiteral("LT"), true, artwork, [this] { model_.page().flipGame(-1); }, header_);
    next_ = new BPNeighborChip(
        QStringLiteral("RT"), false, artwork, [this] { model_.page().flipGame(1); }, header_);
    row->addWidget(prev_);
    row->addWidget(next_);
    row->addSpacing(10);
    exit_ = new ExitBigPictureChip([this] { model_.exitAction(); }, header_);
    row->addWidget(exit_);
    prevRing_ = new FocusRing(prev_, true);
    nextRing_ = new FocusRing(next_, true);
    exitRing_ = new FocusRing(exit_, true);
    for (FocusRing* ring : {prevRing_, nextRing_, exitRing_}) ring->setEaseSeconds(kFocusEase);
    column->addWidget(header_);
    // The header's bottom margin already holds kHeaderRoom, so the spacing leaves it out.
    column->addSpacing(kSpacing - kHeaderRoom);
    // The body and the hints within the page's margins.
    auto* below = new QVBoxLayout;
    // kHeaderRoom on each side brings the body and hints back to the full kPadSide margin that the
    // header reaches.
    below->setContentsMargins(kHeaderRoom, 0, kHeaderRoom, 0);
    below->setSpacing(kSpacing);
    column->addLayout(below, 1);

    bodyHost_ = new BodyHost(this);
    bodyHost_->setObjectName(QStringLiteral("BPGamePage.body"));
    below->addWidget(bodyHost_, 1);
    // The Controller tab's cover glows past the body into the page's margins.
    glow_ = new Underlay(bodyHost_, kPadSide, [this](QPainter& p, const QRectF& host) {
        if (auto* screen = dynamic_cast<BPGameScreen*>(body_); screen && screen->isVisible()) {
            p.setRenderHint(QPainter::Antialiasing);
            screen->paintCoverGlow(p, host.topLeft() + QPointF(screen->pos()));
        }
    });

    hints_ = new BPHintsRow(this);
    below->addWidget(hints_);
    // No child takes keyboard focus, so the pad's focus, kept in the model, is the only focus.
    for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
}

QList<FocusRing*> BPGamePage::headerRings() const {
    // The tab rings in tab order, then previous, next and exit.
    QList<FocusRing*> rings = tabRings_;
    rings << prevRing_ << nextRing_ << exitRing_;
    return rings;
}

void BPGamePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeader();
}

void BPGamePage::fitHeader() {
    // Below this width the neighbours' titles leave room for the tabs and the exit chip.
    const bool compact = width() < 1700;
    prev_->setCompact(compact);
    next_->setCompact(compact);
    auto* row = qobject_cast<QHBoxLayout*>(header_->layout());
    if (!row) return;
    // A long language or a narrow screen: the header's chips close up, then the tabs other than the
    // shown and the focused one keep only their symbols, then the exit chip too; nothing overlaps.
    const std::optional<BPLaunchTop>& top = model_.state().launchTop;
    struct Form {
        int spacing;
        bool symbolTabs;
        bool compactExit;
    };
    auto* exitChip = static_cast<ExitBigPictureChip*>(exit_);
    // Four forms are tried from roomiest to tightest, keeping the first that fits. If none fits,
    // the tightest is left in place.
    for (const Form form : {Form{kHeaderSpacing, false, false}, Form{kTightHeaderSpacing, false, false},
                            Form{kTightHeaderSpacing, true, false}, Form{kTightHeaderSpacing, true, true}}) {
        row->setSpacing(form.spacing);
        for (BPTabChip* chip : tabs_) {
            // The shown tab and the focused tab keep their titles in every form.
            const bool focused = top && *top == BPLaunchTop{BPLaunchTop::Kind::tab, chip->tab()};
            chip->setSymbolOnly(form.symbolTabs && !chip->selected() && !focused);
        }
        exitChip->setCompact(form.compactExit);
        row->invalidate();
        // The header fits when it is no wider than the page less its two side margins.
        if (row->sizeHint().width() <= width() - 2 * (kPadSide - kHeaderRoom)) break;
    }
}

QString BPGamePage::bodyName() const { return body_ ? body_->objectName() : QString(); }

void BPGamePage::refresh(const QColor& accent) {
    const std::optional<GameEntry> game = model_.page().pageGame();
    // Without a game to show, nothing changes.
    if (!game) return;
    const BigPictureState& s = model_.state();
    // Bodies take the accent only when built, so a new accent forces a rebuild.
    const bool accentChanged = accent != accent_;
    accent_ = accent;
    setAccessibleName(game->title.toString());

    for (BPTabChip* chip : tabs_) chip->setState(chip->tab() == s.tab, accent);
    auto topIs = [&s](BPLaunchTop::Kind kind, BPTab tab = BPTab::play) {
        return s.launchTop && *s.launchTop == BPLaunchTop{kind, tab};
    };
    for (int i = 0; i < tabs_.size(); ++i) tabRings_[i]->setFocused(topIs(BPLaunchTop::Kind::tab, tabs_[i]->tab()));
    prev_->setGame(model_.page().neighbour(-1));
    next_->setGame(model_.page().neighbour(1));
    prevRing_->setFocused(topIs(BPLaunchTop::Kind::prev));
    nextRing_->setFocused(topIs(BPLaunchTop::Kind::next));
    exitRing_->setFocused(topIs(BPLaunchTop::Kind::exit));

    const bool otherGame = bodyGame_ != game->id;
    // A rebuild happens for a new game, tab, configuration tick or accent, or when there is no
    // body yet; otherwise the body only refreshes.
    if (!body_ || otherGame || bodyTab_ != s.tab || bodyTick_ != s.configTick || accentChanged)
        rebuildBody(s.tab, *game, s.launchDirection, otherGame && body_ && bodyTab_ == s.tab);
    else
        refreshBody();

    // The neighbour titles and the selected and focused tabs just set change the header's width,
    // so it is fitted again.
    fitHeader();

    const BigPictureModel::Hints hints = model_.page().hints();
    // The hints row shows the model's hints for the current state, split into leading and trailing
    // groups.
    hints_->setHints(hints.leading, hints.trailing);
}

void BPGamePage::refreshBody() {
    auto* body = dynamic_cast<PageBody*>(body_);
    if (!body) return;
    body->refresh(accent_);
    // The Play tab's rows bring the focused one into view themselves; the other tabs scroll with the pad.
    if (model_.state().tab != BPTab::play) {
        QPointer<BPGamePage> self(this);
        // The callback can come after the page is gone; the QPointer skips it then.
        body->scrollSteps(model_.state().pageScroll, [self](int steps) {
            if (self) self->model_.setPageScrollSteps(steps);
        });
    }
}

void BPGamePage::rebuildBody(BPTab tab, const GameEntry& game, int direction, bool animate) {
    PageBody* made = nullptr;
    switch (tab) {
    case BPTab::play: made = new BannerBody(model_, artwork_, game, accent_, false, bodyHost_); break;
    case BPTab::stats: made = new BannerBody(model_, artwork_, game, accent_, true, bodyHost_); break;
    case BPTab::controller: {
        // The middle has no parent; the screen's scroll view takes it as its widget.
        QWidget* middle = controllerTab(game, accent_, nullptr);
        auto* screen = new BPGameScreen(artwork_, game, accent_, middle, bodyHost_);
        // Only the direct CoverArt child, the cover column, gets the accent border.
        for (CoverArt* cover : screen->findChildren<CoverArt*>(Qt::FindDirectChildrenOnly))
            new CoverBorder(cover, accent_);
        made = screen;
        break;
    }
    case BPTab::info: made = new InfoBody(model_, artwork_, game, accent_, bodyHost_); break;
    }
    // The new body's widgets follow the same no-focus rule as the rest of the page.
    for (QWidget* child : made->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    // BodyHost sizes its children only when it is resized itself, so a new body is sized here.
    made->setGeometry(bodyHost_->rect());
    glow_->update();
    QWidget* old = body_;
    body_ = made;
    bodyGame_ = game.id;
    bodyTab_ = tab;
    bodyTick_ = model_.state().configTick;
    // The body is refreshed before it is shown, so its first frame already has the current focus,
    // values and scroll.
    refreshBody();
    made->show();
    // The old body leaves the screen at once and is deleted after control returns to the event
    // loop.
    if (old) old->deleteLater();
    if (old) old->hide();
    if (animate && Motion::enabled() && isVisible()) {
        // The new body comes in from the side of the move, with a fade.
        const int offset = direction >= 1 ? bodyHost_->width() / 6 : -bodyHost_->width() / 6;
        QPointer<QWidget> moving(made);
        made->move(offset, 0);
        Motion::fadeIn(made, kSlide);
        Motion::animate(made, kSlide, Motion::easeInOut(), [moving, offset](double t) {
            // It moves from the offset back to 0 as t goes from 0 to 1. It stops if the body is
            // deleted mid-slide.
            if (moving) moving->move(int(std::lround(offset * (1 - t))), 0);
        });
    }
}

} // namespace quelm
