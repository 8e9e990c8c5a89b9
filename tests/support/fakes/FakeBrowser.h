#pragma once

#include "platform/Browser.h"

#include <QList>
#include <QUrl>

namespace quelm {

// For tests: records the addresses it was asked to open.
class FakeBrowser final : public Browser {
public:
    bool openURL(const QUrl& url) override {
        if (!isWebAddress(url)) return false;
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace quelm
