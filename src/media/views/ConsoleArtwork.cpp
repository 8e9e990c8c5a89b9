/*
 * Draws a console's badge and picture tile, and lets the user set or reset the console's logo.
 * ConsoleLogo paints a symbol over the console's short name, shrinking the name to fit the width.
 * ConsoleArtwork paints a rounded gradient tile in the maker's colour, showing the store's image
 * for the console or, without one, that badge. The tile asks ArtworkStore to load its console's
 * image when it is shown or switched to another console, and repaints on consoleImagesChanged. It
 * passes a file chosen from its menu or dropped on it to the store as a custom logo, and static
 * paint and logoMenu offer the same drawing and menu without a widget.
 */
#include "media/views/ConsoleArtwork.h"

#include "l10n/Localization.h"
#include "media/ArtworkStore.h"
#include "platform/OpenPanel.h"
#include "ui/DropRules.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QImageReader>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

namespace {
QString badgeSymbol(const Console& console) {
    return console.handheld ? QStringLiteral("gamecontroller") : QStringLiteral("tv");
}
} // namespace

ConsoleLogo::ConsoleLogo(const Console& console, double size, QWidget* parent)
    : QWidget(parent),
      console_(console),
      size_(size) {
    // Mouse events pass through the badge to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ConsoleLogo::sizeHint() const {
    const QFontMetricsF name(Fonts::rounded(26 * size_, QFont::Black));
    // The width is the larger of the full-size name and the symbol, plus 2; the height is symbol,
    // gap and name line. At size 1 that is 14 + 2 + the font's line height.
    return QSizeF(qMax(name.horizontalAdvance(console_.shortName), 14 * size_) + 2,
                  14 * size_ + 2 * size_ + name.height())
        .toSize();
}

double ConsoleLogo::nameSize(const Console& console, double size, double width) {
    const double full = 26 * size;
    const double advance = QFontMetricsF(Fonts::rounded(full, QFont::Black)).horizontalAdvance(console.shortName);
    // The name keeps its full size when it fits, and also when the advance is not positive, which
    // keeps the division below away from zero.
    if (advance <= width || advance <= 0) return full;
    // The name scales with the width, but never below half size. For example, full 26 and width
    // 100 give 20 for an advance of 130, while an advance of 300 would give 8.67 and is raised to
    // 13.
    return qMax(full / 2, full * width / advance);
}

void ConsoleLogo::paint(QPainter& painter, const QRectF& rect, const Console& console, double size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double points = nameSize(console, size, rect.width());
    const QFont nameFont = Fonts::rounded(points, QFont::Black);
    const QFontMetricsF metrics(nameFont);
    const double symbol = 14 * size;
    const double total = symbol + 2 * size + metrics.height();
    // The symbol, the gap and the name line are centred together as one block.
    const double top = rect.top() + (rect.height() - total) / 2;
    QColor faded(Qt::white);
    faded.setAlphaF(0.7f);
    drawSymbol(painter, badgeSymbol(console), QRectF(rect.left(), top, rect.width(), symbol), symbol, faded);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // A name that still overflows at half size is cut with an ellipsis.
    const QString text = metrics.elidedText(console.shortName, Qt::ElideRight, rect.width());
    painter.drawText(QRectF(rect.left(), top + symbol + 2 * size, rect.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void ConsoleLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), console_, size_);
}

ConsoleArtwork::ConsoleArtwork(const Console& console, double corner, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      console_(console),
      corner_(corner),
      artwork_(artwork) {
    setObjectName(QStringLiteral("ConsoleArtwork"));
    setAcceptDrops(true);
    // qOverload selects the parameterless update() among QWidget's overloads so it can connect to
    // the signal.
    if (artwork_) connect(artwork_, &ArtworkStore::consoleImagesChanged, this, qOverload<>(&QWidget::update));
}

void ConsoleArtwork::setConsole(const Console& console) {
    const bool changed = console.id != console_.id;
    console_ = console;
    update();
    // Reloads only for a different console and only while visible; a hidden tile loads from
    // showEvent instead.
    if (changed && isVisible()) loadTask();
}

void ConsoleArtwork::loadTask() {
    if (artwork_) artwork_->loadConsoleImage(console_);
}

void ConsoleArtwork::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadTask();
}

void ConsoleArtwork::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without a store the image is null, so the badge is drawn.
    paint(p, QRectF(rect()), console_, corner_, artwork_ ? artwork_->consoleImages().value(console_.id) : QImage());
}

void ConsoleArtwork::paint(QPainter& p, const QRectF& r, const Console& console, double corner, const QImage& image) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(r, corner, corner);
    const QColor maker = color(console.maker);
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    QColor strong = maker;
    strong.setAlphaF(0.85f);
    QColor soft = maker;
    soft.setAlphaF(0.25f);
    gradient.setColorAt(0, strong);
    gradient.setColorAt(0.5, soft);
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.5));
    p.fillPath(shape, gradient);
    // The edge, drawn inside the tile.
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1-pixel pen inside the tile, and the corner shrinks by the
    // same amount so the edge follows the fill.
    const double innerCorner = qMax(0.0, corner - 0.5);
    p.drawRoundedRect(inner, innerCorner, innerCorner);

    if (!image.isNull()) {
        const QRectF box = r.adjusted(10, 10, -10, -10);
        QSizeF fit = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fit.width() / 2, box.center().y() - fit.height() / 2, fit.width(),
                            fit.height());
        // A soft shadow 3 points below the picture.
        QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            QPainter sp(&shadow);
            sp.drawImage(0, 0, image);
            // SourceIn keeps the image's alpha but replaces its colour with 40% black, which gives
            // a silhouette of the picture.
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(shadow.rect(), QColor::fromRgbF(0, 0, 0, 0.4));
        }
        // Scaling down to an eighth and drawing back at full size softens the silhouette into a
        // blur. qMax keeps tiny images at least one pixel wide and high.
        const QImage blurred = shadow.scaled(qMax(1, shadow.width() / 8), qMax(1, shadow.height() / 8),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(target.translated(0, 3), blurred);
        p.drawImage(target, image);
    } else {
        // The badge is drawn at standard size, inset 12 from the tile's edge.
        ConsoleLogo::paint(p, r.adjusted(12, 12, -12, -12), console, 1);
    }
    p.restore();
}

QMenu* ConsoleArtwork::logoMenu(QWidget* parent) { return logoMenu(console_, artwork_, parent); }

QMenu* ConsoleArtwork::logoMenu(const Console& console, ArtworkStore* store, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The QPointer makes actions that run after the store is gone do nothing. The console is
    // captured by value, so a later change to the tile does not change the action's target.
    QPointer<ArtworkStore> artwork = store;
    menu->addAction(localized(QStringLiteral("Choose a logo…")), menu, [artwork, console] {
        if (!artwork) return;
        OpenPanel::Request request;
        request.message = ArtworkStore::chooseLogoMessage(console);
        // The panel offers every format Qt's image readers report, as lowercase extensions.
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            request.allowedExtensions << QString::fromLatin1(format).toLower();
        OpenPanel::shared().run(request, [artwork, console](const std::optional<QString>& path) {
            if (path && artwork) artwork->setCustomLogo(*path, console);
        });
    });
    if (artwork && artwork->hasCustomLogo(console)) {
        menu->addAction(localized(QStringLiteral("Reset logo")), menu, [artwork, console] {
            if (artwork) artwork->resetLogo(console);
        });
    }
    return menu;
}

void ConsoleArtwork::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = logoMenu(this);
    // The menu deletes itself once closed, since this handler, as logoMenu's caller, owns it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ConsoleArtwork::dragEnterEvent(QDragEnterEvent* event) {
    if (DropRules::carriesFiles(event->mimeData()))
        event->acceptProposedAction(); // no highlight while something is dragged over the tile
    else
        event->ignore();
}

void ConsoleArtwork::dragMoveEvent(QDragMoveEvent* event) {
    // Accepts moves by the same test as dragEnterEvent.
    if (DropRules::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConsoleArtwork::dropEvent(QDropEvent* event) {
    QPointer<ArtworkStore> artwork = artwork_;
    const Console console = console_;
    // The decoded logo belongs to the store: it is kept even when this tile is rebuilt meanwhile.
    QObject* owner = artwork ? static_cast<QObject*>(artwork.data()) : this;
    // The drop is accepted only when handleLogoDrop reports that it took the payload; the path
    // reaches the store only if it still exists.
    if (handleLogoDrop(event->mimeData(), owner, [artwork, console](const QString& path) {
            if (artwork) artwork->setCustomLogo(path, console);
        }))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace quelm
