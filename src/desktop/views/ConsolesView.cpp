/*
 * The Consoles tab, in two modes chosen by the app state's selected console: a grid page of
 * console tiles and a page for one console. The grid page filters the catalogue by era, search
 * text and the "With my games" setting, groups the result by release date or maker, and builds one
 * ConsoleGridView per section; each grid owns its model and paints its tiles through
 * ConsoleTileDelegate and paintConsoleTile, with a hover progress animated per row. Choosing a
 * console, from a tile, the navigation buttons or Return in the search field, only sets the app
 * state; its selectedConsoleChanged signal brings back showMode, which swaps the pages and
 * rebuilds the one shown. Library changes rebuild the grid only while it is on screen.
 */
#include "desktop/views/ConsolesView.h"
#include "ui/views/AccessibleItemView.h"

#include "desktop/views/ConsoleDetail.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/views/ConsoleArtwork.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"
#include "ui/views/Underlay.h"
#include "ui/views/WindowBackdrop.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

namespace {

// Margins of the tab's content column; the left one is reduced in the constructor by the artwork
// glow's reach, and the pages add that reach back.
constexpr int kSideInset = 48;
constexpr int kTopInset = 24;
constexpr int kBottomInset = 48;
// Fade-in length, in seconds, for a changed list of consoles or a newly built console page.
constexpr double kSelectSeconds = 0.2;
// Hover progress animation length in seconds; setHovered turns it into 150 ms.
constexpr double kHoverSeconds = 0.15;

// Linear blend of every channel, alpha included: t = 0 gives a and t = 1 gives b; e.g. opaque
// black and transparent white at t = 0.5 give mid grey at half alpha. t is not clamped.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A faint rounded plate (the search field's, with its edge; the grouping control's, without).
class Plate : public QWidget {
public:
    // The radius rounds the plate's corners; the edge flag adds an inner hairline.
    Plate(double radius, bool edge, QWidget* parent)
        : QWidget(parent),
          radius_(radius),
          edge_(edge) {}

protected:
    // White at 7% alpha over whatever lies behind, with a 12% alpha line inside the border when
    // the edge is on.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(continuousRoundedRect(r, radius_), QColor::fromRgbF(1, 1, 1, 0.07f));
        if (edge_) strokeContinuousRoundedRectInside(p, r, radius_, QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    }

private:
    double radius_;
    bool edge_;
};

// A segment of the grouping control: an icon, checked when its grouping is on.
class GroupingSegment : public QPushButton {
public:
    // Checkable so the grouping code can mark which segment matches the stored setting; the tip
    // serves as both tool tip and accessible name, since the segment shows only an icon.
    GroupingSegment(const QString& symbol, const QString& tip, QWidget* parent)
        : QPushButton(parent),
          symbol_(symbol) {
        setCheckable(true);
        setToolTip(tip);
        setAccessibleName(tip);
        setAccessibleRole(this, QAccessible::RadioButton); // one order of two
        setCursor(Qt::PointingHandCursor);
        setFixedSize(34, 26);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The drawing is inset 2 px inside the 34 by 26 button; the checked fill and the focus ring
    // share the same rounded rectangle, and the icon is near white only when checked.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) p.fillPath(continuousRoundedRect(r, 6), QColor::fromRgbF(1, 1, 1, 0.18f));
        if (hasFocus()) strokeContinuousRoundedRectInside(p, r, 6, QPen(Palette::blue(), 1.5));
        drawSymbol(p, symbol_, QRectF(rect()), 14, isChecked() ? Palette::nearWhite() : Palette::grey());
    }

private:
    QString symbol_;
};

} // namespace

// =====================================================================================================
// Tiles
// =====================================================================================================

ConsoleGridModel::ConsoleGridModel(QList<ConsoleTileData> tiles, QObject* parent)
    : QAbstractListModel(parent),
      tiles_(std::move(tiles)) {}

// A flat list: a valid parent has no children, so tree-aware callers see only top-level rows.
int ConsoleGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tiles_.size()); }

// Rows past the tile list answer nothing; the accessible description joins caption, badge text
// and, from one game on, the count, e.g. caption "X", badge "Y" and 3 games give "X · Y · 3".
QVariant ConsoleGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= tiles_.size()) return {};
    const ConsoleTileData& tile = tiles_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return tile.console.shownName();
    case Qt::AccessibleDescriptionRole: {
        QString text = consoleCaption(tile.console) + QStringLiteral(" · ") + tile.badge.text;
        if (tile.count > 0) text += QStringLiteral(" · ") + QString::number(tile.count);
        return text;
    }
    case Qt::ToolTipRole: return tile.console.shownName();
    default: return {};
    }
}

// Draws one tile in its grid cell; hover runs from 0 at rest to 1 under the pointer and scales the
// lift, shadow and border. The cell keeps kLiftSpace free at its top, and the tile moves up by
// kLift times hover into that space, so at full hover it rises without leaving its cell.
void paintConsoleTile(QPainter& painter, const QRectF& cell, const ConsoleTileData& data, const QImage& artwork,
                      double hover, bool focused) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Consoles without an engine are drawn whole at 55% opacity; the restore at the end undoes it.
    if (data.console.engine == Engine::unavailable) painter.setOpacity(0.55);
    const QColor maker = color(data.console.maker);
    const QRectF tile =
        cell.adjusted(0, ConsoleTileMetrics::kLiftSpace, 0, 0).translated(0, -ConsoleTileMetrics::kLift * hover);

    // Shadow: black at rest, the maker's colour under the pointer.
    const QColor shadow = mix(QColor::fromRgbF(0, 0, 0, 0.25f), translucent(maker, 0.45), hover);
    // Both grow with hover: at 0 the radius is 8 and the offset 4, at 0.5 they are 14 and 7, at 1
    // they are 20 and 10; the blur gets half the radius.
    const double radius = 8 + 12 * hover;
    const double offset = 4 + 6 * hover;
    paintBlurredShape(painter, tile.translated(0, offset), shadow, radius / 2, QStringLiteral("console-tile"),
                      [](QPainter& p, const QRectF& r) {
                          p.fillPath(continuousRoundedRect(r, ConsoleTileMetrics::kCorner), Qt::black);
                      });

    // A near-black base under the faint white fill, so the tile stays opaque whatever the
    // backdrop; the artwork is then clipped to the same rounded shape and fills only its top
    // kArtworkHeight.
    const QPainterPath shape = continuousRoundedRect(tile, ConsoleTileMetrics::kCorner);
    painter.fillPath(shape, QColor::fromRgbF(0.027f, 0.031f, 0.051f));
    painter.fillPath(shape, Palette::white05());
    painter.save();
    painter.setClipPath(shape);
    ConsoleArtwork::paint(painter, QRectF(tile.left(), tile.top(), tile.width(), ConsoleTileMetrics::kArtworkHeight),
                          data.console, 0, artwork);
    // Drops the clip so the texts, badge and border below are not cut to the tile.
    painter.restore();

    // Texts.
    const double x = tile.left() + 14;
    // The texts keep 14 px of padding on each side of the tile.
    const double w = tile.width() - 28;
    double y = tile.top() + ConsoleTileMetrics::kArtworkHeight + 14;
    QFont nameFont = Fonts::system(15, QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(Palette::nearWhite());
    QFontMetricsF nm(nameFont);
    painter.drawText(QRectF(x, y, w, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nm.elidedText(data.console.shownName(), Qt::ElideRight, w));
    // Each line moves y down by its font height plus a gap; the badge row gets 2 px more.
    y += nm.height() + 6;
    const QFont caption = Fonts::style(TextStyle::caption);
    QFontMetricsF cm(caption);
    painter.setFont(caption);
    painter.setPen(Palette::grey());
    painter.drawText(QRectF(x, y, w, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     cm.elidedText(consoleCaption(data.console), Qt::ElideRight, w));
    y += cm.height() + 6 + 2;

    // Engine badge: a dot and the text on a faint capsule.
    const QFont badgeFont = Fonts::system(11, QFont::DemiBold);
    QFontMetricsF bm(badgeFont);
    // Left padding 8, dot 7, gap 5, text, right padding 8, capped at the text width; e.g. text 40
    // px wide gives a 68 px badge.
    const double badgeWidth = std::min(w, 8 + 7 + 5 + bm.horizontalAdvance(data.badge.text) + 8);
    const QRectF badge(x, y, badgeWidth, 22);
    fillCapsule(painter, badge, translucent(data.badge.color, 0.15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(data.badge.color);
    // The 7 px dot sits 8 px in, centred on the badge's height.
    painter.drawEllipse(QRectF(badge.left() + 8, badge.center().y() - 3.5, 7, 7));
    painter.setFont(badgeFont);
    painter.setPen(data.badge.color);
    // The text starts 20 px in (padding, dot and gap) and keeps 8 px on the right, hence width
    // minus 28; longer text is elided.
    painter.drawText(QRectF(badge.left() + 20, badge.top(), badge.width() - 28, badge.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     bm.elidedText(data.badge.text, Qt::ElideRight, badge.width() - 28));

    // Game count chip, from one game on.
    if (data.count > 0) {
        const QFont countFont = Fonts::system(11, QFont::Bold);
        QFontMetricsF km(countFont);
        const QString count = QString::number(data.count);
        // Padding 8, icon 13, gap 4, digits, padding 8; e.g. digits 14 px wide give a 47 px chip,
        // right-aligned at the text column's end on the badge's row.
        const double chipWidth = 8 + 13 + 4 + km.horizontalAdvance(count) + 8;
        const QRectF chip(x + w - chipWidth, y, chipWidth, 22);
        fillCapsule(painter, chip, Palette::white10());
        drawSymbol(painter, QStringLiteral("gamecontroller.fill"), QRectF(chip.left() + 8, chip.top(), 13, 22), 11,
                   Palette::nearWhite());
        painter.setFont(countFont);
        painter.setPen(Palette::nearWhite());
        // The digits start 25 px into the chip, after padding, icon and gap.
        painter.drawText(QRectF(chip.left() + 25, chip.top(), km.horizontalAdvance(count) + 1, 22),
                         Qt::AlignLeft | Qt::AlignVCenter, count);
    }

    // Border: the maker's colour under the pointer, else faint; the keyboard's focus in blue.
    const QColor border = hover > 0 ? mix(Palette::white10(), translucent(maker, 0.9), hover) : Palette::white10();
    strokeContinuousRoundedRectInside(painter, tile, ConsoleTileMetrics::kCorner, QPen(border, 1 + hover));
    // The focus ring sits 3 px outside the tile, its corner grown by 3 to stay concentric.
    if (focused)
        strokeContinuousRoundedRectInside(painter, tile.adjusted(-3, -3, 3, 3), ConsoleTileMetrics::kCorner + 3,
                                          QPen(Palette::blue(), 2));
    // Restores the painter, ending the reduced opacity set for unavailable consoles.
    painter.restore();
}

namespace {

// Paints from the grid model's tile list directly, not from the index's data, and asks the view
// for its hover progress, focus and artwork.
class ConsoleTileDelegate : public AdaptiveGridDelegate {
public:
    explicit ConsoleTileDelegate(ConsoleGridView* grid)
        : AdaptiveGridDelegate(grid),
          view_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QList<ConsoleTileData>& tiles = view_->gridModel()->tiles();
        // Rows past the tile list are left unpainted.
        if (index.row() >= tiles.size()) return;
        const ConsoleTileData& data = tiles[index.row()];
        // The ring shows only for the current index while the grid itself holds keyboard focus.
        const bool focused = view_->hasFocus() && view_->currentIndex() == index;
        paintConsoleTile(*painter, QRectF(view_->itemRect(option.rect)), data, view_->artworkOf(data.console),
                         view_->hoverProgress(index.row()), focused);
    }

private:
    ConsoleGridView* view_;
};

} // namespace

// Rows are the tile height plus the lift space, so a hovered tile rises inside its own cell.
ConsoleGridView::ConsoleGridView(ConsoleGridModel* model, ArtworkStore* artwork,
                                 std::function<void(const Console&)> open, QWidget* parent)
    : AdaptiveGridView(ConsoleTileMetrics::kMinColumn, ConsoleTileMetrics::kGap,
                       ConsoleTileMetrics::kTileHeight + ConsoleTileMetrics::kLiftSpace, parent),
      model_(model),
      artwork_(artwork),
      open_(std::move(open)) {
    setObjectName(QStringLiteral("ConsoleGrid"));
    // The view takes ownership of the model, so the model goes with the grid when rebuildGrid
    // discards it.
    model_->setParent(this);
    setModel(model_);
    setItemDelegate(new ConsoleTileDelegate(this));
    // No selection: the current index alone marks the keyboard's tile, and opening is done by
    // click, Return or the access callbacks.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized(QStringLiteral("Consoles")));
    // Any change to the console images repaints the grid, so tiles fill in as their pictures
    // arrive.
    if (artwork_) connect(artwork_, &ArtworkStore::consoleImagesChanged, viewport(), qOverload<>(&QWidget::update));
    // For assistive tools a console opens its page, as a click does, and has its logo's menu.
    ItemViewAccess access;
    // Assistive tools reach the same paths as the pointer: open goes through open(row), and the
    // menu is placed at the tile's centre.
    access.open = [this](const QModelIndex& index) { this->open(index.row()); };
    access.showMenu = [this](const QModelIndex& index) { popUpMenu(index.row(), visualRect(index).center()); };
    setAccessibleItems(this, std::move(access));
}

// An empty image when there is no artwork store or no picture for this console yet.
QImage ConsoleGridView::artworkOf(const Console& console) const {
    return artwork_ ? artwork_->consoleImages().value(console.id) : QImage();
}

// Every tile's image is requested each time the grid is shown.
void ConsoleGridView::showEvent(QShowEvent* event) {
    AdaptiveGridView::showEvent(event);
    // Every tile of a section is small and few: their pictures are asked for as the grid comes on screen.
    if (artwork_)
        for (const ConsoleTileData& tile : model_->tiles()) artwork_->loadConsoleImage(tile.console);
}

// Gaining focus with no current tile makes the first one current, so Return, the Menu key and
// arrows have a target.
void ConsoleGridView::focusInEvent(QFocusEvent* event) {
    AdaptiveGridView::focusInEvent(event);
    if (!currentIndex().isValid() && model_->rowCount() > 0) setCurrentIndex(model_->index(0));
}

// A point in a cell's gap or lift space, outside the tile itself, counts as no tile.
int ConsoleGridView::rowAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return -1;
    return itemRect(visualRect(index)).contains(pos) ? index.row() : -1;
}

// Eases the previous row's progress to 0 and the new row's to 1; each animation starts from the
// row's current value, so leaving a tile at 0.6 animates 0.6 to 0 over 150 ms rather than jumping.
void ConsoleGridView::setHovered(std::optional<int> row) {
    if (hovered_ == row) return;
    const std::optional<int> before = hovered_;
    hovered_ = row;
    const auto animateTo = [this](int r, double to) {
        // A row still animating is stopped first so two animations never write its progress at
        // once.
        if (QVariantAnimation* running = animations_.value(r)) running->stop();
        // With motion off the value is set at once and the grid repainted.
        if (!Motion::enabled()) {
            hover_[r] = to;
            viewport()->update();
            return;
        }
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(hover_.value(r, 0));
        animation->setEndValue(to);
        animation->setDuration(int(kHoverSeconds * 1000));
        animation->setEasingCurve(Motion::easeOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this, r](const QVariant& v) {
            hover_[r] = v.toDouble();
            viewport()->update();
        });
        animations_[r] = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    if (before) animateTo(*before, 0);
    if (row) animateTo(*row, 1);
}

// Out-of-range rows and a grid without an open callback do nothing.
void ConsoleGridView::open(int row) {
    if (row < 0 || row >= model_->tiles().size() || !open_) return;
    open_(model_->tiles()[row].console);
}

// Return or Enter opens the current tile; every other key goes to the base view, then the grid
// repaints so the focus ring follows a moved current index.
void ConsoleGridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid()) {
            open(currentIndex().row());
            return;
        }
    }
    AdaptiveGridView::keyPressEvent(event);
    viewport()->update();
}

// Hover and the pointing-hand cursor follow the tile under the pointer; gaps count as none.
void ConsoleGridView::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    setHovered(row >= 0 ? std::optional<int>(row) : std::nullopt);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Leaving the grid clears the hover, easing the last tile back down.
void ConsoleGridView::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    AdaptiveGridView::leaveEvent(event);
}

// Only a left release over a tile opens it; anything else goes to the base view.
void ConsoleGridView::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton) {
        open(row);
        return;
    }
    AdaptiveGridView::mouseReleaseEvent(event);
}

// From the keyboard the current tile's menu opens at its centre; from the pointer, the tile under
// it, with the event's point mapped from the view into the viewport. Without a current tile the
// row is -1 and nothing opens.
void ConsoleGridView::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const int row = keyboard ? currentIndex().row() : rowAt(viewport()->mapFrom(this, event->pos()));
    if (row < 0 || row >= model_->tiles().size()) return;
    popUpMenu(row, keyboard ? visualRect(model_->index(row)).center() : viewport()->mapFromGlobal(event->globalPos()));
}

// The menu deletes itself when closed; the point is in viewport coordinates and is mapped to the
// screen here.
void ConsoleGridView::popUpMenu(int row, const QPoint& at) {
    if (row < 0 || row >= model_->tiles().size()) return;
    QMenu* menu = ConsoleArtwork::logoMenu(model_->tiles()[row].console, artwork_, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(viewport()->mapToGlobal(at));
}

// =====================================================================================================
// The tab
// =====================================================================================================

ConsolesView::ConsolesView(const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      stores_(stores) {
    // The object name and accessible name identify the tab; the scroll area is given the same
    // accessible name.
    setObjectName(QStringLiteral("ConsolesView"));
    setAccessibleName(localized(QStringLiteral("Consoles")));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setAccessibleName(localized(QStringLiteral("Consoles")));
    setUpScrollArea(*scroll_);
    WindowBackdrop::paintBehind(*scroll_, stores.backdrop);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The console page reaches into the left inset by its artwork's glow, which is drawn there whole; its
    // own content lines up with the grid's.
    const int glowSide = ConsolePageMetrics::artworkShadowSide();
    // The left margin is the side inset minus the glow's reach; each page adds the reach back as
    // its own left margin, so with a reach of 30 px the content still starts 18 + 30 = 48 px in.
    column->setContentsMargins(kSideInset - glowSide, kTopInset, kSideInset, kBottomInset);
    column->setSpacing(0);
    // The grid page is built first and stacked above the console page; showMode keeps only one of
    // them visible.
    buildGridPage();
    column->addWidget(gridPage_);
    consolePage_ = new QWidget(content);
    auto* pageColumn = new QVBoxLayout(consolePage_);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(consolePage_);
    // The stretch keeps a short page at the top of the scroll area.
    column->addStretch(1);
    WindowBackdrop::setContent(*scroll_, content);
    outer->addWidget(scroll_);

    // While the console page is shown, game changes wait: showMode rebuilds the grid when the grid
    // comes back.
    if (stores_.library)
        connect(stores_.library, &LibraryStore::gamesChanged, this, [this] {
            if (!gridPage_->isHidden()) rebuildGrid();
        });
    // Every change of selection, from this tab or elsewhere, goes through showMode.
    if (stores_.appState) connect(stores_.appState, &AppState::selectedConsoleChanged, this, &ConsolesView::showMode);

    // Puts the tab in the mode the app state already holds.
    showMode();
}

ConsolesView::~ConsolesView() = default;

ConsoleDetail* ConsolesView::detail() const { return detail_; }

void ConsolesView::buildGridPage() {
    gridPage_ = new QWidget;
    auto* column = new QVBoxLayout(gridPage_);
    // Gives back the glow's reach taken from the tab's left margin, so the grid lines up with the
    // console page's content.
    column->setContentsMargins(ConsolePageMetrics::artworkShadowSide(), 0, 0, 0);
    column->setSpacing(20);

    // Header: title, count, search field.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    QLabel* title = makeTextLabel(localized(QStringLiteral("Consoles")), Fonts::rounded(40, QFont::Black),
                                  Palette::nearWhite(), false, gridPage_);
    header->addWidget(title, 0, Qt::AlignBaseline);
    count_ = makeTextLabel(QString(), Fonts::style(TextStyle::body), Palette::grey(), false, gridPage_);
    header->addWidget(count_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    // The search field's plate, 280 by 34, holding the glass, the line edit and the clear button.
    auto* plate = new Plate(10, true, gridPage_);
    plate->setFixedSize(280, 34);
    auto* field = new QHBoxLayout(plate);
    field->setContentsMargins(12, 0, 12, 0);
    field->setSpacing(8);
    auto* glass = new QLabel(plate);
    glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 14, Palette::grey(), devicePixelRatioF()));
    field->addWidget(glass);
    search_ = new QLineEdit(plate);
    search_->setFrame(false);
    search_->setPlaceholderText(localized(QStringLiteral("Search a console")));
    search_->setAccessibleName(localized(QStringLiteral("Search a console")));
    search_->setFont(Fonts::style(TextStyle::body));
    // The field is transparent so the plate shows through it.
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #F5F5FA; }"));
    field->addWidget(search_, 1);
    clear_ = new QPushButton(plate);
    clear_->setObjectName(QStringLiteral("ConsolesView.clear"));
    clear_->setFlat(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setIcon(QIcon(symbolPixmap(QStringLiteral("xmark.circle.fill"), 14, Palette::grey(), devicePixelRatioF())));
    clear_->setFixedSize(20, 20);
    clear_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    clear_->setToolTip(localized(QStringLiteral("Reset")));
    clear_->setAccessibleName(localized(QStringLiteral("Reset")));
    // Hidden until the query has text; setQuery shows it.
    clear_->hide();
    field->addWidget(clear_);
    header->addWidget(plate, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // Typing rebuilds the grid on each change; Return opens the console when only one is left; the
    // clear button empties the field, whose textChanged then resets the query.
    connect(search_, &QLineEdit::textChanged, this, &ConsolesView::setQuery);
    connect(search_, &QLineEdit::returnPressed, this, &ConsolesView::submitSearch);
    connect(clear_, &QPushButton::clicked, this, [this] { search_->clear(); });

    // Controls: era pills, "With my games", grouping.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    // Pills are made in allEras() order, and setEra relies on that order to mark the chosen one.
    for (const Era era : allEras()) {
        auto* pill = new Pill(
            localized(rawValue(era)), era == era_, 32, [this, era] { setEra(era); }, gridPage_);
        pill->setAccessibleName(localized(rawValue(era)));
        pill->setAccessibleChoice(QAccessible::RadioButton); // one era of several
        pill->setFocusPolicy(Qt::StrongFocus); // reachable with Tab; Space chooses
        controls->addWidget(pill);
        eraPills_ << pill;
    }
    controls->addStretch(1);
    onlyMineSwitch_ = new ToggleSwitch(localized(QStringLiteral("With my games")), false, gridPage_);
    // The switch starts from the stored setting; toggling it goes through setOnlyMine, which
    // stores it.
    onlyMineSwitch_->setChecked(consolesOnlyMine());
    connect(onlyMineSwitch_, &QAbstractButton::toggled, this, &ConsolesView::setOnlyMine);
    controls->addWidget(onlyMineSwitch_);
    controls->addSpacing(6);
    auto* grouping = new Plate(8, false, gridPage_);
    setAccessibleRole(grouping, QAccessible::Grouping);
    grouping->setAccessibleName(localized(QStringLiteral("By maker")));
    auto* segments = new QHBoxLayout(grouping);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    // Segment 0 groups by release date and segment 1 by maker; each is checked when the stored
    // setting matches its value.
    const std::pair<QString, QString> options[] = {{QStringLiteral("calendar"), QStringLiteral("By release date")},
                                                   {QStringLiteral("building.2"), QStringLiteral("By maker")}};
    for (int i = 0; i < 2; ++i) {
        auto* segment = new GroupingSegment(options[i].first, localized(options[i].second), grouping);
        const bool value = i == 1;
        segment->setChecked(consolesGroupByMaker() == value);
        connect(segment, &QPushButton::clicked, this, [this, value] { setByMaker(value); });
        segments->addWidget(segment);
        grouping_ << segment;
    }
    controls->addWidget(grouping);
    column->addLayout(controls);

    // Empty state.
    empty_ = new QWidget(gridPage_);
    empty_->setObjectName(QStringLiteral("ConsolesView.empty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    // The column's 20 px spacing already sits above the empty state, so 40 more makes a 60 px gap
    // below the controls.
    emptyColumn->setContentsMargins(0, 60 - 20, 0, 0);
    emptyColumn->setSpacing(10);
    auto* emptyGlass = new QLabel(empty_);
    emptyGlass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 30, Palette::grey(), devicePixelRatioF()));
    emptyGlass->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyGlass);
    emptyText_ = makeTextLabel(QString(), Fonts::style(TextStyle::body), Palette::grey(), true, empty_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_);
    column->addWidget(empty_);

    // Filled by rebuildGrid with one box per section, each holding an optional title and its grid.
    sectionsArea_ = new QWidget(gridPage_);
    sectionsLayout_ = new QVBoxLayout(sectionsArea_);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(20);
    column->addWidget(sectionsArea_);
}

// The glow is set again each time the tab is shown: the selected console's maker colour, or blue
// on the grid.
void ConsolesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The glow follows the mode each time the tab comes on screen.
    if (!stores_.appState) return;
    const std::optional<Console>& selected = stores_.appState->selectedConsole();
    stores_.appState->setGlow(selected ? color(selected->maker) : Palette::blue());
}

// Escape leaves a console page only when a key press reaches the tab unhandled.
void ConsolesView::keyPressEvent(QKeyEvent* event) {
    // Escape, from any control of a console's page that lets it through, goes back to the grid.
    if (event->key() == Qt::Key_Escape && stores_.appState && stores_.appState->selectedConsole()) {
        showGrid();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The selected console decides which page shows; the console page is rebuilt only for a different
// console, so a repeated signal for the same one keeps it, and its glow follows the maker.
void ConsolesView::showMode() {
    const std::optional<Console> selected = stores_.appState ? stores_.appState->selectedConsole() : std::nullopt;
    gridPage_->setVisible(!selected);
    consolePage_->setVisible(selected.has_value());
    if (selected) {
        if (pageShown_ != selected->id) rebuildPage();
        if (stores_.appState) stores_.appState->setGlow(color(selected->maker));
    } else {
        // Forgetting the shown id makes returning to the same console build its page anew.
        pageShown_.reset();
        if (detail_) {
            // The detail's parent is the page wrapper made by rebuildPage, so removing it drops
            // the navigation and artwork too; deleteLater defers the deletion until control is
            // back in the event loop.
            consolePage_->layout()->removeWidget(detail_->parentWidget());
            detail_->parentWidget()->deleteLater();
            detail_ = nullptr;
        }
        rebuildGrid();
        // The blue glow is set only while the tab is on screen; otherwise showEvent sets it when
        // the tab appears.
        if (stores_.appState && isVisible()) stores_.appState->setGlow(Palette::blue());
    }
    // Both modes start scrolled to the top.
    scroll_->verticalScrollBar()->setValue(0);
}

// Pill i matches allEras()[i], so exactly the chosen era's pill is marked.
void ConsolesView::setEra(Era era) {
    era_ = era;
    for (int i = 0; i < eraPills_.size(); ++i) eraPills_[i]->setSelected(allEras()[i] == era);
    rebuildGrid();
}

// The field is set only when it differs, keeping it in step when the query comes from elsewhere
// without a second round through textChanged.
void ConsolesView::setQuery(const QString& query) {
    query_ = query;
    if (search_->text() != query) search_->setText(query);
    // A query of spaces still shows the clear button.
    clear_->setVisible(!query.isEmpty());
    rebuildGrid();
}

// The setting is stored first; the switch is set only when it differs, since setting it again
// would re-enter through toggled.
void ConsolesView::setOnlyMine(bool on) {
    setConsolesOnlyMine(on);
    if (onlyMineSwitch_->isChecked() != on) onlyMineSwitch_->setChecked(on);
    rebuildGrid();
}

// Segment 1 is the maker grouping, so it is checked exactly when the grouping is on and segment 0
// otherwise.
void ConsolesView::setByMaker(bool on) {
    setConsolesGroupByMaker(on);
    for (int i = 0; i < grouping_.size(); ++i) grouping_[i]->setChecked((i == 1) == on);
    rebuildGrid();
}

// Return opens a console only when soleConsole finds one in the visible list; otherwise it does
// nothing.
void ConsolesView::submitSearch() {
    if (const std::optional<Console> only = soleConsole(visible_)) select(*only);
}

// Only the app state changes here; the page follows through selectedConsoleChanged and showMode.
// Without an app state nothing happens.
void ConsolesView::select(const Console& console) {
    if (!stores_.appState) return;
    stores_.appState->setSelectedConsole(console);
    stores_.appState->setGlow(color(console.maker));
}

// Clearing the selection brings the grid back through showMode.
void ConsolesView::showGrid() {
    if (stores_.appState) stores_.appState->setSelectedConsole(std::nullopt);
}

// Game counts are keyed by console id; without a library every count is zero, which still lets the
// "only mine" filter run on an empty hash.
void ConsolesView::rebuildGrid() {
    const QHash<QString, int> counts =
        stores_.library ? consoleGameCounts(stores_.library->games()) : QHash<QString, int>();
    visible_ = visibleConsoles(ConsoleFilter{era_, query_, consolesOnlyMine()}, counts);
    sections_ = consoleSections(visible_, consolesGroupByMaker());
    count_->setText(consolesCountText(visible_.size()));
    empty_->setVisible(visible_.isEmpty());
    emptyText_->setText(noConsoleMatchText(query_));

    // The sections are made anew: at most the catalogue's consoles, painted by their grids.
    const bool hadFocus = sectionsArea_->isAncestorOf(QApplication::focusWidget());
    // The old grids are dropped from the list before their widgets are queued for deletion, so
    // nothing reaches them through grids_.
    grids_.clear();
    while (QLayoutItem* item = sectionsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The page eases in whenever the list of visible consoles changes (not for a new grouping).
    QStringList ids;
    for (const Console& console : std::as_const(visible_)) ids << console.id;
    const bool changed = ids != visibleIDs_;
    visibleIDs_ = ids;
    if (changed && isVisible()) Motion::fadeIn(sectionsArea_, kSelectSeconds);
    // With no match only the empty state shows; no sections are built.
    if (visible_.isEmpty()) return;
    for (const ConsoleSection& section : std::as_const(sections_)) {
        auto* box = new QWidget(sectionsArea_);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(14);
        // An untitled section gets neither the extra spacing nor a heading.
        if (!section.title.isEmpty()) {
            boxColumn->addSpacing(8);
            QLabel* title =
                makeTextLabel(section.title, Fonts::rounded(22, QFont::Black), Palette::nearWhite(), false, box);
            boxColumn->addWidget(title);
        }
        QList<ConsoleTileData> tiles;
        tiles.reserve(section.consoles.size());
        // A console with no games gets a count of 0, which hides its count chip.
        for (const Console& console : section.consoles)
            tiles.append(ConsoleTileData{console, counts.value(console.id), engineBadge(console)});
        // Each grid takes its new model; opening a tile selects that console in the app state.
        auto* grid = new ConsoleGridView(
            new ConsoleGridModel(tiles), stores_.artwork, [this](const Console& console) { select(console); }, box);
        if (!section.title.isEmpty()) grid->setAccessibleName(section.title);
        boxColumn->addWidget(grid);
        sectionsLayout_->addWidget(box);
        grids_ << grid;
    }
    // Focus goes to the first new grid only if it was inside the old sections.
    if (hadFocus && !grids_.isEmpty()) grids_.first()->setFocus();
}

// Replaces any current page; it dereferences the selected console, and showMode calls it only when
// one is selected.
void ConsolesView::rebuildPage() {
    if (detail_) {
        consolePage_->layout()->removeWidget(detail_->parentWidget());
        detail_->parentWidget()->deleteLater();
        detail_ = nullptr;
    }
    const Console console = *stores_.appState->selectedConsole();
    // Recorded so showMode skips rebuilding for the same console.
    pageShown_ = console.id;
    auto* page = new QWidget(consolePage_);
    auto* column = new QVBoxLayout(page);
    // Room on the left for the artwork's glow (the page starts that far into the tab's inset).
    column->setContentsMargins(ConsolePageMetrics::artworkShadowSide(), 0, 0, 0);
    column->setSpacing(24);

    // Navigation: "All consoles", then previous and next over the whole catalogue.
    auto* nav = new QHBoxLayout;
    nav->setSpacing(10);
    auto* all = new QPushButton(page);
    all->setObjectName(QStringLiteral("ConsolesView.all"));
    setLabel(all, localizedLabel(QStringLiteral("All consoles"), QStringLiteral("chevron.left")));
    PillButtonStyle::apply(all, false);
    connect(all, &QPushButton::clicked, this, &ConsolesView::showGrid);
    nav->addWidget(all);
    nav->addStretch(1);
    // Neighbours over the whole catalogue, fixed when the page is built and captured by value in
    // the button handlers.
    const Console before = previousConsole(console);
    const Console after = nextConsole(console);
    previous_ = new QPushButton(page);
    setLabel(previous_, LocalizedLabel{QString(), QStringLiteral("chevron.left")});
    previous_->setToolTip(before.shownName());
    previous_->setAccessibleName(before.shownName());
    PillButtonStyle::apply(previous_, false);
    connect(previous_, &QPushButton::clicked, this, [this, before] { select(before); });
    nav->addWidget(previous_);
    next_ = new QPushButton(page);
    setLabel(next_, LocalizedLabel{QString(), QStringLiteral("chevron.right")});
    next_->setToolTip(after.shownName());
    next_->setAccessibleName(after.shownName());
    PillButtonStyle::apply(next_, false);
    connect(next_, &QPushButton::clicked, this, [this, after] { select(after); });
    nav->addWidget(next_);
    column->addLayout(nav);

    // The artwork with its shadow in the maker's colour, and the page beside it.
    auto* row = new QHBoxLayout;
    row->setSpacing(28);
    auto* artwork = new ConsoleArtwork(console, 24, stores_.artwork, page);
    artwork->setFixedSize(200, 240);
    const QColor shadow = translucent(color(console.maker), 0.55);
    // Paints the artwork's shadow up to 70 px beyond it.
    new Underlay(artwork, 70, [shadow](QPainter& p, const QRectF& element) {
        // Only around the picture: its own translucent gradient must not show the shadow through.
        QPainterPath outside;
        outside.addRect(element.adjusted(-70, -70, 70, 70));
        // The clip is a 70 px frame minus the rounded picture, so the shadow shows only around it.
        p.setClipPath(outside.subtracted(continuousRoundedRect(element, 24)));
        paintBlurredShape(p, element.translated(0, ConsolePageMetrics::kArtworkShadowDrop), shadow,
                          ConsolePageMetrics::kArtworkShadowBlur, QStringLiteral("console-artwork"),
                          [](QPainter& s, const QRectF& r) { s.fillPath(continuousRoundedRect(r, 24), Qt::black); });
    });
    // The shadow falls below the picture: the page keeps room for it, so a short page does not cut it off.
    auto* artworkColumn = new QVBoxLayout;
    artworkColumn->setSpacing(0);
    artworkColumn->addWidget(artwork);
    // Keeps room for the shadow's drop and blur below the artwork.
    artworkColumn->addSpacing(ConsolePageMetrics::artworkShadowBelow());
    row->addLayout(artworkColumn);
    row->setAlignment(artworkColumn, Qt::AlignTop);
    // The detail fills the rest of the row and stays at its top.
    detail_ = new ConsoleDetail(console, stores_, page);
    row->addWidget(detail_, 1, Qt::AlignTop);
    column->addLayout(row);
    consolePage_->layout()->addWidget(page);
    // Shown at once rather than once the event loop is back: the keys go to its first control as the
    // page opens. A page made while the tab is hidden shows with it (never hidden by hand, which would
    // keep it hidden then).
    if (consolePage_->isVisible()) page->show();
    // Fades only when the tab is on screen.
    if (isVisible()) Motion::fadeIn(page, kSelectSeconds);
}

// The drop plus the blur's reach, rounded up; e.g. a drop of 10 and a reach of 25.3 give 36.
int ConsolePageMetrics::artworkShadowBelow() {
    return int(std::ceil(kArtworkShadowDrop + blurReach(kArtworkShadowBlur)));
}

// The blur's reach rounded up, used both to narrow the tab's left margin and as each page's left
// margin.
int ConsolePageMetrics::artworkShadowSide() { return int(std::ceil(blurReach(kArtworkShadowBlur))); }

} // namespace quelm
