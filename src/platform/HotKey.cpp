#include "platform/HotKey.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <vector>

// Xlib after Qt: its macros (None, Bool, KeyPress...) would otherwise clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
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
        XSync(display, False);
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
        d->display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        if (!d->display) return false;
        d->root = DefaultRootWindow(d->display);
        d->escape = XKeysymToKeycode(d->display, XK_Escape);
    }
    if (!d->escape) return false;

    XSync(d->display, False);
    g_grabFailed = false;
    auto previous = XSetErrorHandler(recordGrabError);
    for (unsigned mods : d->modifierVariants())
        XGrabKey(d->display, d->escape, mods, d->root, True, GrabModeAsync, GrabModeAsync);
    XSync(d->display, False);
    const bool failed = g_grabFailed;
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
    while (XPending(d->display) > 0) {
        XEvent event;
        XNextEvent(d->display, &event);
        if (event.type == KeyPress && event.xkey.keycode == d->escape) {
            if (d->keyDown || !(event.xkey.state & ControlMask)) continue;
            d->keyDown = true;
            // The press is handed to the main thread's event loop, one call per press.
            QMetaObject::invokeMethod(
                &d->context,
                [this] {
                    if (d->pressed) d->pressed();
                },
                Qt::QueuedConnection);
        } else if (event.type == KeyRelease && event.xkey.keycode == d->escape) {
            d->keyDown = false;
        }
    }
}

} // namespace quelm
