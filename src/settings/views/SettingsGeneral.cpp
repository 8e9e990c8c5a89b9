/*
 * Builds the General page and its updates block. The language choice reads and writes through
 * AppState while that still exists. The three start-up switches read and store their flags by key
 * through the namespace-level invertedSwitch and setInvertedSwitch. UpdateSettings mirrors the
 * updater. It rebuilds its row's button on each changed signal. It re-reads the automatic-check
 * switch when made and on each show. It sends clicks on that switch back to the updater. Every
 * link to AppState or UpdateControls goes through a QPointer, so a link does nothing once its
 * object is gone.
 */
#include "settings/views/SettingsGeneral.h"

#include "feedback/views/StatsSettings.h"
#include "l10n/LanguageNames.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "platform/TextFormat.h"
#include "settings/AppVersion.h"
#include "settings/SettingsValues.h"
#include "settings/UpdateSettingsModel.h"
#include "ui/views/Pill.h"
#include "ui/views/SettingsRows.h"

#include <QProgressBar>
#include <QPushButton>

#include <QVBoxLayout>

namespace quelm {

namespace {

// This helper shadows the namespace-level invertedSwitch, hence the qualified call for the initial
// value. The toggle is the connection's context, so the write stops when the toggle is deleted.
// The key is captured by value.
SwitchToggle* invertedSwitch(const QString& key, const QString& name, QWidget* parent) {
    auto* toggle = new SwitchToggle(quelm::invertedSwitch(key), name, parent);
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [key](bool on) { setInvertedSwitch(key, on); });
    return toggle;
}

} // namespace

UpdateSettings::UpdateSettings(UpdateControls* updates, AppState* appState, const QString& shortVersion,
                               QWidget* parent)
    : QWidget(parent),
      updates_(updates),
      appState_(appState),
      shortVersion_(shortVersion) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Title, detail and control start empty; refresh fills all three.
    version_ = new SettingsRow(QString(), QString(), nullptr, this);
    version_->setObjectName(QStringLiteral("versionRow"));
    column->addWidget(version_);
    const QString autoTitle = localized(QStringLiteral("Check automatically"));
    auto_ = new SwitchToggle(false, autoTitle);
    auto_->setObjectName(QStringLiteral("automaticChecks"));
    automatic_ = new SettingsRow(autoTitle, localized(QStringLiteral("Once a day. Quelm never updates during a game.")),
                                 auto_, this);
    column->addWidget(automatic_);
    // Uses clicked rather than toggled, so setChecked calls that sync the switch from the updater
    // never write the value back.
    connect(auto_, &QAbstractButton::clicked, this, [this](bool on) {
        if (updates_) updates_->setAutomaticChecks(on);
    });
    // refresh runs once here as well, so the row has its version and button even when no updater
    // is given.
    if (updates_) connect(updates_, &UpdateControls::changed, this, &UpdateSettings::refresh);
    refresh();
    if (updates_) auto_->setChecked(updates_->status().automaticChecks);
}

void UpdateSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the view is shown the switch is read again from the framework.
    if (updates_) auto_->setChecked(updates_->status().automaticChecks);
}

void UpdateSettings::refresh() {
    // Without an updater a default UpdateStatus is used, so the version still shows.
    const UpdateStatus status = updates_ ? updates_->status() : UpdateStatus{};
    version_->setTitle(format(localized(QStringLiteral("Version %@")), shortVersion_));
    version_->setDetail(updateStatusText(status));
    auto_->setEnabled(status.hasUpdater);

    // A new button is made on each refresh rather than the old one being changed, so its text,
    // style and connection always match the current status.
    auto* button = new QPushButton;
    if (status.releaseOnOffer) {
        button->setText(localized(QStringLiteral("See the update")));
        button->setObjectName(QStringLiteral("seeUpdate"));
        PillButtonStyle::apply(button, true);
        // Closes settings and moves to the home tab; the click does nothing once the app state is
        // gone.
        QPointer<AppState> state = appState_;
        connect(button, &QPushButton::clicked, button, [state] {
            if (!state) return;
            state->setSettings(std::nullopt);
            state->setTab(AppTab::home);
        });
    } else {
        const bool checking = status.phase == UpdateStatus::Phase::checking;
        button->setObjectName(QStringLiteral("checkNow"));
        // While checking, the text is cleared so the indicator is the button's only content. The
        // accessible name still says "Check now".
        button->setText(checking ? QString() : localized(QStringLiteral("Check now")));
        button->setAccessibleName(localized(QStringLiteral("Check now")));
        PillButtonStyle::apply(button, false);
        if (checking) {
            // A small indeterminate indicator in the button, at least 80 points wide.
            button->setMinimumWidth(80 + 2 * PillButtonStyle::kMargin);
            auto* spinner = new QProgressBar(button);
            spinner->setObjectName(QStringLiteral("checking"));
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(80, 6);
            spinner->move(PillButtonStyle::kMargin, (PillButtonStyle::kHeight - 6) / 2);
        }
        // Disabled during a check, so a second click cannot start another one.
        button->setEnabled(status.hasUpdater && !checking);
        QPointer<UpdateControls> updates = updates_;
        connect(button, &QPushButton::clicked, button, [updates] {
            if (updates) updates->checkNow();
        });
    }
    version_->setControl(button);
    // Keeps updateButton() pointing at the button now on the row.
    button_ = button;
}

SettingsGeneral::SettingsGeneral(const SettingsContext& context, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    ChoiceOptions<AppLanguage> languages;
    // One entry per app language, each labelled in its own language.
    for (AppLanguage language : allAppLanguages()) languages.append({language, languageOwnName(language)});
    // If the state is gone, the getter falls back to currentLanguage and the setter does nothing.
    QPointer<AppState> state = context.appState;
    language_ =
        settingsMenuChoice<AppLanguage>(languages, {[state] { return state ? state->language() : currentLanguage(); },
                                                    [state](const AppLanguage& language) {
                                                        if (state) state->setLanguage(language);
                                                    }});
    language_->setObjectName(QStringLiteral("language"));
    language_->setAccessibleName(localized(QStringLiteral("Language")));
    column->addWidget(new SettingsRow(localized(QStringLiteral("Language")), std::nullopt, language_));

    column->addWidget(new SettingsHeading(localized(QStringLiteral("At launch"))));
    const QString introTitle = localized(QStringLiteral("Quelm logo animation"));
    intro_ = invertedSwitch(QStringLiteral("skipLogoIntro"), introTitle, this);
    column->addWidget(new SettingsRow(introTitle, std::nullopt, intro_));
    const QString bannerTitle = localized(QStringLiteral("Xbox controller banner"));
    banner_ = invertedSwitch(QStringLiteral("skipXboxBanner"), bannerTitle, this);
    column->addWidget(new SettingsRow(
        bannerTitle,
        localized(QStringLiteral("The 10-second banner explaining Quelm is made for the Xbox controller.")), banner_));
    const QString reminderTitle = localized(QStringLiteral("“Set up your emulators first” reminder"));
    reminder_ = invertedSwitch(QStringLiteral("hideSetupReminder"), reminderTitle, this);
    column->addWidget(new SettingsRow(reminderTitle, std::nullopt, reminder_));

    column->addWidget(new SettingsHeading(localized(QStringLiteral("Updates"))));
    // Made without a parent; the layout reparents it when it is added.
    updates_ = new UpdateSettings(context.updates, context.appState, shortVersionText(context.bundleInfo));
    column->addWidget(updates_);

    column->addWidget(new SettingsHeading(localized(QStringLiteral("Privacy"))));
    column->addWidget(new StatsSettings(context.library));
}

} // namespace quelm
