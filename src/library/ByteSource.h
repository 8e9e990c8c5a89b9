#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelm {

// Bytes to read at given offsets: an open file or a block in memory. Readers of outside formats take
// one so that they check every offset and length against `size()` before they read or allocate, and so
// that they can be fed from memory (tests, fuzzing).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The number of bytes there are.
    virtual quint64 size() const = 0;
    // Exactly `length` bytes at `offset`; none when the range does not lie inside the source or the
    // read fails or comes up short. Never allocates more than the range that was checked.
    std::optional<QByteArray> read(quint64 offset, quint64 length);
    // Up to `length` bytes from the start (fewer when the source is shorter); none when reading fails.
    std::optional<QByteArray> readPrefix(quint64 length);
    // The whole source when it holds at most `limit` bytes; none otherwise.
    std::optional<QByteArray> readAll(quint64 limit);

protected:
    // Reads `length` bytes at `offset` into `out` (the range was checked against size()).
    virtual bool readInto(quint64 offset, char* out, quint64 length) = 0;
};

// A regular file opened for reading (nothing else is opened: a folder, a pipe or a device gives a
// source that is not open). The handle is closed when the object goes.
class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(const QString& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    quint64 size() const override { return size_; }

protected:
    bool readInto(quint64 offset, char* out, quint64 length) override;

private:
    int fd_ = -1;
    quint64 size_ = 0;
};

// Bytes held in memory.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(QByteArray data)
        : data_(std::move(data)) {}
    MemoryByteSource(const char* data, size_t size)
        : data_(QByteArray::fromRawData(data, qsizetype(size))) {}
    quint64 size() const override { return quint64(data_.size()); }

protected:
    bool readInto(quint64 offset, char* out, quint64 length) override;

private:
    QByteArray data_;
};

// Little-endian unsigned integers at an offset of bytes already read; the caller checks the range.
quint16 readU16LE(const QByteArray& bytes, qsizetype offset);
quint32 readU32LE(const QByteArray& bytes, qsizetype offset);
quint64 readU64LE(const QByteArray& bytes, qsizetype offset);

} // namespace quelm
