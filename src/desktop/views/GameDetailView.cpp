/*
 * Builds one game's page: a backdrop painted from the game's blurred cover or accent, under a
 * scroll area whose column holds the cover area, the header card, the tab strip and the current
 * tab's content. refresh() reads the game from the library again on every library, running-session
 * or cover change. It makes the cover, header and strip once and updates them in place after that,
 * and makes the tab content again only when the game or the tab differs from the ones it was built
 * for. The parts call back into the page through GamePageActions, and the page turns those calls
 * into library, artwork and AppState requests. The two questions are window-modal boxes held by
 * guarded pointers, so each can be open only once at a time.
 */
#include "desktop/views/GameDetailView.h"

#include "desktop/HeroBackdrops.h"
#include "desktop/views/CoverTile.h"
#include "desktop/views/GamePageParts.h"
#include "desktop/views/GamePageTabs.h"
#include "guide/GuideOverlay.h"
#include "guide/GuideQuit.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/GameOnDisk.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Theme.h"
#include "ui/views/WindowBackdrop.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace quelm {

namespace {

// The backdrop behind the page's top: the blurred cover (or the accent), fading from its middle down into
// the window's background, so that no edge shows where it ends.
class Backdrop final : public QWidget {
public:
    // Holds the page by reference and asks it for the picture and accent at paint time, so the
    // backdrop never keeps a copy of either.
    explicit Backdrop(GameDetailView& page, QWidget* parent)
        : QWidget(parent),
          page_(page) {
        setObjectName(QStringLiteral("GameDetailView.backdrop"));
        // The backdrop takes no clicks; it only paints.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), layer());
    }

private:
    // The backdrop as one picture, made again only when what it shows or its size changes.
    const QImage& layer() {
        // The cached layer is reused while its pixel size, the blurred picture's cache key and the
        // accent all match. A resize, a move to a screen with another pixel ratio, a new picture
        // or a new accent paints it again.
        const QImage blur = page_.backdropImage();
        const QColor accent = page_.accent();
        const qreal ratio = devicePixelRatioF();
        // Device pixels, not logical ones: a 1000 × 520 backdrop at ratio 2 needs a 2000 × 1040
        // image, and the ratio stored on the image makes it draw at 1000 × 520 again.
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (layer_.size() == pixels && layerKey_ == blur.cacheKey() && layerAccent_ == accent) return layer_;
        layerKey_ = blur.cacheKey();
        layerAccent_ = accent;
        layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
        layer_.fill(Qt::transparent);
        QPainter p(&layer_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(rect());
        if (!blur.isNull()) {
            // The blurred cover fills the backdrop, its aspect kept, the overflow cut.
            const QSizeF fill = QSizeF(blur.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(r.center().x() - fill.width() / 2, r.center().y() - fill.height() / 2, fill.width(),
                                fill.height());
            p.setClipRect(r);
            // The cover shows at 35 % so the page's text stays readable over it; opacity goes back
            // to 1 before the fade is applied.
            p.setOpacity(0.35);
            p.drawImage(target, blur);
            p.setOpacity(1);
        } else {
            // With no cover picture the backdrop is a flat wash of the accent at 18 % alpha.
            QColor tint = accent;
            tint.setAlphaF(0.18f);
            p.fillRect(r, tint);
        }
        // From the middle down the backdrop gives way to what lies under it, gone at its bottom edge.
        QLinearGradient fade(QPointF(0, r.center().y()), QPointF(0, r.bottom()));
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        // DestinationIn keeps what is already drawn, multiplied by the gradient's alpha. The top
        // half is untouched, and from the centre down alpha falls from 1 to 0: at height 520, a
        // pixel at y = 390 keeps half its alpha. The extra pixel covers the rounding of the last
        // row.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2 + 1), fade);
        return layer_;
    }

    QImage layer_;
    qint64 layerKey_ = 0;
    QColor layerAccent_;

private:
    GameDetailView& page_;
};

} // namespace

// The tab comes from the stored choice, so a new page opens on the tab last chosen on any game's
// page.
GameDetailView::GameDetailView(const QUuid& gameID, const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      gameID_(gameID),
      stores_(stores),
      tab_(storedDetailTab()) {
    setObjectName(QStringLiteral("GameDetailView"));
    setAccessibleRole(this, QAccessible::Pane);
    // Click focus lets the page itself hold the keyboard focus for Escape and Return without
    // joining the Tab chain.
    setFocusPolicy(Qt::ClickFocus);
    // The page paints the window's background under its backdrop itself.
    WindowBackdrop::paintBehind(*this, stores.backdrop);

    // Made before the scroll area, so the scroll area stacks above it; neither sits in a layout,
    // and resizeEvent places both.
    backdrop_ = new Backdrop(*this, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("GameDetailView.scroll"));
    setUpScrollArea(*scroll_);
    // A transparent scroll area lets the backdrop show through behind the column.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("GameDetailView.column"));
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
    layout->setSpacing(kSpacing);
    // Top alignment keeps the parts at the top when the column is shorter than the viewport.
    layout->setAlignment(Qt::AlignTop);
    WindowBackdrop::setContent(*scroll_, column_);

    LibraryStore* library = stores_.library;
    // A running-state change goes through refresh as well, so the header swaps Play for Playing…
    // and shows Quit game.
    connect(library, &LibraryStore::gamesChanged, this, &GameDetailView::refresh);
    connect(&library->sessions(), &PlaySessions::runningChanged, this, &GameDetailView::refresh);
    if (ArtworkStore* artwork = stores_.artwork) {
        connect(artwork, &ArtworkStore::coversChanged, this, &GameDetailView::refresh);
        // A backdrop picture that finishes for another game is ignored; one for this game repaints
        // only the backdrop, not the whole page.
        connect(&HeroBackdrops::gamePages(*artwork), &CoverPictures::ready, backdrop_, [this](const QUuid& id) {
            if (id == gameID_) backdrop_->update();
        });
    }
    // The window-wide close notification closes this page's questions and rename row.
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeWindowMenus(); });
    // The first refresh builds the parts, or hides everything and may leave the page when the game
    // is not in the library.
    refresh();
}

// The question boxes are children of the window, not of the page, so they would outlive it; they
// are deleted here, after the current event finishes.
GameDetailView::~GameDetailView() {
    if (quitBox_) quitBox_->deleteLater();
    if (removeBox_) removeBox_->deleteLater();
}

void GameDetailView::setGameID(const QUuid& gameID) {
    // The same id changes nothing, so an open rename row survives a repeated choice.
    if (gameID == gameID_) return;
    gameID_ = gameID;
    // Switching game drops the rename without committing the draft.
    editingTitle_ = false;
    if (header_) header_->setEditing(false, titleDraft_);
    refresh();
    // Before the first show the glow is left to showEvent; after it, the glow follows each switch
    // to another game.
    if (game_ && shownOnce_) stores_.appState->setGlow(accent_);
}

bool GameDetailView::running() const { return stores_.library->sessions().running().contains(gameID_); }

// ---- drawing the game -----------------------------------------------------------------------------------

void GameDetailView::refresh() {
    game_ = stores_.library->game(gameID_);
    // A game gone from the library hides the scroll area and backdrop, and the page hands the tab
    // back to the grid when it is the one on screen.
    if (!game_) {
        scroll_->hide();
        backdrop_->hide();
        leaveIfGone();
        return;
    }
    ArtworkStore* artwork = stores_.artwork;
    // A cover not loaded yet is requested here; when it arrives coversChanged calls refresh again,
    // with the new tint and picture.
    if (artwork && !artwork->covers().contains(gameID_)) artwork->loadCover(*game_);
    accent_ = gamePageAccent(artwork ? artwork->tint(gameID_) : std::nullopt, game_->consoleID.toString());
    // The first refresh with a game makes the three fixed parts and adds them in order; the tab
    // content is always added after them by rebuildContent.
    if (!cover_) {
        cover_ = new CoverArea(*this, *game_, accent_, column_);
        header_ = new HeaderCard(*this, column_);
        strip_ = new TabStrip(*this, column_);
        auto* layout = static_cast<QVBoxLayout*>(column_->layout());
        layout->addWidget(cover_);
        layout->addWidget(header_);
        layout->addWidget(strip_);
    } else {
        cover_->setGame(*game_, accent_);
    }
    // Header and strip are told every time. Their setters compare with what they show, so a play
    // tick repaints only what changed.
    header_->setGame(*game_, running(), accent_);
    strip_->setCurrent(tab_, accent_);
    // The page and its scrolling column read as the game's title.
    setAccessibleName(game_->title.toString());
    scroll_->setAccessibleName(game_->title.toString());
    // contentTab_ is empty until the first build, so the first refresh always builds. After that
    // only a different game or tab rebuilds, and anything else updates the content in place.
    if (!content_ || contentGame_ != gameID_ || contentTab_ != tab_)
        rebuildContent();
    else
        content_->setGame(*game_, accent_);
    scroll_->show();
    backdrop_->show();
    backdrop_->update();
    Q_EMIT refreshed();
}

void GameDetailView::rebuildContent() {
    // Read before content_ is replaced: the fade is longer for another game's content (0.2 s) than
    // for a tab switch or the first build (0.15 s).
    const bool otherGame = content_ && contentGame_ != gameID_;
    if (content_) {
        // Hidden at once because deleteLater removes it only on a later turn of the event loop,
        // and until then it would still sit in the column beside the new content.
        content_->hide();
        content_->deleteLater();
    }
    content_ = makeGamePageTab(tab_, *this, *game_, accent_, column_);
    static_cast<QVBoxLayout*>(column_->layout())->addWidget(content_);
    content_->show();
    contentGame_ = gameID_;
    contentTab_ = tab_;
    ++contentBuilds_;
    Motion::fadeIn(content_, otherGame ? kLeaveSeconds : kTabSeconds);
}

void GameDetailView::leaveIfGone() {
    // A page whose game left the library shows nothing and hands the Games tab back to its grid.
    if (!game_ && isVisible() && stores_.appState->detailGame() == gameID_)
        stores_.appState->setDetailGame(std::nullopt);
}

bool GameDetailView::backdropShowsCover() const { return !backdropImage().isNull(); }

// Empty when there is no artwork store, no loaded cover, or no finished blurred picture yet; the
// backdrop then paints the accent wash.
QImage GameDetailView::backdropImage() const {
    ArtworkStore* artwork = stores_.artwork;
    if (!artwork) return {};
    const auto cover = artwork->covers().constFind(gameID_);
    if (cover == artwork->covers().constEnd()) return {};
    return HeroBackdrops::gamePages(*artwork).picture(gameID_, *cover).value_or(QImage());
}

void GameDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!game_) {
        leaveIfGone();
        return;
    }
    // Only the first show sets the glow, and it takes the focus only when nothing visible holds
    // it, so Escape and Return reach keyPressEvent without taking focus from another widget.
    if (!shownOnce_) {
        shownOnce_ = true;
        stores_.appState->setGlow(accent_);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !focus->isVisible()) setFocus(Qt::OtherFocusReason);
    }
}

void GameDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The backdrop spans the full width but only its fixed top height; the scroll area covers the
    // whole page above it.
    backdrop_->setGeometry(0, 0, width(), kBackdropHeight);
    scroll_->setGeometry(rect());
}

void GameDetailView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: leavePage(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is the header's Play (the rename field keeps its own Return).
        play();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

// ---- tabs -------------------------------------------------------------------------------------------------

void GameDetailView::setTab(DetailTab tab) {
    // Stored even when the tab is already current, so the choice is kept for every page; a page
    // with no game only stores it.
    storeDetailTab(tab);
    if (tab == tab_) return;
    tab_ = tab;
    if (game_) refresh();
}

void GameDetailView::startControllerTest() { stores_.appState->setControllerTest(true); }

// ---- actions -------------------------------------------------------------------------------------------------

void GameDetailView::play() {
    if (game_) stores_.library->launches().launch(*game_);
}

QMessageBox* GameDetailView::makeQuestion(const QString& title, const QString& message, const QString& action) {
    // Parented to the window, deleted when closed, and modal for that window only. Cancel is both
    // the default and the Escape button, so neither Return nor Escape confirms the destructive
    // action.
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setInformativeText(message);
    box->setAccessibleName(title);
    QPushButton* destructive = box->addButton(action, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(localized("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    destructive->setObjectName(QStringLiteral("destructive"));
    return box;
}

void GameDetailView::askQuit() {
    // A question already open blocks a second one; the guarded pointer becomes null when the box
    // closes and deletes itself.
    if (!game_ || quitBox_) return;
    // The id is taken now, so switching games while the box is open still quits the game that was
    // asked about.
    const QUuid id = gameID_;
    quitBox_ = makeQuestion(format(localized("Quit %@?"), game_->title.toString()),
                            localized("The game will close. Save in the game first if you want to keep your progress."),
                            localized("Quit game"));
    // The overlay is held guarded, so a click after the overlay is gone does nothing.
    QPointer<GuideOverlay> guide = stores_.guide;
    QMessageBox* box = quitBox_;
    connect(box, &QMessageBox::buttonClicked, this, [box, guide, id](QAbstractButton* button) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole && guide) guide->quitting().quitGame(id);
    });
    box->open();
}

void GameDetailView::askRemove() {
    if (!game_ || removeBox_) return;
    const QUuid id = gameID_;
    removeBox_ = makeQuestion(format(localized("Remove %@ from the library?"), game_->title.toString()),
                              localized("The game file itself stays where it is."), localized("Remove from library"));
    QMessageBox* box = removeBox_;
    // Library and AppState are held guarded for the same reason; after a removal the page closes
    // itself through AppState.
    QPointer<LibraryStore> library = stores_.library;
    QPointer<AppState> appState = stores_.appState;
    connect(box, &QMessageBox::buttonClicked, this, [box, library, appState, id](QAbstractButton* button) {
        if (box->buttonRole(button) != QMessageBox::DestructiveRole || !library) return;
        library->remove(id);
        if (appState) appState->setDetailGame(std::nullopt);
    });
    box->open();
}

void GameDetailView::toggleFavorite() { stores_.library->toggleFavorite(gameID_); }

void GameDetailView::chooseList(GameStatus status) {
    if (!game_) return;
    LibraryStore& library = *stores_.library;
    const std::optional<qsizetype> index = library.index(gameID_);
    if (!index) return;
    // The header's copy decides: the list the game shows is the one a second choice takes it off.
    GameEntry entry = library.games().at(*index);
    entry.status = game_->status == status ? std::nullopt : std::optional<GameStatus>(status);
    library.setGame(*index, entry);
    library.save();
}

void GameDetailView::removeFromLists() { quelm::removeFromLists(*stores_.library, gameID_); }

void GameDetailView::showInFinder() {
    if (game_) revealInFinder(*game_);
}

void GameDetailView::reportProblem() { stores_.appState->setReport(gameReportRequest(gameID_)); }

void GameDetailView::relocateFile() {
    if (game_) stores_.library->launches().relocate(*game_, false);
}

void GameDetailView::leavePage() {
    // The Games tab cross-fades back to its grid.
    stores_.appState->setDetailGame(std::nullopt);
}

// ---- rename --------------------------------------------------------------------------------------------------

void GameDetailView::setTitleDraft(const QString& draft) { titleDraft_ = draft; }

void GameDetailView::startRename() {
    if (!game_) return;
    titleDraft_ = game_->title.toString();
    editingTitle_ = true;
    header_->setEditing(true, titleDraft_);
}

void GameDetailView::commitRename() {
    // A commit with no rename open does nothing, so Return and the Rename button cannot both
    // rename.
    if (!editingTitle_) return;
    // The library keeps the old title for a blank one and stores any other exactly as typed.
    stores_.library->rename(gameID_, titleDraft_);
    editingTitle_ = false;
    if (header_) header_->setEditing(false, titleDraft_);
}

void GameDetailView::cancelRename() {
    editingTitle_ = false;
    if (header_) header_->setEditing(false, titleDraft_);
}

// ---- covers ----------------------------------------------------------------------------------------------------

QList<CoverMenuItem> GameDetailView::coverMenuItems() const { return quelm::coverMenuItems(gameID_); }

void GameDetailView::addCoverItems(QMenu* menu) {
    for (const CoverMenuItem& item : coverMenuItems()) {
        // Each item's action is copied into its own slot, so every menu entry runs its own kind.
        QAction* action = menu->addAction(QString());
        setLabel(action, {item.label.title, item.label.symbol});
        const CoverMenuAction kind = item.action;
        connect(action, &QAction::triggered, this, [this, kind] { runCoverAction(kind); });
    }
}

void GameDetailView::runCoverAction(CoverMenuAction action) {
    // Every cover action needs both a game and the artwork store; without either the choice is
    // dropped.
    if (!game_ || !stores_.artwork) return;
    switch (action) {
    case CoverMenuAction::choose: chooseCover(); break;
    case CoverMenuAction::frame: stores_.artwork->reframeCover(*game_); break;
    case CoverMenuAction::reset: stores_.artwork->resetCover(*game_); break;
    }
}

void GameDetailView::chooseCover() {
    if (!game_ || !stores_.artwork) return;
    chooseCoverImage(*stores_.artwork, *game_);
}

bool GameDetailView::dropCover(const QStringList& paths) {
    // Only the first path is framed; an empty list is refused, and the drop is then ignored.
    if (paths.isEmpty() || !game_ || !stores_.artwork) return false;
    stores_.artwork->startCoverCrop(paths.first(), *game_);
    return true;
}

void GameDetailView::setDropTarget(bool on) {
    // An unchanged state returns early, so repeated drag enters do not restart the fade.
    if (on == dropTarget_) return;
    dropTarget_ = on;
    if (!cover_) return;
    cover_->dropHighlight()->setVisible(on);
    // The highlight fades in when shown and disappears at once when hidden.
    if (on) Motion::fadeIn(cover_->dropHighlight(), 0.15);
}

// ---- menus -------------------------------------------------------------------------------------------------------

void GameDetailView::watchMenu(QMenu* menu) {
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
}

QMenu* GameDetailView::makeListMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("GameDetailView.listMenu.menu"));
    menu->setAccessibleName(localized("Add to a list"));
    // With no game no list is marked, and there is no "Remove from lists" entry.
    const std::optional<GameStatus> status = game_ ? game_->status : std::nullopt;
    for (const ListMenuItem& item : listMenuItems(status)) {
        QAction* action = menu->addAction(QString());
        setLabel(action, {item.label.title, item.label.symbol});
        // The list the game is in says so to assistive tools too, not by its check mark alone.
        if (status == item.status) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const GameStatus list = item.status;
        connect(action, &QAction::triggered, this, [this, list] { chooseList(list); });
    }
    // "Remove from lists" appears only while the game is on a list.
    if (status) {
        menu->addSeparator();
        QAction* off = menu->addAction(localized("Remove from lists"));
        connect(off, &QAction::triggered, this, &GameDetailView::removeFromLists);
    }
    return menu;
}

QMenu* GameDetailView::makeMoreMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("GameDetailView.moreMenu.menu"));
    menu->setAccessibleName(localized("More"));
    addCoverItems(menu);
    menu->addSeparator();
    // The helper localises the title, connects the entry to a page slot and returns the action so
    // the remove entry can be marked afterwards.
    auto add = [&](const char* title, const char* symbol, void (GameDetailView::*slot)()) {
        QAction* action = menu->addAction(QString());
        setLabel(action, localizedLabel(QString::fromUtf8(title), QString::fromLatin1(symbol)));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("Rename", "pencil", &GameDetailView::startRename);
    add("Show in Finder", "folder", &GameDetailView::showInFinder);
    add("Report a problem with this game", "ladybug", &GameDetailView::reportProblem);
    menu->addSeparator();
    QAction* remove = add("Remove from library", "trash", &GameDetailView::askRemove);
    remove->setProperty("destructive", true);
    return menu;
}

QMenu* GameDetailView::makeCoverMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("GameDetailView.coverMenu.menu"));
    menu->setAccessibleName(localized("Cover"));
    addCoverItems(menu);
    return menu;
}

void GameDetailView::closeWindowMenus() {
    // The questions are closed, not answered, and the rename row closes without committing its
    // draft.
    if (quitBox_) quitBox_->close();
    if (removeBox_) removeBox_->close();
    cancelRename();
}

} // namespace quelm
