#pragma once

#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QVariantAnimation;

namespace quelm {

class ThumbnailCache;

// One screenshot at a requested pixel size: a faint white fill with a small spinner until the image
// is decoded (off the main thread, through the thumbnail cache), then the image fitted into the frame
// or filling it, clipped to the frame's rounded corners. A new url keeps the previous picture until the
// new one arrives; a caller that wants the spinner back makes a new view. A file that cannot be
// decoded shows the spinner, and the next showing tries again.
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
    // The decoded picture; null while the spinner shows.
    const QImage& image() const { return image_; }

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
    QPixmap scaled_; // image_ drawn at the current size, made once per size
    quint64 request_ = 0;
    QVariantAnimation* spinner_ = nullptr;
    double spinnerPhase_ = 0;
};

} // namespace quelm
