#pragma once

// Stand-in: the settings sheet. Opens at its section and offers the interface language (which rebuilds
// the window behind it); the pages come with the settings work.

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/SettingsSection.h"
#include "ui/views/Pill.h"
#include "ui/views/StandIn.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quelm {

class SettingsSheet : public StandInSheet {
public:
    SettingsSheet(SettingsSection section, AppState& appState, QWidget* parent = nullptr)
        : StandInSheet(QStringLiteral("SettingsSheet"),
                       localized(QStringLiteral("Language")) + QStringLiteral(" · ") + rawValue(section), parent),
          section(section) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QPointer<AppState> state(&appState);
        for (AppLanguage language : allAppLanguages()) {
            auto* pill = new Pill(
                rawValue(language), appState.language() == language, 32,
                [state, language] {
                    if (state) state->setLanguage(language);
                },
                this);
            pill->setObjectName(QStringLiteral("language.") + rawValue(language));
            pills_.append({language, pill});
            row->addWidget(pill);
        }
        row->addStretch(1);
        body()->addLayout(row);
        QObject::connect(&appState, &AppState::languageChanged, this, [this](AppLanguage current) {
            for (const auto& [language, pill] : pills_) pill->setSelected(language == current);
        });
    }
    SettingsSection section;

private:
    QList<std::pair<AppLanguage, Pill*>> pills_;
};

} // namespace quelm
