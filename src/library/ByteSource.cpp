/*
 * Reads checked byte ranges from a file or from memory. The base read() checks every range against
 * size() and caps its length before allocating, so a subclass's readInto only ever gets ranges
 * inside the source. The free helpers decode little-endian integers from bytes already read.
 */
#include "library/ByteSource.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace quelm {

std::optional<QByteArray> ByteSource::read(quint64 offset, quint64 length) {
    const quint64 total = size();
    // Written as a subtraction so that offset + length cannot overflow. With total 100, offset 90
    // and length 20, the read fails because 20 > 10.
    if (offset > total || length > total - offset) return std::nullopt;
    // A single buffer is capped at half of qsizetype's range.
    if (length > quint64(std::numeric_limits<qsizetype>::max() / 2)) return std::nullopt;
    QByteArray out;
    if (length == 0) return out;
    out.resize(qsizetype(length));
    if (!readInto(offset, out.data(), length)) return std::nullopt;
    return out;
}

// The length is clamped to size(), so a shorter source gives what it holds rather than none.
std::optional<QByteArray> ByteSource::readPrefix(quint64 length) { return read(0, std::min(length, size())); }

std::optional<QByteArray> ByteSource::readAll(quint64 limit) {
    if (size() > limit) return std::nullopt;
    return read(0, size());
}

FileByteSource::FileByteSource(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty()) return;
    // Non-blocking so that a pipe given in place of a file can't hold the open; only regular files are
    // kept.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = quint64(st.st_size);
}

FileByteSource::~FileByteSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileByteSource::readInto(quint64 offset, char* out, quint64 length) {
    if (fd_ < 0) return false;
    quint64 done = 0;
    while (done < length) {
        // Each pread asks for at most 1 GiB; a short read just continues the loop at `done`.
        const quint64 want = std::min<quint64>(length - done, quint64(1) << 30);
        const ssize_t n = ::pread(fd_, out + done, size_t(want), off_t(offset + done));
        if (n < 0) {
            // A call interrupted by a signal is retried.
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false; // the file became shorter
        done += quint64(n);
    }
    return true;
}

bool MemoryByteSource::readInto(quint64 offset, char* out, quint64 length) {
    // There is no bounds check here, because read() already checked the range.
    std::memcpy(out, data_.constData() + offset, size_t(length));
    return true;
}

quint16 readU16LE(const QByteArray& b, qsizetype o) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + o);
    return quint16(p[0] | (p[1] << 8));
}

quint32 readU32LE(const QByteArray& b, qsizetype o) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + o);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint64 readU64LE(const QByteArray& b, qsizetype o) {
    // The low four bytes come first, then the high four.
    return quint64(readU32LE(b, o)) | (quint64(readU32LE(b, o + 4)) << 32);
}

} // namespace quelm
