/*
 * Records posted key events, refusing any whose code is listed in unmapped.
 */
#include "support/fakes/FakeKeyboard.h"

namespace quelm {

bool FakeKeyboardService::post(const KeyEvent& event) {
    if (unmapped.contains(event.code)) return false;
    events.append(event);
    return true;
}

} // namespace quelm
