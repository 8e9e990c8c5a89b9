#pragma once

#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace quelm {

class ThumbnailCache;

// One screenshot at a requested pixel size: a faint white fill with a small spinner until the image
// is decoded (off the main thread, through the thumbnail cache), then the image fitted into the frame
// or filling it, clipped to the frame's rounded corners. A new url keeps the previous picture until the
// new one arrives; a caller that wants the spinner back makes a new view. A file that cannot be
// decoded (damaged, cut short, no picture) shows a still mark that says so, and is not tried again
// while the thumbnail cache remembers the failure.
class ShotThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpinnerSize = 16;

    ShotThumb(const QUrl& url, int maxPixel, bool fit, ThumbnailCache& cache, QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    void setUrl(const QUrl& url);
    int maxPixel() const { return maxPixel_; }
    bool fit() const { return fit_; }
    void setCornerRadius(double radius);
    // The decoded picture; null while the spinner or the unreadable mark shows.
    const QImage& image() const { return image_; }
    // The file could not be decoded: the unreadable mark shows, and nothing moves.
    bool unreadable() const { return unreadable_; }
    bool spinning() const { return spinner_ != nullptr; }

    // The mark of a picture that cannot be shown, centred in `frame` (the Profile grid draws it too).
    static void paintUnreadable(QPainter& painter, const QRectF& frame);
    // What assistive tools hear of such a picture.
    static QString unreadableText();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void updateSpinner();

    ThumbnailCache& cache_;
    QUrl url_;
    int maxPixel_;
    bool fit_;
    double corner_ = 0;
    QImage image_;
    bool unreadable_ = false;
    QPixmap scaled_; // image_ drawn at the current size, made once per size
    quint64 request_ = 0;
    QVariantAnimation* spinner_ = nullptr;
    double spinnerPhase_ = 0;
};

} // namespace quelm
