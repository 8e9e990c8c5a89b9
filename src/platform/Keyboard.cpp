#include "platform/Keyboard.h"

#include "platform/X11Errors.h"

#include <QByteArray>
#include <mutex>
#include <set>
#include <unordered_map>

// Xlib after Qt: its macros would otherwise clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quelm {

namespace {
const std::unordered_map<std::uint16_t, unsigned long>& keyTable() {
    static const std::unordered_map<std::uint16_t, unsigned long> table = {
        {0, XK_a},          {1, XK_s},          {2, XK_d},
        {3, XK_f},          {4, XK_h},          {5, XK_g},
        {6, XK_z},          {7, XK_x},          {8, XK_c},
        {9, XK_v},          {11, XK_b},         {12, XK_q},
        {13, XK_w},         {14, XK_e},         {15, XK_r},
        {16, XK_y},         {17, XK_t},         {18, XK_1},
        {19, XK_2},         {20, XK_3},         {21, XK_4},
        {22, XK_6},         {23, XK_5},         {24, XK_equal},
        {25, XK_9},         {26, XK_7},         {27, XK_minus},
        {28, XK_8},         {29, XK_0},         {30, XK_bracketright},
        {31, XK_o},         {32, XK_u},         {33, XK_bracketleft},
        {34, XK_i},         {35, XK_p},         {36, XK_Return},
        {37, XK_l},         {38, XK_j},         {39, XK_apostrophe},
        {40, XK_k},         {41, XK_semicolon}, {42, XK_backslash},
        {43, XK_comma},     {44, XK_slash},     {45, XK_n},
        {46, XK_m},         {47, XK_period},    {48, XK_Tab},
        {49, XK_space},     {50, XK_grave},     {51, XK_BackSpace},
        {53, XK_Escape},    {55, XK_Control_L}, {56, XK_Shift_L},
        {57, XK_Caps_Lock}, {58, XK_Alt_L},     {59, XK_Control_L},
        {60, XK_Shift_R},   {61, XK_Alt_R},     {62, XK_Control_R},
        {96, XK_F5},        {97, XK_F6},        {98, XK_F7},
        {99, XK_F3},        {100, XK_F8},       {101, XK_F9},
        {103, XK_F11},      {105, XK_F13},      {106, XK_F16},
        {107, XK_F14},      {109, XK_F10},      {111, XK_F12},
        {113, XK_F15},      {114, XK_Help},     {115, XK_Home},
        {116, XK_Prior},    {117, XK_Delete},   {118, XK_F4},
        {119, XK_End},      {120, XK_F2},       {121, XK_Next},
        {122, XK_F1},       {123, XK_Left},     {124, XK_Right},
        {125, XK_Down},     {126, XK_Up},
    };
    return table;
}
} // namespace

std::optional<unsigned long> keysymForVirtualKey(std::uint16_t code) {
    const auto& table = keyTable();
    const auto it = table.find(code);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

KeyboardService::~KeyboardService() = default;

KeyboardService& KeyboardService::shared() {
    if (KeyboardService* s = replacement.get()) return *s;
    static X11KeyboardService* real = new X11KeyboardService();
    return *real;
}

struct X11KeyboardService::State {
    std::mutex mutex;
    Display* display = nullptr;
    bool xtest = false;
    // The modifier keys this service holds down (a key pressed meanwhile comes a moment after them).
    std::set<KeyCode> modifiersDown;
};

X11KeyboardService::X11KeyboardService(const QString& displayName)
    : d(std::make_unique<State>()) {
    const QByteArray name = displayName.toLocal8Bit();
    d->display = X11Errors::open(displayName.isEmpty() ? nullptr : name.constData());
    if (!d->display) return;
    int event = 0, error = 0, major = 0, minor = 0;
    d->xtest = XTestQueryExtension(d->display, &event, &error, &major, &minor);
}

X11KeyboardService::~X11KeyboardService() {
    if (d->display) XCloseDisplay(d->display);
}

bool X11KeyboardService::post(const KeyEvent& event) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->xtest) return false;
    const auto sym = keysymForVirtualKey(event.code);
    if (!sym) return false;
    const KeyCode code = XKeysymToKeycode(d->display, *sym);
    if (code == 0) return false;
    // Programs that look at the keyboard's state now and then rather than at its events (Dolphin's hot
    // keys) see a stroke as a person types it: a key (not a modifier) goes down a moment after the
    // modifiers held with it (a combination whose key comes with its modifiers in one look is not
    // taken) and is let go a moment later (a press that lasts no time is not seen). The server holds
    // these events back; this thread does not wait for them.
    const bool modifier = *sym == XK_Control_L || *sym == XK_Control_R || *sym == XK_Shift_L || *sym == XK_Shift_R ||
                          *sym == XK_Alt_L || *sym == XK_Alt_R;
    unsigned long delay = 0;
    if (modifier) {
        if (event.down)
            d->modifiersDown.insert(code);
        else
            d->modifiersDown.erase(code);
    } else if (!event.down) {
        delay = kKeyHoldMilliseconds;
    } else if (!d->modifiersDown.empty()) {
        delay = kModifierLeadMilliseconds;
    }
    const bool sent = XTestFakeKeyEvent(d->display, code, event.down ? True : False, delay);
    if (delay)
        XFlush(d->display);
    else
        XSync(d->display, False);
    return sent;
}

bool X11KeyboardService::anyKeyHeld() {
    std::lock_guard lock(d->mutex);
    if (!d->display) return false;
    char keys[32] = {};
    XQueryKeymap(d->display, keys);
    for (char byte : keys)
        if (byte != 0) return true;
    return false;
}

} // namespace quelm
