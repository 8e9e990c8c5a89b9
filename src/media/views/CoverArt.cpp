#include "media/views/CoverArt.h"

#include "library/Console.h"
#include "media/ArtworkStore.h"
#include "media/CoverBlurs.h"
#include "media/views/ConsoleArtwork.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QCache>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStaticText>
#include <QTextLayout>
#include <vector>

namespace quelm {

namespace {

constexpr double kIconInset = 14;
constexpr double kLogoSize = 0.8;
constexpr double kLogoOpacity = 0.35;
constexpr double kStackSpacing = 10;
constexpr double kTitlePoints = 16;
constexpr int kTitleLines = 4;
constexpr double kTitleMargin = 12;
constexpr double kSmallestPlaceholder = 60;
constexpr double kTitleShadowBlur = 4;

QColor accentOf(const std::optional<Console>& console) { return console ? color(console->maker) : QColor(Qt::gray); }

QFont titleFont() { return Fonts::rounded(kTitlePoints, QFont::ExtraBold); }

// The title in at most four lines of `width`, broken between words, the line where it runs out cut with
// an ellipsis.
QStringList titleLines(const QString& title, double width) {
    return fitText(title, titleFont(), width, kTitleLines, 1.0).lines;
}

// Where a placeholder's logo and title go: the two stacked and centred in the frame.
struct PlaceholderLayout {
    QStringList lines;
    QRectF logo; // empty without a console
    QRectF title; // empty in a frame too narrow for a word
};

PlaceholderLayout placeholderLayout(const QRectF& rect, const GameEntry& game, const std::optional<Console>& console) {
    PlaceholderLayout layout;
    // A frame too narrow for a word (a list row's thumbnail) shows the console's colours alone.
    if (rect.width() < kSmallestPlaceholder) return layout;
    const QFontMetricsF metrics(titleFont());
    const double width = std::max(1.0, rect.width() - 2 * kTitleMargin);
    layout.lines = titleLines(game.title.toString(), width);
    const double textHeight = layout.lines.size() * metrics.height();
    QSizeF logo;
    if (console) {
        const double name = QFontMetricsF(Fonts::rounded(26 * kLogoSize, QFont::Black)).height();
        logo = QSizeF(rect.width() - 2 * kTitleMargin, 14 * kLogoSize + 2 * kLogoSize + name);
    }
    const double total = textHeight + (console ? logo.height() + kStackSpacing : 0);
    double y = rect.top() + (rect.height() - total) / 2;
    if (console) {
        layout.logo = QRectF(QPointF(rect.left() + kTitleMargin, y), logo);
        y += logo.height() + kStackSpacing;
    }
    layout.title = QRectF(rect.left() + kTitleMargin, y, width, textHeight);
    return layout;
}

// The console's colours with the corners cut, and its logo at `logo` when there is one.
void paintPlaceholderBackdrop(QPainter& painter, const QRectF& rect, double corner,
                              const std::optional<Console>& console, const QRectF& logo) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(continuousRoundedRect(rect, corner), Qt::IntersectClip);
    const QColor accent = accentOf(console);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    QColor first = accent, second = accent;
    first.setAlphaF(0.9f);
    second.setAlphaF(0.3f);
    gradient.setColorAt(0, first);
    gradient.setColorAt(0.5, second);
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.75f));
    painter.fillRect(rect, gradient);
    if (console && !logo.isEmpty()) {
        painter.setOpacity(painter.opacity() * kLogoOpacity);
        ConsoleLogo::paint(painter, logo, *console, kLogoSize);
    }
    painter.restore();
}

// Backdrops are the same for every game of a console shown at one size with as many title lines: a
// screen of placeholders draws each once. Any thread.
struct BackdropCache {
    QMutex mutex;
    QCache<QString, QImage> images{2 * 1024 * 1024};
};
BackdropCache& backdropCache() {
    static BackdropCache cache;
    return cache;
}

// The backdrop drawn from a kept picture where that lands on the same device pixels as drawing it
// would (whole-pixel places, no rotation or stretch), with the painter's opacity in the picture: the
// same result as drawing it straight.
void paintKeptPlaceholderBackdrop(QPainter& painter, const QRectF& rect, double corner,
                                  const std::optional<Console>& console, const QRectF& logo) {
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    const QPointF origin = device.map(rect.topLeft());
    const bool onPixels = device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), device.m22()) &&
                          ratio > 0 && std::abs(origin.x() - std::round(origin.x())) < 1e-6 &&
                          std::abs(origin.y() - std::round(origin.y())) < 1e-6;
    if (!onPixels) {
        paintPlaceholderBackdrop(painter, rect, corner, console, logo);
        return;
    }
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6,%7|%8")
                            .arg(console ? console->id : QString())
                            .arg(rect.width(), 0, 'g', 12)
                            .arg(rect.height(), 0, 'g', 12)
                            .arg(corner)
                            .arg(ratio)
                            .arg(logo.isEmpty() ? -1.0 : logo.top() - rect.top(), 0, 'g', 12)
                            .arg(logo.height(), 0, 'g', 12)
                            .arg(painter.opacity());
    BackdropCache& cache = backdropCache();
    QImage image;
    {
        QMutexLocker lock(&cache.mutex);
        if (const QImage* kept = cache.images.object(key)) image = *kept;
    }
    if (image.isNull()) {
        image = QImage(QSize(qCeil(rect.width() * ratio), qCeil(rect.height() * ratio)).expandedTo(QSize(1, 1)),
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setOpacity(painter.opacity());
        paintPlaceholderBackdrop(q, QRectF(QPointF(0, 0), rect.size()), corner, console,
                                 logo.translated(-rect.topLeft()));
        q.end();
        QMutexLocker lock(&cache.mutex);
        cache.images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    }
    painter.save();
    painter.setOpacity(1);
    painter.drawImage(rect.topLeft(), image);
    painter.restore();
}

// The title in `layout`'s lines over a soft shadow; each line laid out once for both.
void paintPlaceholderTitle(QPainter& painter, const PlaceholderLayout& layout, const QColor& text) {
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const QRectF& block = layout.title;
    std::vector<QStaticText> lines;
    lines.reserve(size_t(layout.lines.size()));
    for (const QString& line : layout.lines) {
        QStaticText prepared(line);
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(painter.transform(), font);
        lines.push_back(std::move(prepared));
    }
    // Each line centred in its row, as a single line of text would be drawn there.
    const auto drawLines = [&](QPainter& p, const QRectF& area) {
        p.setFont(font);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double width = metrics.horizontalAdvance(layout.lines[qsizetype(i)]);
            p.drawStaticText(
                QPointF(area.left() + (area.width() - width) / 2, area.top() + double(i) * metrics.height()), lines[i]);
        }
    };
    // The title's shadow is drawn into the placeholder's own kept picture: nothing kept for it apart.
    paintBlurredShape(painter, block, QColor::fromRgbF(0, 0, 0, 0.33f), kTitleShadowBlur, QString(),
                      [&](QPainter& p, const QRectF& r) {
                          p.setPen(Qt::black);
                          drawLines(p, r);
                      });
    painter.setPen(text);
    drawLines(painter, block);
}

QRectF filled(const QSizeF& image, const QRectF& frame) {
    const QSizeF size = image.scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    return {frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height()};
}

QRectF fitted(const QSizeF& image, const QRectF& frame) {
    const QSizeF size = image.scaled(frame.size(), Qt::KeepAspectRatio);
    return {frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height()};
}

// Draws a placeholder cover (the console's colours, its logo and the game's title) into `rect`.
void paintPlaceholderCover(QPainter& painter, const QRectF& rect, const GameEntry& game, double corner) {
    const std::optional<Console> console = Console::find(game.consoleID);
    const PlaceholderLayout layout = placeholderLayout(rect, game, console);
    paintKeptPlaceholderBackdrop(painter, rect, corner, console, layout.logo);
    if (layout.title.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The corners cut the title only when it reaches them (a tall title in a short frame); elsewhere the
    // clip would cost more than the title.
    const double reach = blurReach(kTitleShadowBlur);
    const double cornerRows = 1.6 * corner;
    const QRectF uncut = rect.adjusted(0, cornerRows, 0, -cornerRows);
    if (!uncut.contains(layout.title.adjusted(-reach, -reach, reach, reach)))
        painter.setClipPath(continuousRoundedRect(rect, corner), Qt::IntersectClip);
    paintPlaceholderTitle(painter, layout, QColor(245, 245, 250));
    painter.restore();
}

// The drawn placeholders, by game, title, console, size and pixel density; main thread only. The cost
// is in kilobytes: about a hundred grid tiles at twice the density.
QCache<QString, QPixmap>& placeholderCache() {
    static QCache<QString, QPixmap> cache(48 * 1024);
    return cache;
}

} // namespace

qint64 CoverArt::keptPlaceholderBytes() { return qint64(placeholderCache().totalCost()) * 1024; }

void CoverArt::paintPlaceholder(QPainter& painter, const QRectF& rect, double corner, const GameEntry& game) {
    if (!rect.isEmpty()) paintPlaceholderCover(painter, rect, game, corner);
}

QPixmap CoverArt::placeholderPixmap(const QSizeF& size, double corner, const GameEntry& game, qreal dpr) {
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6|%7")
                            .arg(game.id.toString(QUuid::WithoutBraces), game.consoleID.toString())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(corner)
                            .arg(dpr)
                            .arg(game.title.toString());
    if (const QPixmap* found = placeholderCache().object(key)) return *found;
    QPixmap pixmap((size * dpr).toSize().expandedTo(QSize(1, 1)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPlaceholderCover(painter, QRectF(QPointF(0, 0), size), game, corner);
    painter.end();
    const int cost = std::max<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4 / 1024);
    placeholderCache().insert(key, new QPixmap(pixmap), cost);
    return pixmap;
}

CoverArt::Form CoverArt::form(const GameEntry& game, const ArtworkStore& artwork) {
    if (!artwork.covers().contains(game.id)) return Form::placeholder;
    return artwork.squareCovers().contains(game.id) ? Form::icon : Form::cover;
}

void CoverArt::paint(QPainter& painter, const QRectF& rect, const GameEntry& game, ArtworkStore& artwork,
                     double corner) {
    if (rect.isEmpty()) return;
    const Form shown = form(game, artwork);
    if (shown == Form::placeholder) {
        // Laying out the title is the dear part of a placeholder, and a grid repaints the same ones
        // while it scrolls: each is drawn once per size into a picture with its corners cut.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(rect.topLeft(), placeholderPixmap(rect.size(), corner, game, dpr));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(continuousRoundedRect(rect, corner), Qt::IntersectClip);
    {
        const QImage cover = artwork.covers().value(game.id);
        if (shown == Form::cover) {
            painter.drawImage(filled(cover.size(), rect), cover);
        } else {
            const QImage blurred = CoverBlurs::of(artwork).picture(game.id, cover).value_or(QImage());
            if (!blurred.isNull()) painter.drawImage(filled(blurred.size(), rect), blurred);
            painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, blurred.isNull() ? 0.6f : 0.28f));
            const QRectF inner = rect.adjusted(kIconInset, kIconInset, -kIconInset, -kIconInset);
            if (!inner.isEmpty()) {
                const QRectF icon = fitted(cover.size(), inner);
                const double innerCorner = corner * 0.75;
                paintBlurredShape(painter, icon.translated(0, 8), QColor::fromRgbF(0, 0, 0, 0.45f), 14,
                                  QStringLiteral("coverIcon|%1").arg(innerCorner),
                                  [innerCorner](QPainter& p, const QRectF& r) {
                                      p.fillPath(continuousRoundedRect(r, innerCorner), Qt::black);
                                  });
                painter.save();
                painter.setClipPath(continuousRoundedRect(icon, innerCorner), Qt::IntersectClip);
                painter.drawImage(icon, cover);
                painter.restore();
            }
        }
    }
    painter.restore();
}

CoverArt::CoverArt(ArtworkStore& artwork, const GameEntry& game, double corner, QWidget* parent)
    : QWidget(parent),
      artwork_(&artwork),
      game_(game),
      corner_(corner) {
    setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(game.title.toString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&artwork, &ArtworkStore::coversChanged, this, qOverload<>(&QWidget::update));
    connect(&artwork, &ArtworkStore::squareCoversChanged, this, qOverload<>(&QWidget::update));
    connect(&CoverBlurs::of(artwork), &CoverPictures::ready, this, [this](const QUuid& id) {
        if (id == game_.id) update();
    });
}

void CoverArt::setGame(const GameEntry& game) {
    const bool reload = game.id != game_.id;
    if (reload && artwork_ && isVisible()) artwork_->cancelCover(game_.id);
    game_ = game;
    setAccessibleName(game.title.toString());
    if (reload && artwork_ && isVisible()) artwork_->loadCover(game_);
    update();
}

void CoverArt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (artwork_) artwork_->loadCover(game_);
}

void CoverArt::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (artwork_) artwork_->cancelCover(game_.id);
}

void CoverArt::paintEvent(QPaintEvent*) {
    if (!artwork_) return;
    QPainter painter(this);
    paint(painter, QRectF(rect()), game_, *artwork_, corner_);
}

} // namespace quelm
