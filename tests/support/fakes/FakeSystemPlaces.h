#pragma once

#include "emulators/RetroArch.h"

namespace quelm::test {

// RetroArch's system places as a test sets them, so the machine's own cores and configuration stay out.
class FakeSystemPlaces final : public Emulators::RetroArch::SystemPlaces {
public:
    FakeSystemPlaces(QStringList folders, QString skeleton)
        : folders_(std::move(folders)),
          skeleton_(std::move(skeleton)) {}
    QStringList coreFolders() const override { return folders_; }
    QString skeletonConfig() const override { return skeleton_; }

private:
    QStringList folders_;
    QString skeleton_;
};

} // namespace quelm::test
