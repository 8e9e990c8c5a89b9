#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

namespace quelm {

namespace BugReport {

// What a problem report is about, in the order the report sheet offers them.
enum class Category { game, controller, bigpicture, other };

inline const QList<Category>& allCategories() {
    static const QList<Category> all{Category::game, Category::controller, Category::bigpicture, Category::other};
    return all;
}

} // namespace BugReport

// A request to open the problem-report sheet.
struct ReportRequest {
    QUuid id = QUuid::createUuid(); // new for each request
    std::optional<QUuid> gameID; // the game the report is about, if any
    BugReport::Category category = BugReport::Category::other;
    QString note; // text to start the report with

    // A new request (with a fresh id).
    static ReportRequest make(std::optional<QUuid> gameID, BugReport::Category category, QString note = {}) {
        ReportRequest request;
        request.gameID = gameID;
        request.category = category;
        request.note = std::move(note);
        return request;
    }

    friend bool operator==(const ReportRequest&, const ReportRequest&) = default;
};

} // namespace quelm

Q_DECLARE_METATYPE(quelm::ReportRequest)
