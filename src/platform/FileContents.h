#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quelm {

// The whole of a file read into memory in one go, to be parsed. Its bytes are followed by kSpareBytes
// zero bytes that are not part of it, so that a reader that scans in blocks (the library file's JSON
// reader) may look past the end.
class FileContents {
public:
    static constexpr qsizetype kSpareBytes = 64;

    // The file's bytes, or nothing with the system's reason in `error`. A file longer than `maxBytes`
    // (when not negative) is not read whole: nothing, with that reason, however the file grows meanwhile
    // or whatever it is (a link to a device that never ends).
    static std::optional<FileContents> read(const QString& path, QString* error = nullptr, qint64 maxBytes = -1);
    // A copy of `bytes`, with the spare bytes after them.
    static FileContents copyOf(QByteArrayView bytes);

    const char* data() const { return storage_.constData(); }
    qsizetype size() const { return size_; }
    QByteArrayView bytes() const { return QByteArrayView(data(), size_); }

private:
    FileContents() = default;
    // Ends the contents at `size` bytes, with the spare bytes zeroed after them.
    void finish(qsizetype size);

    QByteArray storage_; // the bytes, then the spare ones
    qsizetype size_ = 0;
};

} // namespace quelm
