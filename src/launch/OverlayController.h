#pragma once

#include "input/PadEvent.h"

#include <QtGlobal>
#include <functional>

namespace quelm {

class ControllerInput;

// Which overlay holds the controller. An overlay installs its pad handler as the controller's
// `overlayHandler` and gets a token back; giving the controller back with that token clears the hook
// only while the hook is still that overlay's own, so an overlay that leaves after a newer one took
// the controller (the launch choice fading out under the launch progress) leaves the newer one's
// handler in place.
struct OverlayToken {
    quint64 value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const OverlayToken&, const OverlayToken&) = default;
};

// Installs `handler` as the overlay handler (dropping the one before) and answers its token.
OverlayToken captureController(ControllerInput& controller, std::function<void(PadEvent)> handler);
// Clears the overlay handler when it is still the one `token` installed; otherwise nothing. The token
// is spent either way.
void releaseController(ControllerInput& controller, OverlayToken& token);
// Whether the overlay handler installed now is the one of `token`.
bool holdsController(const ControllerInput& controller, const OverlayToken& token);

} // namespace quelm
