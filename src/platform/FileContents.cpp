#include "platform/FileContents.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace quelm {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1: make the range huge pages now, keeping what it holds
#endif

uintptr_t alignUp(uintptr_t at, uintptr_t to) { return (at + to - 1) & ~(to - 1); }
uintptr_t alignDown(uintptr_t at, uintptr_t to) { return at & ~(to - 1); }

} // namespace

bool FileContents::readAllOf(QFile& file, QString* error) {
    small_ = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    data_ = small_.constData();
    size_ = small_.size();
    return true;
}

std::optional<FileContents> FileContents::read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    FileContents contents;
    const qint64 expected = file.size();
    if (expected < kLargeFile) {
        if (!contents.readAllOf(file, error)) return std::nullopt;
        return contents;
    }

    // Room for the file as it was measured and a little more (it may grow while it is read), aligned
    // to a huge page so that the kernel can use them.
    const size_t capacity = size_t(expected) + size_t(expected) / 16 + 4096;
    const size_t length = capacity + kHugePage;
    void* mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        // No room for a mapping: read the usual way.
        if (!contents.readAllOf(file, error)) return std::nullopt;
        return contents;
    }
    contents.mapping_ = mapping;
    contents.mappingLength_ = length;
    char* buffer = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1));
#ifdef MADV_HUGEPAGE
    ::madvise(buffer, capacity, MADV_HUGEPAGE); // a hint: ordinary pages when there are none
#endif
    const int fd = file.handle();
    size_t filled = 0;
    for (;;) {
        if (filled == capacity) {
            // Bigger than measured by more than the slack: read the rest the usual way.
            char probe = 0;
            const ssize_t more = ::read(fd, &probe, 1);
            if (more == 0) break;
            if (more < 0 && errno == EINTR) continue;
            if (more < 0) {
                if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
                return std::nullopt;
            }
            QByteArray whole(buffer, qsizetype(filled));
            whole.append(probe);
            whole.append(file.readAll());
            if (file.error() != QFileDevice::NoError) {
                if (error) *error = file.errorString();
                return std::nullopt;
            }
            contents.release();
            contents.small_ = std::move(whole);
            contents.data_ = contents.small_.constData();
            contents.size_ = contents.small_.size();
            return contents;
        }
        const ssize_t got = ::read(fd, buffer + filled, capacity - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        }
        filled += size_t(got);
    }
    contents.data_ = buffer;
    contents.size_ = qsizetype(filled);
    return contents;
}

FileContents::FileContents(FileContents&& other) noexcept { *this = std::move(other); }

FileContents& FileContents::operator=(FileContents&& other) noexcept {
    if (this == &other) return *this;
    release();
    small_ = std::move(other.small_);
    mapping_ = other.mapping_;
    mappingLength_ = other.mappingLength_;
    size_ = other.size_;
    data_ = mapping_ ? other.data_ : small_.constData();
    other.mapping_ = nullptr;
    other.mappingLength_ = 0;
    other.data_ = nullptr;
    other.size_ = 0;
    return *this;
}

FileContents::~FileContents() { release(); }

void FileContents::release() {
    if (mapping_) ::munmap(mapping_, mappingLength_);
    mapping_ = nullptr;
    mappingLength_ = 0;
    data_ = nullptr;
    size_ = 0;
    small_.clear();
}

QByteArray FileContents::bytes() const {
    if (!mapping_) return small_;
    return QByteArray::fromRawData(data_, size_);
}

void prepareForFilling(void* data, size_t bytes) {
    if (!data || bytes == 0) return;
    const auto start = reinterpret_cast<uintptr_t>(data);
#ifdef MADV_HUGEPAGE
    // The whole huge pages inside: asked for, and made at once where the range already held ordinary
    // pages (memory the allocator used before).
    if (const uintptr_t from = alignUp(start, kHugePage), to = alignDown(start + bytes, kHugePage); to > from) {
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_COLLAPSE);
    }
#endif
#ifdef MADV_POPULATE_WRITE
    // Whole pages only: the ones at either end may hold other data.
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (start + page - 1) & ~(page - 1);
    const uintptr_t to = (start + bytes) & ~(page - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

AllocationRoom::AllocationRoom(size_t bytes) {
#if defined(__GLIBC__) && defined(__linux__)
    if (bytes < kHugePage) return;
    // The room is taken from the allocator in blocks small enough to come from its heap (it maps bigger
    // ones on their own), which then lie end to end. Two huge pages more than asked for, since only the
    // whole huge pages inside the blocks can be made ready.
    constexpr size_t kBlock = 120 * 1024;
    const size_t wanted = bytes + 2 * kHugePage;
    std::vector<char*> blocks;
    blocks.reserve(wanted / kBlock + 1);
    for (size_t taken = 0; taken < wanted; taken += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks.push_back(static_cast<char*>(block));
    }
    // Each run of blocks end to end (only the allocator's header between them).
    for (size_t first = 0; first < blocks.size();) {
        size_t last = first;
        while (last + 1 < blocks.size() && blocks[last + 1] > blocks[last] &&
               size_t(blocks[last + 1] - blocks[last]) <= kBlock + 64)
            ++last;
        const auto lo = reinterpret_cast<uintptr_t>(blocks[first]);
        const uintptr_t hi = reinterpret_cast<uintptr_t>(blocks[last]) + kBlock;
        const uintptr_t from = alignUp(lo, kHugePage), to = alignDown(hi, kHugePage);
        // Made at once (EAGAIN: some of them could not be, the others were).
        const bool ready =
            to > from && (::madvise(reinterpret_cast<void*>(from), to - from, MADV_COLLAPSE) == 0 || errno == EAGAIN);
        if (!ready) {
            // Nothing whole to make ready here (or no huge pages on this system): the blocks go back.
            for (size_t i = first; i <= last; ++i) std::free(blocks[i]);
        } else {
            // The blocks inside the huge pages go back to the allocator, which hands that memory out
            // next; the ones at either end are held, so that the allocator neither starts in the
            // ordinary pages before the range nor gives the range back to the system as unused (the
            // last block keeps it apart from the free top of the heap).
            ready_ += to - from;
            for (size_t i = first; i <= last; ++i) {
                const auto at = reinterpret_cast<uintptr_t>(blocks[i]);
                if (i < last && at >= from && at + kBlock <= to)
                    std::free(blocks[i]);
                else
                    held_.push_back(blocks[i]);
            }
        }
        first = last + 1;
    }
#else
    (void)bytes;
#endif
}

AllocationRoom::~AllocationRoom() {
    for (void* block : held_) std::free(block);
}

} // namespace quelm
