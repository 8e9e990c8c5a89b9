#pragma once

#include "library/QualityPreset.h"

#include <QLabel>
#include <QWidget>

namespace quelm {

class SettingsChoiceView;
class SettingsRow;
class SwitchToggle;

// The Games page: the default quality preset and "60 FPS by default", read from the stored settings when
// the page is made and stored at each change.
class SettingsGames : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGames(QWidget* parent = nullptr);

    QualityPreset quality() const { return quality_; }
    SettingsChoiceView* qualityChoice() const { return choice_; }
    SettingsRow* qualityRow() const { return qualityRow_; }
    SwitchToggle* fpsSwitch() const { return fps_; }

    // The detail line of a preset.
    static QString qualityDetail(QualityPreset preset);

private:
    QualityPreset quality_;
    SettingsChoiceView* choice_;
    SettingsRow* qualityRow_;
    SwitchToggle* fps_;
};

// "Soon", on a faint capsule: a feature that is coming.
class SoonTag : public QLabel {
    Q_OBJECT
public:
    explicit SoonTag(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The Appearance page: two coming features; nothing on it changes anything.
class SettingsAppearance : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAppearance(QWidget* parent = nullptr);
};

} // namespace quelm
