#include "platform/FileContents.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace quelm {

void FileContents::finish(qsizetype size) {
    storage_.resize(size + kSpareBytes);
    std::memset(storage_.data() + size, 0, size_t(kSpareBytes));
    size_ = size;
}

std::optional<FileContents> FileContents::read(const QString& path, QString* error, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    const auto tooLong = [&] {
        // In the units people read sizes in ("512 MB"), not a count of bytes.
        if (error)
            *error = QStringLiteral("the file is larger than %1")
                         .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat));
        return std::nullopt;
    };
    if (maxBytes >= 0 && file.size() > maxBytes) return tooLong();
    FileContents contents;
    // Sized as the file is now; one that grows meanwhile is read to its end all the same (up to the
    // longest length, and one byte more to tell that it goes on).
    qsizetype filled = 0;
    contents.storage_.resize(qsizetype(file.size()) + kSpareBytes);
    for (;;) {
        if (maxBytes >= 0 && filled > maxBytes) return tooLong();
        if (filled + kSpareBytes == contents.storage_.size()) {
            qsizetype grown = contents.storage_.size() + contents.storage_.size() / 2 + 4096;
            if (maxBytes >= 0) grown = std::min<qsizetype>(grown, qsizetype(maxBytes) + 1 + kSpareBytes);
            contents.storage_.resize(grown);
        }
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
