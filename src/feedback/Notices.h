#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace quelm {

// One in-app notice every user should read once.
struct Notice {
    enum class Level { critical, info };

    QString id; // stable; stored in "readNotices"
    Level level = Level::info;
    QString icon; // symbol name
    QString title; // translated
    QString body; // translated

    friend bool operator==(const Notice&, const Notice&) = default;
};

// The six notices, in their fixed order, built anew with their texts translated now.
QList<Notice> noticeList();

// The ids stored under "readNotices" (absent, or not a list of texts: none).
QSet<QString> readNoticeIDs();

// True while some notice of noticeList() has an id missing from "readNotices". Reads the settings at
// each call.
bool hasUnreadNotices();

// Stores the ids of every current notice under "readNotices", replacing what was there (ids of notices
// that no longer exist are dropped).
void markNoticesRead();

} // namespace quelm
