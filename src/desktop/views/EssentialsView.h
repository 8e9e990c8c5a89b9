#pragma once

#include "desktop/AppIcons.h"
#include "desktop/Essentials.h"
#include "ui/RootStores.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

class QVBoxLayout;

namespace quelm {

class ControllersCard;
class DepsBanner;
class EmulatorCard;
class PermissionsCard;
class QuickAddCard;
class UpdatesCard;

// The Essentials tab: one scrolling column of what the user sets up once: the instruction banner with
// its bulk actions for the missing emulators, the updates card, the emulator cards, the permissions,
// the controllers, quick add and the Switch build tools. Every refresh ("Check again", the program
// becoming active, a location chosen or forgotten on a card, the background search finding an
// emulator) brings every card back to its start with everything it shows looked up again: a card that
// would now show something else is made anew in its place, the others are reset where they stand
// (their messages, result lines and questions go), so the page repaints only what changed and the
// keyboard focus stays where it was.
class EssentialsView : public QScrollArea {
    Q_OBJECT
public:
    explicit EssentialsView(const RootStores& stores, QWidget* parent = nullptr);

    // Counts the refreshes.
    int refresh() const { return refresh_.value(); }
    void checkAgain() { refresh_.checkAgain(); }
    QWidget* content() const { return content_; }
    QList<EmulatorCard*> emulatorCards() const;
    QPushButton* websitesButton() const { return websites_; }
    QPushButton* flatpakButton() const { return flatpak_; }
    // The application icons of its cards, kept across refreshes.
    AppIcons& icons() { return icons_; }

private:
    class Grid;

    void build();
    void restartCards();
    // Starts the card again, or makes it anew in its place when it would show something else.
    void restartCard(EmulatorCard* card);
    QWidget* makeBanner();
    EmulatorCard* makeCard(const EmulatorDescriptor& def);
    // `fresh` takes `old`'s place in the column; `old` goes.
    void replace(QWidget* old, QWidget* fresh);

    RootStores stores_;
    Essentials::Refresh refresh_;
    AppIcons icons_;
    QPointer<QWidget> content_;
    QVBoxLayout* column_ = nullptr;
    // The banner, with the counts of missing emulators its buttons show.
    QWidget* banner_ = nullptr;
    std::pair<qsizetype, qsizetype> bannerCounts_;
    QPointer<QPushButton> websites_;
    QPointer<QPushButton> flatpak_;
    UpdatesCard* updates_ = nullptr;
    Grid* grid_ = nullptr;
    PermissionsCard* permissions_ = nullptr;
    ControllersCard* controllers_ = nullptr;
    QuickAddCard* quickAdd_ = nullptr;
    DepsBanner* deps_ = nullptr;
};

} // namespace quelm
