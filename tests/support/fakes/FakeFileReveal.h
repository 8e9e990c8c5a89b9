#pragma once

#include "platform/FileReveal.h"

#include <QStringList>

namespace quelm {

// For tests: records the paths it was asked to reveal or open (files and folders).
class FakeFileReveal final : public FileReveal {
public:
    void reveal(const QString& path) override { revealed.append(path); }
    void open(const QString& path) override { opened.append(path); }
    void openFolder(const QString& path) override { openedFolders.append(path); }
    QStringList revealed;
    QStringList opened;
    QStringList openedFolders;
};

} // namespace quelm
