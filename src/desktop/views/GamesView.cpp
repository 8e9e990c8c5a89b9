#include "desktop/views/GamesView.h"

#include "desktop/CoverTileModel.h"
#include "desktop/PathPresence.h"
#include "desktop/views/CoverTile.h"
#include "desktop/views/GameSettingsSheet.h"
#include "desktop/views/PopoverRow.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/GameOnDisk.h"
#include "library/LibraryStore.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/CoverBlurs.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildStore.h"
#include "ui/DropRules.h"
#include "ui/Palette.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {

constexpr int kSideInset = 56;
constexpr int kTopInset = 24;
constexpr int kBottomInset = 48;
constexpr int kRegionSpacing = 22;

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QColor textColor() { return QColor(245, 245, 250); }

} // namespace

// =====================================================================================================
// Model
// =====================================================================================================

GamesGridModel::GamesGridModel(LibraryStore& library, QObject* parent)
    : QAbstractListModel(parent),
      library_(library) {}

void GamesGridModel::setRows(const QList<qsizetype>& rows) {
    if (rows == rows_) return;
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

GamesGridModel::Kind GamesGridModel::kind(int row) const {
    if (row <= 0) return Kind::header;
    if (row > rows_.size()) return Kind::footer;
    return Kind::game;
}

const GameEntry* GamesGridModel::game(int row) const {
    if (kind(row) != Kind::game) return nullptr;
    const qsizetype at = rows_[row - 1];
    return at < library_.games().size() ? &library_.games()[at] : nullptr;
}

int GamesGridModel::rowOf(const QUuid& id) const {
    const std::optional<qsizetype> at = library_.index(id);
    if (!at) return -1;
    const qsizetype i = rows_.indexOf(*at);
    return i < 0 ? -1 : int(i) + 1;
}

int GamesGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()) + 2; }

QVariant GamesGridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (role == KindRole) return int(kind(row));
    const GameEntry* g = game(row);
    if (!g) {
        if (kind(row) == Kind::header && (role == Qt::AccessibleTextRole || role == Qt::DisplayRole))
            return localized(QStringLiteral("Games"));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return g->title.toString();
    case Qt::AccessibleDescriptionRole: return tileStatusText(*g);
    case GameRole: return g->id;
    default: return {};
    }
}

Qt::ItemFlags GamesGridModel::flags(const QModelIndex& index) const {
    if (kind(index.row()) != Kind::game) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// =====================================================================================================
// Geometry
// =====================================================================================================

GridMetrics GridMetrics::forWidth(int width) {
    GridMetrics m;
    // One pixel short of the width: the view's flow wraps an item that reaches the last pixel.
    m.width = std::max(1, width - 1);
    m.columns = std::max(1, int(std::floor((m.width + kColumnGap) / (kMinColumn + kColumnGap))));
    const double share = (m.width - kColumnGap * (m.columns - 1)) / m.columns;
    m.columnWidth = int(std::floor(std::clamp(share, 1.0, kMaxColumn)));
    m.tileHeight = int(std::ceil(coverTileHeight(m.columnWidth)));
    return m;
}

int GridMetrics::cellWidth(int column) const {
    const int full = columnWidth + int(kColumnGap);
    if (column < columns - 1) return full;
    return std::max(columnWidth, width - (columns - 1) * full);
}

// =====================================================================================================
// Delegate
// =====================================================================================================

CoverTileDelegate::CoverTileDelegate(CoverGridView& view, GamesView& games)
    : QStyledItemDelegate(&view),
      view_(view),
      games_(games) {}

QSize CoverTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const GridMetrics& m = view_.metrics();
    switch (GamesGridModel::Kind(index.data(GamesGridModel::KindRole).toInt())) {
    case GamesGridModel::Kind::header: return {m.width, games_.headerHeight(m.width) + kRegionSpacing};
    case GamesGridModel::Kind::footer: return {m.width, kBottomInset};
    case GamesGridModel::Kind::game: return {m.cellWidth((index.row() - 1) % m.columns), m.cellHeight()};
    }
    return {};
}

void CoverTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GameEntry* game = games_.model()->game(index.row());
    if (!game) return;
    CoverTileState state;
    state.hover = view_.hoverProgress(game->id);
    state.dropTarget = view_.dropTargetGame() == game->id;
    state.running = games_.library().running().contains(game->id);
    state.missing = games_.presence().isMissing(game->path.toString());
    state.pulse = view_.pulseValue_;
    state.status = tileStatusText(*game);
    const QRectF tile(option.rect.left(), option.rect.top() + CoverTileMetrics::kLift, view_.metrics().columnWidth,
                      view_.metrics().tileHeight);
    paintCoverTile(*painter, tile, *game, games_.artwork(), state);
    if (option.state & QStyle::State_HasFocus && view_.hasFocus()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        strokeContinuousRoundedRectInside(*painter, coverBlockRect(tile).adjusted(-4, -4, 4, 4),
                                          CoverTileMetrics::kCorner + 4, QPen(Palette::blue(), 2));
        painter->restore();
    }
}

// =====================================================================================================
// Grid view
// =====================================================================================================

CoverGridView::CoverGridView(GamesView& games, GamesGridModel& model, QWidget* header, QWidget* parent)
    : QListView(parent),
      games_(games),
      model_(model),
      header_(header) {
    setObjectName(QStringLiteral("CoverGrid"));
    setAccessibleName(localized(QStringLiteral("Games")));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(40);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setViewportMargins(kSideInset, 0, kSideInset - verticalScrollBar()->sizeHint().width(), 0);
    setModel(&model);
    setItemDelegate(new CoverTileDelegate(*this, games));
    header_->setParent(viewport());
    header_->show();
    // A change of the header's rows (a line shown, chips wrapping) lays the grid out again.
    header_->installEventFilter(this);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        hovered_.reset();
        queueSightRefresh();
    });
}

QRectF CoverGridView::tileRect(int row) const {
    const QRect cell = visualRect(model_.index(row));
    return {double(cell.left()), double(cell.top()) + CoverTileMetrics::kLift, double(metrics_.columnWidth),
            double(metrics_.tileHeight)};
}

void CoverGridView::setHoveredGame(std::optional<QUuid> id) {
    if (id == hovered_) return;
    if (hovered_) animateHover(*hovered_, 0);
    hovered_ = id;
    if (id) {
        animateHover(*id, 1);
        if (const std::optional<GameEntry> game = games_.library().game(*id)) {
            const std::optional<Console> console = Console::find(game->consoleID);
            games_.appState().setGlow(console ? color(console->maker) : QColor(Qt::gray));
        }
    }
    viewport()->update();
}

void CoverGridView::animateHover(const QUuid& id, double to) {
    if (auto old = hoverAnimations_.take(id)) old->stop();
    const double from = hoverProgress_.value(id, 0);
    if (!Motion::enabled() || from == to) {
        if (to == 0)
            hoverProgress_.remove(id);
        else
            hoverProgress_.insert(id, to);
        return;
    }
    // The hover look follows a spring (response 0.25 s, damping 0.75): it settles with a small overshoot.
    constexpr double kResponse = 0.25, kDamping = 0.75;
    const Motion::Curve spring = Motion::spring(kResponse, kDamping);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(int(std::lround(Motion::springDuration(kResponse, kDamping) * 1000)));
    connect(animation, &QVariantAnimation::valueChanged, this, [this, id, from, to, spring](const QVariant& v) {
        hoverProgress_.insert(id, std::clamp(from + (to - from) * spring(v.toDouble()), 0.0, 1.2));
        viewport()->update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, id, to] {
        if (to == 0) hoverProgress_.remove(id);
        hoverAnimations_.remove(id);
    });
    hoverAnimations_.insert(id, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CoverGridView::relayout() {
    scheduleDelayedItemsLayout();
    placeHeader();
}

void CoverGridView::resizeEvent(QResizeEvent* event) {
    const GridMetrics next = GridMetrics::forWidth(viewport()->width());
    const bool changed = next.width != metrics_.width;
    metrics_ = next;
    QListView::resizeEvent(event);
    if (changed) scheduleDelayedItemsLayout();
    placeHeader();
    queueSightRefresh();
}

void CoverGridView::updateGeometries() {
    QListView::updateGeometries();
    verticalScrollBar()->setSingleStep(40);
    placeHeader();
    queueSightRefresh();
}

void CoverGridView::doItemsLayout() {
    QListView::doItemsLayout();
    placeHeader();
}

bool CoverGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::LayoutRequest) {
        const int h = games_.headerHeight(metrics_.width);
        if (h != header_->height()) relayout();
    }
    return QListView::eventFilter(watched, event);
}

void CoverGridView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    placeHeader();
    queueSightRefresh();
}

void CoverGridView::placeHeader() {
    if (model_.rowCount() == 0) return;
    QRect r = visualRect(model_.index(0));
    const int h = games_.headerHeight(metrics_.width);
    if (!r.isValid()) r = QRect(0, -verticalOffset(), metrics_.width, h);
    header_->setGeometry(r.left(), r.top(), metrics_.width, h);
}

std::pair<int, int> CoverGridView::rowsInSight() const {
    const int games = int(model_.rows().size());
    if (games == 0) return {1, 0};
    const QRect header = visualRect(model_.index(0));
    const int gridTop = header.bottom() + 1; // viewport coordinates of the first grid row
    const int cell = std::max(1, metrics_.cellHeight());
    const int firstLine = std::max(0, (0 - gridTop) / cell);
    const int lastLine = std::max(0, (viewport()->height() - gridTop) / cell);
    const int first = firstLine * metrics_.columns;
    const int last = std::min(games - 1, (lastLine + 1) * metrics_.columns - 1);
    return {first + 1, last + 1};
}

void CoverGridView::queueSightRefresh() {
    if (sightQueued_) return;
    sightQueued_ = true;
    QMetaObject::invokeMethod(this, &CoverGridView::refreshSight, Qt::QueuedConnection);
}

void CoverGridView::refreshSight() {
    sightQueued_ = false;
    QSet<QUuid> now;
    ArtworkStore& artwork = games_.artwork();
    if (isVisible()) {
        const auto [first, last] = rowsInSight();
        for (int row = first; row <= last; ++row)
            if (const GameEntry* game = model_.game(row)) {
                now.insert(game->id);
                if (!inSight_.contains(game->id)) artwork.loadCover(*game);
            }
    }
    for (const QUuid& id : std::as_const(inSight_))
        if (!now.contains(id)) artwork.cancelCover(id);
    inSight_ = now;
    // The running badges pulse while one is in sight.
    bool running = false;
    for (const QUuid& id : std::as_const(inSight_)) running = running || games_.library().running().contains(id);
    if (running && Motion::enabled() && !pulse_) {
        pulse_ = new QVariantAnimation(this);
        pulse_->setStartValue(0.0);
        pulse_->setEndValue(2 * kRunningPulsePeriod);
        pulse_->setDuration(int(2 * kRunningPulsePeriod * 1000));
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            pulseValue_ = runningPulse(v.toDouble());
            const auto [first, last] = rowsInSight();
            for (int row = first; row <= last; ++row)
                if (const GameEntry* game = model_.game(row); game && games_.library().running().contains(game->id))
                    viewport()->update(tileRect(row).toAlignedRect().adjusted(-30, -30, 30, 30));
        });
        pulse_->start();
    } else if (!running && pulse_) {
        pulse_->stop();
        pulse_->deleteLater();
        pulse_ = nullptr;
        pulseValue_ = 1;
    }
}

void CoverGridView::paintEvent(QPaintEvent* event) { QListView::paintEvent(event); }

QModelIndex CoverGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || model_.kind(current.row()) != GamesGridModel::Kind::game)
        return model_.rows().isEmpty() ? QModelIndex() : model_.index(1);
    QModelIndex next = QListView::moveCursor(action, modifiers);
    if (action == MoveHome) next = model_.index(1);
    if (action == MoveEnd) next = model_.index(int(model_.rows().size()));
    if (!next.isValid() || model_.kind(next.row()) != GamesGridModel::Kind::game) return current;
    return next;
}

void CoverGridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const GameEntry* game = model_.game(currentIndex().row())) {
            games_.openGame(game->id);
            return;
        }
    }
    QListView::keyPressEvent(event);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

int CoverGridView::gameRowAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || model_.kind(index.row()) != GamesGridModel::Kind::game) return -1;
    return tileRect(index.row()).contains(pos) ? index.row() : -1;
}

void CoverGridView::mouseMoveEvent(QMouseEvent* event) {
    const int row = gameRowAt(event->position().toPoint());
    const GameEntry* game = model_.game(row);
    setHoveredGame(game ? std::optional<QUuid>(game->id) : std::nullopt);
    const bool overButton = game && (playButtonRect(tileRect(row)).contains(event->position()) ||
                                     settingsButtonRect(tileRect(row)).contains(event->position()) ||
                                     coverBlockRect(tileRect(row)).contains(event->position()));
    viewport()->setCursor(overButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CoverGridView::leaveEvent(QEvent* event) {
    setHoveredGame(std::nullopt);
    QListView::leaveEvent(event);
}

void CoverGridView::mousePressEvent(QMouseEvent* event) {
    pressedRow_ = gameRowAt(event->position().toPoint());
    if (pressedRow_ >= 0) {
        setCurrentIndex(model_.index(pressedRow_));
        setFocus(Qt::MouseFocusReason);
    } else {
        QListView::mousePressEvent(event);
    }
}

void CoverGridView::mouseReleaseEvent(QMouseEvent* event) {
    const int row = gameRowAt(event->position().toPoint());
    const bool same = row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    if (!same || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const GameEntry* game = model_.game(row);
    if (!game) return;
    const double hover = hoverProgress(game->id);
    switch (coverTileHitAt(tileRect(row), event->position(), hover, hover > 0.5)) {
    case CoverTileHit::play: games_.library().launch(*game); break;
    case CoverTileHit::settings: games_.openSettings(*game); break;
    case CoverTileHit::cover: games_.openGame(game->id); break;
    case CoverTileHit::nothing: break;
    }
}

void CoverGridView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

QMenu* CoverGridView::tileMenu(int row, QWidget* parent) {
    const GameEntry* found = model_.game(row);
    if (!found) return nullptr;
    QPointer<GamesView> view(&games_);
    return coverTileContextMenu(
        *found, games_.library(), games_.artwork(),
        [view](const QUuid& id) {
            if (view) view->openGame(id);
        },
        [view](const GameEntry& game) {
            if (view) view->openSettings(game);
        },
        parent);
}

void CoverGridView::contextMenuEvent(QContextMenuEvent* event) {
    int row = -1;
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = currentIndex().row();
        at = tileRect(row).center().toPoint();
    } else {
        row = gameRowAt(viewport()->mapFrom(this, event->pos()));
        at = viewport()->mapFrom(this, event->pos());
    }
    QMenu* menu = tileMenu(row, this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
    menu->popup(viewport()->mapToGlobal(at));
}

void CoverGridView::dragEnterEvent(QDragEnterEvent* event) {
    if (DropRules::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CoverGridView::dragMoveEvent(QDragMoveEvent* event) {
    if (!DropRules::carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    const GameEntry* game = model_.game(gameRowAt(event->position().toPoint()));
    const std::optional<QUuid> target = game ? std::optional<QUuid>(game->id) : std::nullopt;
    if (target != dropTarget_) setDropTargetGame(target);
    event->acceptProposedAction();
}

void CoverGridView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargetGame(std::nullopt);
    QListView::dragLeaveEvent(event);
}

void CoverGridView::dropEvent(QDropEvent* event) {
    const GameEntry* game = model_.game(gameRowAt(event->position().toPoint()));
    setDropTargetGame(std::nullopt);
    bool accepted = false;
    if (game) {
        const GameEntry target = *game;
        QPointer<ArtworkStore> artwork(&games_.artwork());
        accepted = handleFileDrop(event->mimeData(), this, [artwork, target](const QString& path) {
            if (artwork) artwork->startCoverCrop(path, target);
        });
    } else {
        QPointer<GamesView> view(&games_);
        accepted = handleFileDrop(event->mimeData(), this, [view](const QString& path) {
            if (view) view->importPath(path);
        });
    }
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

bool CoverGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = gameRowAt(help->pos());
        if (const GameEntry* game = model_.game(row)) {
            const QRectF tile = tileRect(row);
            const QPointF lift(0, -CoverTileMetrics::kLift * hoverProgress(game->id));
            QString tip;
            if (playButtonRect(tile).translated(lift).contains(help->pos()))
                tip = localized(QStringLiteral("Play"));
            else if (settingsButtonRect(tile).translated(lift).contains(help->pos()))
                tip = localized(QStringLiteral("Game settings"));
            else if (games_.presence().isMissing(game->path.toString()) && missingMarkRect(tile).contains(help->pos()))
                tip = localized(QStringLiteral("File not found"));
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), tip, viewport());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// =====================================================================================================
// Games view
// =====================================================================================================

GamesView::GamesView(const RootStores& stores, QWidget* parent)
    : GamesView(stores, *new LibraryQueries(*stores.library), *new PathPresence(*stores.library), parent) {
    ownQueries_.reset(queries_);
    presence_->setParent(this);
}

GamesView::GamesView(const RootStores& stores, LibraryQueries& queries, PathPresence& presence, QWidget* parent)
    : QWidget(parent),
      stores_(stores),
      queries_(&queries),
      presence_(&presence),
      sort_(storedGameSort()) {
    setObjectName(QStringLiteral("GamesView"));
    setAccessibleName(localized(QStringLiteral("Games")));
    model_ = new GamesGridModel(*stores.library, this);
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("GamesHeader"));
    buildHeader();
    grid_ = new CoverGridView(*this, *model_, header_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);

    LibraryStore& library = *stores.library;
    connect(&library, &LibraryStore::gamesChanged, this, &GamesView::refresh);
    connect(&library, &LibraryStore::runningChanged, this, [this] {
        grid_->viewport()->update();
        grid_->queueSightRefresh();
    });
    for (auto signal :
         {&LibraryStore::scanningChanged, &LibraryStore::scanReportChanged, &LibraryStore::romFoldersChanged})
        connect(&library, signal, this, &GamesView::refresh);
    connect(stores.appState, &AppState::searchChanged, this, &GamesView::refresh);
    connect(stores.artwork, &ArtworkStore::coversChanged, grid_->viewport(), qOverload<>(&QWidget::update));
    connect(stores.artwork, &ArtworkStore::squareCoversChanged, grid_->viewport(), qOverload<>(&QWidget::update));
    connect(&CoverBlurs::of(*stores.artwork), &CoverBlurs::blurredReady, grid_->viewport(),
            qOverload<>(&QWidget::update));
    connect(presence_, &PathPresence::changed, grid_->viewport(), qOverload<>(&QWidget::update));
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeWindowMenus(); });
    refresh();
}

GamesView::~GamesView() {
    SheetPanel::discardIn(settingsSheet_);
    if (chooser_) chooser_->deleteLater();
}

int GamesView::headerHeight(int width) const {
    QLayout* layout = header_->layout();
    layout->activate();
    // Never below what its rows need at the least (the chips), more where the lines wrap.
    const int least = layout->totalMinimumSize().height();
    return std::max(least, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : least);
}

GridQuery GamesView::query() const { return {consoleFilter_, list_, stores_.appState->search(), sort_}; }

QList<GameEntry> GamesView::visibleGames() { return queries_->visibleGames(query()); }

const QList<Console>& GamesView::offeredConsoles() { return queries_->offeredConsoles(); }

void GamesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Native games installed since the last look join the library.
    library().scanNativeApps();
}

void GamesView::buildHeader() {
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, kTopInset, 0, 0);
    column->setSpacing(kRegionSpacing);

    // 1. Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    auto* title = makeLabel(localized(QStringLiteral("Games")), Fonts::rounded(40, QFont::ExtraBold), textColor());
    title->setAccessibleName(title->text());
    countLabel_ = makeLabel(QString(), Fonts::style(TextStyle::body), Palette::grey());
    searchChip_ = new Pill(QString(), false, 30, [this] { appState().setSearch(QString()); });
    showKeyboardFocus(searchChip_, true);
    addButton_ = new QPushButton;
    PillButtonStyle::apply(addButton_, true);
    setLabel(addButton_, localizedLabel(QStringLiteral("Add games"), QStringLiteral("plus.circle.fill")));
    connect(addButton_, &QPushButton::clicked, this, &GamesView::toggleAddPopover);
    showKeyboardFocus(addButton_, true);
    sortButton_ = new QPushButton;
    PillButtonStyle::apply(sortButton_, false);
    connect(sortButton_, &QPushButton::clicked, this, &GamesView::toggleSortPopover);
    showKeyboardFocus(sortButton_, true);
    titleRow->addWidget(title, 0, Qt::AlignBottom);
    titleRow->addWidget(countLabel_, 0, Qt::AlignBottom);
    titleRow->addWidget(searchChip_, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    titleRow->addWidget(addButton_, 0, Qt::AlignBottom);
    titleRow->addWidget(sortButton_, 0, Qt::AlignBottom);
    column->addLayout(titleRow);

    // 2. Scan line.
    scanRow_ = new QWidget;
    auto* scan = new QHBoxLayout(scanRow_);
    scan->setContentsMargins(0, 0, 0, 0);
    scan->setSpacing(8);
    auto* spinner = new ProgressSpinner(14, scanRow_);
    spinner->setAccessibleName(localized(QStringLiteral("Scanning your ROM folders…")));
    scan->addWidget(spinner);
    scanLabel_ = makeLabel(localized(QStringLiteral("Scanning your ROM folders…")), Fonts::style(TextStyle::body),
                           Palette::grey());
    scan->addWidget(scanLabel_);
    scan->addStretch(1);
    column->addWidget(scanRow_);
    reportLabel_ = makeLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey());
    reportLabel_->setWordWrap(true);
    column->addWidget(reportLabel_);
    // 3. Message line.
    messageLabel_ = makeLabel(QString(), Fonts::style(TextStyle::callout), Palette::amber());
    messageLabel_->setWordWrap(true);
    column->addWidget(messageLabel_);

    // 4. List chips; 5. console chips.
    auto* listRow = new QWidget;
    listChips_ = new QHBoxLayout(listRow);
    listChips_->setContentsMargins(0, 0, 0, 0);
    listChips_->setSpacing(8);
    column->addWidget(listRow);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("ConsoleChips"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setFixedHeight(32 + 8);
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    consoleChips_ = new QHBoxLayout(chips);
    consoleChips_->setContentsMargins(0, 4, 0, 4);
    consoleChips_->setSpacing(8);
    scroller->setWidget(chips);
    consoleChipsArea_ = scroller;
    column->addWidget(scroller);

    // 6. Empty states.
    nothingHere_ =
        makeLabel(localized(QStringLiteral("Nothing here yet.")), Fonts::style(TextStyle::body), Palette::grey());
    nothingHere_->setContentsMargins(0, 30 - kRegionSpacing, 0, 0);
    column->addWidget(nothingHere_);
    emptyLibrary_ = new QWidget;
    emptyLibrary_->setObjectName(QStringLiteral("EmptyLibrary"));
    auto* empty = new QVBoxLayout(emptyLibrary_);
    empty->setContentsMargins(0, 70 - kRegionSpacing, 0, 0);
    empty->setSpacing(14);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolPixmap(QStringLiteral("gamecontroller"), 52, Palette::grey(), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    empty->addWidget(symbol);
    auto* heading =
        makeLabel(localized(QStringLiteral("No games yet")), Fonts::rounded(24, QFont::ExtraBold), textColor());
    heading->setAlignment(Qt::AlignCenter);
    empty->addWidget(heading);
    auto* line =
        makeLabel(localized(QStringLiteral("Pick a console and drop a game, or add your ROM folder: everything "
                                           "inside gets sorted by console.")),
                  Fonts::style(TextStyle::body), Palette::grey());
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    empty->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* addFolder = new QPushButton(localized(QStringLiteral("Add a ROM folder…")));
    PillButtonStyle::apply(addFolder, true);
    addFolder->setAccessibleName(addFolder->text());
    connect(addFolder, &QPushButton::clicked, this, &GamesView::runFolderPanel);
    showKeyboardFocus(addFolder, true);
    auto* seeConsoles = new QPushButton(localized(QStringLiteral("See consoles")));
    PillButtonStyle::apply(seeConsoles, false);
    seeConsoles->setAccessibleName(seeConsoles->text());
    connect(seeConsoles, &QPushButton::clicked, this, [this] { appState().setTab(AppTab::consoles); });
    showKeyboardFocus(seeConsoles, true);
    buttons->addWidget(addFolder);
    buttons->addWidget(seeConsoles);
    buttons->addStretch(1);
    empty->addLayout(buttons);
    column->addWidget(emptyLibrary_);
}

void GamesView::rebuildChips() {
    const ChipCounts& counts = queries_->chipCounts();
    const QString dot = QStringLiteral(" · ");
    // The list chips are made once and relabelled, so a chip keeps the keyboard focus it has.
    if (listPills_.isEmpty()) {
        QList<ListFilter> filters{ListFilter::all(), ListFilter::favorites()};
        for (GameStatus status : allGameStatuses()) filters << ListFilter::withStatus(status);
        for (const ListFilter& filter : filters) {
            auto* chip = new Pill(QString(), false, 38, [this, filter] { chooseList(filter); });
            showKeyboardFocus(chip, true);
            listChips_->addWidget(chip);
            listPills_.append({filter, chip});
        }
        listChips_->addStretch(1);
    }
    for (const auto& [filter, chip] : std::as_const(listPills_)) {
        QString text;
        switch (filter.kind) {
        case ListFilter::Kind::all: text = localized(QStringLiteral("All")); break;
        case ListFilter::Kind::favorites:
            text =
                QStringLiteral("♥ ") + localized(QStringLiteral("Favorites")) + dot + QString::number(counts.favorites);
            break;
        case ListFilter::Kind::status:
            text = localized(rawValue(filter.status)) + dot + QString::number(counts.of(filter.status));
            break;
        }
        if (chip->text() != text) {
            chip->setText(text);
            chip->updateGeometry();
        }
        chip->setAccessibleName(text);
        chip->setSelected(list_ == filter);
    }

    const QList<Console>& offered = queries_->offeredConsoles();
    consoleChipsArea_->setVisible(offered.size() >= 2);
    QStringList ids;
    for (const Console& console : offered) ids << console.id;
    if (offered.size() >= 2 && ids != consolePillIDs_) {
        while (QLayoutItem* item = consoleChips_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        consolePills_.clear();
        const auto consoleChip = [this](const QString& text, const std::optional<QString>& id) {
            auto* chip = new Pill(text, false, 32, [this, id] { clickConsoleChip(id); });
            chip->setAccessibleName(text);
            showKeyboardFocus(chip, true);
            consoleChips_->addWidget(chip);
            consolePills_.append({id, chip});
        };
        consoleChip(localized(QStringLiteral("All consoles")), std::nullopt);
        for (const Console& console : offered) consoleChip(console.name, console.id);
        consoleChips_->addStretch(1);
        consolePillIDs_ = ids;
    }
    for (const auto& [id, chip] : std::as_const(consolePills_)) chip->setSelected(consoleFilter_ == id);
}

void GamesView::refresh() {
    LibraryStore& lib = library();
    const QString search = appState().search();
    countLabel_->setText(format(localized(QStringLiteral("%ld playable")), lib.games().size()));
    searchChip_->setVisible(!search.isEmpty());
    searchChip_->setText(QStringLiteral("\u201C") + search + QStringLiteral("\u201D \u2715"));
    searchChip_->setAccessibleName(searchChip_->text());
    searchChip_->updateGeometry();
    setLabel(sortButton_, LocalizedLabel{format(localized(QStringLiteral("Sort: %@")), label(sort_)),
                                         QStringLiteral("arrow.up.arrow.down")});
    scanRow_->setVisible(lib.scanning());
    reportLabel_->setVisible(!lib.scanning() && lib.scanReport().has_value());
    reportLabel_->setText(lib.scanReport().value_or(QString()));
    messageLabel_->setVisible(addMessage_.has_value());
    messageLabel_->setText(addMessage_.value_or(QString()));
    rebuildChips();
    model_->setRows(queries_->visible(query()));
    // While the library is read at start, its games are not known to be none.
    emptyLibrary_->setVisible(lib.games().isEmpty() && !lib.loading());
    nothingHere_->setVisible(!lib.games().isEmpty() && model_->rows().isEmpty());
    header_->layout()->activate();
    grid_->relayout();
    grid_->viewport()->update();
    Q_EMIT stateChanged();
}

void GamesView::chooseList(const ListFilter& list) {
    list_ = list;
    refresh();
}

void GamesView::clickConsoleChip(const std::optional<QString>& consoleID) {
    if (!consoleID) {
        consoleFilter_.reset();
    } else {
        consoleFilter_ = consoleFilter_ == consoleID ? std::nullopt : consoleID;
        if (const std::optional<Console> console = Console::find(*consoleID)) appState().setGlow(color(console->maker));
    }
    refresh();
}

void GamesView::setSort(GameSort sort) {
    sort_ = sort;
    storeGameSort(sort);
    refresh();
}

void GamesView::toggleAddPopover() {
    if (addPopover_) {
        addPopover_->close();
        return;
    }
    auto* popover = new Popover(addButton_, 320, 6, [this] {
        addPopover_ = nullptr;
        Q_EMIT stateChanged();
    });
    popover->setObjectName(QStringLiteral("AddGamesPopover"));
    QPointer<Popover> guard(popover);
    const auto row = [this, popover, guard](const QString& icon, const QString& title,
                                            const std::optional<QString>& detail, void (GamesView::*action)()) {
        popover->addRow(new PopoverRow(icon, title, detail, false, [this, guard, action] {
            if (guard) guard->close();
            (this->*action)();
        }));
    };
    row(QStringLiteral("doc.badge.plus"), localized(QStringLiteral("Add a game…")),
        localized(QStringLiteral("One game file (or its folder)")), &GamesView::runFilePanel);
    row(QStringLiteral("folder.badge.plus"), localized(QStringLiteral("Add a ROM folder…")),
        localized(QStringLiteral("Everything inside, sorted by console")), &GamesView::runFolderPanel);
    if (!library().romFolders().isEmpty())
        row(QStringLiteral("arrow.clockwise"), localized(QStringLiteral("Rescan ROM folders")), std::nullopt,
            &GamesView::rescan);
    addPopover_ = popover;
    popover->popUp();
    Q_EMIT stateChanged();
}

void GamesView::toggleSortPopover() {
    if (sortPopover_) {
        sortPopover_->close();
        return;
    }
    auto* popover = new Popover(sortButton_, 300, 4, [this] {
        sortPopover_ = nullptr;
        Q_EMIT stateChanged();
    });
    popover->setObjectName(QStringLiteral("SortPopover"));
    QPointer<Popover> guard(popover);
    for (GameSort sort : allGameSorts())
        popover->addRow(new PopoverRow(icon(sort), label(sort), std::nullopt, sort == sort_, [this, guard, sort] {
            setSort(sort);
            if (guard) guard->close();
        }));
    sortPopover_ = popover;
    popover->popUp();
    Q_EMIT stateChanged();
}

void GamesView::runFilePanel() {
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose a game file or a native game app"));
    request.canChooseFiles = true;
    request.canChooseFolders = false;
    request.packagesAsItems = true;
    QPointer<GamesView> self(this);
    OpenPanel::shared().run(request, [self](const std::optional<QString>& path) {
        if (self && path && !path->isEmpty()) self->importPath(*path);
    });
}

void GamesView::runFolderPanel() {
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose a folder holding your games: Quelm sorts them by console"));
    request.canChooseFiles = false;
    request.canChooseFolders = true;
    QPointer<GamesView> self(this);
    OpenPanel::shared().run(request, [self](const std::optional<QString>& path) {
        if (self && path && !path->isEmpty()) self->importPath(*path);
    });
}

void GamesView::rescan() { library().rescan(false); }

void GamesView::importPath(const QString& path) {
    addMessage_.reset();
    refresh();
    importItem(library(), this, path, [this](const ImportResult& result) { handleImport(result); });
}

void GamesView::handleImport(const ImportResult& result) {
    switch (result.kind) {
    case ImportResult::Kind::added: {
        const std::optional<Console> console = Console::find(result.game.consoleID);
        appState().setGlow(console ? color(console->maker) : Palette::blue());
        if (console && console->engine == Engine::emulator) library().setJustAdded(result.game);
        break;
    }
    case ImportResult::Kind::choose: {
        candidates_ = result.consoles;
        pendingFile_ = result.path;
        if (chooser_) {
            // A second question replaces the first: its file is not added.
            chooser_->disconnect(this);
            chooser_->close();
            chooser_->deleteLater();
        }
        auto* box = new QMessageBox(window());
        box->setObjectName(QStringLiteral("ConsoleChooser"));
        box->setIcon(QMessageBox::NoIcon);
        const QString title = localized(QStringLiteral("Which console is this game for?"));
        box->setWindowTitle(title);
        box->setText(title);
        box->setInformativeText(QFileInfo(result.path).fileName());
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::WindowModal);
        QHash<QAbstractButton*, Console> consoleOf;
        for (const Console& console : candidates_) {
            QPushButton* button = box->addButton(QString(console.name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                                 QMessageBox::AcceptRole);
            button->setAccessibleName(console.name);
            consoleOf.insert(button, console);
        }
        QPushButton* cancel = box->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
        box->setEscapeButton(cancel);
        // The dialog's end decides: a console button adds the file, anything else leaves it.
        connect(box, &QMessageBox::finished, this, [this, box, consoleOf] {
            if (chooser_ == box) {
                chooser_ = nullptr;
                const auto chosen = consoleOf.constFind(box->clickedButton());
                if (chosen != consoleOf.constEnd())
                    chooseConsole(*chosen);
                else
                    pendingFile_.reset();
                Q_EMIT stateChanged();
            }
            box->deleteLater();
        });
        chooser_ = box;
        box->open();
        break;
    }
    case ImportResult::Kind::unknown:
        addMessage_ = format(localized(QStringLiteral("“.%@” isn't a game format Quelm knows.")), result.text);
        break;
    case ImportResult::Kind::switchGame: {
        stores_.store->scanGame(result.path);
        const std::optional<GameInfo>& game = stores_.store->game();
        const bool two = game && game->titleID && game->titleID->toUpper().startsWith(QLatin1String("04"));
        if (const std::optional<Console> console = Console::find(two ? u"switch2" : u"switch"))
            appState().openConsole(*console);
        break;
    }
    case ImportResult::Kind::folder: break;
    }
    refresh();
}

void GamesView::chooseConsole(const Console& console) {
    if (pendingFile_) {
        const GameEntry game = addGameFile(library(), *pendingFile_, console);
        appState().setGlow(color(console.maker));
        library().setJustAdded(game);
    }
    pendingFile_.reset();
    Q_EMIT stateChanged();
}

void GamesView::cancelChooser() {
    if (chooser_) chooser_->reject();
    pendingFile_.reset();
    Q_EMIT stateChanged();
}

void GamesView::openSettings(const GameEntry& game) {
    settingsFor_ = game;
    SheetPanel::showIn(
        this, settingsSheet_, gameSettingsSheetContent(game, stores_), [this] { closeSettings(); }, window());
    Q_EMIT stateChanged();
}

void GamesView::closeSettings() {
    settingsFor_.reset();
    settingsSheet_ = nullptr;
    Q_EMIT stateChanged();
}

void GamesView::closeWindowMenus() {
    settingsFor_.reset();
    SheetPanel::discardIn(settingsSheet_);
    pendingFile_.reset();
    if (QMessageBox* box = chooser_) {
        chooser_ = nullptr;
        box->close();
    }
    if (addPopover_) addPopover_->close();
    if (sortPopover_) sortPopover_->close();
    Q_EMIT stateChanged();
}

void GamesView::openGame(const QUuid& id) { appState().openGame(id); }

} // namespace quelm
