/*
 * Paints three game page widgets: the banner, the statistics page and the Info & files page. The
 * banner shows tags, title, play line, cover and a blurred backdrop. The statistics page shows a
 * grid of tiles above an activity chart. The Info page shows fact cards in rows of three, a
 * Location card and, in Big Picture, its own banner. Each widget keeps a copy of its game but
 * reads the library's current entry through shownGame(), and repaints or lays itself out again on
 * gamesChanged. Layout comes from the widget's size: the statistics page picks the first tile form
 * in which every tile fits. The Info page sizes each row from its fitted values and gives its
 * banner only the height left over. The Info page starts its InfoLookup on first show and again
 * when it switches to another game.
 */
#include "gamepage/views/GamePageViews.h"

#include "emulators/views/QualityTag.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/GameOnDisk.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "library/TitleText.h"
#include "library/views/ActivityChart.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/BannerBlurs.h"
#include "media/views/CoverArt.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/PathElision.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/PaintedRow.h"
#include "ui/views/Pill.h"
#include "ui/views/Tag.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quelm {

namespace {

// The tiles' texts and the room around them.
QFont tileLabelFont() { return Fonts::style(TextStyle::title3, QFont::DemiBold); }
// The size a tile's value is first tried at. tileTexts shrinks it one point at a time down to
// leastTileValueSize.
constexpr int kTileValueSize = 24;
QFont tileValueFont(int size = kTileValueSize) { return Fonts::rounded(size, QFont::Black); }
// The least size a value is set at before it is cut.
int leastTileValueSize() { return int(std::ceil(kTileValueSize * BPStatsPage::kLeastValueScale)); }
// Inside a tile: padding at the left and right edges, the bubble's diameter, and the gaps.
constexpr double kTilePad = 20;
constexpr double kTileBubble = 46;
constexpr double kTileGap = 16; // between the bubble and the texts
constexpr double kTileSpacer = 10; // the least room between the label and the value beside it

// A tile of the statistics: the bubble, then its label and value.
void paintTile(QPainter& p, const BPStatsPage::TileText& text, const QString& icon, const QColor& accent) {
    // Only the background, bubble and symbol are placed here. The label and value go into the
    // rectangles and the shortened texts that tileTexts prepared.
    p.fillPath(continuousRoundedRect(text.box, 20), QColor::fromRgbF(1, 1, 1, 0.06f));
    // The bubble sits one padding in from the left edge and is centred vertically in the tile.
    const QRectF bubble(text.box.left() + kTilePad, text.box.center().y() - kTileBubble / 2, kTileBubble, kTileBubble);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(accent, 0.2));
    p.drawEllipse(bubble);
    drawSymbol(p, icon, bubble, 20, accent);
    drawPreparedText(p, text.label, Qt::AlignLeft, tileLabelFont(), Palette::grey(), text.shownLabel);
    drawPreparedText(p, text.value, Qt::AlignLeft, text.valueFont, Palette::nearWhite(), text.shownValue);
}

// A fact's card: 16 points of padding, the symbol 26 wide, 14 to the texts.
constexpr double kFactPad = 16;
// 16 + 26 + 14 = 56 points from the card's edge to the label and value.
constexpr double kFactTextLeft = kFactPad + 26 + 14;
QFont factLabelFont() { return Fonts::style(TextStyle::callout); }

// A fact's value in a card `boxWidth` wide: on at most `maxLines` lines broken between words (a file name
// also after its separators), shrinking to 0.8 of its size before it is cut with "…".
FittedText factValue(const GameFact& fact, double boxWidth, int maxLines) {
    // The doc.fill symbol marks the file name, which may also break after separators. The text
    // width is the card minus 56 on the left and 16 on the right, never below 1; a 300-wide card
    // gives 228.
    const bool fileName = fact.icon == QLatin1String("doc.fill");
    return fitText(fact.value, Fonts::system(17, QFont::DemiBold), std::max(1.0, boxWidth - kFactTextLeft - kFactPad),
                   maxLines, 0.8, fileName ? TextBreaks::fileName : TextBreaks::words);
}

// The height a fact's card needs for its label and value.
double factHeight(const FittedText& value) {
    // Padding on both sides, the label's height, the 3-point gap, then one line spacing per value
    // line. paintFact stacks its texts with the same sums.
    return 2 * kFactPad + QFontMetricsF(factLabelFont()).height() + 3 +
           QFontMetricsF(value.font).lineSpacing() * double(value.lines.size());
}

// One fact of Info & files: its symbol, label and value, on a faint rounded card.
void paintFact(QPainter& p, const QRectF& box, const GameFact& fact, const FittedText& value, const QColor& accent) {
    p.fillPath(continuousRoundedRect(box, 18), QColor::fromRgbF(1, 1, 1, 0.06f));
    const QRectF inner = box.adjusted(kFactPad, kFactPad, -kFactPad, -kFactPad);
    const QRectF icon(inner.left(), inner.top(), 26, inner.height());
    drawSymbol(p, fact.icon, icon, 18, accent);
    const QFont labelFont = factLabelFont();
    const double textLeft = box.left() + kFactTextLeft;
    const double width = inner.right() - textLeft;
    const double labelHeight = QFontMetricsF(labelFont).height();
    const QFontMetricsF metrics(value.font);
    const double valueHeight = metrics.lineSpacing() * double(value.lines.size());
    const double total = labelHeight + 3 + valueHeight;
    // The label and value lines are centred as one block in the padded area. A card made taller by
    // a neighbour in its row keeps them in its middle.
    const double top = inner.center().y() - total / 2;
    p.setFont(labelFont);
    p.setPen(Palette::grey());
    p.drawText(QRectF(textLeft, top, width, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(labelFont).elidedText(fact.label, Qt::ElideRight, width));
    p.setFont(value.font);
    p.setPen(Palette::nearWhite());
    // The lines are drawn one line spacing apart, the same amount factHeight counted per line.
    double y = top + labelHeight + 3;
    for (const QString& line : value.lines) {
        p.drawText(QRectF(textLeft, y, width, metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

} // namespace

// =====================================================================================================
// The banner
// =====================================================================================================

BPGameBanner::BPGameBanner(const GameEntry& game, const QColor& accent, LibraryStore& library, ArtworkStore* artwork,
                           QWidget* parent)
    : QWidget(parent),
      game_(game),
      accent_(accent),
      library_(library),
      artwork_(artwork) {
    setObjectName(QStringLiteral("BPGameBanner"));
    setAccessibleRole(this, QAccessible::Grouping);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kPadding), 0, int(kPadding), 0);
    row->setSpacing(30);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addStretch(1);
    // Paints the tag row from the current game at each paint, so a changed favourite or running
    // state appears after refresh.
    tags_ = new PaintedRow(
        [this](QPainter& p, const QRectF& r) {
            const GameEntry game = shownGame();
            const std::optional<Console> console = Console::find(game.consoleID);
            std::optional<TagContent> quality = console ? qualityTagContent(*console) : std::nullopt;
            QList<TagContent> status;
            for (const BannerTag& tag : statusTags()) status.append({tag.text, tag.fill, tag.fg, tag.icon});
            // A narrow banner gives way one tag at a time: the quality tag first, then the status tags
            // from the front; the console's tag and the last status tag (a running game's) always show.
            const auto needed = [&] {
                // Each tag adds its width plus an 8-point gap, and the last gap is taken off at
                // the end. Two tags 60 and 40 wide need 60 + 8 + 40 = 108.
                double w = console ? consoleTagSize(*console).width() + 8 : 0;
                if (quality) w += tagSize(*quality).width() + 8;
                for (const TagContent& tag : status) w += tagSize(tag).width() + 8;
                return w - 8;
            };
            // The quality tag is the first to go when the row is too narrow.
            if (needed() > r.width()) quality.reset();
            while (status.size() > 1 && needed() > r.width()) status.removeFirst();
            double x = r.left();
            // The quality tag can only exist with a console, so placing it after the console tag
            // covers every case.
            if (console) {
                const QSizeF size = consoleTagSize(*console);
                paintConsoleTag(p, QRectF(QPointF(x, r.center().y() - size.height() / 2), size), *console);
                x += size.width() + 8;
                if (quality) {
                    const QSizeF q = tagSize(*quality);
                    paintTag(p, QRectF(QPointF(x, r.center().y() - q.height() / 2), q), *quality);
                    x += q.width() + 8;
                }
            }
            for (const TagContent& content : status) {
                const QSizeF size = tagSize(content);
                paintTag(p, QRectF(QPointF(x, r.center().y() - size.height() / 2), size), content);
                x += size.width() + 8;
            }
        },
        24, this);
    // Starts with the title and the disc text; refresh sets it again whenever the library or
    // running state changes.
    title_ = new FittingLabel(titleText(), Fonts::rounded(50, QFont::Black), 2, 0.5, this);
    title_->setColor(Palette::nearWhite());
    playLine_ = new PaintedRow(
        [this](QPainter& p, const QRectF& r) {
            const QFont font = Fonts::style(TextStyle::title3);
            const QFontMetricsF metrics(font);
            double x = r.left();
            // The parts that do not fit whole are cut with "…" where the line ends; none start past it.
            for (const GameFact& part : bannerPlayLine(shownGame())) {
                // A part starts only if its 24-point symbol plus an ellipsis still fit. Every
                // later part is dropped with it.
                if (x + 24 + metrics.horizontalAdvance(QStringLiteral("…")) > r.right()) break;
                drawSymbol(p, part.icon, QRectF(x, r.top(), 18, r.height()), 15, Palette::grey());
                x += 24;
                // The value is cut to the room left up to the line's end, and its drawn width
                // moves x on to the next part.
                const QString shown = metrics.elidedText(part.value, Qt::ElideRight, r.right() - x);
                const double w = preparedText(font, shown).size.width();
                drawPreparedText(p, QRectF(x, r.top(), w, r.height()), Qt::AlignLeft, font, Palette::grey(), shown);
                // 22 points separate one part from the next.
                x += w + 22;
            }
        },
        22, this);
    column->addWidget(tags_);
    column->addWidget(title_);
    column->addWidget(playLine_);
    column->addStretch(1);
    row->addLayout(column, 1);
    // Without an artwork store there is no cover and no backdrop blur; the banner paints only its
    // accent and shade.
    cover_ = artwork ? new CoverArt(*artwork, game, 16, this) : nullptr;
    if (cover_) row->addWidget(cover_, 0, Qt::AlignVCenter);

    // The library and the running sessions both feed the tags, title and play line, so either
    // change triggers a refresh.
    connect(&library_, &LibraryStore::gamesChanged, this, &BPGameBanner::refresh);
    connect(&library_.sessions(), &PlaySessions::runningChanged, this, &BPGameBanner::refresh);
    if (artwork) {
        connect(artwork, &ArtworkStore::coversChanged, this, &BPGameBanner::updateBlur);
        // BannerBlurs reports a ready picture for any game, so only this banner's id triggers an
        // update.
        connect(&BannerBlurs::of(*artwork), &CoverPictures::ready, this, [this](const QUuid& id) {
            if (id == game_.id) updateBlur();
        });
    }
    refresh();
}

void BPGameBanner::setGame(const GameEntry& game, const QColor& accent) {
    // Both the previous blur and the new game's blur are held only through blur_.
    game_ = game;
    accent_ = accent;
    if (cover_) cover_->setGame(game);
    // Clears the previous game's backdrop so it never shows under the new title. updateBlur then
    // fetches the new one.
    blur_ = QImage();
    refresh();
    updateBlur();
}

// The library's current entry for this id, or the stored copy when the library no longer has it.
GameEntry BPGameBanner::shownGame() const { return library_.game(game_.id).value_or(game_); }

// The height less 40 points, at a 3:4 width to height. A 300-high banner gives a 195 × 260 cover.
QSizeF BPGameBanner::coverSize(double height) { return {(height - 40) * 0.75, height - 40}; }

QList<BannerTag> BPGameBanner::statusTags() const {
    const GameEntry game = shownGame();
    // The PLAYING tag follows whether the sessions list this id as running.
    return bannerStatusTags(game, library_.sessions().running().contains(game.id));
}

QString BPGameBanner::titleText() const {
    // A disc of a game whose other discs are entries too is named with its disc, as its tile is
    // ("Alone in the Dark · Disc 1"); the disc stays whole on its line.
    const GameEntry game = shownGame();
    const QString disc = gameDiscText(library_, game);
    if (disc.isEmpty()) return game.title.toString();
    // Non-breaking spaces join the dot to the title and the words of the disc text, so "Disc 1"
    // does not split across the title's two lines.
    return game.title.toString() + QStringLiteral("\u00A0· ") + QString(disc).replace(u' ', QChar(0x00A0));
}

void BPGameBanner::refresh() {
    title_->setText(titleText());
    setAccessibleName(titleText());
    tags_->update();
    playLine_->update();
    update();
}

void BPGameBanner::updateBlur() {
    QImage blur;
    // Before the first layout the size is empty and no blur is asked for; resizeEvent asks again
    // once the size is set.
    if (artwork_ && !size().isEmpty()) {
        const QImage cover = artwork_->covers().value(game_.id);
        if (const std::optional<QImage> made = BannerBlurs::of(*artwork_).picture(game_.id, cover, size()))
            blur = *made;
    }
    // An equal cacheKey means the same image, so nothing is repainted.
    if (blur.cacheKey() == blur_.cacheKey()) return;
    blur_ = blur;
    update();
}

void BPGameBanner::resizeEvent(QResizeEvent*) {
    // The cover follows the banner's height through coverSize.
    if (cover_) cover_->setFixedSize(coverSize(height()).toSize());
    // A banner made short for a short screen keeps its tags and play line: the title takes one line.
    title_->setMaxLines(height() < kTwoLineTitleHeight ? 1 : 2);
    updateBlur();
}

void BPGameBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The backdrop, shade and border are one image, made again only when the size, accent or blur
    // change: a redraw of the page then costs a single copy.
    const qreal dpr = devicePixelRatioF();
    // The key joins the size, pixel ratio, accent (as 8 hex digits) and blur's cacheKey. Any
    // change to one of them rebuilds the cached image; otherwise the paint is a single drawImage.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(accent_.rgba(), 8, 16)
                            .arg(blur_.cacheKey());
    if (key != composedKey_) {
        composedKey_ = key;
        // The image is sized in device pixels and tagged with the ratio, so it draws at the
        // widget's logical size without scaling blur.
        composed_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        composed_.setDevicePixelRatio(dpr);
        composed_.fill(Qt::transparent);
        QPainter c(&composed_);
        c.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // Clipping to the rounded shape gives the accent fill, blur and shade the same corners as
        // the border.
        c.setClipPath(continuousRoundedRect(r, kRadius));
        c.fillRect(r, withAlpha(accent_, 0.35));
        if (!blur_.isNull()) {
            c.setOpacity(0.85);
            c.drawImage(r, blur_);
            c.setOpacity(1);
        }
        // The shade goes from left to right: darkest under the texts on the left, lightest toward
        // the cover on the right.
        QLinearGradient shade(r.topLeft(), r.topRight());
        shade.setColorAt(0, withAlpha(Palette::nearBlack(), 0.92));
        shade.setColorAt(0.5, withAlpha(Palette::nearBlack(), 0.55));
        shade.setColorAt(1, withAlpha(Palette::nearBlack(), 0.1));
        c.fillRect(r, shade);
        // Clipping is switched off before the border is stroked on the rounded outline.
        c.setClipping(false);
        strokeContinuousRoundedRectInside(c, r, kRadius, QPen(withAlpha(accent_, 0.45), 1.5));
    }
    p.drawImage(QPointF(0, 0), composed_);
}

// =====================================================================================================
// Statistics
// =====================================================================================================

BPStatsPage::BPStatsPage(const GameEntry& game, const QColor& accent, LibraryStore& library, QWidget* parent)
    : QWidget(parent),
      game_(game),
      accent_(accent),
      library_(library) {
    setObjectName(QStringLiteral("BPStatsPage"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Stats")));
    // The chart is a child widget placed under the tiles by relayout; the tiles themselves are
    // painted directly.
    chart_ = new ActivityChart(shownGame(), accent, this);
    chartCard_ = chart_;
    // A library change can change the tiles' values and so the tile form. The chart, layout and
    // paint are all refreshed.
    connect(&library_, &LibraryStore::gamesChanged, this, [this] {
        chart_->setGame(shownGame());
        relayout();
        update();
    });
    relayout();
}

void BPStatsPage::setGame(const GameEntry& game, const QColor& accent) {
    game_ = game;
    accent_ = accent;
    chart_->setGame(shownGame());
    relayout();
    update();
}

GameEntry BPStatsPage::shownGame() const { return library_.game(game_.id).value_or(game_); }

// Used both for layout and for painting, so the form is recomputed from the current tiles at each
// call.
BPStatsPage::TileForm BPStatsPage::tileForm(double width) const {
    const QList<GameFact> all = tiles();
    const QFont labelFont = tileLabelFont();
    const QFontMetricsF valueMetrics(tileValueFont(leastTileValueSize()));
    // Whether every tile of a form shows its label whole and its value whole, set at least at the least
    // scale.
    const auto fits = [&](const TileForm& form) {
        // The tile width is the width left after the gaps between columns, split evenly among the
        // columns.
        const double tile = (width - (form.columns - 1) * kSpacing) / form.columns;
        // Only forms of more than two columns need kMinTileWidth. Two or one columns are judged by
        // their texts alone.
        if (form.columns > 2 && tile < kMinTileWidth) return false;
        // The room is the tile less 40 of padding, the 46-point bubble and the 16-point gap. A
        // 300-wide tile leaves 198.
        const double room = tile - 2 * kTilePad - kTileBubble - kTileGap;
        for (const GameFact& fact : all) {
            const double label = preparedText(labelFont, fact.label).size.width();
            const double value = valueMetrics.horizontalAdvance(fact.value);
            // The value is measured at the least size, since tileTexts may shrink it that far.
            // Stacked needs the wider of label and value to fit; side by side needs label + 10 +
            // value.
            if (form.stacked ? std::max(label, value) > room : label + kTileSpacer + value > room) return false;
        }
        return true;
    };
    // Forms are tried from most columns to fewest, side by side before stacked, and the first that
    // fits wins. If none fits, the fallback is one stacked column.
    for (const TileForm form :
         {TileForm{4, false}, TileForm{4, true}, TileForm{2, false}, TileForm{2, true}, TileForm{1, false}})
        if (fits(form)) return form;
    return {1, true};
}

int BPStatsPage::columns() const { return tileForm(width()).columns; }

int BPStatsPage::rows() const {
    const int count = int(tiles().size());
    // Rounds up, so 8 tiles in 4 columns take (8 + 3) / 4 = 2 rows. It is never below 1, so a page
    // with no tiles still places the chart after one row.
    return std::max(1, (count + columns() - 1) / columns());
}

QList<BPStatsPage::TileText> BPStatsPage::tileTexts() const {
    const QList<GameFact> all = tiles();
    const TileForm form = tileForm(width());
    const double w = (width() - (form.columns - 1) * kSpacing) / form.columns;
    const QFont labelFont = tileLabelFont();
    const QFontMetricsF labelMetrics(labelFont);
    QList<TileText> out;
    for (int i = 0; i < all.size(); ++i) {
        const GameFact& fact = all[i];
        TileText text;
        // The tiles fill the grid row by row: index i goes to column i % columns and row i /
        // columns.
        text.box =
            QRectF((i % form.columns) * (w + kSpacing), (i / form.columns) * (kTileHeight + kSpacing), w, kTileHeight);
        // The texts start after the padding, bubble and gap, and end one padding before the right
        // edge.
        const double left = text.box.left() + kTilePad + kTileBubble + kTileGap;
        const double right = text.box.right() - kTilePad;
        const PreparedText label = preparedText(labelFont, fact.label);
        // The label never takes more than the text room; it is cut below if it was wider.
        const double labelWidth = std::min(label.size.width(), right - left);
        // The value takes the room the label leaves it (beside it, or the tile's width under it); a
        // value wider than that is set smaller, and only past the least size cut short.
        const double valueRoom =
            std::max(10.0, form.stacked ? right - left : right - (left + labelWidth + kTileSpacer));
        QFont valueFont = tileValueFont();
        // The size goes down one point at a time from 23 while the value is still too wide,
        // stopping at the least size.
        for (int size = kTileValueSize - 1;
             size >= leastTileValueSize() && QFontMetricsF(valueFont).horizontalAdvance(fact.value) > valueRoom; --size)
            valueFont = tileValueFont(size);
        const QFontMetricsF valueMetrics(valueFont);
        text.valueFont = valueFont;
        text.shownLabel = labelWidth < label.size.width()
                              ? labelMetrics.elidedText(fact.label, Qt::ElideRight, labelWidth)
                              : fact.label;
        // Cut with "…" only when even the least size is too wide.
        text.shownValue = valueMetrics.horizontalAdvance(fact.value) > valueRoom
                              ? valueMetrics.elidedText(fact.value, Qt::ElideRight, valueRoom)
                              : fact.value;
        const double valueWidth = std::min(valueRoom, valueMetrics.horizontalAdvance(text.shownValue));
        // Stacked puts the label over the value, 2 points apart, centred as a block. Side by side
        // spans both the tile's height, with the label at the left and the value against the
        // right.
        if (form.stacked) {
            const double labelHeight = labelMetrics.height();
            const double valueHeight = valueMetrics.height();
            const double top = text.box.center().y() - (labelHeight + 2 + valueHeight) / 2;
            text.label = QRectF(left, top, labelWidth, labelHeight);
            text.value = QRectF(left, top + labelHeight + 2, valueWidth, valueHeight);
        } else {
            text.label = QRectF(left, text.box.top(), labelWidth, text.box.height());
            text.value = QRectF(right - valueWidth, text.box.top(), valueWidth, text.box.height());
        }
        out.append(text);
    }
    return out;
}

QSize BPStatsPage::sizeHint() const {
    // The tile rows with the gaps between them, one more gap, then the chart's own height.
    const int grid = int(rows() * kTileHeight + (rows() - 1) * kSpacing);
    return {720, grid + int(kSpacing) + chart_->sizeHint().height()};
}

QSize BPStatsPage::minimumSizeHint() const { return {320, sizeHint().height()}; }

void BPStatsPage::resizeEvent(QResizeEvent*) { relayout(); }

void BPStatsPage::relayout() {
    // The chart starts one gap below the last tile row, the same sum sizeHint uses.
    const int top = int(rows() * (kTileHeight + kSpacing));
    chart_->setGeometry(0, top, width(), chart_->sizeHint().height());
    // The page asks for its whole height, so the tiles and the chart are never squeezed.
    setMinimumHeight(sizeHint().height());
}

void BPStatsPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<GameFact> all = tiles();
    const QList<TileText> texts = tileTexts();
    // tiles() and tileTexts() are built from the same list in the same order, so index i pairs
    // each symbol with its text.
    for (int i = 0; i < texts.size(); ++i) paintTile(p, texts[i], all[i].icon, accent_);
}

// =====================================================================================================
// Info & files
// =====================================================================================================

BPInfoPage::BPInfoPage(const GameEntry& game, const QColor& accent, bool mouse, LibraryStore& library,
                       ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      game_(game),
      accent_(accent),
      mouse_(mouse),
      library_(library) {
    setObjectName(QStringLiteral("BPInfoPage"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Info & files")));
    // Only Big Picture (no mouse) has a banner on this page; bannerHeight gives 0 without one.
    if (!mouse) banner_ = new BPGameBanner(game, accent, library, artwork, this);
    lookup_ = new InfoLookup(this);
    // Answers change the values and so the row heights, hence a relayout before the repaint.
    connect(lookup_, &InfoLookup::changed, this, [this] {
        relayout();
        update();
    });
    connect(&library_, &LibraryStore::gamesChanged, this, [this] { update(); });
    if (mouse) {
        // Only the desktop page has a real button. Big Picture paints an A badge instead and
        // handles the click in mousePressEvent.
        reveal_ = new QPushButton(this);
        PillButtonStyle::apply(reveal_, false);
        setLabel(reveal_, localizedLabel(QStringLiteral("Show in Finder"), QStringLiteral("folder")));
        connect(reveal_, &QPushButton::clicked, this, [this] { revealInFinder(shownGame()); });
    }
    relayout();
}

void BPInfoPage::setGame(const GameEntry& game, const QColor& accent) {
    const bool other = game.id != game_.id;
    game_ = game;
    accent_ = accent;
    if (banner_) banner_->setGame(game, accent);
    // A new lookup starts only for a different game on a page already shown. Before the first
    // show, showEvent starts it.
    if (other && started_) lookup_->start(shownGame(), library_.protectedFolders());
    relayout();
    update();
}

GameEntry BPInfoPage::shownGame() const { return library_.game(game_.id).value_or(game_); }

void BPInfoPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the page again for the same game keeps the earlier results instead of looking
    // everything up again.
    if (started_ && lookup_->game() == game_.id) return;
    started_ = true;
    lookup_->start(shownGame(), library_.protectedFolders());
}

double BPInfoPage::bannerHeight() const {
    if (!banner_) return 0;
    // What the facts and the Location card leave of the page's height.
    const double room = height() - (gridHeight() + 22 + locationHeight() + 22);
    if (room >= kBannerHeight) return kBannerHeight;
    return room >= kSmallestBanner ? std::floor(room) : 0;
}

double BPInfoPage::gridTop() const {
    const double banner = bannerHeight();
    // The 22-point gap under the banner exists only when the banner is shown.
    return banner > 0 ? banner + 22 : 0;
}

namespace {
// A fact's value takes two lines in Big Picture, whose page does not scroll; on the desktop's page, which
// scrolls, the lines a long file name takes in its third of a narrow window (six), and its row grows
// for them.
int factMaxLines(bool mouse) { return mouse ? 6 : 2; }
} // namespace

// Three equal columns with two gaps between them.
double BPInfoPage::factWidth() const { return (width() - 2 * kSpacing) / 3; }

QList<QStringList> BPInfoPage::factLines() const {
    QList<QStringList> out;
    for (const GameFact& fact : items()) out << factValue(fact, factWidth(), factMaxLines(mouse_)).lines;
    return out;
}

// A row is as tall as its tallest card, rounded up, and at least kItemHeight. The last row may
// hold fewer than three cards; with 10 items, row 3 is item 9 alone.
double BPInfoPage::rowHeight(int row) const {
    const QList<GameFact> all = items();
    double h = kItemHeight;
    for (qsizetype i = qsizetype(row) * 3; i < std::min<qsizetype>(all.size(), qsizetype(row) * 3 + 3); ++i)
        h = std::max(h, std::ceil(factHeight(factValue(all[i], factWidth(), factMaxLines(mouse_)))));
    return h;
}

double BPInfoPage::gridHeight() const {
    // Rounds up: 10 items give 4 rows and 3 gaps. No items give 0 rows and no gap.
    const int rows = int((items().size() + 2) / 3);
    double h = std::max(0, rows - 1) * kSpacing;
    for (int row = 0; row < rows; ++row) h += rowHeight(row);
    return h;
}

QRectF BPInfoPage::locationRect() const {
    // The Location card sits 22 points under the grid and spans the whole width.
    const double top = gridTop() + gridHeight() + 22;
    return {0, top, double(width()), locationHeight()};
}

namespace {
// The Location card's padding, and the room from its leading edge to the folder's text.
constexpr double kLocationPad = 20;
// Leaves room for the 30-wide folder symbol plus a gap before the texts.
constexpr double kLocationTextLeft = 46;
QFont locationLabelFont() { return Fonts::style(TextStyle::callout); }
// A monospaced face for the path, asked for both by style hint and by family name.
QFont locationPathFont() {
    QFont font = Fonts::system(16, QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
}
QFont revealFont() { return Fonts::style(TextStyle::callout, QFont::DemiBold); }
} // namespace

double BPInfoPage::locationTextWidth() const {
    // The trailing action: the A badge and its words, or the button.
    double trailing = 0;
    // Big Picture reserves the painted A badge, 8 points and the words; the desktop reserves the
    // button's preferred width.
    if (!mouse_)
        trailing = buttonBadgeSize(QStringLiteral("A")).width() + 8 +
                   preparedText(revealFont(), localized(QStringLiteral("Show in Finder"))).size.width();
    else if (reveal_)
        trailing = reveal_->sizeHint().width();
    // 16 more points keep the path off the trailing action, and the result is at least 10.
    return std::max(10.0, width() - 2 * kLocationPad - kLocationTextLeft - trailing - 16);
}

QStringList BPInfoPage::locationLines() const {
    const QString folder = infoFolderText(shownGame());
    const QFont font = locationPathFont();
    const double room = locationTextWidth();
    // Whole, on one line or two broken at its separators.
    const FittedText whole = fitText(folder, font, room, 2, 1.0, TextBreaks::fileName);
    // A path that fits whole on two lines, broken at separators, is used as it is.
    if (!whole.elided) return whole.lines;
    // Else cut in its middle, at its separators, to what two lines hold.
    const QFontMetricsF metrics(font);
    // Starts at twice the room and cuts the middle of the path to that width. The width then
    // shrinks by one average character until the cut path fits on two lines. A room of 400 tries
    // 800 first.
    for (double width = 2 * room; width > room; width -= metrics.averageCharWidth()) {
        const FittedText cut = fitText(elidedPath(folder, metrics, width), font, room, 2, 1.0, TextBreaks::fileName);
        if (!cut.elided) return cut.lines;
    }
    // If no try fits, one line cut to the room is the fallback.
    return {elidedPath(folder, metrics, room)};
}

double BPInfoPage::locationHeight() const {
    // An empty result still counts one line of height.
    const double lines = double(std::max<qsizetype>(1, locationLines().size()));
    const double text =
        QFontMetricsF(locationLabelFont()).height() + 4 + lines * QFontMetricsF(locationPathFont()).height();
    // At least 92 points high, even for a short single-line path.
    return std::max(92.0, std::ceil(2 * kLocationPad + text));
}

QSize BPInfoPage::sizeHint() const {
    // The preferred height counts the full banner. bannerHeight shrinks or hides it when the page
    // gets less.
    const double banner = banner_ ? kBannerHeight + 22 : 0;
    return {900, int(std::ceil(banner + gridHeight() + 22 + locationHeight()))};
}

// The least height leaves the banner out, since it is the part that gives way.
QSize BPInfoPage::minimumSizeHint() const { return {360, int(std::ceil(gridHeight() + 22 + locationHeight()))}; }

void BPInfoPage::resizeEvent(QResizeEvent*) { relayout(); }

void BPInfoPage::relayout() {
    if (banner_) {
        const int banner = int(bannerHeight());
        // A height of 0 hides the banner instead of laying out an empty widget.
        banner_->setVisible(banner > 0);
        banner_->setGeometry(0, 0, width(), banner);
    }
    if (reveal_) {
        const QRectF card = locationRect();
        const QSize size = reveal_->sizeHint();
        // The button sits 20 points in from the card's right edge, the card's padding, and is
        // centred vertically.
        reveal_->setGeometry(int(card.right() - 20 - size.width()), int(card.center().y() - size.height() / 2.0),
                             size.width(), size.height());
    }
    // The least height follows the current items and path, so the desktop page, which scrolls,
    // grows with long values.
    setMinimumHeight(minimumSizeHint().height());
    updateGeometry();
}

void BPInfoPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<GameFact> all = items();
    const double w = factWidth();
    double top = gridTop();
    for (int i = 0; i < all.size(); ++i) {
        // Every card of a row takes the row's height, and top moves down after the third card of
        // each row.
        const double rowH = rowHeight(i / 3);
        const QRectF box((i % 3) * (w + kSpacing), top, w, rowH);
        paintFact(p, box, all[i], factValue(all[i], w, factMaxLines(mouse_)), accent_);
        if (i % 3 == 2) top += rowH + kSpacing;
    }

    // Location: the folder, and how to show the file.
    const QRectF card = locationRect();
    paintCardBackground(p, card, accent_);
    const QRectF inner = card.adjusted(kLocationPad, kLocationPad, -kLocationPad, -kLocationPad);
    drawSymbol(p, QStringLiteral("folder.fill"), QRectF(inner.left(), inner.top(), 30, inner.height()), 24, accent_);
    if (!mouse_) {
        const QFont font = revealFont();
        const QString text = localized(QStringLiteral("Show in Finder"));
        const double textWidth = preparedText(font, text).size.width();
        const QSizeF badge = buttonBadgeSize(QStringLiteral("A"));
        // The badge and its words are aligned together against the right of the padded area, 8
        // points apart.
        const double x = inner.right() - (badge.width() + 8 + textWidth);
        paintButtonBadge(p, QRectF(QPointF(x, inner.center().y() - badge.height() / 2), badge), QStringLiteral("A"),
                         buttonColor(QStringLiteral("A")).value_or(accent_), Qt::white);
        drawPreparedText(p, QRectF(x + badge.width() + 8, inner.top(), textWidth, inner.height()), Qt::AlignLeft, font,
                         Palette::nearWhite(), text);
    }
    const double textLeft = inner.left() + kLocationTextLeft;
    const double textWidth = locationTextWidth();
    const QFont labelFont = locationLabelFont(), pathFont = locationPathFont();
    const QFontMetricsF labelMetrics(labelFont), pathMetrics(pathFont);
    const QStringList lines = locationLines();
    const double total = labelMetrics.height() + 4 + double(lines.size()) * pathMetrics.height();
    // The label and path lines are centred as one block, using the same sum as locationHeight.
    double y = inner.center().y() - total / 2;
    p.setFont(labelFont);
    p.setPen(Palette::grey());
    p.drawText(QRectF(textLeft, y, textWidth, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               localized(QStringLiteral("Location")));
    y += labelMetrics.height() + 4;
    p.setFont(pathFont);
    p.setPen(Palette::nearWhite());
    for (const QString& line : lines) {
        p.drawText(QRectF(textLeft, y, textWidth, pathMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += pathMetrics.height();
    }
}

void BPInfoPage::mousePressEvent(QMouseEvent* event) {
    // In Big Picture the whole Location card shows the file; on the desktop only its button does.
    if (!mouse_ && locationRect().contains(event->position())) revealInFinder(shownGame());
    // The event is always passed on to QWidget, whether or not the click revealed the file.
    QWidget::mousePressEvent(event);
}

} // namespace quelm
