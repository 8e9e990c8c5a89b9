#include "emulators/AppFinder.h"

#include <QList>

namespace quelm::Emulators {

namespace {
// The finders that live, oldest first (main thread).
QList<AppFinder*>& living() {
    static QList<AppFinder*> finders;
    return finders;
}
} // namespace

AppFinder::AppFinder() { living().append(this); }

AppFinder::~AppFinder() { living().removeOne(this); }

AppFinder* AppFinder::current() { return living().isEmpty() ? nullptr : living().last(); }

} // namespace quelm::Emulators
