#pragma once

#include "launch/OverlayController.h"
#include "launch/views/OverlayCard.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"

#include <QPointer>

class QCheckBox;

namespace quelm {

class ArtworkStore;
class ControllerInput;

// Before the first game of an emulator whose controller the user maps by hand: the numbered set-up
// steps of that emulator (with RPCS3's two pictures), "Don't show again for %@", and three ways out:
// open the emulator to set it up, play anyway, or cancel. Every way out stores a ticked box first
// (true only), gives the controller back second, and only then leaves or launches. Return and Escape
// are its keys; pad A, X, Y, B and Menu its buttons.
class ControllerNoticeView : public DimmedOverlay {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;

    ControllerNoticeView(const LibraryLaunch::ControllerNotice& notice, LibraryStore* library, ArtworkStore* artwork,
                         ControllerInput* controller, QWidget* parent = nullptr);
    ~ControllerNoticeView() override;

    const LibraryLaunch::ControllerNotice& notice() const { return notice_; }
    QString emulatorName() const;
    bool dontShow() const;
    void setDontShow(bool on);
    bool showsPictures() const { return pictures_ != nullptr; }

    void rememberDontShow();
    void playAnyway();
    void openEmulator();
    void cancel();
    void handlePad(PadEvent event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    LibraryLaunch::ControllerNotice notice_;
    QPointer<LibraryStore> library_;
    QPointer<ControllerInput> controller_;
    QColor accent_;
    OverlayToken token_;
    bool captured_ = false;
    QCheckBox* dontShow_ = nullptr;
    QWidget* pictures_ = nullptr;
};

} // namespace quelm
