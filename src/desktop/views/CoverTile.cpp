/*
 * Paints one game's cover tile, hit-tests it, builds its context menu and drives a list view of
 * such tiles. The layout functions derive every part from the tile rect, and painting and
 * hit-testing both use them, so a click lands where the part was drawn, lifted by the same hover
 * amount. The context menu turns coverTileMenu's entries into actions that act on the library and
 * artwork stores through guarded pointers. CoverTileList is an abstract QListView that maps
 * pointer and key events onto open, play and settings calls. It also keeps the set of games in
 * sight, loading covers that come into view and cancelling those that leave it.
 */
#include "desktop/views/CoverTile.h"

#include "desktop/CoverTileModel.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/GameOnDisk.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "platform/Background.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "ui/Palette.h"
#include "ui/TextMeasures.h"
#include "ui/views/Theme.h"

#include <QCache>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStaticText>

namespace quelm {

namespace {

// Tile heights and the missing mark's place come from these metrics, so painting and layout agree
// for any system font size.
QFont coverTileTitleFont() { return Fonts::system(14, QFont::DemiBold); }
QFont statusFont() { return Fonts::style(TextStyle::caption); }
double titleHeight() { return QFontMetricsF(coverTileTitleFont()).height(); }
double statusHeight() { return QFontMetricsF(statusFont()).height(); }

// Used for the console badge, the Play button and the running badge alike, so all three sit the
// same distance from the cover's edges.
constexpr double kBadgeInset = 10;
constexpr double kSettingsInset = 8;
constexpr double kMarkPoints = 10;

QColor coverTileHeartColor() { return sRGBColor(0.92, 0.25, 0.4); }

// Draws one line of plain text, cut with an ellipsis to the rect's width and centred in its height.
// A scrolling grid draws the same titles frame after frame, so their laid-out lines are kept.
void drawElidedLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                    const QString& text) {
    // Each cache entry costs 1, so up to 2000 laid-out lines are kept; QCache owns and deletes
    // them. The key holds the font, the width and the text because eliding depends on all three,
    // so one title at widths 180 and 200 makes two entries.
    static QCache<QString, QStaticText> lines(2000);
    const QString key = keptFontKey(font) + QLatin1Char('|') + QString::number(rect.width()) + QLatin1Char('|') + text;
    QStaticText* line = lines.object(key);
    if (!line) {
        line = new QStaticText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
        line->setTextFormat(Qt::PlainText);
        line->setPerformanceHint(QStaticText::AggressiveCaching);
        line->prepare(QTransform(), font);
        lines.insert(key, line);
    }
    painter.setFont(font);
    painter.setPen(color);
    // Centres the prepared line vertically: a 20-point rect with a 17-point line starts the text
    // 1.5 points below the rect's top.
    painter.drawStaticText(QPointF(rect.left(), rect.top() + (rect.height() - line->size().height()) / 2), *line);
}

// A white disc with a blurred drop shadow and a dark symbol, all faded by `opacity`. At opacity 0
// it returns before drawing anything, so tiles at rest pay nothing for their hidden buttons.
void paintCircleButton(QPainter& painter, const QRectF& rect, const QString& symbol, double points,
                       double shadowOpacity, double shadowRadius, double shadowY, double opacity) {
    if (opacity <= 0) return;
    painter.save();
    // Multiplies rather than replaces, so a caller's own fading still applies; save and restore
    // keep this opacity and the brush from leaking into later drawing.
    painter.setOpacity(painter.opacity() * opacity);
    // Shares the "circle" shape name with the favourite heart's shadow.
    paintBlurredShape(painter, rect.translated(0, shadowY), QColor::fromRgbF(0, 0, 0, shadowOpacity), shadowRadius,
                      QStringLiteral("circle"), [](QPainter& p, const QRectF& r) {
                          p.setPen(Qt::NoPen);
                          p.setBrush(Qt::black);
                          p.drawEllipse(r);
                      });
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(rect);
    drawSymbol(painter, symbol, rect, points, Palette::nearBlack());
    painter.restore();
}

} // namespace

// Cover height is width × 4/3, then the text spacing, the title line, the line spacing and the
// status line. For a width of 180 that is 240 + 10 + title height + 2 + status height.
double coverTileHeight(double width) {
    return width * 4.0 / 3.0 + CoverTileMetrics::kTextSpacing + titleHeight() + CoverTileMetrics::kLineSpacing +
           statusHeight();
}

// The cover fills the tile's full width at its top with a 3 : 4 ratio; the text lines lie below
// it.
QRectF coverBlockRect(const QRectF& tile) { return {tile.left(), tile.top(), tile.width(), tile.width() * 4.0 / 3.0}; }

// The settings button is placed in the cover's top-right corner. For a tile at (0, 0) that is 180
// wide, it is the 34-point square at x = 180 − 8 − 34 = 138, y = 8.
QRectF settingsButtonRect(const QRectF& tile) {
    const QRectF cover = coverBlockRect(tile);
    return {cover.right() - kSettingsInset - CoverTileMetrics::kSettingsSide, cover.top() + kSettingsInset,
            CoverTileMetrics::kSettingsSide, CoverTileMetrics::kSettingsSide};
}

// The Play button is placed in the cover's bottom-right corner. For a tile at (0, 0) that is 180
// wide, the cover ends at 240, so the 46-point square sits at x = 180 − 10 − 46 = 124, y = 240 −
// 10 − 46 = 184.
QRectF playButtonRect(const QRectF& tile) {
    const QRectF cover = coverBlockRect(tile);
    return {cover.right() - kBadgeInset - CoverTileMetrics::kPlaySide,
            cover.bottom() - kBadgeInset - CoverTileMetrics::kPlaySide, CoverTileMetrics::kPlaySide,
            CoverTileMetrics::kPlaySide};
}

CoverTileHit coverTileHitAt(const QRectF& tile, const QPointF& point, double hover, bool buttonsShown) {
    // The lift is upward and scales with hover: at hover 1 every part moves 6 points up, matching
    // the painted tile.
    const QPointF lift(0, -CoverTileMetrics::kLift * hover);
    if (buttonsShown && playButtonRect(tile).translated(lift).contains(point)) return CoverTileHit::play;
    if (buttonsShown && settingsButtonRect(tile).translated(lift).contains(point)) return CoverTileHit::settings;
    const QRectF cover = coverBlockRect(tile);
    // The cover counts both lifted and at rest. The strip the lift uncovers at the bottom still
    // hits the cover, so the pointer does not drop off the tile as the tile rises away from it.
    if (cover.translated(lift).contains(point) || cover.contains(point)) return CoverTileHit::cover;
    return CoverTileHit::nothing;
}

// The mark is a square the height of the status line, at the start of that line. Its top repeats
// paintCoverTile's text layout: cover bottom, then text spacing, title height and line spacing.
QRectF missingMarkRect(const QRectF& tile) {
    const double top =
        coverBlockRect(tile).bottom() + CoverTileMetrics::kTextSpacing + titleHeight() + CoverTileMetrics::kLineSpacing;
    const double side = statusHeight();
    return {tile.left(), top, side, side};
}

void paintCoverTile(QPainter& painter, const QRectF& tile, const GameEntry& game, ArtworkStore& artwork,
                    const CoverTileState& state) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A list view paints its items with smooth pixmap transforms on. The tile's shadows and kept
    // pictures are drawn at their own size, where smoothing changes no pixel but sends each picture
    // down the toolkit's general path, line by line and split over threads: a frame of tiles took
    // twice as long. A cover drawn to a size sets it again for itself.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const std::optional<Console> console = Console::find(game.consoleID);
    // A game whose console is not found gets a grey accent for its shadow.
    const QColor accent = console ? color(console->maker) : QColor(Qt::gray);
    // Hover past halfway switches the shadow and border to the hovered look. mouseReleaseEvent
    // uses the same 0.5 threshold to decide whether the buttons take clicks.
    const bool hovered = state.hover > 0.5;
    // The lift applies only to `cover`; the text below is laid out from the resting rect, so the
    // title and status stay still while the cover rises.
    const QRectF rest = coverBlockRect(tile);
    const QRectF cover = rest.translated(0, -CoverTileMetrics::kLift * state.hover);

    // Shadow: the accent while hovered, green while running, else black.
    struct Shadow {
        QColor color;
        double radius;
        double y;
    };
    // Hovered wins over running. The hover shadow is larger and lower (radius 22, offset 14),
    // which is the reach kShadowReach allows for below the cover.
    const Shadow shadow = hovered         ? Shadow{withAlpha(accent, 0.55), 22, 14}
                          : state.running ? Shadow{withAlpha(Palette::green(), 0.45), 12, 6}
                                          : Shadow{QColor::fromRgbF(0, 0, 0, 0.35f), 12, 6};
    paintBlurredShape(painter, cover.translated(0, shadow.y), shadow.color, shadow.radius,
                      QStringLiteral("tileShadow|%1").arg(CoverTileMetrics::kCorner), [](QPainter& p, const QRectF& r) {
                          p.fillPath(continuousRoundedRect(r, CoverTileMetrics::kCorner), Qt::black);
                      });

    CoverArt::paint(painter, cover, game, artwork, CoverTileMetrics::kCorner);
    // Darkens the cover's lower half in step with hover, up to 55 % black at the bottom, so the
    // white buttons stand out.
    if (state.hover > 0) {
        QLinearGradient gradient(QPointF(cover.center().x(), cover.center().y()),
                                 QPointF(cover.center().x(), cover.bottom()));
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.55 * state.hover));
        painter.fillPath(continuousRoundedRect(cover, CoverTileMetrics::kCorner), gradient);
    }
    if (state.dropTarget) {
        strokeContinuousRoundedRectInside(painter, cover, CoverTileMetrics::kCorner, QPen(Palette::blue(), 4));
        const QString label = localized(QStringLiteral("New cover"));
        const QFont font = Fonts::style(TextStyle::headline);
        const QFontMetricsF metrics(font);
        // Width is symbol width (13 × 1.25) + a 6-point gap + the label + 8 points of padding on
        // each side. A 100-point label gives 16.25 + 6 + 100 + 16 = 138.25.
        const double w = 13 * 1.25 + 6 + metrics.horizontalAdvance(label) + 16;
        const double h = metrics.height() + 16;
        const QRectF capsule(cover.center().x() - w / 2, cover.center().y() - h / 2, w, h);
        fillCapsule(painter, capsule, QColor::fromRgbF(0, 0, 0, 0.6f));
        drawSymbol(painter, QStringLiteral("photo"), QRectF(capsule.left() + 8, capsule.top(), 13 * 1.25, h), 13,
                   Qt::white);
        // The label starts after the left padding, the symbol and the gap.
        drawPreparedText(painter, QRectF(capsule.left() + 8 + 13 * 1.25 + 6, capsule.top(), w, h), Qt::AlignLeft, font,
                         Qt::white, label);
    }

    // Top-leading: the console badge and the favourite heart.
    const QSizeF badge = platformBadgeSize(console);
    const QRectF badgeRect(cover.left() + kBadgeInset, cover.top() + kBadgeInset, badge.width(), badge.height());
    paintPlatformBadge(painter, badgeRect, console);
    if (game.isFavorite()) {
        // 10 × 1.25 + 12 = 24.5 points across; the heart sits 5 points right of the badge, centred
        // on the badge's height.
        const double side = kMarkPoints * 1.25 + 12;
        const QRectF heart(badgeRect.right() + 5, badgeRect.center().y() - side / 2, side, side);
        paintBlurredShape(painter, heart.translated(0, 1), QColor::fromRgbF(0, 0, 0, 0.6f), 4, QStringLiteral("circle"),
                          [](QPainter& p, const QRectF& r) {
                              p.setPen(Qt::NoPen);
                              p.setBrush(Qt::black);
                              p.drawEllipse(r);
                          });
        painter.setPen(Qt::NoPen);
        painter.setBrush(coverTileHeartColor());
        painter.drawEllipse(heart);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.6f), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the 1-point white ring falls inside the red disc instead of
        // straddling its edge.
        painter.drawEllipse(heart.adjusted(0.5, 0.5, -0.5, -0.5));
        drawSymbol(painter, QStringLiteral("heart.fill"), heart, kMarkPoints, Qt::white);
    }

    // The hover buttons, and the running badge.
    const QPointF lift(0, -CoverTileMetrics::kLift * state.hover);
    // Both buttons ride the lift and fade in with hover. They are drawn at any hover above 0,
    // though clicks reach them only past 0.5.
    paintCircleButton(painter, settingsButtonRect(tile).translated(lift), QStringLiteral("gearshape.fill"), 14, 0.35, 6,
                      3, state.hover);
    // While the game runs, the Play button shows a waveform instead of the play symbol.
    paintCircleButton(painter, playButtonRect(tile).translated(lift),
                      state.running ? QStringLiteral("waveform") : QStringLiteral("play.fill"), 17, 0.4, 8, 4,
                      state.hover);
    if (state.running) {
        const QSizeF size = runningBadgeSize();
        // The running badge takes the cover's bottom-left corner, mirroring the Play button on the
        // right; `pulse` drives its dot.
        paintRunningBadge(painter,
                          QRectF(cover.left() + kBadgeInset, cover.bottom() - kBadgeInset - size.height(), size.width(),
                                 size.height()),
                          state.pulse);
    }
    // The white hover border takes precedence over the green running border, as with the shadow.
    if (hovered)
        strokeContinuousRoundedRectInside(painter, cover, CoverTileMetrics::kCorner, QPen(Qt::white, 3));
    else if (state.running)
        strokeContinuousRoundedRectInside(painter, cover, CoverTileMetrics::kCorner, QPen(Palette::green(), 3));

    // Title and status line.
    double y = rest.bottom() + CoverTileMetrics::kTextSpacing;
    // The disc, when named, follows the title and stays whole: the title is shortened first.
    const QFont titleFont = coverTileTitleFont();
    const QString title = game.title.toString();
    // Worked example for a 180-wide tile. With a 200-wide title and a 40-wide disc, the disc gets
    // min(90, 41) = 41 and the title min(139, 201) = 139, so only the title is elided. With an
    // 80-wide title, the title takes 81 and the disc follows right after it.
    const QString disc = state.disc.isEmpty() ? QString() : QStringLiteral(" · ") + state.disc;
    // The disc is capped at half the tile, so a long disc name cannot squeeze the title out.
    const double discWidth = disc.isEmpty() ? 0 : std::min(tile.width() / 2, keptAdvance(titleFont, disc) + 1);
    const double titleWidth = std::min(tile.width() - discWidth, keptAdvance(titleFont, title) + 1);
    drawElidedLine(painter, QRectF(tile.left(), y, titleWidth, titleHeight()), titleFont, QColor(245, 245, 250), title);
    if (!disc.isEmpty())
        drawElidedLine(painter, QRectF(tile.left() + titleWidth, y, discWidth, titleHeight()), titleFont,
                       Palette::grey(), disc);
    y += titleHeight() + CoverTileMetrics::kLineSpacing;
    double x = tile.left();
    // The amber mark pushes the status text right by the mark's side plus 6 points.
    if (state.missing) {
        drawSymbol(painter, QStringLiteral("exclamationmark.triangle.fill"), missingMarkRect(tile),
                   statusHeight() * 0.8, Palette::amber());
        x += statusHeight() + 6;
    }
    // The status line runs to the tile's right edge from wherever the mark left `x`.
    drawElidedLine(painter, QRectF(x, y, tile.right() - x, statusHeight()), statusFont(), Palette::grey(),
                   state.status);
    painter.restore();
}

// Lets the user pick an image file from the allowed image extensions and hands the chosen path to
// the artwork store's crop step.
void chooseCoverImage(ArtworkStore& artwork, const GameEntry& game) {
    OpenPanel::Request request;
    request.message = ArtworkStore::chooseCoverMessage(game);
    request.canChooseFiles = true;
    request.allowedExtensions = {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("gif"),  QStringLiteral("bmp"), QStringLiteral("webp"),
                                 QStringLiteral("tiff"), QStringLiteral("tif")};
    // The panel answers later, so the store is held through a QPointer; if it is gone by then, or
    // no path comes back, nothing happens.
    QPointer<ArtworkStore> store(&artwork);
    OpenPanel::shared().run(request, [store, game](const std::optional<QString>& path) {
        if (store && path) store->startCoverCrop(*path, game);
    });
}

// Builds the menu once, when it is requested. `hasSource` and the user-cover check are read at
// build time and decide which cover entries appear.
QMenu* coverTileContextMenu(const GameEntry& game, LibraryStore& library, ArtworkStore& artwork,
                            std::function<void(const QUuid&)> openGame,
                            std::function<void(const GameEntry&)> openSettings, QWidget* parent) {
    auto* menu = new QMenu(parent);
    QPointer<LibraryStore> libraryRef(&library);
    QPointer<ArtworkStore> artworkRef(&artwork);
    menu->setAccessibleName(game.title.toString());
    const bool hasSource = QFileInfo::exists(ArtworkStore::coverSourcePath(game.id));
    // Recursive: an addToList entry becomes a submenu filled from its own entries, and separators
    // become menu separators. The lambda captures `fill` by reference so it can call itself, and
    // it is only used within this call.
    const std::function<void(QMenu*, const QList<TileMenuEntry>&)> fill = [&](QMenu* target,
                                                                              const QList<TileMenuEntry>& entries) {
        for (const TileMenuEntry& entry : entries) {
            if (entry.action == TileAction::separator) {
                target->addSeparator();
                continue;
            }
            if (entry.action == TileAction::addToList) {
                QMenu* sub = target->addMenu(entry.title);
                fill(sub, entry.submenu);
                continue;
            }
            // Doubles each '&' so a title shows it literally instead of as a keyboard mnemonic.
            QAction* action = target->addAction(QString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
            const TileAction kind = entry.action;
            const std::optional<GameStatus> status = entry.status;
            // The menu is the connection's context, so these handlers are dropped with the menu.
            // The game is copied into the handler, so it outlives the caller's entry.
            QObject::connect(action, &QAction::triggered, menu,
                             [game, kind, status, libraryRef, artworkRef, openGame, openSettings] {
                                 // Any action does nothing once either store has been destroyed.
                                 if (!libraryRef || !artworkRef) return;
                                 LibraryStore& library = *libraryRef;
                                 ArtworkStore& artwork = *artworkRef;
                                 switch (kind) {
                                 case TileAction::play: library.launches().launch(game); break;
                                 case TileAction::openPage: openGame(game.id); break;
                                 case TileAction::toggleFavorite: library.toggleFavorite(game.id); break;
                                 case TileAction::list:
                                     if (status) chooseList(library, game.id, *status);
                                     break;
                                 case TileAction::settings: openSettings(game); break;
                                 case TileAction::chooseCover: chooseCoverImage(artwork, game); break;
                                 case TileAction::frameCover: artwork.reframeCover(game); break;
                                 case TileAction::resetCover: artwork.resetCover(game); break;
                                 case TileAction::showInFinder: revealInFinder(game); break;
                                 case TileAction::relocate: library.launches().relocate(game, false); break;
                                 case TileAction::remove: library.remove(game.id); break;
                                 case TileAction::addToList:
                                 case TileAction::separator: break;
                                 }
                             });
        }
    };
    fill(menu, coverTileMenu(game, hasSource, ArtworkStore::hasUserCover(game.id)));
    return menu;
}

// ---- CoverTileList ---------------------------------------------------------------------------------

void CoverTileList::queueSightRefresh() {
    // Calls within one turn are merged into a single posted refresh.
    if (sightQueued_) return;
    sightQueued_ = true;
    postTo(this, [this] { refreshSight(); });
}

void CoverTileList::refreshSight() {
    // The flag is cleared first, so sightRefreshed or later work can queue another refresh.
    sightQueued_ = false;
    ArtworkStore* artwork = tileArtwork();
    QSet<QUuid> now;
    // A hidden list, or one with no store, ends with nothing in sight. Only newly visible games
    // are loaded and only departed ones cancelled: going from {A, B} to {B, C} loads C and cancels
    // A.
    if (isVisible() && artwork) {
        const auto [first, last] = rowsInSight();
        // An empty range, with `first` above `last`, runs no rows.
        for (int row = first; row <= last; ++row)
            if (const GameEntry* game = tileGame(row)) {
                now.insert(game->id);
                if (!inSight_.contains(game->id)) artwork->loadCover(*game);
            }
    }
    // Without a store, the old set is dropped without cancelling anything.
    if (artwork)
        for (const QUuid& id : std::as_const(inSight_))
            if (!now.contains(id)) artwork->cancelCover(id);
    inSight_ = now;
    sightRefreshed();
}

// By default, every game tile shows the pointing hand.
bool CoverTileList::pointsAtAction(int row, const QPointF&) const { return tileGame(row) != nullptr; }

int CoverTileList::tileRowAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    // The index's area can be larger than the painted tile, so a point must also fall inside
    // tileRect. Gaps between tiles count as no tile.
    if (!index.isValid() || !tileGame(index.row())) return -1;
    return tileRect(index.row()).contains(pos) ? index.row() : -1;
}

void CoverTileList::mouseMoveEvent(QMouseEvent* event) {
    const int row = tileRowAt(event->position().toPoint());
    const GameEntry* game = tileGame(row);
    setHoveredGame(game ? std::optional<QUuid>(game->id) : std::nullopt);
    // The cursor is set on the viewport, since that is the widget the pointer moves over.
    viewport()->setCursor(game && pointsAtAction(row, event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CoverTileList::leaveEvent(QEvent* event) {
    setHoveredGame(std::nullopt);
    QListView::leaveEvent(event);
}

// Presses on a tile only select and focus it and never reach QListView, so the base class starts
// no selection change or drag of its own. Presses elsewhere go to the base class.
void CoverTileList::mousePressEvent(QMouseEvent* event) {
    pressedRow_ = tileRowAt(event->position().toPoint());
    if (pressedRow_ >= 0) {
        setCurrentIndex(model()->index(pressedRow_, 0));
        setFocus(Qt::MouseFocusReason);
    } else {
        QListView::mousePressEvent(event);
    }
}

void CoverTileList::mouseReleaseEvent(QMouseEvent* event) {
    const int row = tileRowAt(event->position().toPoint());
    // A click counts only when the left button is released on the same tile it was pressed on.
    // Anything else goes to the base class, and the press is forgotten in either case.
    const bool same = row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    if (!same || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const GameEntry* found = tileGame(row);
    if (!found) return;
    // A copy: the action may change the list.
    const GameEntry game = *found;
    const double hover = tileHover(game.id);
    // Buttons take clicks only past half hover, the same point where paintCoverTile switches to
    // the hovered look.
    switch (coverTileHitAt(tileRect(row), event->position(), hover, hover > 0.5)) {
    case CoverTileHit::play: playTile(game); break;
    case CoverTileHit::settings: tileSettings(game); break;
    case CoverTileHit::cover: openTile(game); break;
    case CoverTileHit::nothing: break;
    }
}

// A double click is two clicks: the first already opened the game.
void CoverTileList::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CoverTileList::keyPressEvent(QKeyEvent* event) {
    // Return or Enter opens the current tile, copied first because opening may change the list.
    // Other keys move the selection in the base class, which is then scrolled into view.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const GameEntry* game = tileGame(currentIndex().row())) {
            const GameEntry opened = *game;
            openTile(opened);
            return;
        }
    }
    QListView::keyPressEvent(event);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

void CoverTileList::contextMenuEvent(QContextMenuEvent* event) {
    int row = -1;
    QPoint at;
    // From the keyboard, the menu opens at the centre of the current tile. From the mouse, the
    // event's widget position is mapped into the viewport before the hit test.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = currentIndex().row();
        at = tileRect(row).center().toPoint();
    } else {
        at = viewport()->mapFrom(this, event->pos());
        row = tileRowAt(at);
    }
    popUpTileMenu(row, at);
}

void CoverTileList::popUpTileMenu(int row, const QPoint& at) {
    // No menu comes back for rows without a game, so nothing opens.
    QMenu* menu = tileMenu(row, this);
    if (!menu) return;
    // The menu deletes itself when closed, and the close-window-menus notification closes it.
    // popup does not block, so this method returns while the menu is still open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
    menu->popup(viewport()->mapToGlobal(at));
}

} // namespace quelm
