#pragma once

#include "platform/ServiceReplacement.h"

#include <QUrl>

namespace quelm {

// Opening a web page in the user's default browser. Only "http" and "https" addresses are handed on;
// anything else (files, other schemes, malformed addresses) is refused.
class Browser {
public:
    virtual ~Browser() = default;
    // Hands the address to the browser, not waiting for it. False when the address is refused or the
    // browser could not be reached.
    virtual bool openURL(const QUrl& url) = 0;

    // Whether an address may be opened in the browser: a valid http(s) address with a host.
    static bool isWebAddress(const QUrl& url);

    // The process-wide browser (the desktop's one unless a test installed another).
    static Browser& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<Browser> replacement;
};

// The desktop's opener ("xdg-open"), started detached with the address as its one argument (never a
// shell line). Without an opener on the search path it says so once in the system log.
class DesktopBrowser final : public Browser {
public:
    bool openURL(const QUrl& url) override;
};

} // namespace quelm
