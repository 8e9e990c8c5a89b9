#pragma once

// The help guide inside Big Picture: the thirteen articles as a list on the left with the chosen one
// (`index`, clamped when drawn) in white, the hints, and the chosen article in its large form on the
// right. It takes no keys and no clicks: Big Picture's pad handler moves the index and closes it. The
// article column scrolls with the wheel only; the list scrolls with the chosen article where the screen
// is too short for all of it.

#include <QPointer>
#include <QWidget>

class QAccessibleInterface;
class QScrollArea;
class QVariantAnimation;

namespace quelm {

class GuideArticleView;

class BPGuideOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMoveSeconds = 0.15;
    static constexpr int kColumnWidth = 400;
    static constexpr int kRowHeight = 46;
    static constexpr int kRowSpacing = 6;
    static constexpr int kHintsHeight = 28;

    explicit BPGuideOverlay(int index, QWidget* parent = nullptr);
    void setIndex(int index);
    int index() const { return index_; }
    // The position drawn: `index` clamped to the articles.
    int chosen() const;
    GuideArticleView* page() const { return page_; }
    // The chosen article's title in the list, for assistive tools: the item a reader is told has the
    // focus while the guide shows, so each move reads the article reached.
    QAccessibleInterface* accessibleArticle() const;
    QScrollArea* pageScroll() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage();
    QRectF rowRect(double position) const;
    // The list of articles lies between these two heights; it scrolls by the offset on a short screen.
    double listTop() const;
    double hintsTop() const;
    double listOffset() const;

    int index_;
    double shownIndex_; // follows index_ with the ease-out move
    QScrollArea* scroll_ = nullptr;
    GuideArticleView* page_ = nullptr;
    QString pageKey_;
    QPointer<QVariantAnimation> move_;
};

} // namespace quelm
