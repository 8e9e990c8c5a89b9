#pragma once

#include "app/StartupSequence.h"
#include "launch/ConsoleGuide.h"
#include "library/GameEntry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// One button of a window-root alert.
struct AlertButton {
    enum class Role { normal, cancel, destructive };
    QString label;
    Role role = Role::normal;
    std::function<void()> action; // may be empty: the button only closes the alert
};

// What an alert shows. Closing it in any way clears the field it stands for (see WindowReactions::
// dismiss); a button runs its action first.
struct AlertSpec {
    enum class Kind { setupIssue, missingFile, lastError };
    Kind kind;
    QString title;
    QString message;
    QList<AlertButton> buttons;
};

// The window root's reactions to the stores' launch state and to a finished native build: the three
// alerts, the ready-to-play gate, adding a freshly built application, and closing everything of its own
// on "quelm.closeWindowMenus". Widgets-free; the window root draws what it answers.
class WindowReactions : public QObject {
    Q_OBJECT
public:
    // Installs the reaction to the build state and the receiver of "quelm.closeWindowMenus".
    WindowReactions(const RootStores& stores, StartupSequence* sequence, QObject* parent = nullptr);

    // The console play tips (ConsoleGuide::tips); tests give their own.
    std::function<QList<ConsoleGuide::Tip>(const GameEntry&)> tips;

    // The alert to show now for each field, built from the field's current value; nothing while unset.
    std::optional<AlertSpec> setupIssueAlert() const;
    std::optional<AlertSpec> missingFileAlert() const;
    std::optional<AlertSpec> lastErrorAlert() const;
    // The first alert that is up, in declaration order.
    std::optional<AlertSpec> currentAlert() const;
    // An alert closed: runs the pressed button's action (index into shown.buttons; -1 for none), then
    // clears the alert's field.
    void dismiss(const AlertSpec& shown, int button);

    // The game the ready-to-play sheet shows, or nothing.
    std::optional<GameEntry> readyToPlayGame() const;

    // A change of the build state (new value only).
    void buildStateChanged();
    // "quelm.closeWindowMenus": the setup reminder, ready-to-play and crop sheets and the three alerts.
    void closeWindowMenus();

    // How long "Report this problem" waits for the alert to go before the report sheet opens.
    static constexpr double kReportDelay = 0.3;

private:
    RootStores stores_;
    QPointer<StartupSequence> sequence_;
};

} // namespace quelm
