/*
 * Builds the content shown under each tab of a game's page and keeps it current as newer copies of
 * that game arrive. makeGamePageTab picks one of four GamePageTab subclasses by DetailTab. Each
 * constructor lays out its cards, wires its buttons to slots on the GameDetailView passed in, and
 * reaches the library and other stores through page.stores(). Later calls to setGame bring a newer
 * copy of the game and the page's accent, and each tab changes only what differs: the play time
 * and session tiles, the file-missing state, or an accent handed on to a Big Picture page. The
 * small widgets in the anonymous namespace paint card backgrounds and a glowing controller
 * picture, and provide a fixed-width column that reports the height its content needs.
 */
#include "desktop/views/GamePageTabs.h"

#include "desktop/views/GameDetailView.h"
#include "desktop/views/GamePageParts.h"
#include "emulators/GameSettingsModel.h"
#include "emulators/views/AddOnsCard.h"
#include "emulators/views/ControllerGuideCard.h"
#include "emulators/views/GameSettingsView.h"
#include "gamepage/views/GamePageViews.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "switchbuild/BuildStoreUnlocker.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/FlowLayout.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/Tag.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/WrappingRow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

namespace quelm {

namespace {

// The cards of the page's tabs: white at 5 % in a rounded rectangle with a hairline edge.
class PlainCard final : public QWidget {
public:
    explicit PlainCard(QWidget* parent)
        : QWidget(parent) {}

protected:
    // The fill and the hairline use the same 22-point continuous rounded shape over the whole
    // widget, and the stroke goes on after the fill so the edge stays visible over it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(continuousRoundedRect(r, 22), Palette::white05());
        strokeContinuousRoundedRectInside(p, r, 22, QPen(Palette::white10(), 1));
    }
};

// The card tinted by the page's accent (the controller test card).
class AccentCard final : public AccentedWidget {
public:
    using AccentedWidget::AccentedWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Paints with the accent_ that AccentedWidget holds, so the card keeps the accent it was
        // built with.
        paintCardBackground(p, QRectF(rect()), accent_);
    }
};

// The controller picture fitted into 130 x 80 points with a glow of the accent (70 %, radius 14).
class ControllerGlow final : public AccentedWidget {
public:
    static constexpr double kWidth = 130;
    static constexpr double kHeight = 80;
    static constexpr double kGlow = 14;

    ControllerGlow(const QColor& accent, QWidget* parent)
        : AccentedWidget(accent, parent) {
        // The glow spreads past the picture, so the widget grows by half the blur's reach on each
        // side, rounded up, and the same amount becomes its contents margins. For example, if
        // blurReach(14) gave 27, reach is 14 and the widget is 158 x 108 with the picture area
        // still 130 x 80.
        const int reach = int(std::ceil(blurReach(kGlow) / 2));
        setFixedSize(int(kWidth) + 2 * reach, int(kHeight) + 2 * reach);
        setContentsMargins(reach, reach, reach, reach);
        setAccessibleRole(this, QAccessible::Graphic);
        // A picture beside the text that says it all: unnamed (its file name is no word for anyone).
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area = QRectF(contentsRect());
        const QSizeF natural = namedImageSize(QStringLiteral("XboxController"));
        // With no size for the named image, nothing is painted, neither the glow nor the picture.
        if (natural.isEmpty()) return;
        // The picture keeps its aspect ratio and is centred in the contents rect. For example, a
        // 260 x 130 image in the 130 x 80 area becomes 130 x 65 and sits 7.5 points below the
        // area's top.
        const QSizeF fitted = natural.scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF image(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                           fitted.width(), fitted.height());
        QColor glow = accent_;
        glow.setAlphaF(0.7f);
        // The glow is a blurred copy of the same picture in the accent at 70 % alpha, and it is
        // painted first so the sharp picture drawn next lies on top. The name passed in carries
        // the fitted width and height, so pictures of different sizes get different names.
        paintBlurredShape(
            p, image, glow, kGlow,
            QStringLiteral("GamePageControllerGlow|%1x%2").arg(image.width()).arg(image.height()),
            [](QPainter& c, const QRectF& box) { drawNamedImage(c, QStringLiteral("XboxController"), box); });
        drawNamedImage(p, QStringLiteral("XboxController"), image);
    }
};

// Forwards its arguments unchanged to makeLabelledButton.
QPushButton* pill(const QString& title, const QString& symbol, bool primary, QWidget* parent) {
    return makeLabelledButton(title, symbol, primary, parent);
}

// A column of a fixed width whose height is what its content needs at that width. (A widget of a fixed
// width with a layout of its own is asked by the layout around it for its height at the width that
// layout would give it, wider in a stacked row, and is then cut to a shorter height than it needs.)
class FixedWidthColumn final : public QWidget {
public:
    FixedWidthColumn(int width, QWidget* parent)
        : QWidget(parent),
          inner_(new QWidget(this)) {
        setFixedWidth(width);
        // A fixed horizontal policy with height-for-width makes the surrounding layout ask
        // heightForWidth, which this class answers at its own width.
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The column filters its inner widget's events so it can see layout requests there.
        inner_->installEventFilter(this);
    }
    // The widget the column's content is laid out in.
    QWidget* inner() const { return inner_; }

    bool hasHeightForWidth() const override { return true; }
    // The width asked about is ignored: the content is always measured at minimumWidth(), which
    // setFixedWidth made equal to the column's width.
    int heightForWidth(int) const override { return contentHeight(); }
    QSize sizeHint() const override { return {minimumWidth(), contentHeight()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // No layout links the column to its inner widget, so this keeps the inner widget covering the
    // whole column.
    void resizeEvent(QResizeEvent*) override { inner_->setGeometry(rect()); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's layout changed: the layout around the column asks for its height again.
        if (watched == inner_ && event->type() == QEvent::LayoutRequest) updateGeometry();
        // Returning false lets every event still reach the inner widget.
        return false;
    }

private:
    int contentHeight() const {
        const QLayout* layout = inner_->layout();
        // An inner widget with no layout yet counts as zero high.
        if (!layout) return 0;
        // For the Play sidebar this is the layout's full height, margins included, at 300 points,
        // or its size hint's height when the layout has no height-for-width.
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(minimumWidth())
                                           : layout->totalSizeHint().height();
    }

    QWidget* inner_;
};

} // namespace

GamePageTab* makeGamePageTab(DetailTab tab, GameDetailView& page, const GameEntry& game, const QColor& accent,
                             QWidget* parent) {
    switch (tab) {
    case DetailTab::play: return new PlayTab(page, game, accent, parent);
    case DetailTab::controller: return new ControllerTab(page, game, accent, parent);
    case DetailTab::stats: return new StatsTab(page, game, accent, parent);
    case DetailTab::info: return new InfoTab(page, game, accent, parent);
    }
    // Reached only for a DetailTab value that matches none of the cases; such a value gets the
    // Play tab.
    return new PlayTab(page, game, accent, parent);
}

// ---- Play --------------------------------------------------------------------------------------------------

PlayTab::PlayTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent)
    : GamePageTab(DetailTab::play, parent) {
    setObjectName(QStringLiteral("GameDetailView.playTab"));
    // An ignored horizontal policy lets the tab take whatever width it is given, so its content's
    // width hints cannot push the page wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The settings card and the sidebar sit side by side in this row, 18 apart, or one under the
    // other where the width is too small.
    auto* wrapping = new WrappingRow(18, this);
    outer->addWidget(wrapping);
    QBoxLayout* row = wrapping->box();
    row->setAlignment(Qt::AlignTop);

    auto* card = new PlainCard(wrapping);
    card->setObjectName(QStringLiteral("GameDetailView.settingsCard"));
    setAccessibleRole(card, QAccessible::Grouping);
    card->setAccessibleName(localized("Game settings"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SymbolGlyph(QStringLiteral("slider.horizontal.3"), 18, accent, card));
    header->addWidget(
        makeTextLabel(localized("Game settings"), Fonts::rounded(22, QFont::Black), Palette::nearWhite(), false, card));
    header->addStretch(1);
    header->addWidget(makeTextLabel(localized("Saved for this game only"), Fonts::style(TextStyle::caption),
                                    Palette::grey(), false, card));
    column->addLayout(header);
    const RootStores& stores = page.stores();
    // An unlocker is made only when the stores hold a build store; otherwise the settings view
    // gets null.
    auto* unlocker = stores.buildStore ? new BuildStoreUnlocker(*stores.buildStore) : nullptr;
    GameSettingsModel::Host host;
    // The embedded flag marks the in-page settings; the sheet made by gameSettingsSheetContent
    // passes a default Host instead.
    host.embedded = true;
    settings_ = new GameSettingsView(game, host, *stores.library, *stores.appState, stores.artwork, unlocker, card);
    // The unlocker is made without a parent, and reparenting it to the settings view means it is
    // deleted with that view.
    if (unlocker) unlocker->setParent(settings_);
    column->addWidget(settings_);
    column->addStretch(1);
    // A stretch of 1 gives the card the row's spare width; the sidebar is added with 0 and keeps
    // its fixed width.
    row->addWidget(card, 1, Qt::AlignTop);

    // Holding the sidebar in a FixedWidthColumn keeps it at kSideWidth (300) and makes it report
    // its full height when it is stacked under the card.
    auto* sideColumn = new FixedWidthColumn(kSideWidth, wrapping);
    QWidget* side = sideColumn->inner();
    side->setObjectName(QStringLiteral("GameDetailView.playSidebar"));
    side_ = new QVBoxLayout(side);
    side_->setContentsMargins(0, 0, 0, 0);
    side_->setSpacing(12);
    // The two tiles are placed before the guide card and the button are appended, so on the first
    // call they fill positions 0 and 1 at the top of the sidebar.
    placeTiles(game);
    side_->addWidget(new ControllerGuideCard(game, accent, false, side));
    test_ = pill(QStringLiteral("Test my controller"), QStringLiteral("gamecontroller"), false, side);
    test_->setObjectName(QStringLiteral("GameDetailView.testController"));
    test_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicking asks the page to switch to its Controller tab.
    QObject::connect(test_, &QPushButton::clicked, &page, &GameDetailView::openControllerTab);
    side_->addWidget(test_);
    // The trailing stretch keeps the sidebar's items packed at the top.
    side_->addStretch(1);
    row->addWidget(sideColumn, 0, Qt::AlignTop | Qt::AlignLeft);
}

void PlayTab::placeTiles(const GameEntry& game) {
    // The formatted values are compared with the shown tiles, so a tile is replaced only when its
    // text would change; a copy that differs only in, say, its title leaves both tiles alone.
    const QString time = playTimeValue(game);
    const QString count = sessionsValue(game);
    QWidget* side = side_->parentWidget();
    if (!playTime_ || playTime_->value() != time) {
        auto* tile = new StatTile(localized("Play time"), time, QStringLiteral("clock.fill"), side);
        tile->setObjectName(QStringLiteral("GameDetailView.playTime"));
        if (playTime_) {
            delete side_->replaceWidget(playTime_, tile); // the old tile's layout item is ours to delete
            // The old tile is already out of the layout and is deleted once control returns to the
            // event loop.
            playTime_->deleteLater();
        } else {
            // On the first call there is no tile yet, so play time goes to the top of the sidebar.
            side_->insertWidget(0, tile);
        }
        playTime_ = tile;
    }
    if (!sessions_ || sessions_->value() != count) {
        auto* tile = new StatTile(localized("Sessions"), count, QStringLiteral("repeat"), side);
        tile->setObjectName(QStringLiteral("GameDetailView.sessions"));
        if (sessions_) {
            delete side_->replaceWidget(sessions_, tile);
            sessions_->deleteLater();
        } else {
            // Index 1 puts sessions right under play time, which the first block always creates
            // before this point.
            side_->insertWidget(1, tile);
        }
        sessions_ = tile;
    }
}

// Only the tiles follow later copies; the accent is ignored, and the settings view and guide card
// stay as they were built.
void PlayTab::setGame(const GameEntry& game, const QColor&) { placeTiles(game); }

// ---- Controller --------------------------------------------------------------------------------------------

ControllerTab::ControllerTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent)
    : GamePageTab(DetailTab::controller, parent) {
    setObjectName(QStringLiteral("GameDetailView.controllerTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* card = new AccentCard(accent, this);
    card->setObjectName(QStringLiteral("GameDetailView.testCard"));
    setAccessibleRole(card, QAccessible::Grouping);
    card->setAccessibleName(localized("Test your controller"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Neither the tab nor the card takes its width from its content, so the long description wraps
    // onto more lines instead of widening the page.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(20);
    // The picture takes no stretch and is centred vertically against the text and button.
    row->addWidget(new ControllerGlow(accent, card), 0, Qt::AlignVCenter);
    // The texts, then the button; the button goes under the texts where the card is narrow.
    auto* wrapping = new WrappingRow(10, card);
    // The wrapping row gets all the width the picture leaves.
    row->addWidget(wrapping, 1);
    auto* textBlock = new QWidget(wrapping);
    auto* texts = new QVBoxLayout(textBlock);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    texts->addWidget(makeTextLabel(localized("Test your controller"), Fonts::rounded(24, QFont::Black),
                                   Palette::nearWhite(), false, textBlock));
    texts->addWidget(makeTextLabel(
        localized("Every button and stick lights up on screen; nothing else reacts while the test is open."),
        Fonts::style(TextStyle::body), Palette::grey(), true, textBlock));
    auto* hint = new QHBoxLayout;
    hint->setSpacing(6);
    const QFont callout = Fonts::style(TextStyle::callout);
    // A white badge fill at 14 % alpha, shared by both stick badges.
    const QColor badgeFill = QColor::fromRgbF(1, 1, 1, 0.14f);
    hint->addWidget(makeTextLabel(localized("To leave, press"), callout, Palette::grey(), false, textBlock), 0,
                    Qt::AlignVCenter);
    hint->addWidget(new ButtonBadge(QStringLiteral("LS"), badgeFill, Palette::nearWhite(), textBlock), 0,
                    Qt::AlignVCenter);
    hint->addWidget(makeTextLabel(QStringLiteral("+"), Fonts::style(TextStyle::callout, QFont::Bold), Palette::grey(),
                                  false, textBlock),
                    0, Qt::AlignVCenter);
    hint->addWidget(new ButtonBadge(QStringLiteral("RS"), badgeFill, Palette::nearWhite(), textBlock), 0,
                    Qt::AlignVCenter);
    // The end of the line wraps under itself where the card is narrow.
    hint->addWidget(makeTextLabel(localized("together (click both sticks)"), callout, Palette::grey(), true, textBlock),
                    1, Qt::AlignVCenter);
    texts->addLayout(hint);
    wrapping->box()->addWidget(textBlock, 1);
    start_ = pill(QStringLiteral("Start the test"), QStringLiteral("play.fill"), true, wrapping);
    start_->setObjectName(QStringLiteral("GameDetailView.startTest"));
    // Clicking asks the page to start the controller test.
    QObject::connect(start_, &QPushButton::clicked, &page, &GameDetailView::startControllerTest);
    wrapping->box()->addWidget(start_, 0, Qt::AlignVCenter | Qt::AlignLeft);
    column->addWidget(card);

    // The set-up panel goes under the test card in the tab's column.
    panel_ = new ControllerSetupPanel(game, accent, this);
    column->addWidget(panel_);
}

// Nothing on this tab changes with later copies; the accent given at construction stays.
void ControllerTab::setGame(const GameEntry&, const QColor&) {}

// ---- Stats ---------------------------------------------------------------------------------------------------

StatsTab::StatsTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent)
    : GamePageTab(DetailTab::stats, parent),
      accent_(accent) {
    setObjectName(QStringLiteral("GameDetailView.statsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The statistics page reads the library itself, which is how it follows the game's later
    // copies.
    stats_ = new BPStatsPage(game, accent, *page.stores().library, this);
    layout->addWidget(stats_);
}

void StatsTab::setGame(const GameEntry& game, const QColor& accent) {
    // The page follows the library's copy itself; a new accent is handed on.
    if (accent == accent_) return;
    accent_ = accent;
    // For example, a newer copy with the same accent returns early and the page is not touched;
    // only a change of accent reaches it, together with that copy.
    stats_->setGame(game, accent);
}

// ---- Info & files ----------------------------------------------------------------------------------------------

InfoTab::InfoTab(GameDetailView& page, const GameEntry& game, const QColor& accent, QWidget* parent)
    : GamePageTab(DetailTab::info, parent),
      accent_(accent) {
    setObjectName(QStringLiteral("GameDetailView.infoTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The warning is visible only while the game's file is missing; showPresence switches it.
    missingLabel_ = makeSymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), localized("File not found"),
                                    Fonts::system(15, QFont::Bold), Palette::amber(), this);
    missingLabel_->setObjectName(QStringLiteral("GameDetailView.fileNotFound"));
    column->addWidget(missingLabel_, 0, Qt::AlignLeft);
    const RootStores& stores = page.stores();
    info_ = new BPInfoPage(game, accent, true, *stores.library, stores.artwork, this);
    column->addWidget(info_);
    addOns_ = new AddOnsCard(game, accent, this);
    column->addWidget(addOns_);

    // The actions go on on a second line where the page is too narrow for them on one.
    auto* actionsRow = new QWidget(this);
    actionsRow->setObjectName(QStringLiteral("GameDetailView.infoActions"));
    auto* actions = new FlowLayout(actionsRow, 10);
    // The Relocate button is always present; only its look changes with the file's presence.
    relocate_ = pill(QStringLiteral("Relocate…"), QStringLiteral("arrow.triangle.branch"), false, this);
    relocate_->setObjectName(QStringLiteral("GameDetailView.relocate"));
    setPlainToolTip(relocate_, localized("The game file was moved or renamed: show Quelm where it is now."));
    QObject::connect(relocate_, &QPushButton::clicked, &page, &GameDetailView::relocateFile);
    actions->addWidget(relocate_);
    rename_ = pill(QStringLiteral("Rename"), QStringLiteral("pencil"), false, this);
    rename_->setObjectName(QStringLiteral("GameDetailView.infoRename"));
    QObject::connect(rename_, &QPushButton::clicked, &page, &GameDetailView::startRename);
    actions->addWidget(rename_);
    coverMenu_ = new MenuButton(
        MenuButton::Look::capsule, [&page](QWidget* parent) { return page.makeCoverMenu(parent); }, this);
    coverMenu_->setObjectName(QStringLiteral("GameDetailView.infoCoverMenu"));
    coverMenu_->setLabel({localized("Cover"), QStringLiteral("photo")});
    actions->addWidget(coverMenu_);
    remove_ = pill(QStringLiteral("Remove from library"), QStringLiteral("trash"), false, this);
    remove_->setObjectName(QStringLiteral("GameDetailView.infoRemove"));
    QObject::connect(remove_, &QPushButton::clicked, &page, &GameDetailView::askRemove);
    actions->addWidget(remove_);
    // The actions sit in their own widget so the flow layout can wrap them independently of the
    // column.
    column->addWidget(actionsRow);
    // A page taller than the tab's content leaves the room below it: no card stretches to fill it.
    column->addStretch(1);

    missing_ = !gameFilePresent(game);
    // showPresence runs here even when the file is present, so the label and button start in the
    // right state whatever their defaults are.
    showPresence(missing_);
}

void InfoTab::showPresence(bool missing) {
    missingLabel_->setVisible(missing);
    // Relocate takes the look passed as true only while the file is missing, and the repaint that
    // follows shows the new look at once.
    PillButtonStyle::apply(relocate_, missing);
    relocate_->update();
}

void InfoTab::setGame(const GameEntry& game, const QColor& accent) {
    const bool missing = !gameFilePresent(game);
    // Presence is checked on every call, but the widgets change only when it flips.
    if (missing != missing_) {
        missing_ = missing;
        showPresence(missing);
    }
    if (accent != accent_) {
        accent_ = accent;
        // The information page gets the newer copy only along with a new accent; a new copy with
        // the same accent is not passed on here.
        info_->setGame(game, accent);
    }
}

} // namespace quelm
