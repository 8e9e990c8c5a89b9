#pragma once

#include <QString>
#include <QtGlobal>

namespace quelm {

// The number of bytes that all files under `folder` take (the logical size of their data). Hidden files
// and the insides of bundles count; symbolic links are not followed and add nothing. An unreadable or
// missing folder gives 0, an unreadable entry adds 0. Reads the whole tree on the caller's thread.
qint64 folderSize(const QString& folder);

// Play time for the sentences of the thanks and donation messages: "%d min" below an hour, else
// "%d h %02d" (no unit after the minutes). Minutes are truncated; not localised. A negative or
// non-finite number of seconds counts as 0.
QString playTimeText(double seconds);

} // namespace quelm
