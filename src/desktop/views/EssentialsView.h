#pragma once

#include "desktop/AppIcons.h"
#include "desktop/Essentials.h"
#include "ui/RootStores.h"

#include <QPointer>
#include <QScrollArea>

#include <QPushButton>
class QVBoxLayout;

namespace quelm {

class EmulatorCard;

// The Essentials tab: one scrolling column of what the user sets up once: the instruction banner with
// its bulk actions for the missing emulators, the updates card, the emulator cards, the permissions,
// the controllers, quick add and the Switch build tools. Its whole content is made anew on every
// refresh ("Check again", the program becoming active, a location chosen or forgotten on a card, the
// background search finding an emulator).
class EssentialsView : public QScrollArea {
    Q_OBJECT
public:
    explicit EssentialsView(const RootStores& stores, QWidget* parent = nullptr);

    // The identity of the content: counts the rebuilds.
    int refresh() const { return refresh_.value(); }
    void checkAgain() { refresh_.checkAgain(); }
    QWidget* content() const { return content_; }
    QList<EmulatorCard*> emulatorCards() const;
    QPushButton* websitesButton() const { return websites_; }
    QPushButton* flatpakButton() const { return flatpak_; }
    // The application icons of its cards, kept across refreshes.
    AppIcons& icons() { return icons_; }

private:
    void rebuild();
    QWidget* makeBanner(QWidget* parent);

    RootStores stores_;
    Essentials::Refresh refresh_;
    AppIcons icons_;
    QPointer<QWidget> content_;
    QPointer<QPushButton> websites_;
    QPointer<QPushButton> flatpak_;
};

} // namespace quelm
