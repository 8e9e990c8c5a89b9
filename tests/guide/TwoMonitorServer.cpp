// The two monitors of the window tests' X server.
#include "guide/TwoMonitorServer.h"

// Xlib last: its macros (None, Bool, Status...) clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace quelm::test {

bool TwoMonitorServer::splitIntoMonitors() {
    Display* d = XOpenDisplay(name().toLocal8Bit().constData());
    if (!d) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    bool ok = XRRQueryExtension(d, &event, &error) && XRRQueryVersion(d, &major, &minor) && (major > 1 || minor >= 5);
    if (ok) {
        const Window root = DefaultRootWindow(d);
        XRRScreenResources* resources = XRRGetScreenResources(d, root);
        const QRectF rects[2] = {kLeft, kRight};
        for (int i = 0; i < 2 && resources; ++i) {
            XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 && resources->noutput > 0 ? 1 : 0);
            m->name = XInternAtom(d, i == 0 ? "QUELM-LEFT" : "QUELM-RIGHT", False);
            m->primary = i == 0;
            m->automatic = False;
            m->x = int(rects[i].x());
            m->y = int(rects[i].y());
            m->width = int(rects[i].width());
            m->height = int(rects[i].height());
            m->mwidth = m->width / 4;
            m->mheight = m->height / 4;
            // The first monitor takes the screen's output, so no monitor spans the whole screen.
            if (m->noutput > 0) m->outputs[0] = resources->outputs[0];
            XRRSetMonitor(d, root, m);
            XRRFreeMonitors(m);
        }
        if (resources) XRRFreeScreenResources(resources);
        XSync(d, False);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &count);
        ok = count == 2;
        if (monitors) XRRFreeMonitors(monitors);
    }
    XCloseDisplay(d);
    return ok;
}

} // namespace quelm::test
