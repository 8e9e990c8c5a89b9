#pragma once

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
    // Installs `service` as the shared one (nullptr restores the real one). The caller keeps ownership.
    static void setShared(HotKeyService* service);
};

// The hot key as a passive grab of Escape with Control on the X root window (with the Caps Lock and
// Num Lock variants, so the locks do not hide the key). Without an X display, or when another client
// already holds the grab, registration fails quietly.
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

// A hot key pressed by hand, for tests.
class FakeHotKeyService final : public HotKeyService {
public:
    bool registerControlEscape(std::function<void()> pressed) override;
    bool isRegistered() const override { return static_cast<bool>(pressed_); }

    // Makes the next registrations fail (or succeed again).
    void setFails(bool fails) { fails_ = fails; }
    int registrations() const { return registrations_; }
    // A press of Control+Escape: the callback runs now (when registered).
    void press();

private:
    std::function<void()> pressed_;
    bool fails_ = false;
    int registrations_ = 0;
};

} // namespace quelm
