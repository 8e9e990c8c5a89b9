#pragma once

#include "library/Console.h"

#include <QPointer>
#include <QWidget>

class QMenu;

namespace quelm {

class ArtworkStore;

// A console's drawn badge: a symbol ("gamecontroller" for a handheld, "tv" otherwise) above its short
// name, in white, scaled by `size` (1 is the standard size). The name stays on one line, shrinking to
// half its size before it is cut.
class ConsoleLogo : public QWidget {
    Q_OBJECT
public:
    ConsoleLogo(const Console& console, double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    static void paint(QPainter& painter, const QRectF& rect, const Console& console, double size);
    // The point size the short name is drawn at within `width` (26 x size down to 13 x size).
    static double nameSize(const Console& console, double size, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Console console_;
    double size_;
};

// A console's picture: a rounded tile in its maker's colours with the logo ArtworkStore publishes for
// it, or the drawn badge. Its context menu chooses or resets the user's own logo; an image file dropped
// on it becomes that logo. Loads the console's picture whenever it comes on screen or shows another
// console.
class ConsoleArtwork : public QWidget {
    Q_OBJECT
public:
    ConsoleArtwork(const Console& console, double corner, ArtworkStore* artwork, QWidget* parent = nullptr);

    const Console& console() const { return console_; }
    void setConsole(const Console& console);
    // The context menu as it would be built now (titles and actions); the caller owns it.
    QMenu* logoMenu(QWidget* parent);
    // The same menu for a console drawn without a widget of its own ("Choose a logo…" asks the window's
    // open panel).
    static QMenu* logoMenu(const Console& console, ArtworkStore* artwork, QWidget* parent);
    // The picture in `rect`: the maker's gradient, the edge, and `image` (the store's logo) or the badge.
    static void paint(QPainter& painter, const QRectF& rect, const Console& console, double corner,
                      const QImage& image);
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void loadTask();
    Console console_;
    double corner_;
    QPointer<ArtworkStore> artwork_;
};

} // namespace quelm
