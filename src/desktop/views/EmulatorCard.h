#pragma once

#include "desktop/Essentials.h"
#include "switchbuild/views/PageParts.h"

#include <QList>
#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quelm {

class AppIcons;
class AppIconView;
class UpdateLookupCall;
namespace ShadPS4 {
class Installer;
}
class HttpCall;

// A list of names joined with " · " as a wrapping label shows it: a line may break between two names,
// never inside one.
QString unbreakableNames(const QString& names);

// One emulator's card on the Essentials page: found or not (or located by the user), where, which
// consoles it serves, and Open / Website / Install / Open its folder, Locate… and forget. The button row
// goes on on a second line where the card is too narrow for it on one, and turns compact (symbols only for
// some buttons) when even two lines cannot hold it.
class EmulatorCard : public RoundedCard {
    Q_OBJECT
public:
    // `installer` is the run's shadPS4 install, which shadPS4's card starts and follows; `icons` the page's
    // application icons.
    EmulatorCard(const EmulatorDescriptor& def, ShadPS4::Installer& installer, AppIcons& icons,
                 std::function<void()> onChange, QWidget* parent = nullptr);
    ~EmulatorCard() override;

    const EmulatorDescriptor& descriptor() const { return def_; }
    const EmulatorCardFacts& facts() const { return facts_; }
    bool installing() const { return installing_; }
    bool compact() const { return compact_; }
    // The buttons of the row on show, in order.
    QList<QPushButton*> buttons() const;

    void locate();
    void forget();
    void installShadPS4();

    // Brings the card back to how a new one would start (no message; the install's indicator as the
    // install stands) after looking its application up again, and asks for its icon again. Answers
    // false, changing nothing, when the card would now show other facts: it is then made anew.
    bool restart();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeRow(bool compact);
    void run(EmulatorCardAction action);
    void showMessage();
    void setInstalling(bool on);
    void followInstaller();
    void chooseRow();

    const EmulatorDescriptor& def_;
    AppIconView* icon_ = nullptr;
    ShadPS4::Installer& installer_;
    std::function<void()> onChange_;
    EmulatorCardFacts facts_;
    QList<EmulatorCardButton> buttons_;
    bool installing_ = false;
    std::optional<QString> installError_;
    bool compact_ = false;
    QLabel* message_ = nullptr;
    QWidget* fullRow_ = nullptr;
    QWidget* compactRow_ = nullptr;
};

} // namespace quelm
