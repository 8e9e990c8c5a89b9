#pragma once

// When the program asks for a donation, and what the player answered. Three prompts: the thanks banner
// after a long play session (at most once every 3 days), the Home card once the total play time reaches
// 3 hours (again 30 days after "Later" or a donation), and the card after a successful native build (at
// most once every 14 days). Once the player says they already donated, none of them shows again.
// The decisions rest on four settings and the play time the library keeps; nothing is sent anywhere.
// Owned by the app object; main thread only.

#include <QObject>
#include <QString>
#include <optional>

namespace quelm {

class DonationNudge : public QObject {
    Q_OBJECT
public:
    // The content of the thanks banner: the game whose session ended and the session's length.
    struct Thanks {
        QString title;
        double seconds = 0;
        friend bool operator==(const Thanks&, const Thanks&) = default;
    };

    // Settings keys (none set by default; a value of another type than expected counts as absent).
    static constexpr const char* kAlreadyGivenKey = "donationAlreadyGiven"; // flag
    static constexpr const char* kBannerLastKey = "donationBannerLast"; // date the last banner was raised
    static constexpr const char* kCardNextKey = "donationCardNext"; // earliest date the Home card is due again
    static constexpr const char* kBuildLastKey = "donationBuildLast"; // date the after-build card last showed

    static constexpr double kMinimumSession = 1800; // seconds of play before a banner
    static constexpr double kBannerInterval = 259200; // 3 days between two banners
    static constexpr double kBannerLife = 25;
    static constexpr double kBannerShowSeconds = 0.35; // ease-out
    static constexpr double kBannerHideSeconds = 0.3; // ease-in, at the end of its life
    static constexpr double kHomeCardPlayTime = 10800; // 3 hours of total play
    static constexpr double kHomeCardPostponement = 2592000; // 30 days
    static constexpr double kAfterBuildInterval = 1209600; // 14 days

    explicit DonationNudge(QObject* parent = nullptr);
    ~DonationNudge() override;

    // The banner being shown, none when no banner shows.
    const std::optional<Thanks>& thanks() const { return thanks_; }
    // Sets or clears the banner (the views' close and donate buttons clear it).
    void setThanks(std::optional<Thanks> thanks);
    // Raised by one whenever the player answers the Home card or says they already donated.
    int cardTick() const { return cardTick_; }

    // A play session of `title` ended after `seconds`: raises the thanks banner when the session lasted
    // at least 30 minutes, the player has not said they donated, and no banner was raised in the last
    // 3 days (a date in the future blocks too). The banner goes 25 s later, unless by then it was
    // cleared or replaced.
    void sessionEnded(const QString& title, double seconds);
    // Whether the Home card is due for a total play time of `totalPlaySeconds`.
    bool homeCardDue(double totalPlaySeconds) const;
    // "Later" or a donation on the Home card: due again 30 days from now.
    void postponeHomeCard();
    // Whether the card after a native build is due: never shown, or last shown at least 14 days ago.
    bool afterBuildCardDue() const;
    // The after-build card came on screen: stores the moment.
    void afterBuildCardShown();
    // The player says they already donated: no prompt ever again; clears the banner.
    void alreadyDonated();

Q_SIGNALS:
    void thanksChanged();
    void cardTickChanged(int tick);

private:
    void hideThanksLater(const Thanks& shown);

    std::optional<Thanks> thanks_;
    int cardTick_ = 0;
};

} // namespace quelm
