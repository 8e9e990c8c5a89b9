/*
 * Decides when donation prompts are due from dates kept in user defaults and the current time.
 * sessionEnded raises the thanks banner and schedules its removal through the scheduler; the card
 * queries only read stored dates. postponeHomeCard, afterBuildCardShown and alreadyDonated write
 * the settings, and the first and last also raise the card tick and signal it.
 */
#include "settings/DonationNudge.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace quelm {

namespace {

UserDefaults& defaults() { return UserDefaults::standard(); }

// The date stored under `key`; none when absent or not a date.
std::optional<Date> storedDate(const char* key) {
    const std::optional<QDateTime> stored = defaults().date(QString::fromLatin1(key));
    if (!stored) return std::nullopt;
    return Date::fromDateTime(*stored);
}

void storeDate(const char* key, const Date& date) { defaults().set(QString::fromLatin1(key), date.toDateTime()); }

bool alreadyGiven() { return defaults().boolValue(QString::fromLatin1(DonationNudge::kAlreadyGivenKey)); }

} // namespace

DonationNudge::DonationNudge(QObject* parent)
    : QObject(parent) {}

DonationNudge::~DonationNudge() = default;

void DonationNudge::setThanks(std::optional<Thanks> thanks) {
    // Equal content emits nothing, so setting the same banner again or clearing an absent one
    // sends no signal.
    if (thanks_ == thanks) return;
    thanks_ = std::move(thanks);
    Q_EMIT thanksChanged();
}

void DonationNudge::sessionEnded(const QString& title, double seconds) {
    // A NaN fails every comparison, so it is turned away here too.
    if (!(seconds >= kMinimumSession)) return;
    if (alreadyGiven()) return;
    const Date current = now();
    // A stored date in the future gives a negative interval, below the limit, so it blocks the
    // banner as well.
    if (const std::optional<Date> last = storedDate(kBannerLastKey);
        last && current.secondsSince(*last) < kBannerInterval)
        return;
    // The date is stored before the banner shows, so the 3-day gap counts from when a banner was
    // raised.
    storeDate(kBannerLastKey, current);
    const Thanks shown{title, seconds};
    setThanks(shown);
    hideThanksLater(shown);
}

void DonationNudge::hideThanksLater(const Thanks& shown) {
    // The QPointer lets the delayed task see whether this object was destroyed before the 25 s
    // passed.
    QPointer<DonationNudge> self = this;
    Scheduler::shared().after(kBannerLife, [self, shown] {
        if (!self) return;
        // A banner closed meanwhile stays closed; a newer one keeps its own life.
        if (self->thanks_ && *self->thanks_ == shown) self->setThanks(std::nullopt);
    });
}

bool DonationNudge::homeCardDue(double totalPlaySeconds) const {
    if (alreadyGiven()) return false;
    // Written as a negated >= so a NaN total never makes the card due.
    if (!(totalPlaySeconds >= kHomeCardPlayTime)) return false;
    const std::optional<Date> next = storedDate(kCardNextKey);
    // With no stored date the card is due as soon as the play time reaches 3 hours.
    return !next || now() >= *next;
}

void DonationNudge::postponeHomeCard() {
    storeDate(kCardNextKey, now().addingSeconds(kHomeCardPostponement));
    Q_EMIT cardTickChanged(++cardTick_);
}

bool DonationNudge::afterBuildCardDue() const {
    if (alreadyGiven()) return false;
    const std::optional<Date> last = storedDate(kBuildLastKey);
    // Like the banner, a future stored date keeps this card from showing until that date is 14
    // days past.
    return !last || now().secondsSince(*last) >= kAfterBuildInterval;
}

void DonationNudge::afterBuildCardShown() { storeDate(kBuildLastKey, now()); }

void DonationNudge::alreadyDonated() {
    defaults().set(QString::fromLatin1(kAlreadyGivenKey), true);
    setThanks(std::nullopt);
    Q_EMIT cardTickChanged(++cardTick_);
}

} // namespace quelm
