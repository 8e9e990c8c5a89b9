#include "platform/FileContents.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace quelm {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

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
    if (bytes >= 4 * kHugePage) {
        const uintptr_t from = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        const uintptr_t to = (start + bytes) & ~uintptr_t(kHugePage - 1);
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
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

} // namespace quelm
