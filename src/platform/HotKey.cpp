#include "platform/HotKey.h"

#include "platform/Background.h"
#include "platform/X11Errors.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <set>
#include <vector>

// Xlib after Qt: its macros (None, Bool, KeyPress...) would otherwise clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quelm {

namespace {
// Errors of the grab arrive asynchronously; the handler is installed only around the grab and its sync.
bool g_grabFailed = false;
int recordGrabError(Display*, XErrorEvent*) {
    g_grabFailed = true;
    return 0;
}
} // namespace

HotKeyService::~HotKeyService() = default;

HotKeyService& HotKeyService::shared() {
    if (HotKeyService* s = replacement.get()) return *s;
    static X11HotKeyService* real = new X11HotKeyService();
    return *real;
}

// ---- X11 ----

struct X11HotKeyService::State {
    QString displayName;
    Display* display = nullptr;
    Window root = 0;
    KeyCode escape = 0;
    bool grabbed = false;
    bool keyDown = false; // Escape held since the last counted press (auto-repeat is not a new press)
    std::function<void()> pressed;
    // The same grab on every physical keyboard through XInput 2: programs that read the keyboards
    // themselves (XI2 key events selected on the root window for each device, as Dolphin does) would
    // otherwise see the key although the core grab hides it from every window.
    int xiOpcode = -1;
    std::set<int> grabbedKeyboards;
    bool xtest = false;
    // Keys released while a keyboard was ours (Control let go before Escape): their releases are
    // handed back once the grab ends, or the other programs would see them held for ever.
    std::vector<int> releasedInGrab;
    QSocketNotifier* notifier = nullptr;
    QObject context; // queued presses die with the service

    std::vector<unsigned> modifierVariants() const {
        unsigned numLock = 0;
        if (XModifierKeymap* map = XGetModifierMapping(display)) {
            const KeyCode numLockCode = XKeysymToKeycode(display, XK_Num_Lock);
            for (int mod = 0; mod < 8 && numLockCode; ++mod)
                for (int k = 0; k < map->max_keypermod; ++k)
                    if (map->modifiermap[mod * map->max_keypermod + k] == numLockCode) numLock = 1u << mod;
            XFreeModifiermap(map);
        }
        std::vector<unsigned> variants{ControlMask, ControlMask | LockMask};
        if (numLock) {
            variants.push_back(ControlMask | numLock);
            variants.push_back(ControlMask | LockMask | numLock);
        }
        return variants;
    }

    void ungrab() {
        for (unsigned mods : modifierVariants()) XUngrabKey(display, escape, mods, root);
        ungrabKeyboards();
        XSync(display, False);
    }

    std::vector<XIGrabModifiers> grabModifiers() const {
        std::vector<XIGrabModifiers> list;
        for (unsigned mods : modifierVariants()) list.push_back(XIGrabModifiers{static_cast<int>(mods), 0});
        return list;
    }

    // Grabs Control+Escape on each keyboard device not grabbed yet (devices come and go).
    void grabKeyboards() {
        if (xiOpcode < 0) return;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        if (!devices) return;
        std::set<int> present;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
        for (int i = 0; i < count; ++i) {
            if (devices[i].use != XISlaveKeyboard) continue;
            const int id = devices[i].deviceid;
            present.insert(id);
            if (grabbedKeyboards.count(id)) continue;
            std::vector<XIGrabModifiers> modifiers = grabModifiers();
            // Answers how many modifier variants could not be grabbed; the core grab still covers them.
            XIGrabKeycode(display, id, escape, root, XIGrabModeAsync, XIGrabModeAsync, False, &mask,
                          static_cast<int>(modifiers.size()), modifiers.data());
            grabbedKeyboards.insert(id);
        }
        XIFreeDeviceInfo(devices);
        for (auto it = grabbedKeyboards.begin(); it != grabbedKeyboards.end();)
            it = present.count(*it) ? std::next(it) : grabbedKeyboards.erase(it);
    }

    void ungrabKeyboards() {
        std::vector<XIGrabModifiers> modifiers = grabModifiers();
        for (int id : grabbedKeyboards)
            XIUngrabKeycode(display, id, escape, root, static_cast<int>(modifiers.size()), modifiers.data());
        grabbedKeyboards.clear();
    }

    // Hands back the releases of keys let go while a keyboard was ours. The device itself already has
    // the key up, so a lone release would reach nobody: the key goes down and up once more, and the
    // programs that follow the keyboard (its devices or its state) see it up at the end.
    void releaseKeysLetGoInGrab() {
        if (xtest)
            for (int code : releasedInGrab) {
                XTestFakeKeyEvent(display, static_cast<unsigned>(code), True, CurrentTime);
                XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
            }
        releasedInGrab.clear();
        XFlush(display);
    }
};

X11HotKeyService::X11HotKeyService(const QString& displayName)
    : d(std::make_unique<State>()) {
    d->displayName = displayName;
}

X11HotKeyService::~X11HotKeyService() {
    delete d->notifier;
    d->notifier = nullptr;
    if (d->display) {
        if (d->grabbed) d->ungrab();
        XCloseDisplay(d->display);
    }
}

bool X11HotKeyService::isRegistered() const { return d->grabbed; }

bool X11HotKeyService::registerControlEscape(std::function<void()> pressed) {
    if (d->grabbed) {
        d->pressed = std::move(pressed);
        return true;
    }
    if (!d->display) {
        const QByteArray name = d->displayName.toLocal8Bit();
        d->display = X11Errors::open(name.isEmpty() ? nullptr : name.constData());
        if (!d->display) return false;
        d->root = DefaultRootWindow(d->display);
        d->escape = XKeysymToKeycode(d->display, XK_Escape);
        int event = 0, error = 0, major = 2, minor = 0;
        if (XQueryExtension(d->display, "XInputExtension", &d->xiOpcode, &event, &error) &&
            XIQueryVersion(d->display, &major, &minor) == Success && major >= 2) {
            // Keyboards plugged in later are grabbed as they come.
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_HierarchyChanged);
            XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
            XISelectEvents(d->display, d->root, &mask, 1);
        } else {
            d->xiOpcode = -1;
        }
        int xtestMajor = 0, xtestMinor = 0;
        d->xtest = XTestQueryExtension(d->display, &event, &error, &xtestMajor, &xtestMinor);
    }
    if (!d->escape) return false;

    XSync(d->display, False);
    g_grabFailed = false;
    auto previous = XSetErrorHandler(recordGrabError);
    for (unsigned mods : d->modifierVariants())
        XGrabKey(d->display, d->escape, mods, d->root, True, GrabModeAsync, GrabModeAsync);
    XSync(d->display, False);
    const bool failed = g_grabFailed;
    if (!failed) {
        g_grabFailed = false;
        d->grabKeyboards();
        XSync(d->display, False);
        g_grabFailed = false; // a keyboard held by another client keeps only the core grab
    }
    if (failed) d->ungrab(); // another client holds some variant: leave none of ours behind
    XSetErrorHandler(previous);
    if (failed) return false;

    // Held keys repeat as presses only (no synthetic releases), so a held combination counts once.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d->display, True, &supported);
    d->grabbed = true;
    d->pressed = std::move(pressed);
    if (!d->notifier && QCoreApplication::instance()) {
        d->notifier = new QSocketNotifier(ConnectionNumber(d->display), QSocketNotifier::Read);
        QObject::connect(d->notifier, &QSocketNotifier::activated, &d->context, [this] { processEvents(); });
    }
    processEvents();
    return true;
}

void X11HotKeyService::processEvents() {
    if (!d->display) return;
    const auto press = [this](bool withControl) {
        if (d->keyDown || !withControl) return;
        d->keyDown = true;
        // The press is handed to the main thread's event loop, one call per press.
        postTo(&d->context, [this] {
            if (d->pressed) d->pressed();
        });
    };
    while (XPending(d->display) > 0) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == KeyPress && event.xkey.keycode == d->escape) {
            press(event.xkey.state & ControlMask);
        } else if (event.type == KeyRelease && event.xkey.keycode == d->escape) {
            d->keyDown = false;
        } else if (event.type == GenericEvent && event.xcookie.extension == d->xiOpcode &&
                   XGetEventData(d->display, &event.xcookie)) {
            const int type = event.xcookie.evtype;
            if (type == XI_HierarchyChanged) {
                auto previous = XSetErrorHandler(recordGrabError);
                d->grabKeyboards();
                XSync(d->display, False);
                XSetErrorHandler(previous);
            } else if (type == XI_KeyPress || type == XI_KeyRelease) {
                const auto* key = static_cast<const XIDeviceEvent*>(event.xcookie.data);
                if (key->detail == d->escape) {
                    if (type == XI_KeyPress) {
                        press(key->mods.effective & ControlMask);
                    } else {
                        d->keyDown = false;
                        d->releaseKeysLetGoInGrab(); // the keyboard is no longer ours
                    }
                } else if (type == XI_KeyRelease) {
                    d->releasedInGrab.push_back(key->detail);
                }
            }
            XFreeEventData(d->display, &event.xcookie);
        }
    }
}

} // namespace quelm
