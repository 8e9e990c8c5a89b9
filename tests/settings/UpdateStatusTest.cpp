/*
 * Checks that updateStatusText picks one line of text for an UpdateStatus by trying its cases in a
 * fixed order and taking the first that matches. A missing updater wins even over a failure, a
 * failure wins over the rest, and the idle, available, downloading and installing phases all show
 * the last-check time. When there has never been a check, idle falls back to its own line. A
 * manual scheduler fixes "now", so the relative date in those lines is always the same text.
 */
#include "l10n/DateTexts.h"
#include "settings/UpdateSettingsModel.h"
#include "support/TestSupport.h"
#include "support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace quelm;
using Phase = UpdateStatus::Phase;

namespace {

class UpdateStatusTest : public test::HomeTest {
protected:
    ScopedManualScheduler clock;
};

TEST_F(UpdateStatusTest, TheFirstMatchingLineWins) {
    const Date checked = clock.scheduler.now().addingSeconds(-2 * 3600);
    const QString lastChecked = QStringLiteral("Last checked ") + relativeDateText(checked);
    struct Case {
        const char* name;
        UpdateStatus status;
        QString expected;
    };
    // Every case carries the same failure text. Only the failed row shows it, which proves the
    // other phases ignore it. Without a date, no last check is set.
    const auto with = [](bool framework, Phase phase, std::optional<Date> last = std::nullopt, bool release = false) {
        UpdateStatus s;
        s.hasUpdater = framework;
        s.phase = phase;
        s.failure = QStringLiteral("The feed is down.");
        s.lastCheck = last;
        s.releaseOnOffer = release;
        return s;
    };
    // The rows run from the strongest rule to the weakest. The first row pairs a failed phase with
    // no updater to show that the updater check comes first.
    const Case cases[] = {
        {"no framework, even while failed", with(false, Phase::failed, checked),
         QStringLiteral("Updates aren't available in this build.")},
        {"failed", with(true, Phase::failed, checked), QStringLiteral("Couldn't check: The feed is down.")},
        {"checking", with(true, Phase::checking, checked), QStringLiteral("Checking…")},
        {"up to date", with(true, Phase::upToDate, checked), QStringLiteral("Quelm is up to date.")},
        {"idle, checked before", with(true, Phase::idle, checked), lastChecked},
        {"available", with(true, Phase::available, checked, true), lastChecked},
        {"downloading", with(true, Phase::downloading, checked, true), lastChecked},
        {"installing", with(true, Phase::installing, checked, true), lastChecked},
        {"idle, never checked", with(true, Phase::idle), QStringLiteral("Never checked yet.")},
    };
    for (const Case& c : cases) EXPECT_EQ(updateStatusText(c.status), c.expected) << c.name;
    // Two hours before the scheduler's now reads as "2 hours ago". That pins the expected text of
    // the last-checked rows above.
    EXPECT_EQ(lastChecked, QStringLiteral("Last checked 2 hours ago"));
}

} // namespace
