#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <functional>
#include <memory>

namespace quelm {

// One system-wide hot key: Control+Escape, caught while any application is in front.
class HotKeyService {
public:
    virtual ~HotKeyService();

    // Registers Control+Escape; each press then calls `pressed` (on the main thread, from the event loop).
    // Answers whether the key is registered. A failed registration leaves nothing installed, so it may be
    // tried again; registering again after a success replaces the callback (one call per press).
    virtual bool registerControlEscape(std::function<void()> pressed) = 0;
    virtual bool isRegistered() const = 0;

    // The process-wide service (X11 on the display named by DISPLAY unless a test installed another).
    static HotKeyService& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<HotKeyService> replacement;
};

// The hot key as a passive grab of Escape with Control on the X root window (with the Caps Lock and
// Num Lock variants, so the locks do not hide the key), and the same grab on each keyboard device
// through XInput 2, so that neither the press nor the release reaches another program, even one that
// reads the keyboard devices itself. A key let go while the grab holds the keyboard (Control before
// Escape) is released again once it ends. Without an X display, or when another client already holds
// the core grab, registration fails quietly.
class X11HotKeyService final : public HotKeyService {
public:
    // `displayName` empty: the display named by DISPLAY.
    explicit X11HotKeyService(const QString& displayName = QString());
    ~X11HotKeyService() override;
    bool registerControlEscape(std::function<void()> pressed) override;
    bool isRegistered() const override;

    // Reads every pending X event (the socket notifier calls this; tests may call it too).
    void processEvents();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace quelm
