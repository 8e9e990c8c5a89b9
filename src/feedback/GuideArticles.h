#pragma once

// Stand-in: the help articles with their titles and summaries; the articles' pages and the guide centre
// come with the help guide work.

#include <QList>
#include <QString>

namespace quelm {

struct GuideArticle {
    QString id;
    QString symbol;
    QString title; // translated
    QString summary; // translated
};

// The thirteen help articles in display order, translated now (built anew at every call).
QList<GuideArticle> guideArticles();

} // namespace quelm
