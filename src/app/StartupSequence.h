#pragma once

#include "ui/RootStores.h"

#include <QObject>

namespace quelm {

// Delays of the visible chain.
inline constexpr double kAfterIntroWithoutBanners = 0.5;
inline constexpr double kAfterIntroAfterBanner = 0.3;

// The window root's start-up sequence: its three flags (splash, controller banner, setup reminder),
// the start-up work that needs the five stores together (every time the content appears) and the
// visible chain splash -> banner -> welcome tour or setup reminder. Delays go through the shared
// scheduler and are never cancelled; each step re-checks its flags and the settings when it runs.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    // Reads "skipLogoIntro" (and "skipXboxBanner" when it is set) for the two banner flags.
    explicit StartupSequence(QObject* parent = nullptr);

    void attach(const RootStores& stores) { stores_ = stores; }
    const RootStores& stores() const { return stores_; }

    bool showSplash() const { return showSplash_; }
    bool showXboxBanner() const { return showXboxBanner_; }
    bool showSetupReminder() const { return showSetupReminder_; }
    // The reminder sheet closing (or the window closing its sheets) writes false here.
    void setShowSetupReminder(bool on);

    // The appearance action: runs every time the window content is shown.
    void windowAppeared();
    // LogoSplash's `done`.
    void splashDone();
    // XboxBanner's `close`.
    void closeXboxBanner();
    // OnboardingView's `finish`.
    void tourFinished();
    // The chain's last step: the welcome tour, or the setup reminder, or nothing.
    void afterIntro();

Q_SIGNALS:
    void showSplashChanged(bool on);
    void showXboxBannerChanged(bool on);
    void showSetupReminderChanged(bool on);

private:
    // Reads the Switch build tool's folder and keys file again into the build store (a renamed Quelm
    // folder rewrites them).
    void readBuildPaths();
    void setShowSplash(bool on);
    void setShowXboxBanner(bool on);
    void afterIntroIn(double seconds);

    RootStores stores_;
    bool showSetupReminder_ = false;
    bool showSplash_ = true;
    bool showXboxBanner_ = false;
};

} // namespace quelm
