#pragma once

// A widget's drawing kept as one picture while what it shows stays the same. The widget names what it
// shows in a key (its size and pixel density are added); a new key draws the picture anew, otherwise
// the picture is only copied. For the screen's small chrome, which is drawn again on every frame while
// the selection moves but changes only with its own state.

#include <QImage>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace quelm {

class KeptPainting {
public:
    // Draws `widget`'s picture for `key` with `painter`, painting it with `paint` (into a clear picture
    // of the widget's size, in the widget's coordinates) when the key, size or pixel density changed.
    void draw(QPainter& painter, const QWidget& widget, const QString& key,
              const std::function<void(QPainter&)>& paint);
    // Forgets the picture (the next draw paints it again).
    void clear() { image_ = QImage(); }
    // How many times the picture was painted (tests count them).
    int paintCount() const { return paints_; }

private:
    QString key_;
    QImage image_;
    int paints_ = 0;
};

} // namespace quelm
