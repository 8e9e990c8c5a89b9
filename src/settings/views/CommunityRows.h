#pragma once

// Stand-ins: the support and community rows and the supporters' wall. The rows open their pages; the
// wall names nobody yet. Their finished forms come with the social and supporters work.

#include "l10n/Localization.h"
#include "ui/views/Pill.h"
#include "ui/views/SettingsRows.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace quelm {

namespace CommunityRowsDetail {
inline QPushButton* actionButton(const QString& title, const char* name, std::function<void()> action) {
    auto* button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    PillButtonStyle::apply(button, false);
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action) action();
    });
    return button;
}
} // namespace CommunityRowsDetail

class SupportQuelmRow : public SettingsRow {
public:
    explicit SupportQuelmRow(std::function<void()> openDonationPage, QWidget* parent = nullptr)
        : SettingsRow(localized(QStringLiteral("Support Quelm")),
                      localized(QStringLiteral("Quelm is free and made by one student. Donations fund its "
                                               "development and the Social tab's servers.")),
                      CommunityRowsDetail::actionButton(localized(QStringLiteral("Support Quelm…")), "supportQuelm",
                                                        std::move(openDonationPage)),
                      parent) {
        setObjectName(QStringLiteral("SupportQuelmRow"));
    }
};

class DiscordRow : public SettingsRow {
public:
    explicit DiscordRow(std::function<void()> openCommunityInvite, QWidget* parent = nullptr)
        : SettingsRow(localized(QStringLiteral("Quelm's Discord")),
                      localized(QStringLiteral("Ask for help, share your screenshots and suggest what comes next, "
                                               "with the other players.")),
                      CommunityRowsDetail::actionButton(localized(QStringLiteral("Join")), "joinDiscord",
                                                        std::move(openCommunityInvite)),
                      parent) {
        setObjectName(QStringLiteral("DiscordRow"));
    }
};

class SupportersWall : public QWidget {
public:
    explicit SupportersWall(bool large, QWidget* parent = nullptr)
        : QWidget(parent),
          large(large) {
        setObjectName(QStringLiteral("SupportersWall"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(new SettingsHeading(localized(QStringLiteral("Thanks to them")), this, 0));
        column->addWidget(new SettingsNote(
            localized(QStringLiteral("Donors who leave a nickname appear here. Yours could be the first.")), this));
    }
    bool large;
};

} // namespace quelm
