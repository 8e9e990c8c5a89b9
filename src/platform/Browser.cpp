#include "platform/Browser.h"

#include "platform/DesktopOpener.h"

namespace quelm {

bool Browser::isWebAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

Browser& Browser::shared() {
    if (Browser* b = replacement.get()) return *b;
    static DesktopBrowser desktop;
    return desktop;
}

bool DesktopBrowser::openURL(const QUrl& url) {
    if (!isWebAddress(url)) return false;
    // The fully encoded form: no character of the address can reach the opener as anything but data.
    return startDesktopOpener(QString::fromLatin1(url.toEncoded()));
}

} // namespace quelm
