#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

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

} // namespace quelm
