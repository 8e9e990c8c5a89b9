/*
 * Implements the interface's navigation state and the raw names of the tabs. Most setters return
 * early on an equal value and signal only on a change. setTab and setLanguage always write, then
 * run their after-set step before any signal, so the game page is already closed, or the language
 * already stored, when listeners hear of it.
 */
#include "library/AppState.h"

#include "platform/RawValues.h"
#include "platform/UserDefaults.h"

namespace quelm {

namespace {
// Each tab has one name; rawValue passes "Home" to rawValueIn as its fallback.
constexpr RawName<AppTab> kAppTabNames[] = {
    {AppTab::home, u"Home"},         {AppTab::games, u"Games"},
    {AppTab::consoles, u"Consoles"}, {AppTab::essentials, u"Essentials"},
    {AppTab::profile, u"Profile"},   {AppTab::social, u"Social"},
};
} // namespace

QString rawValue(AppTab tab) { return rawValueIn(kAppTabNames, tab, u"Home"); }

std::optional<AppTab> appTabFromRaw(const QString& raw) { return fromRawValueIn(kAppTabNames, raw); }

const QList<AppTab>& allAppTabs() {
    static const QList<AppTab> all{AppTab::home,       AppTab::games,   AppTab::consoles,
                                   AppTab::essentials, AppTab::profile, AppTab::social};
    return all;
}

AppState::AppState(QObject* parent)
    : QObject(parent),
      language_(currentLanguage()) {}

void AppState::setTab(AppTab tab) {
    // The old tab is kept so that tabDidSet can compare. For example, going from games to home
    // clears detailGame, so detailGameChanged is emitted before tabChanged.
    const AppTab old = tab_;
    tab_ = tab;
    tabDidSet(old);
    if (old != tab) Q_EMIT tabChanged(tab);
}

void AppState::tabDidSet(AppTab oldTab) {
    if (tab_ != oldTab) setDetailGame(std::nullopt);
}

void AppState::setSelectedConsole(std::optional<Console> console) {
    if (selectedConsole_ == console) return;
    // The parameter is a by-value copy, so it is moved into the field.
    selectedConsole_ = std::move(console);
    Q_EMIT selectedConsoleChanged();
}

void AppState::setGlow(const QColor& glow) {
    if (glow_ == glow) return;
    glow_ = glow;
    Q_EMIT glowChanged(glow_);
}

void AppState::setSearch(const QString& search) {
    if (search_ == search) return;
    search_ = search;
    Q_EMIT searchChanged(search_);
}

void AppState::setDetailGame(std::optional<QUuid> id) {
    if (detailGame_ == id) return;
    detailGame_ = id;
    Q_EMIT detailGameChanged();
}

void AppState::setControllerTest(bool on) {
    if (controllerTest_ == on) return;
    controllerTest_ = on;
    Q_EMIT controllerTestChanged(on);
}

void AppState::setOnboarding(bool on) {
    if (onboarding_ == on) return;
    onboarding_ = on;
    Q_EMIT onboardingChanged(on);
}

void AppState::setBigPicture(bool on) {
    if (bigPicture_ == on) return;
    bigPicture_ = on;
    Q_EMIT bigPictureChanged(on);
}

void AppState::setQuitting(bool on) {
    if (quitting_ == on) return;
    quitting_ = on;
    Q_EMIT quittingChanged(on);
}

void AppState::setSettings(std::optional<SettingsSection> section) {
    if (settings_ == section) return;
    settings_ = section;
    Q_EMIT settingsChanged();
}

void AppState::setReport(std::optional<ReportRequest> request) {
    if (report_ == request) return;
    report_ = std::move(request);
    Q_EMIT reportChanged();
}

void AppState::setLanguage(AppLanguage language) {
    // The change is noted before the write because languageDidSet runs even for the same language,
    // and stores the choice again on every call.
    const bool changed = language_ != language;
    language_ = language;
    languageDidSet();
    if (changed) Q_EMIT languageChanged(language);
}

void AppState::languageDidSet() {
    setCurrentLanguage(language_);
    UserDefaults::standard().set(QStringLiteral("appLanguage"), rawValue(language_));
}

// The order matters: setTab clears detailGame when it leaves another tab, so setting the game
// second keeps it. From home, the game page is cleared first and then set to `id`.
void AppState::openGame(const QUuid& id) {
    setTab(AppTab::games);
    setDetailGame(id);
}

// Setting the tab afterwards leaves selectedConsole as it is, so the Consoles tab opens on this
// console's page.
void AppState::openConsole(const Console& console) {
    setSelectedConsole(console);
    setTab(AppTab::consoles);
}

} // namespace quelm
