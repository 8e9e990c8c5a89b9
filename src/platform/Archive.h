#pragma once

#include <QString>
#include <optional>

namespace quelm {

// Limits an unpacking run may not exceed (0: no limit).
struct UnpackLimits {
    qint64 maxTotalBytes = 0; // sum of the entries' announced and written sizes
    qint64 maxEntries = 0;
};

// Unpacks an archive (any format the system's archive library reads) into `folder`, creating it.
// Refuses, and stops at, entries with absolute paths or ".." parts, hard links to such paths or to
// symbolic links, symbolic links whose target is absolute, leads outside the folder or passes through
// another link (whichever of the two links the archive holds first), and entries under a link; nothing
// is ever written outside `folder`, and no link leads outside it (links are checked again against the
// whole tree at the end, and one that fails is removed). Files and folders keep their permissions
// without set-id or sticky bits and without write permission for others. Entries are written under the
// real path of `folder` (resolved once after creating it). Entries already unpacked before a refusal
// stay, so callers unpack into a scratch folder and keep it only on success. A message on failure,
// nothing on success. Any thread.
std::optional<QString> unpackArchive(const QString& archivePath, const QString& folder, UnpackLimits limits = {});

} // namespace quelm
