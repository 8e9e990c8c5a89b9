/*
 * Builds a console's page: a header with its engine status and emulator choice, drop zones for
 * games and BIOS, a report line, and a sideways shelf of the console's games. ConsoleDetail builds
 * every widget from a ConsolePageModel and rebuilds them whole only when the model's refresh value
 * differs from the one it built from; other model changes update just the report line and the
 * settings sheet, and library changes refresh the shelf. The shelf is a QListView over
 * ConsoleShelfModel whose delegate paints cover tiles; the view handles hover, clicks on a tile's
 * play and settings buttons, keys, context menus and assistive access, and asks for covers only of
 * the tiles in sight.
 */
#include "desktop/views/ConsoleDetail.h"
#include "ui/views/AccessibleItemView.h"

#include "desktop/CoverTileModel.h"
#include "desktop/views/ControllerHelpCard.h"
#include "desktop/views/CoverTile.h"
#include "desktop/views/GameSettingsSheet.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "settings/views/DonationAfterBuildCard.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/views/PageParts.h"
#include "switchbuild/views/SwitchCompilerView.h"
#include "ui/Palette.h"
#include "ui/views/Badge.h"
#include "ui/views/DropZone.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace quelm {

namespace {

// Gap above and below each tile inside its cell: tileRect() moves the tile down by it and the cell
// height adds it twice.
constexpr int kShelfInsetV = 10;
// Side margins of the viewport, left and right of the row of tiles.
constexpr int kShelfInsetH = 4;

} // namespace

// =====================================================================================================
// Engine status
// =====================================================================================================

EngineStatus::EngineStatus(const Console& console, const std::optional<ConsoleEmulator>& emulator, QWidget* parent)
    : QWidget(parent),
      look_(engineStatus(console, emulator)) {
    // The look is computed once here; a new look needs a new EngineStatus, which rebuild() makes.
    setObjectName(QStringLiteral("EngineStatus"));
    setAccessibleName(look_.text);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    column->addLayout(row);
    // Why no terminal runs an install, under the buttons.
    QLabel* problem = problemLine(this);
    column->addWidget(problem);
    row->addWidget(new Badge(look_.text, look_.color, this), 0, Qt::AlignVCenter);
    // Install buttons run the flatpak install and show its answer in the problem line; the others
    // open the emulator's website. The id is copied so each lambda holds its own value.
    for (const EngineButton& button : look_.buttons) {
        auto* b = new QPushButton(button.label, this);
        b->setAccessibleName(button.label);
        PillButtonStyle::apply(b, button.install);
        const QString id = button.emulatorID;
        if (button.install)
            connect(b, &QPushButton::clicked, this, [id, problem] { showProblem(problem, installWithFlatpak(id)); });
        else
            connect(b, &QPushButton::clicked, this, [id] { openEmulatorWebsite(id); });
        row->addWidget(b, 0, Qt::AlignVCenter);
        buttons_ << b;
    }
    row->addStretch(1);
}

// =====================================================================================================
// Shelf
// =====================================================================================================

void ConsoleShelfModel::setGames(const QList<GameEntry>& games) {
    // A full reset: the view drops its current index and asks every row again.
    beginResetModel();
    games_ = games;
    endResetModel();
}

// A flat list: only the invisible root has rows.
int ConsoleShelfModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(games_.size()); }

QVariant ConsoleShelfModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= games_.size()) return {};
    const GameEntry& game = games_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // Display and description roles feed assistive tools; the delegate paints from the shelf's own
    // games list, not from these.
    case Qt::AccessibleTextRole: return game.title.toString();
    case Qt::AccessibleDescriptionRole: return tileStatusText(game);
    default: return {};
    }
}

// Paints each cell as a cover tile from the shelf's state (hover, running sessions, disc text);
// parented to the shelf, so it goes with it.
class ShelfDelegate : public QStyledItemDelegate {
public:
    explicit ShelfDelegate(GameShelf& shelf)
        : QStyledItemDelegate(&shelf),
          shelf_(shelf) {}
    // Every cell is one tile plus the spacing wide; with a tile 150 wide and spacing 20, tiles
    // start 170 apart. The height rounds the tile height up and adds both insets.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {GameShelf::kTileWidth + GameShelf::kSpacing,
                int(std::ceil(coverTileHeight(GameShelf::kTileWidth))) + 2 * kShelfInsetV};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QList<GameEntry>& games = shelf_.model_->games();
        // Without an artwork store nothing is painted.
        if (index.row() >= games.size() || !shelf_.stores_.artwork) return;
        const GameEntry& game = games[index.row()];
        CoverTileState state;
        state.hover = shelf_.hovered_ == game.id ? 1 : 0;
        state.running = shelf_.stores_.library && shelf_.stores_.library->sessions().running().contains(game.id);
        state.status = tileStatusText(game);
        if (shelf_.stores_.library) state.disc = gameDiscText(*shelf_.stores_.library, game);
        paintCoverTile(*painter, shelf_.tileRect(index.row()), game, *shelf_.stores_.artwork, state);
        // The focus ring shows only while the shelf has keyboard focus, 3 px outside the cover,
        // with the corner radius grown by 3 so it follows the cover's curve.
        if (shelf_.hasFocus() && shelf_.currentIndex() == index) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Palette::blue(), 2));
            painter->setBrush(Qt::NoBrush);
            const QRectF cover = coverBlockRect(shelf_.tileRect(index.row())).adjusted(-3, -3, 3, 3);
            painter->drawRoundedRect(cover, CoverTileMetrics::kCorner + 3, CoverTileMetrics::kCorner + 3);
            painter->restore();
        }
    }

private:
    GameShelf& shelf_;
};

GameShelf::GameShelf(const RootStores& stores, ConsolePageModel& page, QWidget* parent)
    : QListView(parent),
      stores_(stores),
      page_(page),
      model_(new ConsoleShelfModel(this)) {
    setObjectName(QStringLiteral("GameShelf"));
    setAccessibleName(localized(QStringLiteral("Games")));
    setModel(model_);
    setItemDelegate(new ShelfDelegate(*this));
    // One row, scrolled by pixels with no bars; the wheel and keys scroll it.
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Nothing is selected; the current index alone marks the keyboard's tile.
    setSelectionMode(QAbstractItemView::NoSelection);
    setViewportMargins(kShelfInsetH, 0, kShelfInsetH, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed from sizeHint(), so the page's layout cannot squash the tiles.
    setFixedHeight(sizeHint().height());
    // Tiles repaint when a game starts or stops and when covers arrive.
    if (stores_.library)
        connect(&stores_.library->sessions(), &PlaySessions::runningChanged, viewport(), qOverload<>(&QWidget::update));
    if (stores_.artwork)
        connect(stores_.artwork, &ArtworkStore::coversChanged, viewport(), qOverload<>(&QWidget::update));
    // For assistive tools a game opens its page, as a click does, and has its tile's menu.
    ItemViewAccess access;
    // Opening goes through the app state, as a click on the tile's body does; rows past the games
    // are ignored.
    access.open = [this](const QModelIndex& index) {
        if (stores_.appState && index.row() < model_->games().size())
            stores_.appState->openGame(model_->games()[index.row()].id);
    };
    access.showMenu = [this](const QModelIndex& index) {
        popUpTileMenu(index.row(), tileRect(index.row()).center().toPoint());
    };
    setAccessibleItems(this, std::move(access));
}

QSize GameShelf::sizeHint() const {
    // The width is only a hint for an expanding view; the height adds half the shadow's reach
    // below the tile and insets.
    return {600,
            int(std::ceil(coverTileHeight(kTileWidth))) + 2 * kShelfInsetV + int(CoverTileMetrics::kShadowReach / 2)};
}

QRectF GameShelf::tileRect(int row) const {
    const QRect cell = visualRect(model_->index(row));
    // The tile is the cell's left part; the spacing to its right and the insets above and below
    // are not part of it.
    return QRectF(cell.left(), cell.top() + kShelfInsetV, kTileWidth, coverTileHeight(kTileWidth));
}

int GameShelf::rowAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return -1;
    // A point in a cell's spacing or insets gives -1, so hover and clicks there miss.
    return tileRect(index.row()).contains(pos) ? index.row() : -1;
}

void GameShelf::setHovered(std::optional<QUuid> id) {
    // Repaints only when the hovered game changes, not on every move.
    if (hovered_ == id) return;
    hovered_ = id;
    viewport()->update();
}

void GameShelf::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    setHovered(row >= 0 ? std::optional<QUuid>(model_->games()[row].id) : std::nullopt);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GameShelf::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

void GameShelf::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // A click outside every tile, or with another button, gets the view's default handling.
    if (row < 0 || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const GameEntry game = model_->games()[row];
    const QRectF tile = tileRect(row);
    // A hovered tile is drawn lifted by kLift, so its button rects are moved up the same to match
    // what is seen. Play and settings take clicks only on the hovered tile; anywhere else the
    // click opens the game's page.
    const QPointF lift(0, hovered_ == game.id ? -CoverTileMetrics::kLift : 0);
    const QPointF p = event->position();
    // The clicked tile becomes current, so the arrow keys go on from it.
    setCurrentIndex(model_->index(row));
    if (hovered_ == game.id && playButtonRect(tile).translated(lift).contains(p)) {
        if (stores_.library) stores_.library->launches().launch(game);
    } else if (hovered_ == game.id && settingsButtonRect(tile).translated(lift).contains(p)) {
        page_.openSettings(game);
    } else if (stores_.appState) {
        stores_.appState->openGame(game.id);
    }
}

void GameShelf::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().row();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row >= 0 && stores_.appState) {
        stores_.appState->openGame(model_->games()[row].id);
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // With no current tile the first arrow press picks the first game instead of moving;
        // either way the tile is scrolled into sight and the focus ring redrawn.
        if (!currentIndex().isValid() && model_->rowCount() > 0) {
            setCurrentIndex(model_->index(0));
        } else {
            QListView::keyPressEvent(event);
        }
        scrollTo(currentIndex());
        viewport()->update();
        return;
    }
    QListView::keyPressEvent(event);
}

QMenu* GameShelf::tileMenu(int row, QWidget* parent) {
    // No menu for a row out of range or without library or artwork store.
    if (row < 0 || row >= model_->games().size() || !stores_.library || !stores_.artwork) return nullptr;
    const GameEntry game = model_->games()[row];
    // The menu's actions run later; through these guarded pointers they do nothing once the app
    // state or the page is gone.
    QPointer<AppState> appState = stores_.appState;
    QPointer<ConsolePageModel> page = &page_;
    return coverTileContextMenu(
        game, *stores_.library, *stores_.artwork,
        [appState](const QUuid& id) {
            if (appState) appState->openGame(id);
        },
        [page](const GameEntry& game) {
            if (page) page->openSettings(game);
        },
        parent);
}

void GameShelf::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    // A keyboard menu opens at the current tile's center; a mouse menu at the pointer, mapped into
    // viewport coordinates like tileRect().
    const int row = keyboard ? currentIndex().row() : rowAt(viewport()->mapFrom(this, event->pos()));
    if (row < 0) return;
    popUpTileMenu(row, keyboard ? tileRect(row).center().toPoint() : viewport()->mapFrom(this, event->pos()));
}

void GameShelf::popUpTileMenu(int row, const QPoint& at) {
    QMenu* menu = tileMenu(row, this);
    if (!menu) return;
    // The menu deletes itself on close, and closes when the window's menus are told to close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
    menu->popup(viewport()->mapToGlobal(at));
}

// A sideways swipe scrolls the shelf; the wheel's up and down go to the page around it.
void GameShelf::wheelEvent(QWheelEvent* event) {
    // A tie between the two axes counts as up and down, so it goes to the page.
    if (std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y())) {
        QListView::wheelEvent(event);
        return;
    }
    event->ignore();
}

void GameShelf::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // The tiles in sight change with every scroll, resize and showing, so each refreshes the
    // covers asked for.
    refreshSight();
}

void GameShelf::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    refreshSight();
}

void GameShelf::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    refreshSight();
}

void GameShelf::refreshSight() {
    // Only the covers of the tiles in sight are asked for; those that leave are cancelled.
    QSet<QUuid> now;
    if (stores_.artwork && isVisible() && model_->rowCount() > 0) {
        // The first tile in sight is the one under the viewport's left edge, at mid-height. With a
        // viewport 700 wide and a step of 170, 700 / 170 gives 4, plus one, so rows from to from +
        // 5 are asked for, capped at the last game.
        const QModelIndex first = indexAt(QPoint(0, viewport()->height() / 2));
        const int from = first.isValid() ? first.row() : 0;
        const int step = kTileWidth + kSpacing;
        const int last = std::min(model_->rowCount() - 1, from + viewport()->width() / step + 1);
        for (int row = from; row <= last; ++row) {
            const GameEntry& game = model_->games()[row];
            now.insert(game.id);
            // Only tiles newly in sight ask for their cover; those already in sight are not asked
            // again.
            if (!inSight_.contains(game.id)) stores_.artwork->loadCover(game);
        }
    }
    // A hidden shelf leaves `now` empty, so every cover still asked for is cancelled.
    if (stores_.artwork)
        for (const QUuid& id : std::as_const(inSight_))
            if (!now.contains(id)) stores_.artwork->cancelCover(id);
    inSight_ = now;
}

// =====================================================================================================
// The page
// =====================================================================================================

ConsoleDetail::ConsoleDetail(const Console& console, const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      stores_(stores),
      model_(new ConsolePageModel(console, *stores.library, this)) {
    // stores.library must be set: it is dereferenced for the model and connected to below.
    setObjectName(QStringLiteral("ConsoleDetail"));
    setAccessibleName(console.shownName());
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    rebuild();
    connect(model_, &ConsolePageModel::changed, this, [this] {
        // Only a change of the refresh value rebuilds the page; the report line and the settings
        // sheet follow every change.
        if (model_->refresh() != builtRefresh_) rebuild();
        refreshMessage();
        refreshSheet();
    });
    connect(stores_.library, &LibraryStore::gamesChanged, this, &ConsoleDetail::refreshShelf);
}

ConsoleDetail::~ConsoleDetail() { SheetPanel::discardIn(sheet_); }

void ConsoleDetail::rebuild() {
    // The refresh value is recorded before building, so the changed handler compares against the
    // page now shown.
    builtRefresh_ = model_->refresh();
    // The old page leaves the layout at once and is deleted by the event loop, after events in
    // flight for its widgets.
    if (content_) {
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    // Pointers to the old page's widgets are cleared, so the refresh methods see null when the new
    // page lacks those sections.
    status_ = nullptr;
    pills_.clear();
    gameZone_ = biosZone_ = nullptr;
    message_ = shelfTitle_ = nullptr;
    shelf_ = nullptr;

    const Console& console = model_->console();
    const std::optional<ConsoleEmulator> emulator = model_->emulator();
    content_ = new QWidget(this);
    auto* page = new QVBoxLayout(content_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(22);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    QLabel* name =
        makeTextLabel(console.shownName(), Fonts::rounded(32, QFont::Black), Palette::nearWhite(), false, content_);
    name->setAccessibleName(console.shownName());
    titleRow->addWidget(name, 0, Qt::AlignVCenter);
    status_ = new EngineStatus(console, emulator, content_);
    titleRow->addWidget(status_, 1, Qt::AlignVCenter);
    header->addLayout(titleRow);
    header->addWidget(
        makeTextLabel(consoleCaption(console), Fonts::style(TextStyle::body), Palette::grey(), false, content_));
    if (console.note)
        header->addWidget(makeSymbolLabel(QStringLiteral("info.circle"), localized(*console.note),
                                          Fonts::style(TextStyle::callout), Palette::grey(), true, content_));
    // What the emulator lacks for this console (RetroArch's core) and how to get it.
    if (!status_->look().detail.isEmpty()) {
        QWidget* detail = makeSymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), status_->look().detail,
                                          Fonts::style(TextStyle::callout), Palette::amber(), true, content_);
        detail->setObjectName(QStringLiteral("EngineStatusDetail"));
        header->addWidget(detail);
    }
    const QList<ConsoleEmulator> installed = model_->emulators();
    // The emulator choice appears only with two or more installed; the pill of the current
    // emulator is drawn chosen.
    if (installed.size() >= 2) {
        header->addSpacing(4);
        auto* choice = new QHBoxLayout;
        choice->setSpacing(10);
        choice->addWidget(makeTextLabel(localized(QStringLiteral("Emulator")), Fonts::style(TextStyle::body),
                                        Palette::grey(), false, content_),
                          0, Qt::AlignVCenter);
        for (const ConsoleEmulator& option : installed) {
            const QString id = option.id;
            auto* pill = new Pill(
                option.name, emulator && emulator->id == id, 32, [model = model_, id] { model->chooseEmulator(id); },
                content_);
            pill->setAccessibleName(option.name);
            pill->setAccessibleChoice(QAccessible::RadioButton); // one emulator of several
            pill->setFocusPolicy(Qt::StrongFocus);
            choice->addWidget(pill, 0, Qt::AlignVCenter);
            pills_ << pill;
        }
        choice->addStretch(1);
        header->addLayout(choice);
    }
    page->addLayout(header);

    if (const std::optional<QString> helpID = model_->helpEmulatorID()) {
        page->addWidget(new ControllerHelpCard(*helpID, content_));
    }

    // A native Switch console shows the compiler view instead of zones, report line and shelf, so
    // those pointers stay null.
    if (console.engine == Engine::nxnative) {
        if (stores_.buildStore) {
            page->addWidget(
                new SwitchCompilerView(*stores_.buildStore, donationAfterBuildCardFactory(stores_.nudge), content_));
        }
    } else if (hasGamesSection(console)) {
        auto* zones = new QHBoxLayout;
        zones->setSpacing(16);
        auto* gameContent = new QWidget;
        auto* gameColumn = new QVBoxLayout(gameContent);
        gameColumn->setContentsMargins(0, 0, 0, 0);
        gameColumn->setSpacing(8);
        QFont mono = Fonts::style(TextStyle::callout);
        mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        mono.setStyleHint(QFont::Monospace);
        gameColumn->addWidget(makeTextLabel(formatsShown(console), mono, Palette::grey(), true, gameContent));
        if (const std::optional<ZoneNote> note = addOnsNote(console))
            gameColumn->addWidget(makeSymbolLabel(QStringLiteral("shippingbox.fill"), note->text,
                                                  Fonts::style(TextStyle::caption), note->color, true, gameContent));
        // Drops may come after the model is gone; the guarded pointer then drops them.
        QPointer<ConsolePageModel> model = model_;
        gameZone_ = new DropZone(
            gameZoneTitle(console), QStringLiteral("opticaldisc.fill"), false, gameZoneChoosesFolders(console), {},
            [model](const QString& path) {
                if (model) model->handleDrop(path);
            },
            gameContent, content_);
        zones->addWidget(gameZone_, 1, Qt::AlignTop);
        if (const std::optional<BiosZone> bios = quelm::biosZone(console)) {
            auto* biosContent = new QWidget;
            auto* biosColumn = new QVBoxLayout(biosContent);
            biosColumn->setContentsMargins(0, 0, 0, 0);
            biosColumn->setSpacing(6);
            biosColumn->addWidget(
                makeTextLabel(bios->state, Fonts::style(TextStyle::callout), bios->stateColor, true, biosContent));
            biosColumn->addWidget(
                makeTextLabel(bios->hint, Fonts::style(TextStyle::caption), Palette::grey(), true, biosContent));
            biosZone_ = new DropZone(
                bios->title, QStringLiteral("cpu.fill"), bios->installed, false, {},
                [model](const QString& path) {
                    if (model) model->installBios(path);
                },
                biosContent, content_);
            zones->addWidget(biosZone_, 1, Qt::AlignTop);
        }
        page->addLayout(zones);

        // The report line starts empty; refreshMessage() fills and shows it.
        message_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::amber(), true, content_);
        message_->setObjectName(QStringLiteral("ConsoleReport"));
        page->addWidget(message_);

        auto* shelfColumn = new QVBoxLayout;
        shelfColumn->setSpacing(0);
        shelfColumn->addSpacing(6);
        shelfTitle_ = makeTextLabel(format(localized(QStringLiteral("Your %@ games")), console.shortName),
                                    Fonts::rounded(20, QFont::Black), Palette::nearWhite(), false, content_);
        shelfTitle_->setObjectName(QStringLiteral("ConsoleDetail.shelfTitle"));
        shelfColumn->addWidget(shelfTitle_);
        shelf_ = new GameShelf(stores_, *model_, content_);
        shelfColumn->addWidget(shelf_);
        page->addLayout(shelfColumn);
        // The new page shows the current report and games at once, without waiting for a change.
        refreshMessage();
        refreshShelf();
    }
    column_->addWidget(content_);
}

void ConsoleDetail::refreshMessage() {
    // Pages without a games section have no report line.
    if (!message_) return;
    const std::optional<QString>& message = model_->message();
    message_->setVisible(message.has_value());
    if (!message) return;
    message_->setText(*message);
    message_->setAccessibleName(*message);
    QPalette palette = message_->palette();
    // The text's colour comes from reportColor() on the message itself.
    palette.setColor(QPalette::WindowText, reportColor(*message));
    message_->setPalette(palette);
}

void ConsoleDetail::refreshShelf() {
    if (!shelf_) return;
    const QList<GameEntry> games = stores_.library->consoleGames(model_->console().id);
    shelf_->shelfModel()->setGames(games);
    // With no games the shelf and its title are hidden, leaving just the zones.
    shelfTitle_->setVisible(!games.isEmpty());
    shelf_->setVisible(!games.isEmpty());
}

void ConsoleDetail::refreshSheet() {
    const std::optional<GameEntry>& game = model_->settingsFor();
    // No game whose settings are asked for: any sheet shown is discarded.
    if (!game) {
        SheetPanel::discardIn(sheet_);
        return;
    }
    // A sheet already shown is kept as it is, so model changes do not rebuild it; without an app
    // state no sheet is shown.
    if (sheet_ || !stores_.appState) return;
    QPointer<ConsolePageModel> model = model_;
    SheetPanel::showIn(
        this, sheet_, gameSettingsSheetContent(*game, stores_),
        [model] {
            if (model) model->closeSettings();
        },
        window());
}

} // namespace quelm
