#pragma once

// Stand-in: the donation prompt scheduler. It is told of every finished play session, keeps their
// tally, and publishes the thanks the window root shows as a banner; the prompt rules come with the
// settings and donations work. Owned by the app object.

#include <QObject>
#include <QString>
#include <optional>

namespace quelm {

class DonationNudge : public QObject {
    Q_OBJECT
public:
    struct Thanks {
        QString title;
        double seconds = 0;
        friend bool operator==(const Thanks&, const Thanks&) = default;
    };

    explicit DonationNudge(QObject* parent = nullptr);
    ~DonationNudge() override;

    // Whether the donation card after a native build is due: never once "donationAlreadyGiven" is set;
    // otherwise when "donationBuildLast" holds no date or one at least 14 days old. Reads the settings only.
    static bool afterBuildCardDue();

    // A play session of `title` has ended after `seconds`.
    void sessionEnded(const QString& title, double seconds);
    // The sessions told so far and their play time, which the prompt rules read.
    int sessionsSeen() const { return sessionsSeen_; }
    double secondsPlayed() const { return secondsPlayed_; }

    const std::optional<Thanks>& thanks() const { return thanks_; }
    void setThanks(std::optional<Thanks> thanks) {
        if (thanks_ == thanks) return;
        thanks_ = std::move(thanks);
        Q_EMIT thanksChanged();
    }

Q_SIGNALS:
    void thanksChanged();

private:
    std::optional<Thanks> thanks_;
    int sessionsSeen_ = 0;
    double secondsPlayed_ = 0;
};

} // namespace quelm
