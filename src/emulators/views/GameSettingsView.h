#pragma once

// The emulator settings of one library game: quality, frame rate, widescreen and the FPS overlay as far
// as the game's emulator handles them, and for native Switch builds the 60 FPS unlock. One view for
// three hosts (GameSettingsModel::Host): a sheet over the window (cover, header, Play; Escape closes,
// Return plays), the game page's Play tab (embedded: every change is written at once) and the in-game
// guide (driven by the controller's pulses, with a focus ring on the control that has the focus).

#include "emulators/GameSettingsModel.h"
#include "emulators/views/SettingRows.h"
#include "ui/views/FocusRing.h"
#include "ui/views/ProgressSpinner.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quelm {

class ArtworkStore;

class GameSettingsView : public QWidget {
    Q_OBJECT
public:
    // The sheet's dark background, sRGB (0.086, 0.094, 0.133).
    static QColor sheetBackground();
    static constexpr int kSheetWidth = 760;

    // `artwork` draws the cover (none: no cover); `unlocker` runs the 60 FPS pass of native builds (none:
    // its button stays disabled). A host without its own `dismiss` closes the sheet the view is in.
    GameSettingsView(const GameEntry& game, GameSettingsModel::Host host, LibraryStore& library, AppState& appState,
                     ArtworkStore* artwork, FPSUnlocker* unlocker, QWidget* parent = nullptr);
    ~GameSettingsView() override;

    GameSettingsModel& model() { return *model_; }
    const GameSettingsModel& model() const { return *model_; }
    // The guide's newest pulse (a pulse equal to the last one does nothing).
    void setPad(std::optional<PadPulse> pad) { model_->setPad(pad); }

    // The controls, for the hosts' keyboard paths and for tests; null where not shown.
    FPSAdvice* advice() const { return advice_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* resetButton() const { return resetButton_; }
    QPushButton* playButton() const { return playButton_; }
    QPushButton* restartButton() const { return restartButton_; }
    QLabel* qualityNote() const { return qualityNote_; }
    // The focus ring behind a control; null when the control is not shown.
    FocusRing* ring(GameSettingsModel::Control control) const { return rings_.value(control); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build(ArtworkStore* artwork);
    QWidget* padded(QWidget* element, int padding, GameSettingsModel::Control control, bool capsule);
    void refresh();
    void setRing(FocusRing* ring, bool focused);

    GameSettingsModel* model_;
    QHash<GameSettingsModel::Control, FocusRing*> rings_;
    QPointer<Segmented> qualityPicker_;
    QPointer<Segmented> fpsPicker_;
    QPointer<QLabel> qualityDetail_;
    QPointer<FPSAdvice> advice_;
    QPointer<SwitchRow> widescreenRow_;
    QPointer<SwitchRow> showFPSRow_;
    QPointer<QPushButton> unlockButton_;
    QPointer<ProgressSpinner> unlockSpinner_;
    QPointer<QLabel> unlockMessage_;
    QPointer<QPushButton> closeButton_;
    QPointer<QPushButton> resetButton_;
    QPointer<QPushButton> playButton_;
    QPointer<QPushButton> restartButton_;
    QPointer<QLabel> qualityNote_;
};

} // namespace quelm
