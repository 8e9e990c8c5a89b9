#include "platform/Browser.h"

#include "platform/Log.h"

#include <QProcess>
#include <QStandardPaths>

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
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        static bool said = false;
        if (!said) {
            said = true;
            Log::system(
                QStringLiteral("Quelm: no desktop opener (xdg-open) on this system; web pages cannot be opened"));
        }
        return false;
    }
    // The fully encoded form: no character of the address can reach the opener as anything but data.
    return QProcess::startDetached(opener, {QString::fromLatin1(url.toEncoded())});
}

} // namespace quelm
