#pragma once

#include <dlfcn.h>

namespace quelm {

// A system library opened the first time a feature needs it rather than when the program starts: the
// program maps it, and every library it needs in turn, only once it is used (unpacking an archive,
// checking an update's signature, an event sound). Each user lists the functions it calls:
//
//   #define ARCHIVE_FUNCTIONS(X) X(archive_read_new) X(archive_read_free)
//   struct ArchiveLibrary { ARCHIVE_FUNCTIONS(QUELM_LIBRARY_FUNCTION) };
//   const ArchiveLibrary* lib = openLibrary<ArchiveLibrary>(
//       "libarchive.so.13", [](void* handle, ArchiveLibrary& library) { return ARCHIVE_FUNCTIONS(QUELM_BIND_FUNCTION) true; });
//
// and calls `lib->archive_read_new()`. The library stays open for the rest of the run.
#define QUELM_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define QUELM_BIND_FUNCTION(name) ::quelm::bindLibraryFunction(handle, #name, library.name)&&

template <typename F>
bool bindLibraryFunction(void* handle, const char* name, F*& function) {
    function = reinterpret_cast<F*>(::dlsym(handle, name));
    return function != nullptr;
}

// The functions of `soname` bound by `bind(handle, library)`, opened once per `Library` type on first
// call; null when the system lacks the library or one of the functions. Thread-safe.
template <typename Library, typename Bind>
const Library* openLibrary(const char* soname, Bind bind) {
    static const Library* const opened = [&]() -> const Library* {
        void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static Library library;
        if (!bind(handle, library)) return nullptr;
        return &library;
    }();
    return opened;
}

} // namespace quelm
