// A disk that stalls where a test says: loaded into an emulator with LD_PRELOAD, it holds the renames
// that turn the emulator's temporary files of one folder into their final names until the test lets
// them go, so that a test can look at the folder while only the temporary file is there.
//
//   QUELM_HELD_RENAMES_IN    a part of the path ("StateSaves/"): a rename of a file whose path holds it
//                            and ends in ".tmp" waits...
//   QUELM_HELD_RENAMES_GATE  ...while this file exists; "<gate>.waiting" is made when one starts to wait.
//
// Nothing of the C++ runtime is used: the library goes into programs built any way.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

bool held(const char* from) {
    const char* part = getenv("QUELM_HELD_RENAMES_IN");
    if (!from || !part || !*part || !getenv("QUELM_HELD_RENAMES_GATE")) return false;
    const size_t length = strlen(from);
    return strstr(from, part) && length > 4 && strcmp(from + length - 4, ".tmp") == 0;
}

void waitAtGate(const char* from) {
    if (!held(from)) return;
    const char* gate = getenv("QUELM_HELD_RENAMES_GATE");
    char waiting[4096];
    if (snprintf(waiting, sizeof waiting, "%s.waiting", gate) < int(sizeof waiting)) {
        const int made = open(waiting, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0) close(made);
    }
    const timespec step{0, 20 * 1000 * 1000};
    while (access(gate, F_OK) == 0) nanosleep(&step, nullptr);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// (Declared by the C library as throwing nothing.)
int rename(const char* from, const char* to) noexcept {
    waitAtGate(from);
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    waitAtGate(from);
    return next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
    waitAtGate(from);
    return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromFolder, from, toFolder, to,
                                                                                        flags);
}

} // extern "C"
