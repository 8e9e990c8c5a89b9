#pragma once

// Which key presses the guide's page acts on, after a press turned the page.

#include "platform/Date.h"

#include <QtGlobal>
#include <optional>

namespace quelm {

// A press that turns the guide's page (Return on "Game settings") is followed by the new page's drawing,
// which can take a while; keys pressed meanwhile wait in the queue and would act on the new page once it
// is there, unseen (a second Return would flip the setting under the focus). A press acts on the new page
// only when it was made once the page was on the screen and the player had a moment to see it
// (kGlance): an earlier one is the hand going on from the last page, and acts on nothing.
//
// The presses' times are the key events' own (milliseconds of the window system's clock; only their
// differences are used), so a press is judged by when it was made, not by when it is handled; the page's
// drawing is timed on the program's clock. Main thread.
class GuidePagePresses {
public:
    static constexpr double kGlance = 0.35;

    // The press made at `pressedAt` (handled at `handledAt`) turned the page; the new page is not shown yet.
    void pageTurned(qint64 pressedAt, const Date& handledAt);
    // The new page is on the screen (its drawing ended at `shownAt`).
    void pageShown(const Date& shownAt);
    // Whether the new page has been drawn since the last turn.
    bool shown() const { return !turned_ || showTook_.has_value(); }
    // Whether a press made at `pressedAt` acts on the page.
    bool acts(qint64 pressedAt) const;

private:
    std::optional<qint64> turned_; // the time of the press that turned the page
    Date turnHandled_;
    std::optional<double> showTook_; // seconds from handling that press to the page on the screen
};

} // namespace quelm
