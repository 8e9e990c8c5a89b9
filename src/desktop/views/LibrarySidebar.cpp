/*
 * A library sidebar: a search field, a row of filter buttons and a list built from the library's
 * sections under the chosen filter and search. LibrarySidebar owns the parts. Its refresh asks the
 * queries for sections and passes them to SidebarModel::setSections, which flattens them into
 * rows: All games, then each section's header and its games unless the section is collapsed, then
 * an empty-state row when no section is left. SidebarDelegate sizes and paints each kind of row.
 * SidebarListView turns hover, clicks, keys and menus into calls to LibrarySidebar::activate,
 * whose changes to the app state come back through signals as another refresh.
 */
#include "desktop/views/LibrarySidebar.h"
#include "ui/views/AccessibleItemView.h"

#include "desktop/CoverTileModel.h"
#include "desktop/PathPresence.h"
#include "desktop/views/PopoverRow.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/GameOnDisk.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/CoverBlurs.h"
#include "media/views/CoverArt.h"
#include "platform/NotificationCenter.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/HoverButton.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Theme.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

namespace {

// Row heights in pixels. Each size hint adds the gap below its row, so a game cell is 50 + 2 = 52
// tall and a header cell is 6 + 30 + 2 = 38, with the header drawn below its 6 px gap.
constexpr int kRowGap = 2;
constexpr int kAllGamesHeight = 40;
constexpr int kAllGamesExtra = 6;
constexpr int kHeaderHeight = 30;
constexpr int kHeaderGap = 6;
constexpr int kGameHeight = 50;
constexpr int kEmptyHeight = 110;
constexpr double kRowRadius = 9;
constexpr double kRowInsetX = 8;

// The one light text colour for the All games row and the section names.
QColor librarySidebarTextColor() { return QColor(245, 245, 250); }

// The action starts with empty text; setLabel then fills it from the localized label.
QAction* addLabelledAction(QMenu* menu, const LocalizedLabel& label) {
    QAction* action = menu->addAction(QString());
    setLabel(action, label);
    return action;
}
// Fill of the favourite heart drawn at the right of a game row.
QColor heartColor() { return sRGBColor(1.0, 0.36, 0.45); }

// Selection wins over hover. With neither, nothing is painted and the sidebar's own wash shows
// through.
void paintRowBackground(QPainter& painter, const QRectF& rect, bool selected, bool hover) {
    if (selected)
        painter.fillPath(continuousRoundedRect(rect, kRowRadius), QColor::fromRgbF(1, 1, 1, 0.16f));
    else if (hover)
        painter.fillPath(continuousRoundedRect(rect, kRowRadius), QColor::fromRgbF(1, 1, 1, 0.07f));
}

// Used for header rows and for the pinned copy at the top of the viewport. The nearly opaque fill
// hides rows that scroll under the pinned copy.
void paintSectionHeader(QPainter& painter, const QRectF& rect, const SidebarSection& section, bool collapsed,
                        bool focused) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, QColor::fromRgbF(Palette::nearBlack().redF(), Palette::nearBlack().greenF(),
                                            Palette::nearBlack().blueF(), 0.97f));
    double x = rect.left() + kRowInsetX;
    const double cy = rect.center().y();
    painter.save();
    // The chevron is drawn around its own centre: it points right when collapsed and is turned 90
    // degrees, pointing down, when open.
    painter.translate(x + 6, cy);
    if (!collapsed) painter.rotate(90);
    drawSymbol(painter, QStringLiteral("chevron.right"), QRectF(-6, -6, 12, 12), 10, Palette::grey());
    painter.restore();
    // Step past the 12 px chevron and an 8 px gap to the maker's dot, then past the 8 px dot and
    // another gap to the name.
    x += 12 + 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(section.console.maker));
    painter.drawEllipse(QRectF(x, cy - 4, 8, 8));
    x += 8 + 8;
    QFont name = Fonts::system(11, QFont::ExtraBold);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // The game count is right-aligned at its full width; the upper-cased name is elided into what
    // is left. For example, width 240 puts the name at x = 44 and right at 232, and a 14 px count
    // leaves 232 - 14 - 8 - 44 = 166 px for the name.
    const QString count = QString::number(section.games.size());
    const QFont countFont = Fonts::system(11, QFont::Bold);
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    const double right = rect.right() - kRowInsetX;
    painter.setFont(name);
    painter.setPen(librarySidebarTextColor());
    painter.drawText(QRectF(x, rect.top(), right - countWidth - 8 - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(name).elidedText(section.console.shownName().toUpper(), Qt::ElideRight,
                                                    right - countWidth - 8 - x));
    painter.setFont(countFont);
    painter.setPen(Palette::grey());
    painter.drawText(QRectF(right - countWidth, rect.top(), countWidth, rect.height()),
                     Qt::AlignRight | Qt::AlignVCenter, count);
    // Only header rows pass focused; the pinned copy always passes false.
    if (focused) strokeContinuousRoundedRectInside(painter, rect, 8, QPen(Palette::blue(), 2));
    painter.restore();
}

// A filter button of the sidebar: label beside its symbol on a faint rounded fill.
class FilterButton : public HoverButton {
public:
    // Each button compares its own filter with the sidebar's, so the buttons hold no state of
    // their own beyond which filter they stand for.
    FilterButton(SidebarFilter filter, LibrarySidebar& sidebar)
        : filter_(filter),
          sidebar_(sidebar) {
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(quelm::label(filter));
        // One of three choices: a radio button, checked while its filter is in use.
        setAccessibleRole(this, QAccessible::RadioButton);
        setAccessibleChecked(this, sidebar_.filter() == filter_);
        // setFilter refreshes the sidebar, and refresh calls sync on every button, so the old
        // choice and the new one both repaint.
        connect(this, &QAbstractButton::clicked, this, [this] { sidebar_.setFilter(filter_); });
    }
    // Follows the sidebar's filter.
    void sync() {
        setAccessibleChecked(this, sidebar_.filter() == filter_);
        update();
    }

protected:
    // Fill alpha is 0.16 for the filter in use, 0.08 under hover and 0.04 otherwise.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = sidebar_.filter() == filter_;
        const QRectF r(rect());
        painter.fillPath(continuousRoundedRect(r, 8),
                         QColor::fromRgbF(1, 1, 1, on ? 0.16f : (hover() ? 0.08f : 0.04f)));
        if (hasFocus()) strokeContinuousRoundedRectInside(painter, r, 8, QPen(Palette::blue(), 2));
        const QColor fg = on ? Palette::nearWhite() : Palette::grey();
        const QFont font = Fonts::system(12, on ? QFont::Bold : QFont::Medium);
        const QString text = quelm::label(filter_);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
        const double iconSide = 12 * 1.25;
        // The icon and text are centred as one group, clamped to the button's width less 8 px. For
        // example, at width 80 with a 15 px icon and 50 px of text, total = min(72, 69) = 69, so
        // the group starts 34.5 px left of centre. The text is then elided to the room left after
        // the icon.
        const double total = std::min(r.width() - 8, iconSide + 4 + textWidth);
        const double left = r.center().x() - total / 2;
        drawSymbol(painter, quelm::icon(filter_), QRectF(left, r.center().y() - iconSide / 2, iconSide, iconSide), 12,
                   fg);
        painter.setFont(font);
        painter.setPen(fg);
        painter.drawText(QRectF(left + iconSide + 4, r.top(), r.right() - left - iconSide - 4, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.right() - left - iconSide - 4));
    }

private:
    SidebarFilter filter_;
    LibrarySidebar& sidebar_;
};

// The rounded field behind the search line.
class SearchField : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The outline turns blue while the field or any child of it, such as the line edit, has focus.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), QColor::fromRgbF(1, 1, 1, 0.07f));
        strokeContinuousRoundedRectInside(
            painter, QRectF(rect()), 10,
            QPen(hasFocus() || isAncestorOf(focusWidget()) ? Palette::blue() : Palette::white10(), 1));
    }
};

} // namespace

// =====================================================================================================
// Model
// =====================================================================================================

SidebarModel::SidebarModel(QObject* parent)
    : QAbstractListModel(parent) {}

// Rebuilds the flat row list from the sections: All games is always row 0, a collapsed section
// keeps its header and drops its games, and the empty row appears only when there are no sections.
void SidebarModel::setSections(const QList<SidebarSection>& sections, const QSet<QString>& collapsed,
                               qsizetype libraryCount, bool libraryEmpty, const std::optional<QUuid>& selected) {
    QList<Row> rows{{Kind::allGames}};
    for (int s = 0; s < sections.size(); ++s) {
        rows.append({Kind::header, s});
        if (collapsed.contains(sections[s].console.id)) continue;
        for (int g = 0; g < sections[s].games.size(); ++g) rows.append({Kind::game, s, g});
    }
    if (sections.isEmpty()) rows.append({Kind::empty});
    // When the row count and the sections are unchanged, only the existing rows are repainted.
    // This keeps the current index and scroll position. Any other change resets the model, which
    // clears the current index, so LibrarySidebar::refresh puts the current row back afterwards.
    const bool sameShape = rows.size() == rows_.size() && sections == sections_;
    sections_ = sections;
    collapsed_ = collapsed;
    libraryCount_ = libraryCount;
    libraryEmpty_ = libraryEmpty;
    selected_ = selected;
    if (sameShape) {
        // rows_ here has at least the All games row, so the last index is valid.
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// Returns null for an out-of-range index or for a row that is not a game. Otherwise it returns the
// section's entry, which callers still check for null.
const GameEntry* SidebarModel::game(int i) const {
    if (i < 0 || i >= rows_.size() || rows_[i].kind != Kind::game) return nullptr;
    return sections_[rows_[i].section].games.at(rows_[i].game);
}

// Header and game rows carry their section's index. Rows with a negative section index, and
// out-of-range indexes, give null.
const SidebarSection* SidebarModel::section(int i) const {
    if (i < 0 || i >= rows_.size() || rows_[i].section < 0) return nullptr;
    return &sections_[rows_[i].section];
}

// A linear search over the rows. The result is -1 when the section has no header row, for example
// after the sections are replaced.
int SidebarModel::headerRow(int section) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == Kind::header && rows_[i].section == section) return i;
    return -1;
}

// A flat list: any valid parent has no children.
int SidebarModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// KindRole and SectionRole are answered for every row. Every other role depends on the row's kind,
// and a role a kind does not handle gives an empty variant.
QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    const int i = index.row();
    if (i < 0 || i >= rows_.size()) return {};
    const Row& r = rows_[i];
    if (role == KindRole) return int(r.kind);
    if (role == SectionRole) return r.section;
    switch (r.kind) {
    case Kind::allGames:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return localized(QStringLiteral("All games"));
        // Assistive tools read the library's game count as the row's description.
        if (role == Qt::AccessibleDescriptionRole) return QString::number(libraryCount_);
        break;
    case Kind::header:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return sections_[r.section].console.shownName();
        if (role == Qt::AccessibleDescriptionRole) return QString::number(sections_[r.section].games.size());
        break;
    case Kind::game: {
        const GameEntry* found = sections_[r.section].games.at(r.game);
        if (!found) break;
        const GameEntry& g = *found;
        // A game's text is its title, followed by " · " and the disc text when gameDiscText gives
        // one. Without a library set, it is the title alone.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
            const QString disc = library_ ? gameDiscText(*library_, g) : QString();
            return disc.isEmpty() ? g.title.toString() : g.title.toString() + QStringLiteral(" · ") + disc;
        }
        if (role == GameRole) return g.id;
        break;
    }
    case Kind::empty:
        // There are no sections either because the library is empty or because the filter and
        // search matched nothing; the text tells which.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return libraryEmpty_ ? localized(QStringLiteral("No games yet"))
                                 : localized(QStringLiteral("No game found"));
        break;
    }
    return {};
}

// The empty row is neither enabled nor selectable, so the cursor and presses skip it.
Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    if (index.row() < 0 || index.row() >= rows_.size() || rows_[index.row()].kind == Kind::empty)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// =====================================================================================================
// Delegate
// =====================================================================================================

SidebarDelegate::SidebarDelegate(SidebarListView& view, LibrarySidebar& sidebar)
    : QStyledItemDelegate(&view),
      view_(view),
      sidebar_(sidebar) {}

// Cells span the viewport's width. Their height depends on the kind of row and includes the gap
// below, which paint leaves blank.
QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_.viewport()->width();
    switch (SidebarModel::Kind(index.data(SidebarModel::KindRole).toInt())) {
    case SidebarModel::Kind::allGames: return {width, kAllGamesHeight + kAllGamesExtra};
    case SidebarModel::Kind::header: return {width, kHeaderGap + kHeaderHeight + kRowGap};
    case SidebarModel::Kind::game: return {width, kGameHeight + kRowGap};
    case SidebarModel::Kind::empty: return {width, kEmptyHeight};
    }
    return {};
}

// Hover comes from the view's own tracking and not from the option state, so the pinned header's
// area hovers the header row and not the row beneath it.
void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SidebarModel& model = *sidebar_.model();
    const int row = index.row();
    const bool hover = view_.hoveredRow() == row;
    const bool focused = (option.state & QStyle::State_HasFocus) && view_.hasFocus();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell(option.rect);
    switch (model.row(row).kind) {
    case SidebarModel::Kind::allGames: {
        const QRectF r(cell.left(), cell.top(), cell.width(), kAllGamesHeight);
        // All games reads as selected whenever no game's page is open.
        paintRowBackground(*painter, r, !model.selected(), hover);
        if (focused) strokeContinuousRoundedRectInside(*painter, r, kRowRadius, QPen(Palette::blue(), 2));
        const QRectF square(r.left() + kRowInsetX, r.center().y() - 15, 30, 30);
        painter->fillPath(
            continuousRoundedRect(square, 7),
            QColor::fromRgbF(Palette::blue().redF(), Palette::blue().greenF(), Palette::blue().blueF(), 0.3f));
        drawSymbol(*painter, QStringLiteral("square.grid.3x3.fill"), square, 14, librarySidebarTextColor());
        const QString count = QString::number(model.libraryCount());
        const QFont countFont = Fonts::style(TextStyle::caption, QFont::Bold);
        const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
        painter->setFont(Fonts::system(14, QFont::DemiBold));
        painter->setPen(librarySidebarTextColor());
        const double left = square.right() + 10;
        painter->drawText(QRectF(left, r.top(), r.right() - kRowInsetX - countWidth - left, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, localized(QStringLiteral("All games")));
        painter->setFont(countFont);
        painter->setPen(Palette::grey());
        painter->drawText(QRectF(r.right() - kRowInsetX - countWidth, r.top(), countWidth, r.height()),
                          Qt::AlignRight | Qt::AlignVCenter, count);
        break;
    }
    case SidebarModel::Kind::header: {
        // A header row always has a section, so the pointer is not checked.
        const SidebarSection& section = *model.section(row);
        paintSectionHeader(*painter, QRectF(cell.left(), cell.top() + kHeaderGap, cell.width(), kHeaderHeight), section,
                           model.collapsed(section.console.id), focused);
        break;
    }
    case SidebarModel::Kind::game: {
        const GameEntry* found = model.game(row);
        if (!found) break;
        const GameEntry& game = *found;
        // A game row is selected when its game's page is open in the app state, not when the
        // list's selection is on it.
        const bool selected = model.selected() == game.id;
        const QRectF r(cell.left(), cell.top(), cell.width(), kGameHeight);
        paintRowBackground(*painter, r, selected, hover);
        if (focused) strokeContinuousRoundedRectInside(*painter, r, kRowRadius, QPen(Palette::blue(), 2));
        const QRectF cover(r.left() + kRowInsetX, r.center().y() - 20, 30, 40);
        // A cover is requested on every paint. CoverArt draws whatever the artwork store has so
        // far, and coversChanged repaints the viewport when more arrives.
        sidebar_.artwork().loadCover(game);
        CoverArt::paint(*painter, cover, game, sidebar_.artwork(), 5);
        if (selected) strokeContinuousRoundedRectInside(*painter, cover, 5, QPen(QColor::fromRgbF(1, 1, 1, 0.7f), 1.5));
        // Badges take room from the right edge: first the heart, then the running badge, each
        // using its width plus 10 px. The title gets what remains.
        double right = r.right() - kRowInsetX;
        if (game.isFavorite()) {
            const double side = 10 * 1.25;
            drawSymbol(*painter, QStringLiteral("heart.fill"),
                       QRectF(right - side, r.center().y() - side / 2, side, side), 10, heartColor());
            right -= side + 10;
        }
        if (sidebar_.library().sessions().running().contains(game.id)) {
            const QSizeF size = runningBadgeSize();
            paintRunningBadge(
                *painter, QRectF(right - size.width(), r.center().y() - size.height() / 2, size.width(), size.height()),
                view_.pulse());
            right -= size.width() + 10;
        }
        const QFont title = Fonts::system(13.5, selected ? QFont::Bold : QFont::Medium);
        const double left = cover.right() + 10;
        // Clamped so that a very narrow row gives an empty title and not a negative width.
        const double width = std::max(0.0, right - 4 - left);
        painter->setFont(title);
        const QFontMetricsF metrics(title);
        // The disc, when named, follows the title and stays whole: the title is shortened first.
        const QString discText = gameDiscText(sidebar_.library(), game);
        const QString disc = discText.isEmpty() ? QString() : QStringLiteral(" · ") + discText;
        // The disc part is capped at half the width and the title is elided into the rest. For
        // example, a width of 200 and a 60 px disc leave 140 for the title; a 130 px disc is
        // capped at 100 and is elided itself.
        const double discWidth = disc.isEmpty() ? 0 : std::min(width / 2, metrics.horizontalAdvance(disc) + 1);
        const QString shown = metrics.elidedText(game.title.toString(), Qt::ElideRight, width - discWidth);
        // A game whose path the presence tracker reports missing is drawn in grey.
        painter->setPen(sidebar_.presence().isMissing(game.path.toString()) ? Palette::grey() : Palette::nearWhite());
        painter->drawText(QRectF(left, r.top(), width - discWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          shown);
        if (!disc.isEmpty()) {
            painter->setPen(Palette::grey());
            // The disc starts where the elided title actually ends, not at the end of the title's
            // box.
            painter->drawText(QRectF(left + metrics.horizontalAdvance(shown), r.top(), discWidth, r.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(disc, Qt::ElideRight, discWidth));
        }
        break;
    }
    case SidebarModel::Kind::empty: {
        // A centred magnifying glass 30 px below the top of the cell, with the model's text 8 px
        // under it.
        const double side = 22 * 1.25;
        const QRectF symbol(cell.center().x() - side / 2, cell.top() + 30, side, side);
        drawSymbol(*painter, QStringLiteral("magnifyingglass"), symbol, 22, Palette::grey());
        painter->setFont(Fonts::style(TextStyle::callout));
        painter->setPen(Palette::grey());
        painter->drawText(QRectF(cell.left(), symbol.bottom() + 8, cell.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        break;
    }
    }
    painter->restore();
}

// =====================================================================================================
// List view
// =====================================================================================================

SidebarListView::SidebarListView(LibrarySidebar& sidebar, SidebarModel& model, QWidget* parent)
    : QListView(parent),
      sidebar_(sidebar),
      model_(model) {
    setObjectName(QStringLiteral("SidebarList"));
    setAccessibleName(localized(QStringLiteral("Games")));
    setModel(&model);
    setItemDelegate(new SidebarDelegate(*this, sidebar));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The right margin gives back the width of the always-shown scroll bar, so the space on the
    // right, bar included, matches the 10 px on the left. The 16 px at the bottom leaves room
    // below the last row.
    setViewportMargins(10, 0, 10 - verticalScrollBar()->sizeHint().width(), 16);
    // The running badge's pulse starts and stops as games start and stop.
    connect(&sidebar.library().sessions(), &PlaySessions::runningChanged, this, &SidebarListView::updatePulse);
    updatePulse();
    // For assistive tools each row does what a click does: a game opens its page, a console's header
    // opens or closes its section; a game's row has its menu.
    ItemViewAccess access;
    access.open = [this](const QModelIndex& index) { sidebar_.activate(index.row()); };
    access.showMenu = [this](const QModelIndex& index) { popUpGameMenu(index.row(), visualRect(index).center()); };
    // Only game rows report a menu, matching gameMenu, which returns null for any other row.
    access.hasMenu = [this](const QModelIndex& index) { return model_.game(index.row()) != nullptr; };
    // Only header rows have an expanded state; every other row answers nullopt.
    access.expanded = [this](const QModelIndex& index) -> std::optional<bool> {
        if (model_.row(index.row()).kind != SidebarModel::Kind::header) return std::nullopt;
        const auto* section = model_.section(index.row());
        return section && !model_.collapsed(section->console.id);
    };
    // The row of the game whose page is open is the selected one, as it is drawn.
    access.isSelected = [this](const QModelIndex& index) {
        const GameEntry* game = model_.game(index.row());
        const std::optional<QUuid>& open = sidebar_.appState().detailGame();
        return game && open && game->id == *open;
    };
    setAccessibleItems(this, std::move(access));
}

// Starts one looping animation only while a game is running and motion is enabled. It runs from 0
// to two pulse periods over the same number of seconds, loops forever, and each value becomes the
// pulse through runningPulse. When no game is left running, the animation is dropped and the pulse
// goes back to 1. With motion disabled, no animation is made.
void SidebarListView::updatePulse() {
    const bool running = !sidebar_.library().sessions().running().isEmpty();
    if (running && Motion::enabled() && !pulseAnimation_) {
        pulseAnimation_ = new QVariantAnimation(this);
        pulseAnimation_->setStartValue(0.0);
        pulseAnimation_->setEndValue(2 * kRunningPulsePeriod);
        pulseAnimation_->setDuration(int(2 * kRunningPulsePeriod * 1000));
        pulseAnimation_->setLoopCount(-1);
        connect(pulseAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            pulse_ = runningPulse(v.toDouble());
            viewport()->update();
        });
        pulseAnimation_->start();
    } else if (!running && pulseAnimation_) {
        pulseAnimation_->deleteLater();
        pulseAnimation_ = nullptr;
        pulse_ = 1;
    }
}

// Finds the section whose header should stay pinned, from the row under the viewport's top edge.
// The answer is -1 for All games, for the empty row, and while the top row is that section's own
// header with its drawn part still in view. For example, a header whose cell top is at -4 has its
// drawn part at -4 + 6 = 2, so it is not pinned; at -10 it is.
int SidebarListView::pinnedSection() const {
    const QModelIndex top = indexAt(QPoint(4, 1));
    if (!top.isValid()) return -1;
    const SidebarModel::Row& row = model_.row(top.row());
    if (row.section < 0) return -1;
    if (row.kind == SidebarModel::Kind::header && visualRect(top).top() + kHeaderGap >= 0) return -1;
    return row.section;
}

// The pinned copy is painted after the list, so it lies on top of the rows scrolled under it.
void SidebarListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const int section = pinnedSection();
    if (section < 0) return;
    QPainter painter(viewport());
    const SidebarSection& s = model_.sections()[section];
    paintSectionHeader(painter, QRectF(0, 0, viewport()->width(), kHeaderHeight), s, model_.collapsed(s.console.id),
                       false);
}

// The top 30 px resolve to the pinned section's header row, so hover, clicks and menus there reach
// the header drawn on top and not the row hidden beneath it.
int SidebarListView::rowAt(const QPoint& pos) const {
    if (pos.y() < kHeaderHeight && pinnedSection() >= 0) return model_.headerRow(pinnedSection());
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

// The viewport repaints only when the hovered row changes.
void SidebarListView::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row != hovered_) {
        hovered_ = row;
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void SidebarListView::leaveEvent(QEvent* event) {
    hovered_ = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

// A press makes its row current only if that row is selectable. A left press is kept from
// QListView, so its selection handling does not run, and activation waits for the release.
void SidebarListView::mousePressEvent(QMouseEvent* event) {
    pressed_ = rowAt(event->position().toPoint());
    if (pressed_ >= 0 && (model_.flags(model_.index(pressed_)) & Qt::ItemIsSelectable))
        setCurrentIndex(model_.index(pressed_));
    if (event->button() != Qt::LeftButton) QListView::mousePressEvent(event);
}

// A click activates only when the press and the release land on the same row with the left button,
// so dragging off a row cancels it.
void SidebarListView::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    const bool same = row >= 0 && row == pressed_;
    pressed_ = -1;
    if (same && event->button() == Qt::LeftButton) {
        sidebar_.activate(row);
        return;
    }
    QListView::mouseReleaseEvent(event);
}

// Return, Enter and Space act on the current row as a click would; other keys, or no current row,
// fall through to the list.
void SidebarListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (currentIndex().isValid()) {
            sidebar_.activate(currentIndex().row());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

// With no current row, the first key move lands on All games. A move that would leave the list or
// land on the non-selectable empty row keeps the cursor where it is.
QModelIndex SidebarListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!currentIndex().isValid()) return model_.index(0);
    const QModelIndex next = QListView::moveCursor(action, modifiers);
    if (!next.isValid() || !(model_.flags(next) & Qt::ItemIsSelectable)) return currentIndex();
    return next;
}

// The entry is copied by value, so the menu's actions keep working after a refresh replaces the
// model's sections. The menu is owned by the given parent, and the result is null for a row that
// is not a game.
QMenu* SidebarListView::gameMenu(int row, QWidget* parent) {
    const GameEntry* found = model_.game(row);
    if (!found) return nullptr;
    const GameEntry game = *found;
    LibraryStore* library = &sidebar_.library();
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(game.title.toString());
    connect(addLabelledAction(menu, localizedLabel(QStringLiteral("Play"), QStringLiteral("play.fill"))),
            &QAction::triggered, menu, [library, game] { library->launches().launch(game); });
    // The favourite action's label is chosen from the state at the time the menu is built.
    const LocalizedLabel favorite =
        game.isFavorite() ? localizedLabel(QStringLiteral("Remove from favorites"), QStringLiteral("heart.slash"))
                          : localizedLabel(QStringLiteral("Add to favorites"), QStringLiteral("heart"));
    connect(addLabelledAction(menu, favorite), &QAction::triggered, menu,
            [library, id = game.id] { library->toggleFavorite(id); });
    connect(addLabelledAction(menu, localizedLabel(QStringLiteral("Show in Finder"), QStringLiteral("folder"))),
            &QAction::triggered, menu, [game] { revealInFinder(game); });
    return menu;
}

// From the keyboard, the menu opens at the centre of the current row. From the mouse, the event
// position is mapped into the viewport so rowAt sees the pinned header correctly.
void SidebarListView::contextMenuEvent(QContextMenuEvent* event) {
    int row;
    QPoint at;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = currentIndex().row();
        at = visualRect(currentIndex()).center();
    } else {
        at = viewport()->mapFrom(this, event->pos());
        row = rowAt(at);
    }
    popUpGameMenu(row, at);
}

// The menu deletes itself once closed, and it also closes when the close-window-menus notification
// is posted, with the menu as the observer.
void SidebarListView::popUpGameMenu(int row, const QPoint& at) {
    QMenu* menu = gameMenu(row, this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
    menu->popup(viewport()->mapToGlobal(at));
}

// =====================================================================================================
// Sidebar
// =====================================================================================================

LibrarySidebar::LibrarySidebar(const RootStores& stores, LibraryQueries& queries, PathPresence& presence,
                               QWidget* parent)
    : QWidget(parent),
      stores_(stores),
      queries_(queries),
      presence_(presence),
      filter_(storedSidebarFilter()) {
    // The filter in use starts from the stored one, so it carries over between runs.
    setObjectName(QStringLiteral("LibrarySidebar"));
    setAccessibleName(localized(QStringLiteral("Search the library")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(14, 14, 14, 14);
    headerColumn->setSpacing(10);
    auto* field = new SearchField;
    field->setFixedHeight(34);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 0, 12, 0);
    fieldRow->setSpacing(8);
    auto* glass = new QLabel;
    glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 13, Palette::grey(), devicePixelRatioF()));
    fieldRow->addWidget(glass);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("SidebarSearch"));
    search_->setFrame(false);
    search_->setPlaceholderText(localized(QStringLiteral("Search the library")));
    search_->setAccessibleName(search_->placeholderText());
    // The field starts from the app state's search, which stays the single holder of the text.
    search_->setText(stores.appState->search());
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Only user edits write to the app state. The setText on a searchChanged signal emits
    // textChanged but not textEdited, so the two never loop.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { appState().setSearch(text); });
    connect(search_, &QLineEdit::textChanged, field, qOverload<>(&QWidget::update));
    fieldRow->addWidget(search_, 1);
    clear_ = new QToolButton;
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    // setLabel gives the button its accessible name; the text is then blanked so only the icon
    // shows, and the tooltip reuses the name.
    setLabel(clear_, localizedLabel(QStringLiteral("Reset"), QStringLiteral("xmark.circle.fill")));
    clear_->setText(QString());
    clear_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    clear_->setIcon(QIcon(symbolPixmap(QStringLiteral("xmark.circle.fill"), 13, Palette::grey(), devicePixelRatioF())));
    clear_->setToolTip(clear_->accessibleName());
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // Clearing goes through the app state, and its searchChanged empties the line edit and
    // refreshes the list.
    connect(clear_, &QToolButton::clicked, this, [this] { appState().setSearch(QString()); });
    fieldRow->addWidget(clear_);
    headerColumn->addWidget(field);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(6);
    // One button per filter, kept so that refresh can sync each of them.
    for (SidebarFilter f : allSidebarFilters()) {
        auto* button = new FilterButton(f, *this);
        filterButtons_.append(button);
        filters->addWidget(button);
    }
    headerColumn->addLayout(filters);
    column->addWidget(header);

    model_ = new SidebarModel(this);
    // The model needs the library to build the disc text in game rows.
    model_->setLibrary(&library());
    list_ = new SidebarListView(*this, *model_, this);
    column->addWidget(list_, 1);

    // A change to the games, the running sessions, the search or the open page rebuilds the rows.
    // Artwork and path-presence changes only repaint.
    connect(stores.library, &LibraryStore::gamesChanged, this, &LibrarySidebar::refresh);
    connect(&stores.library->sessions(), &PlaySessions::runningChanged, this, &LibrarySidebar::refresh);
    connect(stores.appState, &AppState::searchChanged, this, [this](const QString& text) {
        if (search_->text() != text) search_->setText(text);
        refresh();
    });
    connect(stores.appState, &AppState::detailGameChanged, this, &LibrarySidebar::refresh);
    connect(stores.artwork, &ArtworkStore::coversChanged, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&CoverBlurs::of(*stores.artwork), &CoverPictures::ready, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&presence, &PathPresence::changed, list_->viewport(), qOverload<>(&QWidget::update));
    // Builds the first rows with the stored filter and the current search.
    refresh();
}

// The clear button shows only while there is search text. The current row number is saved before
// setSections and put back if a model reset cleared it and the number still fits. For example, row
// 5 is restored after a reset to 8 rows, but not after one to 3 rows.
void LibrarySidebar::refresh() {
    clear_->setVisible(!appState().search().isEmpty());
    for (QWidget* button : std::as_const(filterButtons_)) static_cast<FilterButton*>(button)->sync();
    const QModelIndex current = list_->currentIndex();
    const int currentRow = current.isValid() ? current.row() : -1;
    model_->setSections(queries_.sections(filter_, appState().search()), collapsed_, library().games().size(),
                        library().games().isEmpty(), appState().detailGame());
    if (currentRow >= 0 && currentRow < model_->rowCount() && !list_->currentIndex().isValid())
        list_->setCurrentIndex(model_->index(currentRow));
    list_->viewport()->update();
}

// The choice is stored so the next run starts with it.
void LibrarySidebar::setFilter(SidebarFilter filter) {
    filter_ = filter;
    storeSidebarFilter(filter);
    refresh();
}

// remove returns false when the id was not collapsed, and the id is then added, so each call flips
// the section.
void LibrarySidebar::toggleSection(const QString& consoleID) {
    if (!collapsed_.remove(consoleID)) collapsed_.insert(consoleID);
    refresh();
}

void LibrarySidebar::activate(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    switch (model_->row(row).kind) {
    // All games closes any open game page, which also makes its own row read as selected.
    case SidebarModel::Kind::allGames: appState().setDetailGame(std::nullopt); break;
    case SidebarModel::Kind::header: {
        const QString id = model_->section(row)->console.id;
        toggleSection(id);
        // The header keeps the keyboard's place.
        for (int s = 0; s < model_->sections().size(); ++s)
            if (model_->sections()[s].console.id == id) list_->setCurrentIndex(model_->index(model_->headerRow(s)));
        break;
    }
    case SidebarModel::Kind::game:
        if (const GameEntry* game = model_->game(row)) appState().setDetailGame(game->id);
        break;
    // The empty row does nothing, as it cannot be selected in the first place.
    case SidebarModel::Kind::empty: break;
    }
}

// A translucent black wash behind the header and list, whose own backgrounds are left unfilled.
void LibrarySidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.22f));
}

} // namespace quelm
