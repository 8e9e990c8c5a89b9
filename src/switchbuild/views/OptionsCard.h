#pragma once

#include "switchbuild/views/PageParts.h"
#include "ui/views/ToggleSwitch.h"

class QButtonGroup;
class QComboBox;
class QPushButton;

namespace quelm {

class BuildStore;

// The build options: the target (a Mac application or an iPhone and iPad package; the Mac only for
// Switch 2 games and extracted dumps), the game's language, the target's own switch and the iPhone
// note. The whole card rests while a build runs.
class OptionsCard : public RoundedCard {
    Q_OBJECT
public:
    explicit OptionsCard(BuildStore& store, QWidget* parent = nullptr);

    QWidget* targetPicker() const { return picker_; }
    QPushButton* macSegment() const { return mac_; }
    QPushButton* iosSegment() const { return ios_; }
    QComboBox* languagePicker() const { return language_; }
    ToggleSwitch* installSwitch() const { return install_; }
    ToggleSwitch* fpsSwitch() const { return fps_; }
    QLabel* iosNote() const { return note_; }

private:
    void refresh();

    BuildStore& store_;
    QWidget* picker_ = nullptr;
    QPushButton* mac_ = nullptr;
    QPushButton* ios_ = nullptr;
    QComboBox* language_ = nullptr;
    ToggleSwitch* install_ = nullptr;
    ToggleSwitch* fps_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace quelm
