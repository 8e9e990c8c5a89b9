#pragma once

// Stand-in: the checklist after a game was added, with its don't-show-again switch; the checklist
// itself comes with the launch sheets work.

#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "platform/UserDefaults.h"
#include "ui/views/StandIn.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace quelm {

class ReadyToPlaySheet : public StandInSheet {
public:
    explicit ReadyToPlaySheet(const GameEntry& game, QWidget* parent = nullptr)
        : StandInSheet(QStringLiteral("ReadyToPlaySheet"), game.title, parent) {
        auto* dontShow = new QCheckBox(localized(QStringLiteral("Don't show again")), this);
        const QString key = QStringLiteral("hideAddedTips.") + game.consoleID;
        QObject::connect(dontShow, &QCheckBox::toggled, this, [key](bool on) {
            if (on) UserDefaults::standard().set(key, true);
        });
        body()->addWidget(dontShow);
    }
};

} // namespace quelm
