/*
 * Shows the profile: header, highlights, then a Screenshots section with its count, a hint, an
 * open-folder button, and either an empty state or a bar of screenshot groups above a grid of one
 * group's shots. refresh recomputes the groups from the screenshot store and the library's games,
 * picks the shown group from selected_, and hands both to the bar and the grid. It runs at
 * construction, when the view is shown, when screenshots or games change, and when the app becomes
 * active. The bar's groupChosen leads to select and then refresh. A grid click opens the viewer
 * sheet, and a delete request goes through a confirmation box to the store. The grid loads
 * thumbnails in the background and keeps scaled copies keyed by size and path.
 */
#include "desktop/views/ProfileView.h"
#include "ui/views/AccessibleItemView.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/ScreenshotStore.h"
#include "media/views/ProfileHeader.h"
#include "media/views/ShotGroupChip.h"
#include "media/views/ShotThumb.h"
#include "platform/FileReveal.h"
#include "platform/NotificationCenter.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"
#include "ui/views/WindowBackdrop.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quelm {

namespace {

QFont dateFont() { return Fonts::style(TextStyle::callout); }
// Rounded up, and used both for the cell height and for the date's text rectangle, so the two
// always agree.
int dateLineHeight() { return int(std::ceil(QFontMetricsF(dateFont()).height())); }

QString dateText(const Screenshot& shot) {
    return abbreviatedDateText(shot.date) + QStringLiteral(", ") + shortTimeText(shot.date);
}

// The non-clickable hint beside the section title.
class HintPill : public QWidget {
public:
    explicit HintPill(QWidget* parent)
        : QWidget(parent),
          text_(localized(QStringLiteral("Share button on the controller: take one"))) {
        setAccessibleName(text_);
        const QFontMetricsF m(font());
        // Width: a 6-point transparent gap, 12 inset, a 14-point icon, 6 gap, the text, then 12
        // trailing; the height is fixed at 28.
        setFixedSize(int(std::ceil(6 + 12 + 14 + 6 + m.horizontalAdvance(text_) + 12)), 28);
    }
    QFont font() const { return Fonts::style(TextStyle::callout, QFont::DemiBold); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The capsule starts 6 points in, leaving that gap before it.
        const QRectF pill = QRectF(rect()).adjusted(6, 0, 0, 0);
        fillCapsule(p, pill, withAlpha(Palette::blue(), 0.18));
        const QColor ink = sRGBColor(0.7, 0.82, 1.0);
        drawSymbol(p, QStringLiteral("camera.fill"), QRectF(pill.left() + 12, 0, 14, height()), 13, ink);
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRectF(pill.left() + 12 + 14 + 6, 0, pill.width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text_);
    }

private:
    QString text_;
};

} // namespace

// ---- ShotGridModel ----------------------------------------------------------------------------------

void ShotGridModel::setShots(const QList<Screenshot>& shots) {
    // An identical list causes no reset, so the grid keeps its current item, and the modelReset
    // handler does not throw away the scaled pictures.
    if (shots == shots_) return;
    beginResetModel();
    shots_ = shots;
    endResetModel();
}

QVariant ShotGridModel::data(const QModelIndex& index, int role) const {
    // A row outside the list answers an empty QVariant.
    if (index.row() < 0 || index.row() >= shots_.size()) return {};
    const Screenshot& shot = shots_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // Display and assistive text are the same: "title · date, time".
    case Qt::AccessibleTextRole: return shot.title + QStringLiteral(" · ") + dateText(shot);
    default: return {};
    }
}

// ---- ShotGridView -----------------------------------------------------------------------------------

class ShotGridDelegate : public AdaptiveGridDelegate {
public:
    explicit ShotGridDelegate(ShotGridView* grid)
        : AdaptiveGridDelegate(grid),
          view_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A row past the end of the list is painted as nothing.
        if (index.row() >= view_->model_.shots().size()) return;
        const Screenshot& shot = view_->model_.shots()[index.row()];
        const QRect item = view_->itemRect(option.rect);
        const QRect picture = view_->pictureRect(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = continuousRoundedRect(picture, 16);
        // The drop shadow is a black copy of the rounded shape, 6 points lower, blurred with a
        // radius of 12, at about 35% opacity, behind the picture.
        paintBlurredShape(*painter, QRectF(picture).translated(0, 6), QColor(0, 0, 0, 89), 12,
                          QStringLiteral("shotCell|%1x%2").arg(picture.width()).arg(picture.height()),
                          [](QPainter& p, const QRectF& r) { p.fillPath(continuousRoundedRect(r, 16), Qt::black); });
        painter->fillPath(shape, QColor(40, 42, 52));
        // Asked for in device pixels: a 320×180 picture on a 2× screen asks for 640×360.
        const QPixmap pixmap = view_->picture(shot, picture.size() * painter->device()->devicePixelRatioF());
        // A null pixmap means the thumbnail is still loading or has failed. A failed one gets the
        // unreadable mark; a loading one gets a still 16-point spinner in the centre.
        if (!pixmap.isNull()) {
            painter->setClipPath(shape);
            painter->drawPixmap(picture, pixmap);
            painter->setClipping(false);
        } else {
            painter->fillPath(shape, withAlpha(Qt::white, 0.05));
            if (view_->unreadable(shot)) {
                ShotThumb::paintUnreadable(*painter, picture);
            } else {
                const QRectF spinner(picture.center().x() - 8, picture.center().y() - 8, 16, 16);
                ProgressSpinner::paint(*painter, spinner, 0, Palette::grey());
            }
        }
        strokeContinuousRoundedRectInside(*painter, picture, 16, QPen(Palette::white10(), 1));
        // The focus ring shows only while the grid itself has focus. It sits 3 points outside the
        // picture, with a radius of 16 + 3 = 19.
        if (option.state & QStyle::State_HasFocus && view_->hasFocus())
            strokeContinuousRoundedRectInside(*painter, QRectF(picture).adjusted(-3, -3, 3, 3), 19,
                                              QPen(Palette::blue(), 2));
        painter->setFont(dateFont());
        painter->setPen(Palette::grey());
        // The date line sits 6 points under the picture; bottom() is inclusive, hence +1.
        painter->drawText(QRect(item.left(), picture.bottom() + 1 + 6, item.width(), dateLineHeight()),
                          Qt::AlignLeft | Qt::AlignVCenter, dateText(shot));
        painter->restore();
    }

private:
    ShotGridView* view_;
};

ShotGridView::ShotGridView(ScreenshotStore& store, QWidget* parent)
    : AdaptiveGridView(kMinColumn, kGap, 200, parent),
      store_(&store),
      model_(this) {
    setObjectName(QStringLiteral("ShotGrid"));
    setAccessibleName(localized(QStringLiteral("Screenshots")));
    setModel(&model_);
    setItemDelegate(new ShotGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    // Cell height is a 16:9 picture plus 6 plus the date line. Example: width 320 gives 180 + 6 +
    // the line height.
    setItemHeightForWidth([](int width) { return int(std::round(width * 9.0 / 16.0)) + 6 + dateLineHeight(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // A new list drops every scaled picture and lays the grid out again for the new row count.
        scaled_.clear();
        layoutGrid();
    });
    // A delete empties the store's cache: the pictures drawn from it go too.
    connect(&store, &ScreenshotStore::allChanged, this, [this] { scaled_.clear(); });
    // For assistive tools a screenshot opens in the viewer, as a click does, and has its menu.
    ItemViewAccess access;
    access.open = [this](const QModelIndex& index) { Q_EMIT shotClicked(index.row()); };
    // A menu asked for by an assistive tool opens at the centre of that shot's picture.
    access.showMenu = [this](const QModelIndex& index) { popUpMenu(index.row(), pictureRect(index.row()).center()); };
    setAccessibleItems(this, std::move(access));
}

QRect ShotGridView::pictureRect(int row) const {
    const QRect item = itemRect(visualRect(model_.index(row)));
    // Centred in the cell, 16:9 across the cell's width.
    const int h = int(std::round(item.width() * 9.0 / 16.0));
    return {item.left(), item.top(), item.width(), h};
}

bool ShotGridView::unreadable(const Screenshot& shot) const {
    // Without a store nothing counts as unreadable.
    return store_ && store_->thumbnails().failed(kMaxPixel, shot.url.toLocalFile());
}

QPixmap ShotGridView::picture(const Screenshot& shot, const QSize& size) {
    const QString path = shot.url.toLocalFile();
    // The size is part of the key, so the same file at two sizes, for example after a resize, has
    // two entries.
    const QString key = QStringLiteral("%1x%2|").arg(size.width()).arg(size.height()) + path;
    if (const auto it = scaled_.constFind(key); it != scaled_.constEnd()) return *it;
    if (!store_) return {};
    if (const std::optional<QImage> image = store_->thumbnails().cached(kMaxPixel, path)) {
        // Scaled to fill, the overflow cut.
        const QImage filled = image->scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A centre crop. Example: a 400×300 image for 320×180 scales by max(0.8, 0.6) = 0.8 to
        // 320×240, then loses (240 − 180) / 2 = 30 rows at the top and 30 at the bottom.
        const QImage cut = filled.copy((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2,
                                       size.width(), size.height());
        QPixmap pixmap = QPixmap::fromImage(cut);
        // With the view's pixel ratio set, drawPixmap fills the logical picture rectangle with the
        // device-pixel image.
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        // Past 200 entries the whole cache is emptied, which keeps it bounded; later paints scale
        // again from the store's thumbnails.
        if (scaled_.size() > 200) scaled_.clear();
        scaled_.insert(key, pixmap);
        return pixmap;
    }
    // A picture that does not decode stays its placeholder: asking again would answer at once and
    // paint again, for ever.
    if (store_->thumbnails().failed(kMaxPixel, path)) return {};
    // pending_ keeps one load per path in flight, however often the cell is painted before it
    // arrives; requested_ counts the loads started.
    if (!pending_.contains(path)) {
        pending_.insert(path);
        ++requested_;
        QPointer<ShotGridView> self(this);
        // The callback ignores the image and only repaints; the next paint finds the thumbnail in
        // the store's cache and scales it. The QPointer stops it from touching a view that has
        // been destroyed.
        store_->thumbnails().load(path, kMaxPixel, this, [self, path](std::optional<QImage>) {
            if (!self) return;
            self->pending_.remove(path);
            self->viewport()->update();
        });
    }
    return {};
}

void ShotGridView::mouseReleaseEvent(QMouseEvent* event) {
    AdaptiveGridView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // The picture and its date line are clickable; the gaps between cells are not.
    if (index.isValid() &&
        pictureRect(index.row()).adjusted(0, 0, 0, 6 + dateLineHeight()).contains(event->position().toPoint()))
        Q_EMIT shotClicked(index.row());
}

void ShotGridView::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Space open the current shot like a click; with no current item the keys go
    // to the grid's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        Q_EMIT shotClicked(currentIndex().row());
        return;
    }
    AdaptiveGridView::keyPressEvent(event);
}

void ShotGridView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu opens at the current picture's centre; from the mouse it opens at
    // the pointer, mapped into the viewport's coordinates that popUpMenu expects. With no item
    // there, the row is -1 and no menu opens.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? pictureRect(currentIndex().row()).center()
                                                                     : viewport()->mapFrom(this, event->pos());
    const QModelIndex index = event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(at);
    popUpMenu(index.row(), at);
}

void ShotGridView::popUpMenu(int row, const QPoint& at) {
    if (row < 0 || row >= model_.shots().size()) return;
    // Copied, so the actions still name this shot after the grid's list is replaced.
    const Screenshot shot = model_.shots()[row];
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed; closing menus across the window closes it too.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* reveal = menu->addAction(localized(QStringLiteral("Show in Finder")));
    connect(reveal, &QAction::triggered, this, [this, shot] { Q_EMIT revealRequested(shot); });
    menu->addSeparator();
    QAction* trash = menu->addAction(localized(QStringLiteral("Move to Trash")));
    trash->setIcon(QIcon(symbolPixmap(QStringLiteral("trash"), 14, Palette::red(), devicePixelRatioF())));
    connect(trash, &QAction::triggered, this, [this, shot] { Q_EMIT deleteRequested(shot); });
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
    menu->popup(viewport()->mapToGlobal(at));
}

// ---- OverflowButton ---------------------------------------------------------------------------------

namespace {
QFont overflowFont() { return Fonts::system(14, QFont::Bold); }
constexpr int kOverflowHeight = 64;
} // namespace

OverflowButton::OverflowButton(QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("overflow"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFixedHeight(kOverflowHeight);
}

int OverflowButton::idealWidth(const QString& text) {
    // The same parts as paintEvent: 16 inset, 16 icon, 8 gap, the text, 8 gap, an 11-point
    // chevron, 16 trailing.
    return int(std::ceil(16 + 16 + 8 + QFontMetricsF(overflowFont()).horizontalAdvance(text) + 8 + 11 + 16));
}

void OverflowButton::setLabelText(const QString& text, bool highlighted) {
    setText(text);
    setAccessibleName(text);
    highlighted_ = highlighted;
    // The button's width follows each new label.
    setFixedWidth(idealWidth(text));
    update();
}

QSize OverflowButton::sizeHint() const { return {idealWidth(text()), kOverflowHeight}; }

void OverflowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Highlighted: solid white with dark ink. Otherwise white at 5%, or 10% under the pointer.
    p.fillPath(continuousRoundedRect(r, 14),
               highlighted_ ? QColor(Qt::white) : withAlpha(Qt::white, underMouse() ? 0.1 : 0.05));
    const QColor ink = highlighted_ ? Palette::nearBlack() : Palette::nearWhite();
    double x = 16;
    drawSymbol(p, QStringLiteral("square.grid.2x2.fill"), QRectF(x, 0, 16, r.height()), 14, ink);
    x += 16 + 8;
    p.setFont(overflowFont());
    p.setPen(ink);
    const double textWidth = QFontMetricsF(overflowFont()).horizontalAdvance(text());
    p.drawText(QRectF(x, 0, textWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth + 8;
    drawSymbol(p, QStringLiteral("chevron.down"), QRectF(x, 0, 11, r.height()), 11, ink);
    if (hasFocus()) strokeContinuousRoundedRectInside(p, r, 14, QPen(Palette::blue(), 2));
}

// ---- ShotGroupBar -----------------------------------------------------------------------------------

ShotGroupBar::ShotGroupBar(ScreenshotStore& store, ArtworkStore& artwork, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      artwork_(&artwork) {
    setObjectName(QStringLiteral("ShotGroupBar"));
    // The layout may give the bar any width; arrange then decides how many chips fit in it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(kOverflowHeight);
    overflow_ = new OverflowButton(this);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ShotGroupBar.overflowMenu"));
    overflow_->setMenu(menu_);
    // No menu indicator: the label carries its own chevron.
    overflow_->setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0; }"));
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { menu_->close(); });
}

// The preferred width is that of the chips now shown, plus the overflow button when some groups
// are not chipped.
QSize ShotGroupBar::sizeHint() const { return {idealWidth(chipped_), kOverflowHeight}; }
QSize ShotGroupBar::minimumSizeHint() const { return {0, kOverflowHeight}; }

void ShotGroupBar::setGroups(const QList<ScreenshotGroup>& groups, std::optional<int> shown) {
    groups_ = groups;
    shown_ = shown;
    // The old chips are deleted later, not at once: this may run from a chip's own click handler.
    for (ShotGroupChip* chip : std::as_const(chips_)) chip->deleteLater();
    chips_.clear();
    // Chips for the groups that may get one (the largest limit).
    const int most = std::min<int>(int(groups.size()), kChipLimits[0]);
    for (int i = 0; i < most; ++i) {
        const QString id = groups[i].id;
        auto* chip = new ShotGroupChip(
            groups[i], shown == i, [this, id] { Q_EMIT groupChosen(id); }, *store_, *artwork_, this);
        chip->setFocusPolicy(Qt::StrongFocus);
        chips_ << chip;
    }
    arrange();
}

int ShotGroupBar::idealWidth(int chips) const {
    int width = 0;
    // Chips are 12 points apart. Example: chips 100 and 120 wide with 3 groups and chips = 2 give
    // 100 + 12 + 120 + 12 + the overflow button's width.
    for (int i = 0; i < chips && i < chips_.size(); ++i) width += chips_[i]->sizeHint().width() + (i > 0 ? 12 : 0);
    if (chips < groups_.size())
        width += (chips > 0 ? 12 : 0) + OverflowButton::idealWidth(overflowLabel(groups_, chips, shown_));
    return width;
}

QList<ShotGroupChip*> ShotGroupBar::visibleChips() const {
    QList<ShotGroupChip*> out;
    for (ShotGroupChip* chip : chips_)
        if (!chip->isHidden()) out << chip;
    return out;
}

void ShotGroupBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ShotGroupBar::arrange() {
    const int count = int(groups_.size());
    // chippedGroupCount receives the group count, the bar's width, and idealWidth for any number
    // of chips.
    chipped_ = chippedGroupCount(count, width(), [this](int chips) { return idealWidth(chips); });
    int x = 0;
    for (int i = 0; i < chips_.size(); ++i) {
        ShotGroupChip* chip = chips_[i];
        // Chips beyond chipped_ are hidden but kept, so a wider bar can show them again without
        // rebuilding.
        const bool on = i < chipped_;
        chip->setVisible(on);
        if (!on) continue;
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        x += size.width() + 12;
    }
    const bool menu = chipped_ < count;
    overflow_->setVisible(menu);
    // The menu is emptied on every arrange and refilled with exactly the groups that have no chip.
    menu_->clear();
    if (!menu) return;
    overflow_->setLabelText(overflowLabel(groups_, chipped_, shown_), shownInOverflow(count, chipped_, shown_));
    overflow_->move(x, 0);
    for (int i = chipped_; i < count; ++i) {
        const ScreenshotGroup& group = groups_[i];
        // A literal '&' is doubled, so QMenu does not read it as a shortcut marker.
        QAction* entry = menu_->addAction(overflowEntryText(group).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The shown group's entry gets a check mark; every other entry gets a photo symbol.
        entry->setIcon(QIcon(symbolPixmap(shown_ == i ? QStringLiteral("checkmark") : QStringLiteral("photo"), 14,
                                          Palette::nearWhite(), devicePixelRatioF())));
        const QString id = group.id;
        connect(entry, &QAction::triggered, this, [this, id] { Q_EMIT groupChosen(id); });
    }
}

// ---- ProfileView ------------------------------------------------------------------------------------

ProfileView::ProfileView(const RootStores& stores, QWidget* parent)
    : QScrollArea(parent),
      stores_(stores) {
    // Without the app object's screenshots (a window made for a test), an empty list of its own.
    if (!stores_.screenshots) {
        // Owned by the view; the column's views are deleted before it in the destructor.
        ownShots_ = std::make_unique<ScreenshotStore>();
        stores_.screenshots = ownShots_.get();
    }
    setObjectName(QStringLiteral("ProfileView"));
    setAccessibleName(localized(QStringLiteral("Profile")));
    setUpScrollArea(*this, Qt::ScrollBarAlwaysOn);
    // Each wheel or arrow step scrolls 40 points.
    verticalScrollBar()->setSingleStep(40);
    WindowBackdrop::paintBehind(*this, stores.backdrop);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("profileColumn"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(kSideInset, 24, kSideInset, 48);
    column_->setSpacing(28);

    header_ = new ProfileHeader(false, *stores_.library, *stores_.screenshots, content);
    column_->addWidget(header_);
    auto* highlights = new ProfileHighlights(*stores_.library, *stores_.artwork, content);
    highlights->setObjectName(QStringLiteral("ProfileView.highlights"));
    column_->addWidget(highlights);

    auto* section = new QHBoxLayout;
    section->setSpacing(12);
    // The title and the count share a baseline; the hint and the button are centred vertically
    // instead.
    section->addWidget(plainLabel(localized(QStringLiteral("Screenshots")), Fonts::rounded(28, QFont::Black),
                                  Palette::nearWhite(), false, content),
                       0, Qt::AlignBaseline);
    count_ = plainLabel(QString(), Fonts::style(TextStyle::body), Palette::grey(), false, content);
    count_->setObjectName(QStringLiteral("count"));
    section->addWidget(count_, 0, Qt::AlignBaseline);
    section->addWidget(new HintPill(content), 0, Qt::AlignVCenter);
    section->addStretch(1);
    openFolder_ = new QPushButton(content);
    openFolder_->setObjectName(QStringLiteral("openFolder"));
    setLabel(openFolder_, localizedLabel(QStringLiteral("Open the folder"), QStringLiteral("folder")));
    PillButtonStyle::apply(openFolder_, false);
    connect(openFolder_, &QPushButton::clicked, this, [] {
        const QString folder = ScreenshotStore::folder();
        // Opens the folder only when it exists; refresh also disables the button while it does
        // not.
        if (QFileInfo(folder).isDir()) FileReveal::shared().openFolder(folder);
    });
    section->addWidget(openFolder_, 0, Qt::AlignVCenter);
    column_->addLayout(section);

    empty_ = new ScreenshotsEmpty(false, content);
    column_->addWidget(empty_);
    bar_ = new ShotGroupBar(*stores_.screenshots, *stores_.artwork, content);
    column_->addWidget(bar_);
    grid_ = new ShotGridView(*stores_.screenshots, content);
    column_->addWidget(grid_);
    column_->addStretch(1);
    WindowBackdrop::setContent(*this, content);

    connect(bar_, &ShotGroupBar::groupChosen, this, &ProfileView::select);
    connect(grid_, &ShotGridView::shotClicked, this, &ProfileView::openViewer);
    connect(grid_, &ShotGridView::revealRequested, this,
            [](const Screenshot& shot) { FileReveal::shared().reveal(shot.url.toLocalFile()); });
    connect(grid_, &ShotGridView::deleteRequested, this, &ProfileView::askToDelete);
    // A new or deleted screenshot and a change of games, which can rename or regroup shots, both
    // redraw the page.
    connect(stores_.screenshots, &ScreenshotStore::allChanged, this, &ProfileView::refresh);
    connect(stores_.library, &LibraryStore::gamesChanged, this, &ProfileView::refresh);
    NotificationCenter::defaultCenter().observe(appDidBecomeActiveName(), this, [this] {
        // Screenshots taken while the program was in the background appear on return.
        if (stores_.screenshots) stores_.screenshots->reload();
        refresh();
    });
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeWindowMenus(); });
    refresh();
}

ProfileView::~ProfileView() {
    // An open viewer sheet and a pending confirmation are discarded before the view's children go.
    SheetPanel::discardIn(viewerSheet_);
    if (confirmation_) confirmation_->deleteLater();
    // The column's views go before a screenshot store of the view's own.
    delete takeWidget();
}

std::optional<int> ProfileView::shownGroup() const { return shownGroupIndex(groups_, selected_); }

void ProfileView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Spontaneous show events, such as a window coming back from minimised, are skipped; only
    // showing the page itself reloads, sets the purple glow and refreshes.
    if (event->spontaneous()) return;
    if (stores_.screenshots) stores_.screenshots->reload();
    if (stores_.appState) stores_.appState->setGlow(Palette::purple());
    refresh();
}

void ProfileView::refresh() {
    if (!stores_.screenshots || !stores_.library) return;
    // Groups are recomputed from the store's shots and the library's current games on every
    // refresh.
    groups_ = stores_.screenshots->groups(stores_.library->games());
    count_->setText(screenshotCountText(stores_.screenshots->all().size()));
    openFolder_->setEnabled(QFileInfo(ScreenshotStore::folder()).isDir());
    const bool none = groups_.isEmpty();
    empty_->setVisible(none);
    bar_->setVisible(!none);
    grid_->setVisible(!none);
    // The chosen group is kept as an id and mapped to an index on each refresh; with no match the
    // grid gets an empty list.
    const std::optional<int> shown = shownGroup();
    bar_->setGroups(groups_, shown);
    const std::optional<QString> shownID = shown ? std::optional<QString>(groups_[*shown].id) : std::nullopt;
    grid_->shots().setShots(shown ? groups_[*shown].shots : QList<Screenshot>{});
    // gridGroup_ keeps the id of the group the grid shows. The fade runs only when switching
    // between two groups while visible, not on the first fill and not when the grid empties.
    if (shownID != gridGroup_) {
        // A change of the group shown replaces the grid with a cross-fade.
        if (gridGroup_ && shownID && isVisible()) Motion::fadeIn(grid_, 0.2);
        gridGroup_ = shownID;
    }
    // Laid out again even when setShots skipped its reset because the list was unchanged.
    grid_->layoutGrid();
}

void ProfileView::select(const QString& groupID) {
    // Only the id is kept; refresh finds its current index.
    selected_ = groupID;
    refresh();
}

void ProfileView::openViewer(int index) {
    const std::optional<int> shown = shownGroup();
    if (!shown || !stores_.screenshots) return;
    ShotViewerRequest request;
    // The viewer gets a copy of the shown group's shots, and the grid row as its starting index.
    request.shots = groups_[*shown].shots;
    request.index = index;
    viewer_ = request;
    // Closing the sheet by any means clears viewer_.
    SheetPanel::showIn(
        this, viewerSheet_, new ShotViewer(request, *stores_.screenshots), [this] { viewer_.reset(); }, window());
}

void ProfileView::closeViewer() {
    viewer_.reset();
    SheetPanel::discardIn(viewerSheet_);
}

void ProfileView::askToDelete(const Screenshot& shot) {
    // An earlier confirmation box is replaced; its deletion is deferred.
    toDelete_ = shot;
    if (confirmation_) confirmation_->deleteLater();
    QPointer<ProfileView> self(this);
    // Confirming deletes the shot; cancelling only forgets it. The QPointer stops the answer from
    // reaching a view that has been destroyed.
    QMessageBox* box = deleteShotAlert(this, [self](bool confirmed) {
        if (!self) return;
        if (confirmed)
            self->confirmDelete();
        else
            self->toDelete_.reset();
    });
    // A box destroyed without an answer also forgets the shot.
    connect(box, &QObject::destroyed, this, [self] {
        if (self) self->toDelete_.reset();
    });
    confirmation_ = box;
    box->open();
}

void ProfileView::confirmDelete() {
    // The result is ignored; a successful delete reaches the page through the store's allChanged
    // and refresh.
    if (toDelete_ && stores_.screenshots) stores_.screenshots->deleteShot(toDelete_->url, this, [](bool) {});
    toDelete_.reset();
    if (confirmation_) confirmation_->close();
}

void ProfileView::closeWindowMenus() {
    // Closing menus across the window also closes the viewer and a pending delete confirmation,
    // forgetting the shot.
    closeViewer();
    toDelete_.reset();
    if (confirmation_) {
        QMessageBox* box = confirmation_;
        confirmation_ = nullptr;
        box->close();
    }
}

} // namespace quelm
