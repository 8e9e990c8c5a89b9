/*
 * Looks up xdg-open on the search path at each call and starts it detached with one argument; a
 * missing opener is logged once per process and reported as false.
 */
#include "platform/DesktopOpener.h"

#include "platform/Log.h"

#include <QProcess>
#include <QStandardPaths>

namespace quelm {

bool startDesktopOpener(const QString& argument) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        static bool said = false;
        if (!said) {
            said = true;
            Log::system(QStringLiteral(
                "Quelm: no desktop opener (xdg-open) on this system; web pages and folders cannot be opened"));
        }
        return false;
    }
    return QProcess::startDetached(opener, {argument});
}

} // namespace quelm
