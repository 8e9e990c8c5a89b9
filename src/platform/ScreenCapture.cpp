/*
 * Captures X11 windows and screen areas as QImages. Each public call opens its own display
 * connection, held by a DisplayPtr that closes it on every return path. A window capture first
 * checks that the window is viewable. It then tries the composite extension's pixmap of the
 * window's top-level frame, only when a compositor owns the screen's selection, and falls back to
 * reading the window directly. An area capture is clipped to the root window and read from it, and
 * every read goes through readImage, which checks the shared X11 error slot and converts with
 * toQImage.
 */
#include "platform/ScreenCapture.h"

#include "platform/X11Errors.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace quelm {

namespace {

// Deleter for DisplayPtr; a null display is skipped, so a failed open needs no special case.
struct DisplayCloser {
    void operator()(Display* display) const {
        if (display) XCloseDisplay(display);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The 32-bit picture of an XImage in a TrueColor visual (24 or 32 bits per pixel, any channel masks).
QImage toQImage(XImage* image) {
    if (!image || image->width <= 0 || image->height <= 0) return QImage();
    // Fast path: 32-bit little-endian pixels with red, green and blue in the masks 0xff0000,
    // 0xff00 and 0xff match Format_RGB32's layout, so whole rows are copied; the source stride is
    // bytes_per_line, which can exceed width*4 because of row padding.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
        image->green_mask == 0xff00 && image->blue_mask == 0xff) {
        QImage out(image->width, image->height, QImage::Format_RGB32);
        for (int y = 0; y < image->height; ++y)
            std::memcpy(out.scanLine(y), image->data + qsizetype(y) * image->bytes_per_line, size_t(image->width) * 4);
        return out;
    }
    // Position of a mask's lowest set bit; a zero mask gives 0.
    auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    // Scales a channel of any width to 0..255. Example with a 5-bit red mask 0xf800: shift 11, max
    // 31, so raw 31 gives 255 and raw 16 gives 16*255/31 = 131; a zero mask gives 0.
    auto scale = [](unsigned long value, unsigned long mask, int s) -> int {
        const unsigned long max = mask >> s;
        return max ? int(((value & mask) >> s) * 255 / max) : 0;
    };
    const int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
    QImage out(image->width, image->height, QImage::Format_RGB32);
    for (int y = 0; y < image->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            // General path: XGetPixel handles any bits per pixel and byte order, at the cost of
            // one call per pixel.
            const unsigned long p = XGetPixel(image, x, y);
            line[x] =
                qRgb(scale(p, image->red_mask, rs), scale(p, image->green_mask, gs), scale(p, image->blue_mask, bs));
        }
    }
    return out;
}

QImage readImage(Display* display, Drawable drawable, int x, int y, unsigned width, unsigned height) {
    if (width == 0 || height == 0) return QImage();
    // The slot is cleared first and XSync waits for the server, so an error raised by this request
    // is recorded before the check below instead of surfacing later.
    X11Errors::last() = 0;
    XImage* image = XGetImage(display, drawable, x, y, width, height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || X11Errors::last()) {
        if (image) XDestroyImage(image);
        return QImage();
    }
    QImage out = toQImage(image);
    XDestroyImage(image);
    return out;
}

// The window's ancestor just below the root (the window manager's frame, or the window itself).
::Window topLevelOf(Display* display, ::Window window) {
    ::Window current = window;
    // Walks parents at most 32 levels; a deeper chain or any failed query gives 0, which callers
    // treat as no frame.
    for (int depth = 0; depth < 32; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        X11Errors::last() = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count) || X11Errors::last()) return 0;
        if (children) XFree(children);
        // A parent equal to the root, or no parent, means current is the top-level window.
        if (parent == root || parent == 0) return current;
        current = parent;
    }
    return 0;
}

bool compositorRuns(Display* display) {
    // A compositing manager owns the _NET_WM_CM_S<n> selection for screen n, so any owner means
    // one runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != 0;
}

// The window from the composite extension's copy of its frame, which holds the whole window even where
// other windows cover it.
QImage fromCompositeCopy(Display* display, ::Window window, const XWindowAttributes& attributes) {
    int event = 0, error = 0;
    // Without the extension or a running compositor this returns null and captureWindow falls back
    // to reading the window itself.
    if (!XCompositeQueryExtension(display, &event, &error) || !compositorRuns(display)) return QImage();
    const ::Window frame = topLevelOf(display, window);
    if (!frame) return QImage();
    int x = 0, y = 0;
    ::Window child = 0;
    X11Errors::last() = 0;
    // The window's offset inside its frame, so the frame's pixmap is cropped to the window and
    // leaves out the decorations.
    if (!XTranslateCoordinates(display, window, frame, 0, 0, &x, &y, &child) || X11Errors::last()) return QImage();
    // Naming the pixmap can fail asynchronously; the XSync makes that error visible before the
    // pixmap is read.
    const Pixmap pixmap = XCompositeNameWindowPixmap(display, frame);
    XSync(display, False);
    if (X11Errors::last()) return QImage();
    QImage out = readImage(display, pixmap, x, y, unsigned(attributes.width), unsigned(attributes.height));
    // The pixmap is freed whether or not the read succeeded.
    XFreePixmap(display, pixmap);
    XSync(display, False);
    return out;
}

} // namespace

ScreenCapture::~ScreenCapture() = default;

ScreenCapture& ScreenCapture::shared() {
    if (ScreenCapture* standIn = replacement.get()) return *standIn;
    // Built on first use; calls made while a test replacement is installed return the replacement
    // instead.
    static X11ScreenCapture x11;
    return x11;
}

X11ScreenCapture::X11ScreenCapture(const QString& displayName)
    : displayName_(displayName.toLocal8Bit()) {
    // Installed before any capture, since every check here reads X11Errors::last() after its
    // request.
    X11Errors::install();
}

QImage X11ScreenCapture::captureWindow(std::uint32_t window) const {
    // An empty name passes nullptr, so the display named by DISPLAY is used.
    DisplayPtr display(X11Errors::open(displayName_.isEmpty() ? nullptr : displayName_.constData()));
    if (!display || window == 0) return QImage();
    XWindowAttributes attributes;
    X11Errors::last() = 0;
    if (!XGetWindowAttributes(display.get(), window, &attributes) || X11Errors::last()) return QImage();
    // An unmapped or unviewable window has no pixels to read and gives a null image.
    if (attributes.map_state != IsViewable) return QImage();
    QImage composite = fromCompositeCopy(display.get(), window, attributes);
    if (!composite.isNull()) return composite;
    return readImage(display.get(), window, 0, 0, unsigned(attributes.width), unsigned(attributes.height));
}

QImage X11ScreenCapture::captureArea(const QRect& area) const {
    DisplayPtr display(X11Errors::open(displayName_.isEmpty() ? nullptr : displayName_.constData()));
    if (!display || area.isEmpty()) return QImage();
    const ::Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.get(), root, &attributes)) return QImage();
    // Clipped to the root window, since XGetImage fails for rectangles outside the drawable; for
    // example area (1800,0,400,300) on a 1920-wide root reads (1800,0,120,300).
    const QRect within = area.intersected(QRect(0, 0, attributes.width, attributes.height));
    if (within.isEmpty()) return QImage();
    return readImage(display.get(), root, within.x(), within.y(), unsigned(within.width()), unsigned(within.height()));
}

} // namespace quelm
