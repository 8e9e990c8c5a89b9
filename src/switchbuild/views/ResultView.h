#pragma once

#include "switchbuild/views/PageParts.h"
#include "ui/views/ToggleSwitch.h"

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace quelm {

class BuildStore;

// The outcome of the last build inside the build section: the failure message, or "It's ready!" with
// the built file, "Play" and its frame-rate switch for a Mac application, "Show in Finder", and the
// donation card. Nothing while idle or building.
class ResultView : public QWidget {
    Q_OBJECT
public:
    // Makes the donation card shown after a successful build (the host's: the donations sit beside
    // this layer); none places nothing.
    using DonationCardFactory = std::function<QWidget*(QWidget* parent)>;

    // `hud` is the build section's "Show FPS (Metal HUD)" choice, read and written here.
    ResultView(BuildStore& store, DonationCardFactory donationCard, bool* hud, QWidget* parent = nullptr);

    QPushButton* playButton() const { return play_; }
    ToggleSwitch* hudSwitch() const { return hudSwitch_; }
    QPushButton* revealButton() const { return reveal_; }
    QWidget* donationCard() const { return donation_; }
    QLabel* message() const { return message_; }

private:
    void rebuild();

    BuildStore& store_;
    DonationCardFactory donationCard_;
    bool* hud_;
    QVBoxLayout* column_ = nullptr;
    QWidget* card_ = nullptr;
    QPushButton* play_ = nullptr;
    ToggleSwitch* hudSwitch_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QWidget* donation_ = nullptr;
    QLabel* message_ = nullptr;
};

} // namespace quelm
