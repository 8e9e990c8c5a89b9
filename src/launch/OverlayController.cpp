/*
 * Keeps track of who owns the controller's single overlay hook. Each handler is wrapped in a
 * closure tagged with a fresh counter value, and std::function::target later reads that tag back
 * to tell whether the hook still belongs to a given token.
 */
#include "launch/OverlayController.h"

#include "input/ControllerInput.h"

namespace quelm {

namespace {

// The handler an overlay installs: its own closure, marked with the overlay's token.
struct MarkedHandler {
    quint64 token;
    std::function<void(PadEvent)> handler;
    void operator()(PadEvent event) const {
        if (handler) handler(event);
    }
};

quint64 nextToken() {
    // Pre-incremented from 0, so issued tokens start at 1 and never equal the empty token's 0.
    static quint64 last = 0;
    return ++last;
}

} // namespace

OverlayToken captureController(ControllerInput& controller, std::function<void(PadEvent)> handler) {
    const OverlayToken token{nextToken()};
    controller.overlayHandler = MarkedHandler{token.value, std::move(handler)};
    return token;
}

bool holdsController(const ControllerInput& controller, const OverlayToken& token) {
    if (!token) return false;
    // target gives null when the hook is empty or holds a handler of another type.
    const auto* marked = controller.overlayHandler.target<MarkedHandler>();
    return marked && marked->token == token.value;
}

void releaseController(ControllerInput& controller, OverlayToken& token) {
    if (holdsController(controller, token)) controller.overlayHandler = nullptr;
    token = {};
}

} // namespace quelm
