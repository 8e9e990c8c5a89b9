/*
 * Draws the Social header as an animated card. The covers of the games that SocialHeroModel picks
 * from the library are painted as one sequence of tiles on the main thread. That sequence is
 * doubled, blurred and faded in the background into strip_. A rounded mask and an overlay with the
 * shade, padlock, texts and border are cached in device pixels for each size. Each frame copies a
 * slice of strip_ at a clock-derived offset, lays the overlay over it and clips the result with
 * the mask. FrameTicker asks for those frames while the hero is shown. Cover loads are requested
 * on show and cancelled on hide. Library and artwork signals rebuild the strip only when its key,
 * built from everything it depends on, changes.
 */
#include "settings/views/SocialHero.h"

#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "platform/Scheduler.h"
#include "ui/Blur.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/Theme.h"

#include <QAbstractAnimation>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quelm {

namespace {

// The blur radius in points. The background job halves it and scales it by the device pixel ratio,
// so at a ratio of 2 it passes 9.
constexpr double kBlurRadius = 9;
// Multiplied into every pixel's alpha after the blur, so the covers show at three quarters.
constexpr double kStripOpacity = 0.75;
constexpr double kCorner = 28;
// The room around the padlock and the texts.
constexpr double kHeroPadding = 30;
constexpr double kTileCorner = 14;

// The placeholders' colours: blue, green, amber and the system's purple, at 0.6.
QColor placeholderColour(int i) {
    // The colours cycle every four tiles; tile 5 takes 5 % 4 = 1, green.
    switch (i % 4) {
    case 0: return translucent(Palette::blue(), 0.6);
    case 1: return translucent(Palette::green(), 0.6);
    case 2: return translucent(Palette::amber(), 0.6);
    default: return translucent(sRGBColor(0.75, 0.35, 0.95), 0.6);
    }
}

// How far left of the row the strip image starts, and right of it it ends: room for the blur.
double stripMargin() { return std::ceil(blurReach(kBlurRadius)); }

} // namespace

// Redraws the hero on every frame of Qt's animation clock while it runs.
class FrameTicker : public QAbstractAnimation {
public:
    explicit FrameTicker(QWidget* hero)
        : QAbstractAnimation(hero),
          hero_(hero) {}
    // A duration of -1 keeps the animation running until stop() is called, which hideEvent does.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {
        // Scrolled out of sight, the hero draws nothing; it takes up the clock's place when it returns.
        if (!hero_->visibleRegion().isEmpty()) hero_->update();
    }

private:
    QWidget* hero_;
};

SocialHero::SocialHero(bool large, LibraryStore* library, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      large_(large),
      library_(library),
      artwork_(artwork) {
    setObjectName(QStringLiteral("SocialHero"));
    // Mouse events pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(localized(QStringLiteral("A Quelm community, funded by you")));
    ticker_ = new FrameTicker(this);
    // Each store's signals are connected only when that store is given. With no library, games_
    // stays empty and the strip shows placeholders.
    if (library) connect(library, &LibraryStore::gamesChanged, this, &SocialHero::libraryChanged);
    if (artwork) {
        connect(artwork, &ArtworkStore::coversChanged, this, &SocialHero::coversChanged);
        connect(artwork, &ArtworkStore::squareCoversChanged, this, &SocialHero::coversChanged);
        connect(artwork, &ArtworkStore::consoleImagesChanged, this, &SocialHero::coversChanged);
    }
    games_ = library ? SocialHeroModel::heroGames(library->games()) : QList<GameEntry>();
}

SocialHero::~SocialHero() = default;

SocialHeroModel::Geometry SocialHero::geometry() const {
    return SocialHeroModel::geometry(height(), int(games_.size()));
}

bool SocialHero::ticking() const { return ticker_->state() == QAbstractAnimation::Running; }

void SocialHero::libraryChanged() {
    QList<GameEntry> games = library_ ? SocialHeroModel::heroGames(library_->games()) : QList<GameEntry>();
    // An unchanged list keeps the strip and the cover requests as they are.
    if (games == games_) return;
    // The old games' loads are cancelled before games_ is replaced, since requestCovers works on
    // games_. The new games' covers are requested after the swap.
    if (isVisible()) requestCovers(false);
    games_ = std::move(games);
    if (isVisible()) requestCovers(true);
    rebuildStrip();
}

void SocialHero::coversChanged() {
    if (!artwork_) return;
    // Only a change of one of the strip's own covers makes it again.
    for (const GameEntry& game : games_)
        if (artwork_->covers().value(game.id).cacheKey() != composedCovers_.value(game.id)) {
            rebuildStrip();
            return;
        }
}

void SocialHero::requestCovers(bool load) {
    if (!artwork_) return;
    for (const GameEntry& game : games_) {
        if (load)
            artwork_->loadCover(game);
        else
            artwork_->cancelCover(game.id);
    }
}

void SocialHero::rebuildStrip() {
    const QSize size = this->size();
    if (size.isEmpty()) return;
    const qreal dpr = devicePixelRatioF();
    const SocialHeroModel::Geometry g = geometry();
    // With no games, the strip shows kMinTiles coloured placeholders instead of covers.
    const int count = games_.isEmpty() ? SocialHeroModel::kMinTiles : int(games_.size());

    // The key names everything the image depends on: widget size, pixel ratio, and each game's id,
    // title and cover cache key. Any change there gives a different key.
    QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
    // composedCovers_ is refreshed even when the key turns out unchanged, so coversChanged
    // compares against the latest cover keys.
    composedCovers_.clear();
    for (const GameEntry& game : games_) {
        const qint64 cover = artwork_ ? artwork_->covers().value(game.id).cacheKey() : 0;
        composedCovers_.insert(game.id, cover);
        key += QLatin1Char('|') + game.id.toString(QUuid::WithoutBraces) + QLatin1Char(':') + game.title.toString() +
               QLatin1Char(':') + QString::number(cover);
    }
    // A matching wantedKey_ means this strip is already built or its job is still running;
    // starting another would only repeat it.
    if (key == wantedKey_) return;
    wantedKey_ = key;

    // One sequence of tiles, drawn on the main thread (the artwork store lives there).
    const double margin = stripMargin();
    // Example: 14 tiles with a step of 100 make a 1400-point sequence, 2800 pixels wide at a ratio
    // of 2.
    const double sequenceWidth = count * g.step;
    QImage sequence(QSize(int(std::ceil(sequenceWidth * dpr)), int(std::ceil(size.height() * dpr))),
                    QImage::Format_ARGB32_Premultiplied);
    sequence.setDevicePixelRatio(dpr);
    sequence.fill(Qt::transparent);
    {
        QPainter p(&sequence);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The tiles are centred vertically in the widget's height.
        const double top = (size.height() - g.tileHeight) / 2;
        for (int i = 0; i < count; ++i) {
            const QRectF tile(i * g.step, top, g.tileWidth, g.tileHeight);
            if (games_.isEmpty())
                p.fillPath(continuousRoundedRect(tile, kTileCorner), placeholderColour(i));
            else if (artwork_)
                CoverArt::paint(p, tile, games_[i], *artwork_, kTileCorner);
        }
    }
    // Two sequences plus a margin on each side. With 14 tiles, a step of 100, a margin of 20 and a
    // ratio of 2, the strip is (2800 + 40) x 2 = 5680 pixels wide.
    const QSize stripPixels(int(std::ceil((2 * sequenceWidth + 2 * margin) * dpr)), sequence.height());
    // Each rebuild takes a new generation from token_ and hands it to the job together with the
    // token.
    const quint64 generation = token_.next();
    runInBackground(
        this, token_, generation,
        [sequence, stripPixels, margin, dpr] {
            // The sequence twice in a row, blurred and faded.
            QImage strip(stripPixels, QImage::Format_ARGB32_Premultiplied);
            strip.fill(Qt::transparent);
            {
                QPainter p(&strip);
                // The first copy starts one margin in, so the blur spreading left from the first
                // tile stays inside the image.
                const int left = int(std::lround(margin * dpr));
                p.drawImage(left, 0, sequence);
                p.drawImage(left + sequence.width(), 0, sequence);
            }
            // The radius is given in the strip's own pixels, so it is scaled by the ratio.
            QImage blurred = blurredImage(strip, kBlurRadius / 2 * dpr);
            {
                QPainter p(&blurred);
                // DestinationIn keeps the blurred colours but multiplies every pixel's alpha by
                // 0.75.
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.fillRect(blurred.rect(), QColor::fromRgbF(0, 0, 0, float(kStripOpacity)));
            }
            return blurred;
        },
        [this, key](QImage blurred) {
            // stripKey_ now names what strip_ shows; stripReady() compares it with wantedKey_.
            strip_ = std::move(blurred);
            stripKey_ = key;
            update();
        });
}

SocialHero::Texts SocialHero::texts(double frameWidth) const {
    Texts t;
    t.spacing = large_ ? 16 : 12;
    t.titleFont = Fonts::rounded(large_ ? 40 : 28, QFont::ExtraBold);
    t.bodyFont = Fonts::style(large_ ? TextStyle::title3 : TextStyle::body);
    t.title = localized(QStringLiteral("A Quelm community, funded by you"));
    t.body = localized(QStringLiteral("Sharing, profiles and comments need servers. If donations can pay "
                                      "for them, they'll open: every bit of support brings that day closer."));
    // The texts get the frame's width less the padding on both sides, never under 10. The body
    // line is narrower still, at most 620 (800 in the large form). At a frame width of 700, the
    // title gets 640 and the body 620.
    t.width = std::max(10.0, frameWidth - 2 * kHeroPadding);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    t.titleBox = QFontMetricsF(t.titleFont).boundingRect(QRectF(0, 0, t.width, 10000), flags, t.title);
    t.bodyWidth = std::min(t.width, large_ ? 800.0 : 620.0);
    t.bodyBox = QFontMetricsF(t.bodyFont).boundingRect(QRectF(0, 0, t.bodyWidth, 10000), flags, t.body);
    t.height = t.titleBox.height() + t.spacing + t.bodyBox.height();
    return t;
}

// The padlock is left out of this height, since rebuildOverlay shrinks or drops it first when room
// runs short.
int SocialHero::shortestHeight(int width) const { return int(std::ceil(texts(width).height + 2 * kHeroPadding)); }

void SocialHero::rebuildOverlay() {
    const QSize size = this->size();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    const QRectF frame(0, 0, size.width(), size.height());

    // Both kept in device pixels (a ratio of 1), drawn scaled, so a frame copies them as they are.
    mask_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    mask_.fill(Qt::transparent);
    {
        QPainter p(&mask_);
        p.scale(dpr, dpr);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(frame, kCorner), Qt::black);
    }

    overlay_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    overlay_.fill(Qt::transparent);
    QPainter p(&overlay_);
    p.scale(dpr, dpr);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient shade(frame.topLeft(), frame.bottomLeft());
    // The shade darkens toward the bottom, from 0.2 to 0.85 of near black, under the texts.
    shade.setColorAt(0, translucent(Palette::nearBlack(), 0.2));
    shade.setColorAt(1, translucent(Palette::nearBlack(), 0.85));
    p.fillRect(frame, shade);

    // The padlock, the title and the line, centred, padded 30.
    const Texts t = texts(frame.width());
    const double spacing = t.spacing;
    const double circle = large_ ? 84 : 64;
    const QFont& titleFont = t.titleFont;
    const QFont& bodyFont = t.bodyFont;
    const QString& title = t.title;
    const QString& body = t.body;
    const double width = t.width;
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRectF& titleBox = t.titleBox;
    const double bodyWidth = t.bodyWidth;
    const QRectF& bodyBox = t.bodyBox;
    // A hero made shorter than its content (a short screen) draws the padlock smaller, down to half its
    // size, then leaves it out: the texts stay whole inside the frame.
    const double texts = t.height;
    // Example for the small form (circle 64, spacing 12) with texts 100 tall. At a height of 280,
    // room is 280 - 60 - 100 - 12 = 108, so the disc is 64 and the 176-tall block starts at y =
    // 52. At 230, room is 58, giving a 58 disc with a 26 x 58 / 64 ≈ 23.6 symbol. At 200, room is
    // 28, under 32, so there is no padlock and the texts start at y = 50.
    const double room = frame.height() - 2 * kHeroPadding - texts - spacing;
    const double disc = std::min(circle, room);
    const bool padlock = disc >= circle / 2;
    const double total = texts + (padlock ? disc + spacing : 0);
    double y = (frame.height() - total) / 2;
    if (padlock) {
        const QRectF ring(frame.center().x() - disc / 2, y, disc, disc);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.55f));
        p.drawEllipse(ring);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 1));
        // Inset half a pixel, so the 1-pixel ring falls just inside the disc's edge.
        p.drawEllipse(ring.adjusted(0.5, 0.5, -0.5, -0.5));
        drawSymbol(p, QStringLiteral("lock.fill"), ring, (large_ ? 34 : 26) * disc / circle, Palette::nearWhite());
        y += disc + spacing;
    }
    p.setFont(titleFont);
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(frame.center().x() - width / 2, y, width, titleBox.height()), flags, title);
    y += titleBox.height() + spacing;
    p.setFont(bodyFont);
    p.setPen(Palette::grey());
    p.drawText(QRectF(frame.center().x() - bodyWidth / 2, y, bodyWidth, bodyBox.height()), flags, body);

    strokeContinuousRoundedRectInside(p, frame, kCorner, QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
}

void SocialHero::paintFrame(QPainter& painter, const Date& when) {
    const QSize size = this->size();
    if (size.isEmpty()) return;
    const qreal dpr = devicePixelRatioF();
    // Comparing pixel sizes also catches a change of the device pixel ratio at the same point
    // size.
    if (overlay_.isNull() ||
        overlay_.size() != QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))))
        rebuildOverlay();
    if (buffer_.size() != overlay_.size()) buffer_ = QImage(overlay_.size(), QImage::Format_ARGB32_Premultiplied);
    // The buffer is drawn into in device pixels, then given the ratio back so the widget draws it
    // at its point size.
    buffer_.setDevicePixelRatio(1);
    {
        // Composed in device pixels: the strip moves by whole pixels, so every step is a plain copy.
        QPainter p(&buffer_);
        // Source mode replaces the whole previous frame with 0.35 black, so nothing of it remains
        // under the moved strip.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(buffer_.rect(), QColor::fromRgbF(0, 0, 0, 0.35f));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (!strip_.isNull()) {
            const SocialHeroModel::Geometry g = geometry();
            const double offset = SocialHeroModel::stripOffset(when, g.period);
            // Example: an offset of 37.3 points with a margin of 20 at a ratio of 2 starts the
            // slice at lround(114.6) = 115 pixels.
            const int sourceX = int(std::lround((offset + stripMargin()) * dpr));
            // The slice is cut to what is left of the strip past sourceX; if nothing is left, no
            // strip is drawn.
            const int visible = std::min(buffer_.width(), strip_.width() - sourceX);
            if (visible > 0)
                p.drawImage(QPoint(0, 0), strip_,
                            QRect(sourceX, 0, visible, std::min(strip_.height(), buffer_.height())));
        }
        p.drawImage(0, 0, overlay_);
        // The mask cuts the strip, overlay and border to the rounded frame, leaving the corners
        // transparent.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask_);
    }
    buffer_.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(0, 0), buffer_);
}

void SocialHero::paintEvent(QPaintEvent*) {
    // A stale or missing strip starts a rebuild. Meanwhile the frame is drawn with whatever strip_
    // holds, or with only the dark fill.
    if (!stripReady()) rebuildStrip();
    QPainter p(this);
    paintFrame(p, now());
}

void SocialHero::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuildStrip();
}

void SocialHero::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    requestCovers(true);
    rebuildStrip();
    // The ticker starts only with motion on; otherwise the strip moves only when something else
    // repaints the hero.
    if (Motion::enabled() && ticker_->state() != QAbstractAnimation::Running) ticker_->start();
}

void SocialHero::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The ticker is stopped and the loads cancelled on hide, and both resume in showEvent, so the
    // work runs only while the hero is shown.
    ticker_->stop();
    requestCovers(false);
}

} // namespace quelm
