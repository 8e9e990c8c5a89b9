#include "platform/X11CloseRequests.h"

#include "platform/Background.h"
#include "platform/X11Errors.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>

// Xlib after Qt: its macros would otherwise clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

namespace quelm {

struct X11CloseRequests::State {
    Display* control = nullptr; // makes and ends the recording
    Display* data = nullptr; // receives what is recorded (a connection of its own, as RECORD wants)
    XRecordContext context = 0;
    bool enabled = false;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    int requests = 0; // seen in the replies being read
    std::function<void()> requested;
    std::unique_ptr<QSocketNotifier> notifier;
    QObject context_; // queued calls die with the watch

    ~State() {
        notifier.reset();
        if (control && enabled) {
            XRecordDisableContext(control, context);
            XSync(control, False);
        }
        if (data) XCloseDisplay(data);
        if (control) {
            if (context) XRecordFreeContext(control, context);
            XCloseDisplay(control);
        }
    }
};

namespace {

quint32 read32(const unsigned char* p, bool swapped) {
    quint32 v = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    if (swapped) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    return v;
}

void intercept(XPointer closure, XRecordInterceptData* recorded) {
    auto* state = reinterpret_cast<X11CloseRequests::State*>(closure);
    if (recorded->category == XRecordFromServer && recorded->data_len * 4 >= sizeof(xEvent)) {
        const unsigned char* event = recorded->data;
        // A client message (the top bit marks one sent by another client), 32-bit data: its type, then
        // the protocol asked for.
        if ((event[0] & 0x7f) == ClientMessage && event[1] == 32) {
            const bool swapped = recorded->client_swapped;
            const quint32 type = read32(event + 8, swapped);
            const quint32 protocol = read32(event + 12, swapped);
            if (type == state->protocols && protocol == state->deleteWindow) ++state->requests;
        }
    }
    XRecordFreeData(recorded);
}

} // namespace

X11CloseRequests::X11CloseRequests(std::unique_ptr<State> state)
    : d(std::move(state)) {}

X11CloseRequests::~X11CloseRequests() = default;

std::unique_ptr<X11CloseRequests> X11CloseRequests::watch(const QByteArray& displayName,
                                                          const std::vector<unsigned long>& windows,
                                                          std::function<void()> requested) {
    if (windows.empty()) return nullptr;
    X11Errors::install(); // a window gone meanwhile is an error to note, not the end of the program
    auto state = std::make_unique<State>();
    const char* name = displayName.isEmpty() ? nullptr : displayName.constData();
    state->control = X11Errors::open(name);
    if (!state->control) return nullptr;
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(state->control, &major, &minor)) return nullptr;
    state->data = X11Errors::open(name);
    if (!state->data) return nullptr;
    state->protocols = XInternAtom(state->control, "WM_PROTOCOLS", False);
    state->deleteWindow = XInternAtom(state->control, "WM_DELETE_WINDOW", False);
    state->requested = std::move(requested);

    XRecordRange* range = XRecordAllocRange();
    if (!range) return nullptr;
    range->delivered_events.first = ClientMessage;
    range->delivered_events.last = ClientMessage;
    // A window's id names the client that made it: the recording follows that client.
    std::vector<XRecordClientSpec> clients(windows.begin(), windows.end());
    X11Errors::last() = 0;
    state->context = XRecordCreateContext(state->control, 0, clients.data(), int(clients.size()), &range, 1);
    XFree(range);
    XSync(state->control, False);
    if (!state->context || X11Errors::last()) return nullptr;
    if (!XRecordEnableContextAsync(state->data, state->context, &intercept, reinterpret_cast<XPointer>(state.get())))
        return nullptr;
    state->enabled = true;

    std::unique_ptr<X11CloseRequests> watch(new X11CloseRequests(std::move(state)));
    X11CloseRequests* self = watch.get();
    self->d->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(self->d->data), QSocketNotifier::Read);
    QObject::connect(self->d->notifier.get(), &QSocketNotifier::activated, &self->d->context_,
                     [self] { self->processReplies(); });
    self->processReplies();
    return watch;
}

void X11CloseRequests::processReplies() {
    if (!d->data) return;
    XRecordProcessReplies(d->data);
    const int requests = d->requests;
    d->requests = 0;
    // Told from the event loop, not from inside the reading (the handler may end this watch).
    for (int i = 0; i < requests; ++i)
        postTo(&d->context_, [state = d.get()] {
            if (state->requested) state->requested();
        });
}

} // namespace quelm
