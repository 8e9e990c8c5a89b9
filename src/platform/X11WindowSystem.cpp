/*
 * Implements the window-system interface over Xlib and the EWMH conventions. Window lists and
 * states are read from the window manager's client lists and window properties, and moves,
 * resizes, raises, focus, closes and state changes are asked of the manager by client messages
 * sent to the root window. One State holds the main connection, guarded by a recursive mutex, the
 * interned atoms, and the bookkeeping of mouse monitors, active-process observers, close-request
 * watches and kept windows. A second connection opened by startWatch listens to the root window;
 * its socket notifier calls readWatch, which re-raises kept windows through keepKeptInFront and
 * reports the active process to observers. Mouse monitors are served by a 0.1-second poll of the
 * pointer, and every handler is copied out under the lock and called after it is released.
 */
#include "platform/Scheduler.h"
#include "platform/WindowSystem.h"
#include "platform/X11CloseRequests.h"
#include "platform/X11Errors.h"

#include <QCoreApplication>
#include <QRect>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Xlib after Qt: its macros (None, Bool, Status...) would otherwise clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xinerama.h>

namespace quelm {

namespace {

// Called by the constructor before the first display opens; X11Errors::open installs the same
// handlers again, which std::call_once makes harmless.
void installErrorHandler() { X11Errors::install(); }

constexpr long kSourcePager = 2; // EWMH source indication: a pager or other direct user action
// How many times the watch brings one kept window forward again before it lets another window win.
constexpr int kKeepInFrontRetries = 40;

} // namespace

// Everything the X11 system owns; the public methods lock `mutex` before they touch the connection
// or the bookkeeping below.
struct X11WindowSystem::State {
    // Mutable so the const queries can lock it too.
    mutable std::recursive_mutex mutex;
    Display* display = nullptr;
    ::Window root = 0;
    // Set only when the server's XFixes is version 4 or later; hidePointer and showPointer refuse
    // without it.
    bool xfixes = false;
    // Lets hide and show skip repeated requests, and lets the destructor show a cursor that was
    // left hidden.
    bool pointerHidden = false;

    // Interned by the constructor; all stay 0 when the display failed to open, but every method
    // returns early in that case.
    Atom clientList = 0, clientListStacking = 0, wmPid = 0, wmState = 0, wmStateFullScreen = 0, wmStateHidden = 0,
         wmStateAbove = 0, wmStateBelow = 0, wmWindowType = 0, typeDesktop = 0, typeDock = 0, typeUtility = 0,
         typeToolbar = 0, typeMenu = 0, typeSplash = 0, typeNotification = 0, typeDialog = 0, frameExtents = 0,
         moveResize = 0, restack = 0, activeWindow = 0, closeWindow = 0, userTime = 0, timeProbe = 0, wmName = 0,
         utf8String = 0, wmStateModal = 0;

    // Mouse monitors: the pointer is polled on the main thread while at least one monitor is installed.
    std::map<int, std::function<void()>> monitors;
    // Tokens start at 1 and only count up, so a removed token is never handed out again.
    int nextMonitor = 1;
    // 0 while no poll runs; the first monitor starts it and removing the last one cancels it.
    Scheduler::TimerId pollTimer = 0;
    // The pointer state of the previous poll; a monitor fires only when the position or the button
    // bits differ from these.
    QPointF lastPointer;
    unsigned lastButtons = 0;

    // Observers of the active window: a second connection that only listens to the root window.
    QByteArray displayName;
    // Opened once by startWatch on the same display name and closed by the destructor; nullptr
    // until a watch is needed.
    Display* watchDisplay = nullptr;
    // Reset in the destructor before watchDisplay is closed, so it is gone before its socket is.
    std::unique_ptr<QSocketNotifier> watchNotifier;
    // Called with the new active process (nullopt when unknown) each time the watch sees
    // _NET_ACTIVE_WINDOW change.
    std::map<int, std::function<void(std::optional<std::int32_t>)>> activeObservers;
    int nextActiveObserver = 1;
    // Observers of close requests: a recording of each watched process's clients.
    std::map<int, std::unique_ptr<X11CloseRequests>> closeWatches;
    // Counts up from 1 like nextMonitor, separately for close watches.
    int nextCloseWatch = 1;

    // Our own windows kept in front: whether each wants the keyboard, and how many more times it may be
    // brought forward by the watch.
    struct Kept {
        // Whether bringForward should also ask for the keyboard.
        bool focus = false;
        // Starts at kKeepInFrontRetries on each keepInFront call and counts down each time the
        // watch brings the window forward; at 0 it is no longer brought forward.
        int retriesLeft = 0;
        // Set on the first pass that finds the window mapped, so that pass brings it forward once
        // without it being covered.
        bool shown = false; // brought forward since it was seen mapped (a window is kept before it is)
    };
    // Keyed by our window id; an entry leaves when the window no longer exists or through
    // releaseFromFront.
    std::map<::Window, Kept> kept;
    ::Window timeWindow = 0; // an unmapped window whose property changes tell the server's time

    // Reads a 32-bit property of exactly the given type; the result is empty when the property is
    // absent, of another type or format, or the window is gone.
    std::vector<unsigned long> property(::Window w, Atom name, Atom type) const {
        std::vector<unsigned long> values;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Cleared so the caller can test X11Errors::last() after this call; a vanished window
        // makes the request fail instead of returning Success.
        X11Errors::last() = 0;
        // The length is counted in 32-bit units, so only the first 4096 items are read; `after` is
        // not consulted.
        if (XGetWindowProperty(display, w, name, 0, 4096, False, type, &actualType, &format, &count, &after, &data) ==
                Success &&
            data) {
            // The requested type is not AnyPropertyType, so a property of another type returns no
            // data of use and is skipped here.
            if (format == 32 && actualType == type) {
                // Xlib hands format-32 data to the client as an array of long, whatever the long's
                // size, hence unsigned long rather than a 32-bit type.
                const auto* longs = reinterpret_cast<const unsigned long*>(data);
                values.assign(longs, longs + count);
            }
            // Freed whenever Xlib returned data, including when the format or type did not match.
            XFree(data);
        }
        return values;
    }

    // The window's title: _NET_WM_NAME in UTF-8, else the older WM_NAME.
    QString titleOf(::Window w) const {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        X11Errors::last() = 0;
        QString title;
        // 1024 units of 32 bits allow up to 4096 bytes of UTF-8 title.
        if (XGetWindowProperty(display, w, wmName, 0, 1024, False, utf8String, &actualType, &format, &count, &after,
                               &data) == Success &&
            data) {
            // For format 8 the item count is the byte count, so it is the string's length.
            if (format == 8 && actualType == utf8String)
                title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
            XFree(data);
        }
        // An empty or missing _NET_WM_NAME falls through to WM_NAME.
        if (!title.isEmpty()) return title;
        XTextProperty text{};
        // XGetWMName returns nonzero on success; its text is in the locale's encoding, hence
        // fromLocal8Bit.
        if (XGetWMName(display, w, &text) && text.value) {
            // A WM_NAME in format 16 or 32 leaves the title empty.
            if (text.format == 8)
                title = QString::fromLocal8Bit(reinterpret_cast<const char*>(text.value),
                                               static_cast<qsizetype>(text.nitems));
            XFree(text.value);
        }
        return title;
    }

    // The first CARDINAL of _NET_WM_PID; comparing the nullopt of a window without one to a pid is
    // always false, so such windows match no process.
    std::optional<std::int32_t> pidOf(::Window w) const {
        const auto values = property(w, wmPid, XA_CARDINAL);
        if (values.empty()) return std::nullopt;
        return static_cast<std::int32_t>(values.front());
    }

    // False when the window has no _NET_WM_STATE or is gone.
    bool hasState(::Window w, Atom state) const {
        const auto states = property(w, wmState, XA_ATOM);
        return std::find(states.begin(), states.end(), state) != states.end();
    }

    // Managed windows: the window manager's client list, frontmost first (stacking) or oldest first.
    std::vector<::Window> clients(bool stacking) const {
        // EWMH orders _NET_CLIENT_LIST_STACKING bottom to top, so it is reversed to put the
        // frontmost window first.
        const auto list = property(root, stacking ? clientListStacking : clientList, XA_WINDOW);
        std::vector<::Window> windows(list.begin(), list.end());
        if (stacking) std::reverse(windows.begin(), windows.end());
        return windows;
    }

    // `bounds` includes the manager's decorations from _NET_FRAME_EXTENTS; `content` is the client
    // area; both in root coordinates.
    struct Frame {
        QRectF bounds;
        QRectF content;
        bool viewable = false;
    };
    std::optional<Frame> frame(::Window w) const {
        XWindowAttributes attributes;
        X11Errors::last() = 0;
        // Both the returned status and a noted error are tested, since a window can vanish between
        // requests.
        if (!XGetWindowAttributes(display, w, &attributes) || X11Errors::last()) return std::nullopt;
        int x = 0, y = 0;
        ::Window child = 0;
        // The origin is translated to root coordinates because attributes.x and y are relative to
        // the parent, which is the frame once the manager reparents the window.
        if (!XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child) || X11Errors::last()) return std::nullopt;
        long left = 0, right = 0, top = 0, bottom = 0;
        const auto extents = property(w, frameExtents, XA_CARDINAL);
        // The extents are left, right, top, bottom. A client at (100, 50) of 800x600 with extents
        // 2, 2, 30, 2 gets bounds (98, 20) of 804x632.
        if (extents.size() == 4) {
            left = static_cast<long>(extents[0]);
            right = static_cast<long>(extents[1]);
            top = static_cast<long>(extents[2]);
            bottom = static_cast<long>(extents[3]);
        }
        Frame f;
        f.bounds = QRectF(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
        f.content = QRectF(x, y, attributes.width, attributes.height);
        // IsViewable requires the window and all its ancestors to be mapped.
        f.viewable = attributes.map_state == IsViewable;
        return f;
    }

    // Width is left plus right, height is top plus bottom; (0, 0) without the property. setSize
    // uses it to turn a frame size into a client size.
    QSize extentsSize(::Window w) const {
        const auto extents = property(w, frameExtents, XA_CARDINAL);
        if (extents.size() != 4) return QSize(0, 0);
        return QSize(static_cast<int>(extents[0] + extents[1]), static_cast<int>(extents[2] + extents[3]));
    }

    // The layer the window list reports: 0 for ordinary windows and dialogs, a positive level for windows
    // that float above them, a negative one for the desktop. `desktop` is set for desktop elements.
    int layerOf(::Window w, bool* desktop) const {
        *desktop = false;
        // A window may list several types; the first one recognised below decides, and
        // unrecognised ones such as dialog are passed over.
        const auto types = property(w, wmWindowType, XA_ATOM);
        int layer = 0;
        // The desktop type returns at once with -1 and the flag set; a dock gives 20, a
        // notification 23.
        for (unsigned long t : types) {
            if (t == typeDesktop) {
                *desktop = true;
                return -1;
            }
            if (t == typeDock) return 20;
            if (t == typeNotification) return 23;
            // Utility, toolbar, menu and splash windows share layer 3.
            if (t == typeUtility || t == typeToolbar || t == typeMenu || t == typeSplash) {
                layer = 3;
                break;
            }
        }
        // The above and below states matter only when no type set a layer; a window below gives -1
        // but is not reported as a desktop element.
        if (layer == 0 && hasState(w, wmStateAbove)) layer = 3;
        if (layer == 0 && hasState(w, wmStateBelow)) layer = -1;
        return layer;
    }

    // A dialog: typed as one, modal, or transient for another window of the same process.
    bool isDialog(::Window w) const {
        // The window-type test comes first, then the modal state, then the transient hint.
        const auto types = property(w, wmWindowType, XA_ATOM);
        if (std::find(types.begin(), types.end(), typeDialog) != types.end()) return true;
        // A question box typed as an ordinary window, with no window named as its owner, still says it
        // is modal.
        if (hasState(w, wmStateModal)) return true;
        ::Window leader = 0;
        X11Errors::last() = 0;
        // A window transient for nothing or for itself is not a dialog.
        if (!XGetTransientForHint(display, w, &leader) || X11Errors::last() || leader == 0 || leader == w) return false;
        const auto owner = pidOf(w);
        // Both windows must report the same pid; a window without _NET_WM_PID is never a dialog by
        // this rule.
        return owner && pidOf(leader) == owner;
    }

    // Sends an EWMH client message about `w` to the root window with the substructure masks the
    // manager listens on; true means delivered with no error noted, not that the manager complied.
    bool sendToRoot(::Window w, Atom type, long l0, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.serial = 0;
        event.xclient.send_event = True;
        event.xclient.display = display;
        event.xclient.window = w;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        X11Errors::last() = 0;
        // The event goes to the root with propagate False; the mask selects the manager, which
        // holds SubstructureRedirect on the root.
        const Status sent = XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        // XSync waits until the server has handled the request, so an error for a gone window is
        // noted before last() is read.
        XSync(display, False);
        return sent != 0 && X11Errors::last() == 0;
    }

    // True while the server still knows the window; a BadWindow is noted by the handler and makes
    // this false.
    bool exists(::Window w) const {
        XWindowAttributes attributes;
        X11Errors::last() = 0;
        return XGetWindowAttributes(display, w, &attributes) && X11Errors::last() == 0;
    }

    // The server's current time, read from a property change of a window of our own.
    Time serverTime() {
        // Created once, lazily: an unmapped 1x1 InputOnly window off-screen whose only events are
        // property changes; the destructor destroys it.
        if (!timeWindow) {
            XSetWindowAttributes attributes{};
            attributes.event_mask = PropertyChangeMask;
            timeWindow = XCreateWindow(display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                       CWEventMask, &attributes);
        }
        // Appending zero bytes still changes the property and makes the server send a
        // PropertyNotify carrying its timestamp.
        XChangeProperty(display, timeWindow, timeProbe, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        // Blocks until that event arrives; events for other windows stay queued.
        XWindowEvent(display, timeWindow, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    // The child of the root window that holds `w` (its frame when a window manager reparented it).
    ::Window topLevel(::Window w) const {
        // Walks up at most 16 parents; a deeper chain returns the window reached at that point.
        for (int depth = 0; depth < 16; ++depth) {
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            X11Errors::last() = 0;
            // 0 tells the caller the window vanished during the walk.
            if (!XQueryTree(display, w, &rootReturn, &parent, &children, &count) || X11Errors::last()) return 0;
            if (children) XFree(children);
            // A parent of 0 means `w` is the root itself, which is then returned unchanged.
            if (parent == root || parent == 0) return w;
            w = parent;
        }
        return w;
    }

    // A window the window manager manages (not override-redirect).
    bool managed(::Window w) const {
        XWindowAttributes attributes;
        X11Errors::last() = 0;
        // Override-redirect windows bypass the manager, so bringForward raises and focuses them
        // directly.
        return XGetWindowAttributes(display, w, &attributes) && !X11Errors::last() && !attributes.override_redirect;
    }

    // nullopt when the window is gone; an empty rectangle when it is not viewable or is InputOnly;
    // otherwise its geometry relative to its parent.
    std::optional<QRect> area(::Window w) const {
        XWindowAttributes attributes;
        X11Errors::last() = 0;
        if (!XGetWindowAttributes(display, w, &attributes) || X11Errors::last()) return std::nullopt;
        // An empty rectangle lets callers treat unmapped and input-only windows as never covering
        // or shown.
        if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) return QRect();
        return QRect(attributes.x, attributes.y, attributes.width, attributes.height);
    }

    // True when no window stacked above w's top-level child of the root overlaps it, our kept
    // windows excepted; false when not shown or covered; nullopt when it cannot be found.
    std::optional<bool> inFront(::Window w) const {
        const ::Window top = topLevel(w);
        if (!top) return std::nullopt;
        std::vector<::Window> ours;
        // The top-levels of all kept windows, so our own windows never count as covering each
        // other.
        for (const auto& [window, k] : kept) ours.push_back(topLevel(window));
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return std::nullopt;
        // XQueryTree lists the root's children bottom to top, so the windows after `top` are those
        // above it.
        std::vector<::Window> stack(children, children + count); // bottom to top
        if (children) XFree(children);
        const auto at = std::find(stack.begin(), stack.end(), top);
        if (at == stack.end()) return std::nullopt;
        const auto mine = area(top);
        if (!mine || mine->isEmpty()) return false; // not shown
        for (auto it = std::next(at); it != stack.end(); ++it) {
            if (std::find(ours.begin(), ours.end(), *it) != ours.end()) continue;
            const auto other = area(*it);
            // Only viewable InputOutput windows that intersect ours count as covering it.
            if (other && !other->isEmpty() && other->intersects(*mine)) return false;
        }
        return true;
    }

    // True when the focus is `w` or a window inside it, false when focus is elsewhere or on None
    // or PointerRoot, nullopt when the walk meets a vanished window.
    std::optional<bool> keyboardIn(::Window w) const {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == w) return true;
        // None is 0; PointerRoot means the focus follows the pointer, so no window holds it.
        if (focus == 0 || focus == PointerRoot) return false;
        // A window inside ours (Qt focuses a child of its top-level window at times).
        for (int depth = 0; depth < 16 && focus && focus != root; ++depth) {
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            X11Errors::last() = 0;
            if (!XQueryTree(display, focus, &rootReturn, &parent, &children, &count) || X11Errors::last())
                return std::nullopt;
            if (children) XFree(children);
            if (parent == w) return true;
            focus = parent;
        }
        return false;
    }

    // One step of bringing a kept window forward.
    void bringForward(::Window w, bool focus) {
        // A window gone meanwhile is skipped; keepKeptInFront drops it on its next pass.
        if (!exists(w)) return;
        if (managed(w)) {
            // Action 1 adds the above state; the source is given as a pager so the manager treats
            // it as a user's request.
            sendToRoot(w, wmState, 1, static_cast<long>(wmStateAbove), 0, kSourcePager, 0);
            if (focus) {
                // A real server time rather than CurrentTime, written to _NET_WM_USER_TIME and
                // sent with the activation, so the manager can compare it with other windows'
                // times.
                const Time now = serverTime();
                const long stamp = static_cast<long>(now);
                XChangeProperty(display, w, userTime, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&stamp), 1);
                sendToRoot(w, activeWindow, kSourcePager, static_cast<long>(now), 0, 0, 0);
            }
            // Sibling 0 with detail Above asks for the top of the whole stack.
            sendToRoot(w, restack, kSourcePager, 0, Above, 0, 0);
        } else {
            // An unmanaged window has no manager to ask, so it is raised and focused by the client
            // itself.
            XRaiseWindow(display, w);
            if (focus) XSetInputFocus(display, w, RevertToParent, CurrentTime);
        }
        // Waits until the server has handled every request of this step before the caller tests
        // the result.
        XSync(display, False);
    }

    // The pointer's root position and its button and modifier mask; nullopt when XQueryPointer
    // returns False, as when the pointer is on another screen.
    std::optional<std::pair<QPointF, unsigned>> pointer() const {
        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask))
            return std::nullopt;
        return std::make_pair(QPointF(rootX, rootY), mask);
    }
};

// When the display cannot be opened, `display` stays nullptr and every method returns its empty,
// nullopt or false result; isConnected reports it.
X11WindowSystem::X11WindowSystem(const QString& displayName)
    : d(std::make_unique<State>()) {
    installErrorHandler();
    // Kept in local 8-bit so the watch and the close-request watches open the same display.
    const QByteArray name = displayName.toLocal8Bit();
    d->displayName = name;
    // An empty name becomes nullptr, which makes Xlib use $DISPLAY.
    d->display = X11Errors::open(displayName.isEmpty() ? nullptr : name.constData());
    if (!d->display) return;
    d->root = DefaultRootWindow(d->display);
    // only_if_exists is False, so atoms no other client has defined, such as the time probe, are
    // created.
    auto atom = [&](const char* n) { return XInternAtom(d->display, n, False); };
    d->clientList = atom("_NET_CLIENT_LIST");
    d->clientListStacking = atom("_NET_CLIENT_LIST_STACKING");
    d->wmPid = atom("_NET_WM_PID");
    d->wmState = atom("_NET_WM_STATE");
    d->wmStateFullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    d->wmStateHidden = atom("_NET_WM_STATE_HIDDEN");
    d->wmStateAbove = atom("_NET_WM_STATE_ABOVE");
    d->wmStateBelow = atom("_NET_WM_STATE_BELOW");
    d->wmWindowType = atom("_NET_WM_WINDOW_TYPE");
    d->typeDesktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    d->typeDock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    d->typeUtility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    d->typeToolbar = atom("_NET_WM_WINDOW_TYPE_TOOLBAR");
    d->typeMenu = atom("_NET_WM_WINDOW_TYPE_MENU");
    d->typeSplash = atom("_NET_WM_WINDOW_TYPE_SPLASH");
    d->typeNotification = atom("_NET_WM_WINDOW_TYPE_NOTIFICATION");
    d->typeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    d->frameExtents = atom("_NET_FRAME_EXTENTS");
    d->moveResize = atom("_NET_MOVERESIZE_WINDOW");
    d->restack = atom("_NET_RESTACK_WINDOW");
    d->activeWindow = atom("_NET_ACTIVE_WINDOW");
    d->closeWindow = atom("_NET_CLOSE_WINDOW");
    d->userTime = atom("_NET_WM_USER_TIME");
    d->timeProbe = atom("_QUELM_TIME_PROBE");
    d->wmName = atom("_NET_WM_NAME");
    d->wmStateModal = atom("_NET_WM_STATE_MODAL");
    d->utf8String = atom("UTF8_STRING");
    int event = 0, error = 0;
    // major and minor carry the client's version 4.0 into the query and return the server's;
    // cursor hiding needs version 4.
    if (XFixesQueryExtension(d->display, &event, &error)) {
        int major = 4, minor = 0;
        d->xfixes = XFixesQueryVersion(d->display, &major, &minor) && major >= 4;
    }
}

// The poll is cancelled first so its callback no longer runs on a dying State; the time window is
// destroyed and a hidden cursor shown before the main connection closes.
X11WindowSystem::~X11WindowSystem() {
    if (d->pollTimer) Scheduler::shared().cancel(d->pollTimer);
    d->watchNotifier.reset();
    if (d->watchDisplay) XCloseDisplay(d->watchDisplay);
    if (d->display) {
        if (d->timeWindow) XDestroyWindow(d->display, d->timeWindow);
        if (d->pointerHidden && d->xfixes) XFixesShowCursor(d->display, d->root);
        XCloseDisplay(d->display);
    }
}

bool X11WindowSystem::isConnected() const { return d->display != nullptr; }

// Managed windows frontmost first, each with its layer, frame, owner, title and whether it is on
// screen or a dialog; nullopt only without a display.
std::optional<QList<WindowListEntry>> X11WindowSystem::windowList(unsigned options) const {
    std::lock_guard lock(d->mutex);
    if (!d->display) return std::nullopt;
    QList<WindowListEntry> list;
    for (::Window w : d->clients(true)) {
        bool desktop = false;
        const int layer = d->layerOf(w, &desktop);
        if (desktop && (options & windowListExcludeDesktopElements)) continue;
        const auto frame = d->frame(w);
        if (!frame) continue; // gone meanwhile
        // On screen means viewable and not in the hidden state that managers set for minimised
        // windows.
        const bool onScreen = frame->viewable && !d->hasState(w, d->wmStateHidden);
        if (!onScreen && (options & windowListOnScreenOnly)) continue;
        WindowListEntry entry;
        // X resource ids fit in 29 bits, so the cast keeps the whole id.
        entry.number = static_cast<std::uint32_t>(w);
        // 0 for a window that reports no _NET_WM_PID.
        entry.ownerPid = d->pidOf(w).value_or(0);
        entry.layer = layer;
        entry.bounds = frame->bounds;
        entry.content = frame->content;
        entry.onScreen = onScreen;
        entry.dialog = d->isDialog(w);
        entry.title = d->titleOf(w);
        list.append(entry);
    }
    return list;
}

// The Xinerama heads when active, else the default screen's size, with the head at the origin
// first and at most maxDisplays entries.
QList<QRectF> X11WindowSystem::activeDisplays(int maxDisplays) const {
    std::lock_guard lock(d->mutex);
    QList<QRectF> displays;
    if (!d->display) return displays;
    int event = 0, error = 0;
    if (XineramaQueryExtension(d->display, &event, &error) && XineramaIsActive(d->display)) {
        int count = 0;
        if (XineramaScreenInfo* heads = XineramaQueryScreens(d->display, &count)) {
            for (int i = 0; i < count; ++i)
                displays.append(QRectF(heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height));
            XFree(heads);
        }
    }
    if (displays.isEmpty()) {
        const int screen = DefaultScreen(d->display);
        displays.append(QRectF(0, 0, DisplayWidth(d->display, screen), DisplayHeight(d->display, screen)));
    }
    // The main display is the one at the origin of the global space.
    const auto main =
        std::find_if(displays.begin(), displays.end(), [](const QRectF& r) { return r.topLeft() == QPointF(0, 0); });
    // Rotating [begin, main + 1) moves the main display to the front and keeps the others' order:
    // heads A at (1920, 0), B at (0, 0), C become B, A, C.
    if (main != displays.end() && main != displays.begin()) std::rotate(displays.begin(), main, main + 1);
    return displays.mid(0, maxDisplays);
}

// Managed windows of the process, oldest first, desktop elements left out.
QList<std::uint32_t> X11WindowSystem::applicationWindows(std::int32_t pid) const {
    std::lock_guard lock(d->mutex);
    QList<std::uint32_t> list;
    if (!d->display) return list;
    for (::Window w : d->clients(false)) {
        bool desktop = false;
        // Only the desktop flag is used here; the layer is discarded.
        d->layerOf(w, &desktop);
        if (!desktop && d->pidOf(w) == pid) list.append(static_cast<std::uint32_t>(w));
    }
    return list;
}

std::optional<QSizeF> X11WindowSystem::windowSize(std::uint32_t window) const {
    std::lock_guard lock(d->mutex);
    if (!d->display) return std::nullopt;
    const auto frame = d->frame(window);
    if (!frame) return std::nullopt;
    // The frame's size, decorations included, so it matches the bounds windowList reports.
    return frame->bounds.size();
}

std::optional<bool> X11WindowSystem::isFullScreen(std::uint32_t window) const {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return std::nullopt;
    // nullopt when the window is gone; otherwise whether the manager lists the full-screen state.
    return d->hasState(window, d->wmStateFullScreen);
}

bool X11WindowSystem::setFullScreen(std::uint32_t window, bool on) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    // Action 1 adds the state and 0 removes it; true means the message was delivered.
    return d->sendToRoot(window, d->wmState, on ? 1 : 0, static_cast<long>(d->wmStateFullScreen), 0, kSourcePager, 0);
}

bool X11WindowSystem::setPosition(std::uint32_t window, QPointF topLeft) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    // North-west gravity: the position is that of the frame's top-left corner.
    const long flags = NorthWestGravity | (1L << 8) | (1L << 9) | (kSourcePager << 12);
    return d->sendToRoot(window, d->moveResize, flags, std::lround(topLeft.x()), std::lround(topLeft.y()), 0, 0);
}

bool X11WindowSystem::setSize(std::uint32_t window, QSizeF size) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    const QSize extents = d->extentsSize(window);
    // The message sizes the client area, so the decorations are subtracted: a frame of 804x632
    // with extents 4x32 asks for 800x600. Neither side goes below 1.
    const long width = std::max(1L, std::lround(size.width()) - extents.width());
    const long height = std::max(1L, std::lround(size.height()) - extents.height());
    // Bits 10 and 11 mark width and height as given; x and y are sent as 0 and ignored.
    const long flags = NorthWestGravity | (1L << 10) | (1L << 11) | (kSourcePager << 12);
    return d->sendToRoot(window, d->moveResize, flags, 0, 0, width, height);
}

bool X11WindowSystem::raise(std::uint32_t window) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    // Sibling 0 with detail Above asks the manager to put the window on top of the stack.
    return d->sendToRoot(window, d->restack, kSourcePager, 0, Above, 0, 0);
}

bool X11WindowSystem::focus(std::uint32_t window) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    // The timestamp is CurrentTime (0), unlike bringForward, which sends the server's time.
    return d->sendToRoot(window, d->activeWindow, kSourcePager, CurrentTime, 0, 0, 0);
}

bool X11WindowSystem::closeWindow(std::uint32_t window) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    // For _NET_CLOSE_WINDOW the timestamp comes first and the source second.
    return d->sendToRoot(window, d->closeWindow, CurrentTime, kSourcePager, 0, 0, 0);
}

std::optional<std::int32_t> X11WindowSystem::activeProcess() const {
    std::lock_guard lock(d->mutex);
    if (!d->display) return std::nullopt;
    // The root's _NET_ACTIVE_WINDOW; a missing property or window 0 means no active window.
    const auto active = d->property(d->root, d->activeWindow, XA_WINDOW);
    if (active.empty() || active.front() == 0) return std::nullopt;
    return d->pidOf(active.front());
}

bool X11WindowSystem::activateProcess(std::int32_t pid) {
    std::lock_guard lock(d->mutex);
    if (!d->display) return false;
    // Only the frontmost window of the process is activated; false when the process has no managed
    // window.
    for (::Window w : d->clients(true)) {
        if (d->pidOf(w) != pid) continue;
        return d->sendToRoot(w, d->activeWindow, kSourcePager, CurrentTime, 0, 0, 0);
    }
    return false;
}

std::optional<QPointF> X11WindowSystem::pointerLocation() const {
    std::lock_guard lock(d->mutex);
    if (!d->display) return std::nullopt;
    const auto p = d->pointer();
    if (!p) return std::nullopt;
    return p->first;
}

bool X11WindowSystem::warpPointer(QPointF location) {
    std::lock_guard lock(d->mutex);
    if (!d->display) return false;
    // A source window of 0 moves the pointer wherever it is, to the given root position.
    XWarpPointer(d->display, 0, d->root, 0, 0, 0, 0, static_cast<int>(std::lround(location.x())),
                 static_cast<int>(std::lround(location.y())));
    // Synced so a pointer query made right after sees the new position.
    XSync(d->display, False);
    return true;
}

bool X11WindowSystem::hidePointer() {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->xfixes) return false;
    // pointerHidden keeps a second hide from being sent while one is in effect.
    if (!d->pointerHidden) XFixesHideCursor(d->display, d->root);
    d->pointerHidden = true;
    XFlush(d->display);
    return true;
}

bool X11WindowSystem::showPointer() {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->xfixes) return false;
    if (d->pointerHidden) XFixesShowCursor(d->display, d->root);
    d->pointerHidden = false;
    XFlush(d->display);
    return true;
}

// Returns a token for removeMouseMonitor; the handler is called on each poll where the position or
// a button changed.
std::optional<int> X11WindowSystem::addMouseMonitor(std::function<void()> handler) {
    std::lock_guard lock(d->mutex);
    if (!d->display) return std::nullopt;
    const int token = d->nextMonitor++;
    d->monitors[token] = std::move(handler);
    // Only the first monitor starts the poll; the seed keeps its first tick from reporting a
    // change that happened before.
    if (!d->pollTimer) {
        if (const auto p = d->pointer()) {
            d->lastPointer = p->first;
            d->lastButtons = p->second;
        }
        // X has no global mouse monitor without grabbing the pointer; a short poll of the pointer's
        // position and buttons stands in for it.
        d->pollTimer = Scheduler::shared().every(0.1, [this] {
            std::vector<std::function<void()>> handlers;
            {
                std::lock_guard lock(d->mutex);
                const auto p = d->pointer();
                if (!p) return;
                // Only the five button bits are compared, so pressing a modifier key alone is not
                // a change.
                const unsigned buttons =
                    p->second & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
                const bool changed = p->first != d->lastPointer || buttons != d->lastButtons;
                d->lastPointer = p->first;
                d->lastButtons = buttons;
                if (!changed) return;
                // The handlers are copied and called after the lock is released, so a handler can
                // add or remove monitors without changing the map being walked.
                for (auto& [t, h] : d->monitors) handlers.push_back(h);
            }
            for (auto& h : handlers) h();
        });
    }
    return token;
}

// An unknown token is ignored; the poll stops once no monitor is left.
void X11WindowSystem::removeMouseMonitor(int token) {
    std::lock_guard lock(d->mutex);
    d->monitors.erase(token);
    if (d->monitors.empty() && d->pollTimer) {
        Scheduler::shared().cancel(d->pollTimer);
        d->pollTimer = 0;
    }
}

// Idempotent: once open, the watch connection is reused; a failed open returns false and a later
// call tries again.
bool X11WindowSystem::startWatch() {
    if (d->watchDisplay) return true;
    // A separate connection, so the watch's events queue apart from the main connection's replies.
    d->watchDisplay = X11Errors::open(d->displayName.isEmpty() ? nullptr : d->displayName.constData());
    if (!d->watchDisplay) return false;
    // The active window, and every change of the root window's children: a window mapped, moved or
    // restacked may cover one of ours.
    XSelectInput(d->watchDisplay, DefaultRootWindow(d->watchDisplay), PropertyChangeMask | SubstructureNotifyMask);
    XFlush(d->watchDisplay);
    d->watchNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d->watchDisplay), QSocketNotifier::Read);
    // The notifier is the connection's context, so the slot goes with it when the notifier is
    // reset.
    QObject::connect(d->watchNotifier.get(), &QSocketNotifier::activated, d->watchNotifier.get(),
                     [this] { readWatch(); });
    return true;
}

// Drains every queued event of the watch connection, noting an active-window change and any change
// of the root's children or stacking, then acts once.
void X11WindowSystem::readWatch() {
    bool activeChanged = false, stackChanged = false;
    {
        std::lock_guard lock(d->mutex);
        // XPending also reads what the socket holds, so the loop leaves nothing for the notifier
        // to signal again.
        while (XPending(d->watchDisplay) > 0) {
            XEvent event;
            XNextEvent(d->watchDisplay, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == d->activeWindow) activeChanged = true;
            if (event.type == ConfigureNotify || event.type == MapNotify ||
                (event.type == PropertyNotify && event.xproperty.atom == d->clientListStacking))
                stackChanged = true;
        }
    }
    // Runs without this function's lock; keepKeptInFront takes it itself.
    if (activeChanged || stackChanged) keepKeptInFront();
    if (!activeChanged) return;
    // Read through the main connection after the watch's lock is released, then handed to copies
    // of the observers.
    const std::optional<std::int32_t> pid = activeProcess();
    std::vector<std::function<void(std::optional<std::int32_t>)>> handlers;
    {
        std::lock_guard lock(d->mutex);
        for (auto& [token, h] : d->activeObservers) handlers.push_back(h);
    }
    for (auto& h : handlers) h(pid);
}

// For each kept window: forgets it once gone, brings it forward on the first pass it is seen
// mapped, and afterwards only when another window covers it, while retries remain.
void X11WindowSystem::keepKeptInFront() {
    std::lock_guard lock(d->mutex);
    if (!d->display) return;
    for (auto it = d->kept.begin(); it != d->kept.end();) {
        const ::Window w = it->first;
        auto& k = it->second;
        if (!d->exists(w)) {
            // erase returns the next entry, so the loop goes on without advancing again.
            it = d->kept.erase(it);
            continue;
        }
        // Once mapped it comes forward (the requests made before were for a window not yet managed);
        // after that, only a window that came in front of ours (an emulator that raises and activates
        // itself as it enters full screen) makes it come forward again, with the keyboard when it wants
        // it; a window that merely took the focus keeps it.
        const auto area = d->area(w);
        const bool mapped = area && !area->isEmpty();
        const bool firstSeen = mapped && !k.shown;
        if (firstSeen) k.shown = true;
        const bool covered = mapped && d->inFront(w) == false;
        // With kKeepInFrontRetries at 40, a window that keeps covering ours wins after the 40th
        // push.
        if ((firstSeen || covered) && k.retriesLeft > 0) {
            --k.retriesLeft;
            d->bringForward(w, k.focus);
            // A manager that ignored the request for the keyboard: the focus is set directly.
            if (k.focus && d->keyboardIn(w) == false) XSetInputFocus(d->display, w, RevertToParent, CurrentTime);
        }
        ++it;
    }
    // Waits until the server has handled the whole pass.
    XSync(d->display, False);
}

// Starts the watch, resets the window's retries to kKeepInFrontRetries and brings it forward now;
// returns whether it is in front right after.
bool X11WindowSystem::keepInFront(std::uint32_t window, bool focus) {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return false;
    // Its result is not tested: without the watch the window is still brought forward once here.
    startWatch();
    auto& k = d->kept[window];
    k.focus = focus;
    k.retriesLeft = kKeepInFrontRetries;
    const auto area = d->area(window);
    // A window not yet mapped gets its first push from the watch when it is seen mapped.
    k.shown = area && !area->isEmpty();
    d->bringForward(window, focus);
    // Only unmanaged windows get the focus set directly here; managed ones get it on a later watch
    // pass.
    if (focus && d->keyboardIn(window) == false && !d->managed(window))
        XSetInputFocus(d->display, window, RevertToParent, CurrentTime);
    return d->inFront(window).value_or(false);
}

void X11WindowSystem::releaseFromFront(std::uint32_t window) {
    std::lock_guard lock(d->mutex);
    // Only stops the watch from bringing it forward; the above state already set stays.
    d->kept.erase(window);
}

std::optional<bool> X11WindowSystem::isInFront(std::uint32_t window) const {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return std::nullopt;
    // nullopt when the window is gone; otherwise the same test the watch uses, our kept windows
    // not counting as cover.
    return d->inFront(window);
}

std::optional<bool> X11WindowSystem::hasKeyboard(std::uint32_t window) const {
    std::lock_guard lock(d->mutex);
    if (!d->display || !d->exists(window)) return std::nullopt;
    // nullopt when the window is gone or vanishes during the walk up from the focus.
    return d->keyboardIn(window);
}

// Makes `window` transient for `owner` and asks for the modal state; refuses when it already names
// an owner other than the root.
bool X11WindowSystem::keepAboveOwner(std::uint32_t window, std::uint32_t owner) {
    std::lock_guard lock(d->mutex);
    if (!d->display || window == owner || !d->exists(window) || !d->exists(owner)) return false;
    ::Window named = 0;
    X11Errors::last() = 0;
    // XGetTransientForHint returns nonzero when the hint is present; a hint naming the root counts
    // as no owner.
    if (XGetTransientForHint(d->display, window, &named) && named != 0 && named != d->root) return false;
    XSetTransientForHint(d->display, window, owner);
    XSync(d->display, False);
    // The sync above makes an error from setting the hint visible here.
    if (X11Errors::last()) return false; // gone meanwhile
    // The manager reads the owner from the property's change; the modal state is its to set.
    return d->hasState(window, d->wmStateModal) ||
           d->sendToRoot(window, d->wmState, 1, static_cast<long>(d->wmStateModal), 0, kSourcePager, 0);
}

// Needs the watch connection; nullopt when it cannot be opened.
std::optional<int> X11WindowSystem::addActiveProcessObserver(std::function<void(std::optional<std::int32_t>)> handler) {
    std::lock_guard lock(d->mutex);
    if (!d->display) return std::nullopt;
    if (!startWatch()) return std::nullopt;
    const int token = d->nextActiveObserver++;
    d->activeObservers[token] = std::move(handler);
    return token;
}

void X11WindowSystem::removeActiveProcessObserver(int token) {
    std::lock_guard lock(d->mutex);
    // An unknown token is ignored; the watch stays open with no observers.
    d->activeObservers.erase(token);
}

// Collects the process's managed windows, oldest first, under the lock, then builds the watch on
// its own connection outside it.
std::optional<int> X11WindowSystem::addCloseRequestObserver(std::int32_t pid, std::function<void()> handler) {
    std::vector<unsigned long> windows;
    {
        std::lock_guard lock(d->mutex);
        if (!d->display) return std::nullopt;
        for (::Window w : d->clients(false))
            if (d->pidOf(w) == pid) windows.push_back(w);
    }
    // The window list may be empty when the process has no managed window yet.
    auto watch = X11CloseRequests::watch(d->displayName, windows, std::move(handler));
    if (!watch) return std::nullopt;
    std::lock_guard lock(d->mutex);
    const int token = d->nextCloseWatch++;
    d->closeWatches[token] = std::move(watch);
    return token;
}

void X11WindowSystem::removeCloseRequestObserver(int token) {
    // Declared before the lock so it is destroyed after the lock is released: the watch ends
    // outside the mutex.
    std::unique_ptr<X11CloseRequests> ended;
    std::lock_guard lock(d->mutex);
    if (auto it = d->closeWatches.find(token); it != d->closeWatches.end()) {
        ended = std::move(it->second);
        d->closeWatches.erase(it);
    }
}

bool X11WindowSystem::compositorRunning() const {
    std::lock_guard lock(d->mutex);
    if (!d->display) return false;
    // EWMH names the compositing manager's selection _NET_WM_CM_S followed by the screen number,
    // such as _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d->display));
    const Atom selection = XInternAtom(d->display, name.constData(), False);
    // A compositor runs exactly when some client owns that selection.
    return XGetSelectionOwner(d->display, selection) != 0;
}

} // namespace quelm
