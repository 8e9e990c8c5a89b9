#pragma once

// Stand-in: the donation prompt scheduler. Only the published thanks the window root shows as a
// banner; the prompt rules come with the settings and donations work.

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

    static DonationNudge& shared();

    const std::optional<Thanks>& thanks() const { return thanks_; }
    void setThanks(std::optional<Thanks> thanks) {
        if (thanks_ == thanks)
            return;
        thanks_ = std::move(thanks);
        Q_EMIT thanksChanged();
    }

Q_SIGNALS:
    void thanksChanged();

private:
    std::optional<Thanks> thanks_;
};

} // namespace quelm
