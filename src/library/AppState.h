#pragma once

#include "l10n/Localization.h"
#include "library/BigPictureSwitch.h"
#include "library/Console.h"
#include "platform/Date.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>
#include <concepts>
#include <optional>

namespace quelm {

// The tabs of the desktop window, in the order of the top bar.
enum class AppTab { home, games, consoles, essentials, profile, social };

// "Home", "Games", "Consoles", "Essentials", "Profile", "Social".
QString rawValue(AppTab tab);
// Exactly one of the six raw values (case-sensitive); nothing otherwise.
std::optional<AppTab> appTabFromRaw(const QString& raw);
const QList<AppTab>& allAppTabs();

// The pages of the settings sheet, in the order the sheet lists them; the state holds the one the window
// shows (their names and list: settings/SettingsSections.h).
enum class SettingsSection {
    general,
    games,
    folder,
    controller,
    permissions,
    reminders,
    notices,
    appearance,
    storage,
    about
};

namespace BugReport {
// What a problem report is about (the report itself, and the order the sheet offers them in:
// feedback/BugReport.h).
enum class Category { game, controller, bigpicture, other };
} // namespace BugReport

// A request to open the problem-report sheet; the state holds the one the window shows.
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

// The switch into and out of Big Picture (library/BigPictureSwitch.h), kept for the run.
struct BigPictureSwitchState {
    // A switch into Big Picture waits for floating windows to close; while set, every further request
    // is ignored.
    bool pending = false;
    // Big Picture entered the main window's full screen itself (only then does leaving Big Picture
    // leave it).
    bool ownsFullScreen = false;
    // When full screen was last toggled for Big Picture: the distant past at start.
    Date switchedAt = Date::distantPast();
};

// Where Big Picture was left, restored when it opens again in the same run.
struct BigPictureReturn {
    int section = 0; // the section shown (a BPSection)
    int settingsIndex = 0; // the row of its settings section
    // The Big Picture screen that appeared last: only its own disappearance hands the controller back.
    QUuid activeScreen;
};

// Navigation and mode of the whole interface. One instance for the life of the process, used on the
// main thread. Every field has a setter and a change signal (sent when the value changes); setting
// `tab` and `language` also runs their observers, synchronously, inside the setter.
class AppState : public QObject {
    Q_OBJECT
public:
    // `language` starts as currentLanguage() at this moment.
    explicit AppState(QObject* parent = nullptr);

    AppTab tab() const { return tab_; }
    // The console whose page the Consoles tab shows; none shows the console grid.
    const std::optional<Console>& selectedConsole() const { return selectedConsole_; }
    // The window's glow; not valid until a screen sets one (the window shows its own accent until then).
    const QColor& glow() const { return glow_; }
    const QString& search() const { return search_; }
    const std::optional<QUuid>& detailGame() const { return detailGame_; }
    bool controllerTest() const { return controllerTest_; }
    bool onboarding() const { return onboarding_; }
    bool bigPicture() const { return bigPicture_; }
    bool quitting() const { return quitting_; }
    const std::optional<SettingsSection>& settings() const { return settings_; }
    const std::optional<ReportRequest>& report() const { return report_; }
    AppLanguage language() const { return language_; }

    void setTab(AppTab tab);
    void setSelectedConsole(std::optional<Console> console);
    void setGlow(const QColor& glow);
    void setSearch(const QString& search);
    void setDetailGame(std::optional<QUuid> id);
    void setControllerTest(bool on);
    void setOnboarding(bool on);
    void setBigPicture(bool on);
    void setQuitting(bool on);
    void setSettings(std::optional<SettingsSection> section);
    void setReport(std::optional<ReportRequest> request);
    void setLanguage(AppLanguage language);

    // Shows a game's page: the Games tab, then the game.
    void openGame(const QUuid& id);
    // Shows a console's page: the console, then the Consoles tab.
    void openConsole(const Console& console);

    // ---- Kept for the run, not published ------------------------------------------------------------
    BigPictureSwitchState& bigPictureSwitch() { return bigPictureSwitch_; }
    BigPictureReturn& bigPictureReturn() { return bigPictureReturn_; }
    // Set when the welcome tour finishes and when the setup reminder sheet is shown; while it is set
    // the start-up sequence shows no setup reminder.
    bool setupReminderShown() const { return setupReminderShown_; }
    void setSetupReminderShown(bool shown) { setupReminderShown_ = shown; }

Q_SIGNALS:
    void tabChanged(quelm::AppTab tab);
    void selectedConsoleChanged();
    void glowChanged(const QColor& glow);
    void searchChanged(const QString& search);
    void detailGameChanged();
    void controllerTestChanged(bool on);
    void onboardingChanged(bool on);
    void bigPictureChanged(bool on);
    void quittingChanged(bool on);
    void settingsChanged();
    void reportChanged();
    void languageChanged(quelm::AppLanguage language);

private:
    // After every setting of `tab`: leaving a tab for another closes the game page.
    void tabDidSet(AppTab oldTab);
    // After every setting of `language`, changed or not: makes it current and stores the choice.
    void languageDidSet();

    AppTab tab_ = AppTab::home;
    std::optional<Console> selectedConsole_;
    QColor glow_;
    QString search_;
    std::optional<QUuid> detailGame_;
    bool controllerTest_ = false;
    bool onboarding_ = false;
    bool bigPicture_ = false;
    bool quitting_ = false;
    std::optional<SettingsSection> settings_;
    std::optional<ReportRequest> report_;
    AppLanguage language_;
    BigPictureSwitchState bigPictureSwitch_;
    BigPictureReturn bigPictureReturn_;
    bool setupReminderShown_ = false;
};

} // namespace quelm

Q_DECLARE_METATYPE(quelm::ReportRequest)
