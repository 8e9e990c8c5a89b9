/*
 * Sums the bytes of the regular files under a folder through std::filesystem, turning each failure
 * into 0 or a skipped entry, and writes a play time given in seconds as minutes, or as hours and
 * minutes.
 */
#include "library/FolderSize.h"

#include <QFile>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace quelm {

qint64 folderSize(const QString& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // encodeName gives the bytes of the path in the local file name encoding, so names outside
    // ASCII reach std::filesystem as file names and not as Qt's UTF-16 text.
    const fs::path root(QFile::encodeName(folder).toStdString());
    if (!fs::is_directory(fs::status(root, ec))) return 0; // the folder itself may be a link
    // skip_permission_denied passes over a subfolder that cannot be opened instead of ending the
    // whole walk with an error.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return 0;
    qint64 total = 0;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        // symlink_status looks at the link itself, so a link is not a regular file here and adds
        // nothing, whatever it points to.
        const fs::file_status status = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(status)) continue;
        const std::uintmax_t size = it->file_size(ec);
        if (!ec) total += qint64(size);
    }
    return total;
}

QString playTimeText(double seconds) {
    const double minutesExact = std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds / 60.0) : 0.0;
    // The cap keeps the conversion defined for huge inputs such as 1e300 seconds. Example: 3725 s
    // gives 62 min, so the text is "1 h 02".
    const qint64 minutes = minutesExact < 9.0e18 ? qint64(minutesExact) : Q_INT64_C(9000000000000000000);
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    return QString::asprintf("%lld h %02lld", static_cast<long long>(minutes / 60),
                             static_cast<long long>(minutes % 60));
}

} // namespace quelm
