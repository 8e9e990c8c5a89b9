#pragma once

// The help guide's thirteen articles and the guide centre's search over them.

#include "library/AppState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

struct GuideArticle {
    QString id; // short lowercase key, unique in the table; never translated
    QString icon; // symbol shown beside the title; never translated
    QString title; // translated when the list is built
    QString summary; // translated when the list is built
    QStringList points; // the numbered points in order, translated when the list is built
    std::optional<AppTab> tab; // the desktop tab the article's "Open" button shows, if any
};

// The thirteen articles in display order, built and translated anew at every call (a change of the
// interface language shows at the next call). Nothing keeps the list.
QList<GuideArticle> guideArticles();

// The articles whose title, summary and points (joined with spaces) contain the folded query
// (`searchKey`: case, diacritics, spaces and punctuation dropped) as one run, in table order. An empty
// folded query keeps every article. Ids and symbol names are not searched.
QList<GuideArticle> filterGuideArticles(const QList<GuideArticle>& articles, const QString& query);

// The article shown beside a filtered list: the one with id `selected` when the list holds it, else the
// list's first, else none. The choice itself is never changed by a search.
std::optional<GuideArticle> currentGuideArticle(const QList<GuideArticle>& filtered, const QString& selected);

// The open button's text: "Open %@" with the tab's translated name.
QString guideOpenTabText(AppTab tab);

} // namespace quelm
