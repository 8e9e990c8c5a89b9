#pragma once

#include "desktop/UpdatesCheck.h"
#include "switchbuild/views/PageParts.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace quelm {

class AppIcons;

// The emulator updates card of the Essentials page: the title with "Check again" and "Update all", one
// row per update with its action, what could not be checked, the emulators that update themselves, and
// the closing note. The first showing in a run checks; later ones show the result kept in `kept`. The
// rows' application icons come from the page's `icons`.
class UpdatesCard : public RoundedCard {
    Q_OBJECT
public:
    UpdatesCard(KeptUpdates& kept, AppIcons& icons, QWidget* parent = nullptr);

    UpdatesCheck& model() { return check_; }
    QString titleText() const;
    // The rows' buttons, in order.
    QList<QPushButton*> rowButtons() const;

    // Brings the card back to how a new one would start: the kept result shown again (its rows looked
    // at anew), no problem line. Answers false, changing nothing, when a new card would not simply show
    // the kept result (a check runs, none reached every emulator, the last one missed some): it is then
    // made anew.
    bool restart();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the body shows; it is made again only when this changes.
    struct Body {
        QList<EmulatorUpdate> updates;
        QList<bool> running;
        QString failure;
        // The installed emulators the rows don't name, by what updates them: up to date (checked), and
        // the roads Quelm does not ask about.
        QList<std::pair<UpdateRoad, QList<std::pair<const EmulatorDescriptor*, QString>>>> roads;
        friend bool operator==(const Body&, const Body&) = default;
    };

    void refresh();

    KeptUpdates& kept_;
    UpdatesCheck check_;
    std::optional<Body> shown_;
    AppIcons& icons_;
    bool appeared_ = false;
    SymbolView* icon_ = nullptr;
    QLabel* title_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QPushButton* checkAgain_ = nullptr;
    QPushButton* updateAll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLabel* problem_ = nullptr; // why no terminal runs an update
};

} // namespace quelm
