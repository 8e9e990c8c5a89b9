#pragma once

#include "feedback/BugReport.h"
#include "library/GameEntry.h"
#include "media/ScreenshotStore.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace quelm {

class AppState;
class LibraryStore;

// One line of the report sheet's game picker.
struct ReportGameChoice {
    QUuid id;
    QString label; // "<title> · <console name>"
};

// The games of a library for the picker, sorted by title (ascending, locale-aware, case-insensitive),
// sorted once.
QList<ReportGameChoice> reportGameChoices(const QList<GameEntry>& games);

// What the problem-report sheet holds and does, without its widgets: the form's fields, whether it can
// be sent, the report's fields and details, the upload with its phases, and the Mail road. Main thread.
class ReportForm : public QObject {
    Q_OBJECT
public:
    enum class Phase { editing, sending, sent, failed };

    // Nothing of the request is taken until load().
    ReportForm(ReportRequest request, LibraryStore* library, AppState* appState, ScreenshotStore* screenshots,
               QObject* parent = nullptr);

    // Run when the sheet appears: reloads the screenshots when they were never listed, then takes the
    // request's category and game and puts its note, followed by two line breaks, into the description.
    void load();

    const ReportRequest& request() const { return request_; }
    BugReport::Category category() const { return category_; }
    void setCategory(BugReport::Category category);
    const std::optional<QUuid>& gameID() const { return gameID_; }
    void setGameID(std::optional<QUuid> id);
    const QString& text() const { return text_; }
    void setText(const QString& text);
    const std::optional<QString>& shot() const { return shot_; }
    void setShot(std::optional<QString> path);
    bool includeLog() const { return includeLog_; }
    void setIncludeLog(bool on);
    bool showDetails() const { return showDetails_; }
    void setShowDetails(bool on);
    // The address as typed, stored under "reportEmail" at each change.
    QString email() const;
    void setEmail(const QString& email);
    Phase phase() const { return phase_; }
    // The message of the failed phase.
    const QString& failureMessage() const { return failureMessage_; }

    // The chosen game when it is in the library.
    std::optional<GameEntry> game() const;

    // At least 10 user-perceived characters after trimming, and not sending.
    bool canSend() const;
    // The report object of the upload.
    QMap<QString, QString> reportFields() const;
    // The labelled lines of "See what's sent" and of the mail.
    QList<std::pair<QString, QString>> details() const;
    // "[Quelm] <category label>", with " — <title>" when a game in the library is chosen.
    QString mailSubject() const;
    // The description, an empty line, "—" and one "<label>: <value>" line per detail.
    QString mailBody() const;
    // The newest screenshot of the chosen game, none without one.
    std::optional<QString> lastScreenshot() const;

    // Sends the report (nothing unless canSend): sending, then sent or failed with its message.
    void send();
    // Hands the report to the mail program, then closes the sheet.
    void sendByMail();
    // Clears the app's report request, which closes the sheet.
    void close();

    // The chip label of a category (translated, "Big Picture" as it is).
    static QString categoryLabel(BugReport::Category category);
    // The message shown for a failure (translated).
    static QString failureText(const BugReport::Failure& failure);
    // The address that goes with a report: trimmed of spaces and tabs, and only when it holds "@".
    static std::optional<QString> sentEmail(const QString& typed);
    // The newest of `shots` whose title is the game's file-name-safe title; the first among equals.
    static std::optional<Screenshot> lastScreenshot(const QString& gameTitle, const QList<Screenshot>& shots);

Q_SIGNALS:
    void changed();

private:
    void setPhase(Phase phase, QString message = {});

    ReportRequest request_;
    QPointer<LibraryStore> library_;
    QPointer<AppState> appState_;
    QPointer<ScreenshotStore> screenshots_;
    BugReport::Category category_ = BugReport::Category::game;
    std::optional<QUuid> gameID_;
    QString text_;
    std::optional<QString> shot_;
    bool includeLog_ = true;
    bool showDetails_ = false;
    Phase phase_ = Phase::editing;
    QString failureMessage_;
};

} // namespace quelm
