#pragma once

// Stand-in: showing a file in the desktop's file manager, until the shared reveal service lands here.

#include <QString>
#include <QStringList>

namespace quelm {

// Showing a file in the desktop's file manager.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // Shows `path` in a file manager window. Returns at once; nothing is reported.
    virtual void reveal(const QString& path) = 0;

    // The process-wide service (the desktop's one unless a test installed another).
    static FileReveal& shared();
    // Installs `reveal` as the shared one (nullptr restores the desktop's). The caller keeps ownership.
    static void setShared(FileReveal* reveal);
};

// For tests: records the paths it was asked to reveal.
class FakeFileReveal final : public FileReveal {
public:
    void reveal(const QString& path) override { revealed.append(path); }
    QStringList revealed;
};

} // namespace quelm
