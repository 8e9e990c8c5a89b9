#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QFile;

namespace quelm {

// The whole of a file read into memory to be parsed. A big file (the library of a large collection is
// tens of megabytes) is read into memory the kernel may back with huge pages: filling ordinary pages
// one by one costs several times the read itself on some systems. A small file is read as usual.
class FileContents {
public:
    // The file's bytes, or nothing with the system's reason in `error`.
    static std::optional<FileContents> read(const QString& path, QString* error = nullptr);

    FileContents(FileContents&& other) noexcept;
    FileContents& operator=(FileContents&& other) noexcept;
    FileContents(const FileContents&) = delete;
    FileContents& operator=(const FileContents&) = delete;
    ~FileContents();

    // The bytes, without a copy: valid while this object lives.
    QByteArray bytes() const;
    qsizetype size() const { return size_; }

    // Files at least this big are read into their own mapping.
    static constexpr qsizetype kLargeFile = 8 * 1024 * 1024;

private:
    FileContents() = default;
    void release();
    // Reads the rest of `file` into a byte array of its own.
    bool readAllOf(QFile& file, QString* error);

    QByteArray small_;
    void* mapping_ = nullptr;
    size_t mappingLength_ = 0;
    const char* data_ = nullptr;
    qsizetype size_ = 0;
};

// Makes memory that is about to be filled from start to end in one go (a big list read from a file)
// ready at once: asks for huge pages where the range holds whole ones (a hint the kernel may ignore),
// then has the kernel map every page in one call instead of taking a page fault for each, which costs
// several times more on some systems. Best effort: nothing happens where either is not available.
void prepareForFilling(void* data, size_t bytes);

// Room for many small allocations about to be made on this thread, all kept (the texts of a big library
// being read): while it lives, about `bytes` of the allocator's memory for them lies ready in huge pages,
// made in one call, instead of being taken from fresh ordinary pages one by one (each of which costs a
// page fault, several times the cost of filling it on some systems). The allocations stay ordinary
// heap blocks, freed as usual, before or after the room ends. When it ends, what it did not hand out goes
// back to the allocator. Best effort: without huge pages or with another allocator it does nothing.
class AllocationRoom {
public:
    explicit AllocationRoom(size_t bytes);
    ~AllocationRoom();
    AllocationRoom(const AllocationRoom&) = delete;
    AllocationRoom& operator=(const AllocationRoom&) = delete;

    // The bytes made ready in huge pages (0 when none could be).
    size_t readyBytes() const { return ready_; }

private:
    // Blocks held while the room lives, at the ends of the ready ranges, so that those ranges are
    // neither given back to the system nor handed out in parts that are not ready.
    std::vector<void*> held_;
    size_t ready_ = 0;
};

} // namespace quelm
