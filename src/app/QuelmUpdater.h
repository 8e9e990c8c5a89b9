#pragma once

// Stand-in: the self-update driver. `start` only counts; the update checks come with the updater work.

#include <QObject>

namespace quelm {

class QuelmUpdater : public QObject {
    Q_OBJECT
public:
    static QuelmUpdater& shared();
    void start() { ++starts_; }
    int startCount() const { return starts_; }

private:
    int starts_ = 0;
};

} // namespace quelm
