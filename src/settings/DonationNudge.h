#pragma once

// Stand-in: the donation prompt scheduler. It is told of every finished play session and publishes the
// thanks the window root shows as a banner; the prompt rules come with the settings and donations work.
// Tests install a subclass with setShared.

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

    ~DonationNudge() override;

    // The one process-wide prompt scheduler, made on first use.
    static DonationNudge& shared();
    // Installs `nudge` as the shared one (nullptr restores the default). The caller keeps ownership.
    static void setShared(DonationNudge* nudge);

    // A play session of `title` has ended after `seconds`.
    virtual void sessionEnded(const QString& title, double seconds);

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
};

} // namespace quelm
