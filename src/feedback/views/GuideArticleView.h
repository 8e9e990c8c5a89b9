#pragma once

#include "feedback/GuideArticles.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace quelm {

// One help article: its symbol on a blue-to-purple tile and its title, the summary, the numbered points
// on a card and, in the regular form with an open action and a tab, the button that shows that tab. The
// large form (Big Picture) has bigger type and no button. The host scrolls it.
class GuideArticleView : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        double spacing, symbol, tile, tileRadius, title;
        int summaryStyle; // TextStyle
        double pointSpacing, cardPadding, number, circle, point, pointTop;
    };
    static Metrics metrics(bool large);

    GuideArticleView(GuideArticle article, bool large, std::function<void(AppTab)> open = {},
                     QWidget* parent = nullptr);

    const GuideArticle& article() const { return article_; }
    bool large() const { return large_; }
    // The open button; null when the page has none.
    QPushButton* openButton() const { return openButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GuideArticle article_;
    bool large_;
    QWidget* tile_ = nullptr;
    QPushButton* openButton_ = nullptr;
};

} // namespace quelm
