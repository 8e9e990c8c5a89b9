#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace quelm {

// Virtual key codes as the emulator shortcut tables give them (the ANSI keyboard layout), and the
// modifier flags carried by synthetic key events.
namespace Keys {
constexpr std::uint16_t a = 0, s = 1, d = 2, f = 3, l = 37, comma = 43, returnKey = 36, tab = 48, space = 49,
                        escape = 53, command = 55, shift = 56, option = 58, control = 59, f1 = 122, f2 = 120, f3 = 99,
                        f4 = 118, f5 = 96, f6 = 97, f7 = 98, f8 = 100, f9 = 101, f10 = 109, f11 = 103, f12 = 111,
                        leftArrow = 123, rightArrow = 124, downArrow = 125, upArrow = 126;
constexpr std::uint64_t shiftFlag = 0x20000, controlFlag = 0x40000, optionFlag = 0x80000, commandFlag = 0x100000;
} // namespace Keys

// One synthetic key event: a virtual key going down or up, with the modifier flags it carries.
struct KeyEvent {
    std::uint16_t code = 0;
    bool down = true;
    std::uint64_t flags = 0;
    bool operator==(const KeyEvent&) const = default;
};

// The X keysym that a virtual key code stands for on this system; absent for codes without one.
// Command is mapped to Control (the modifier of application shortcuts here), Option to Alt.
std::optional<unsigned long> keysymForVirtualKey(std::uint16_t code);

// Synthetic key events sent to the application in front (system-wide, as from the keyboard).
class KeyboardService {
public:
    virtual ~KeyboardService();
    // Sends one event; false when it cannot be made (no keyboard, a code without a key).
    virtual bool post(const KeyEvent& event) = 0;
    // Whether a key of the keyboard is down now (any key, modifiers too); false when that cannot be known.
    // A program that reads the keyboard's state itself takes a key still down as pressed for it.
    virtual bool anyKeyHeld() = 0;

    // The process-wide service (XTest on the display named by DISPLAY unless a test installed another).
    static KeyboardService& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<KeyboardService> replacement;
};

// Key events through the XTest extension. The modifier state of an event comes from the modifier keys
// pressed before it (its flags are not sent separately). A key pressed while this service holds
// modifiers down reaches the programs kModifierLeadMilliseconds after them, and a key's release
// kKeyHoldMilliseconds after the events before it (the server holds them back), so that programs that
// look at the keyboard's state now and then see the combination as typed. Without a display, or without
// XTest, every event fails.
class X11KeyboardService final : public KeyboardService {
public:
    static constexpr unsigned long kKeyHoldMilliseconds = 250;
    static constexpr unsigned long kModifierLeadMilliseconds = 60;
    // `displayName` empty: the display named by DISPLAY.
    explicit X11KeyboardService(const QString& displayName = QString());
    ~X11KeyboardService() override;
    bool post(const KeyEvent& event) override;
    // The server's keyboard state (XQueryKeymap), whoever holds the keyboard.
    bool anyKeyHeld() override;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace quelm
