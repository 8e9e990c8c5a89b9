#include "platform/FileContents.h"

#include <QFile>

#include <cstring>

namespace quelm {

void FileContents::finish(qsizetype size) {
    storage_.resize(size + kSpareBytes);
    std::memset(storage_.data() + size, 0, size_t(kSpareBytes));
    size_ = size;
}

std::optional<FileContents> FileContents::read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    FileContents contents;
    // Sized as the file is now; one that grows meanwhile is read to its end all the same.
    qsizetype filled = 0;
    contents.storage_.resize(qsizetype(file.size()) + kSpareBytes);
    for (;;) {
        if (filled + kSpareBytes == contents.storage_.size())
            contents.storage_.resize(contents.storage_.size() + contents.storage_.size() / 2 + 4096);
        const qint64 got =
            file.read(contents.storage_.data() + filled, contents.storage_.size() - kSpareBytes - filled);
        if (got < 0) {
            if (error) *error = file.errorString();
            return std::nullopt;
        }
        if (got == 0) break;
        filled += qsizetype(got);
    }
    contents.finish(filled);
    return contents;
}

FileContents FileContents::copyOf(QByteArrayView bytes) {
    FileContents contents;
    contents.storage_.resize(bytes.size() + kSpareBytes);
    if (!bytes.isEmpty()) std::memcpy(contents.storage_.data(), bytes.data(), size_t(bytes.size()));
    contents.finish(bytes.size());
    return contents;
}

} // namespace quelm
