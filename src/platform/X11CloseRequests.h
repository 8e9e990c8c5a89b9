#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

namespace quelm {

// Sees the requests to close another program's windows as they are delivered to it: the client message
// WM_PROTOCOLS / WM_DELETE_WINDOW that the window manager sends for its close button, its window menu,
// Alt+F4 or a taskbar's close (_NET_CLOSE_WINDOW), and that any other program may send. The X server's
// RECORD extension reports the events delivered to the clients that own the given windows, whether or
// not those clients read them: a request delivered to a stopped program is seen at once. Main thread.
class X11CloseRequests {
public:
    // Watches the owners of `windows` on the display `displayName` (empty: DISPLAY); `requested` runs on
    // the main thread, from the event loop, once for each close request delivered. Nothing when the
    // server has no RECORD extension or cannot be reached, or `windows` is empty.
    static std::unique_ptr<X11CloseRequests>
    watch(const QByteArray& displayName, const std::vector<unsigned long>& windows, std::function<void()> requested);
    ~X11CloseRequests();

    // Reads what the server reported (the socket notifier calls this; tests may call it too).
    void processReplies();

    struct State;

private:
    explicit X11CloseRequests(std::unique_ptr<State> state);
    std::unique_ptr<State> d;
};

} // namespace quelm
