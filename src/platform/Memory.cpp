#include "platform/Memory.h"

#include "platform/Scheduler.h"

#include <cstdint>
#include <malloc.h>

namespace quelm {

void returnFreeMemory() { ::malloc_trim(0); }

void returnFreeMemorySoon(double seconds) {
    static std::uint64_t latest = 0;
    const std::uint64_t request = ++latest;
    Scheduler::shared().after(seconds, [request] {
        if (request == latest) returnFreeMemory();
    });
}

} // namespace quelm
