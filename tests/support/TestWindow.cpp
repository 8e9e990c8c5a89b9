// A tiny X11 client for window tests: opens one top-level window at the given place and size, says
// which process owns it (_NET_WM_PID), prints "ready <window id>" once it is mapped, "key <name> state
// <modifiers> at <server time>" for every key pressed in it and "release <name> at <server time>" for
// every key let go, one a line, and "focus in" / "focus out" as the input focus comes and goes,
// until it is ended. When QUELM_TEST_STATE_FILE names a file, F1 writes it (as an emulator saving its
// state would). With QUELM_TEST_IGNORE_TERM set it ignores SIGTERM (an emulator that does not quit when
// asked); with "dialog" after the size it also shows a small dialog window transient for the first one
// (an emulator asking a question at start); with "late-question" it shows, once its window is full
// screen, an ordinary window that names no owner and says it is modal (a question box shown over the
// full-screen game), printing "question key <name>" for the keys pressed in it. With QUELM_TEST_STILL set it draws itself once, in teal
// (32, 128, 128), and never again: a game showing a still picture that does not answer exposures, so
// what another window leaves on it stays.
// Usage: quelm_test_window x y width height [dialog|late-question]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    if (std::getenv("QUELM_TEST_IGNORE_TERM")) std::signal(SIGTERM, SIG_IGN);
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const unsigned width = static_cast<unsigned>(std::atoi(argv[3])),
                   height = static_cast<unsigned>(std::atoi(argv[4]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XStoreName(display, window, "Quelm test window");
    XClassHint klass{const_cast<char*>("quelm-test-window"), const_cast<char*>("QuelmTestWindow")};
    XSetClassHint(display, window, &klass);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(width);
    hints.height = static_cast<int>(height);
    XSetWMNormalHints(display, window, &hints);
    const bool still = std::getenv("QUELM_TEST_STILL") != nullptr;
    if (still) XSetWindowBackgroundPixmap(display, window, None);
    const bool lateQuestion = argc > 5 && std::strcmp(argv[5], "late-question") == 0;
    Window question = 0;
    const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XSelectInput(display, window,
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask | (still ? ExposureMask : 0) |
                     (lateQuestion ? PropertyChangeMask : 0));
    XMapWindow(display, window);
    if (argc > 5 && std::strcmp(argv[5], "dialog") == 0) {
        const Window dialog = XCreateSimpleWindow(display, RootWindow(display, screen), x + 20, y + 20, 300, 120, 0,
                                                  BlackPixel(display, screen), WhitePixel(display, screen));
        XChangeProperty(display, dialog, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display, dialog, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
        XSetTransientForHint(display, dialog, window);
        XStoreName(display, dialog, "Quelm test question");
        XMapWindow(display, dialog);
    }
    bool announced = false;
    bool drawn = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == wmState && lateQuestion && !question) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bool full = false;
            if (XGetWindowProperty(display, window, wmState, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                                   &data) == Success &&
                data) {
                for (unsigned long i = 0; i < count; ++i) full = full || reinterpret_cast<Atom*>(data)[i] == fullScreen;
                XFree(data);
            }
            if (full) {
                question = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 300, 120, 0,
                                               BlackPixel(display, screen), WhitePixel(display, screen));
                XChangeProperty(display, question, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
                const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
                XChangeProperty(display, question, wmState, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&modal), 1);
                XStoreName(display, question, "Quelm test question");
                XSelectInput(display, question, KeyPressMask);
                XMapWindow(display, question);
                XFlush(display);
            }
        } else if (event.type == KeyPress && question && event.xkey.window == question) {
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            std::printf("question key %s\n", name ? name : "?");
            std::fflush(stdout);
        } else if (event.type == Expose && still && !drawn) {
            drawn = true;
            const GC gc = XCreateGC(display, window, 0, nullptr);
            XSetForeground(display, gc, 0x208080);
            XFillRectangle(display, window, gc, 0, 0, 10000, 10000);
            XFreeGC(display, gc);
            XFlush(display);
        } else if (event.type == MapNotify && !announced) {
            announced = true;
            std::printf("ready %lu\n", static_cast<unsigned long>(window));
            std::fflush(stdout);
        } else if ((event.type == FocusIn || event.type == FocusOut) && event.xfocus.detail != NotifyPointer &&
                   event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab) {
            std::printf("focus %s\n", event.type == FocusIn ? "in" : "out");
            std::fflush(stdout);
        } else if (event.type == KeyRelease) {
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            std::printf("release %s at %lu\n", name ? name : "?", event.xkey.time);
            std::fflush(stdout);
        } else if (event.type == KeyPress) {
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            const char* name = XKeysymToString(sym);
            std::printf("key %s state %u at %lu\n", name ? name : "?", event.xkey.state, event.xkey.time);
            std::fflush(stdout);
            const char* stateFile = std::getenv("QUELM_TEST_STATE_FILE");
            if (sym == XK_F1 && stateFile && *stateFile) {
                if (FILE* f = std::fopen(stateFile, "w")) {
                    std::fputs("state", f);
                    std::fclose(f);
                }
            }
        }
    }
}
