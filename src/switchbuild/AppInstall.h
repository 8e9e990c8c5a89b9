#pragma once

#include <QString>

namespace quelm::AppInstall {

// What putting a built application into the applications folder came to.
struct Outcome {
    bool ok = false;
    QString path; // where the application is now
    QString error; // why it stayed where it was
};

// Moves the built application (a file or a bundle folder) to `destination`, replacing what is there.
// The same path moves nothing. Otherwise the application goes to a hidden temporary name beside the
// destination first (renamed, or copied across file systems), the earlier item goes to the Trash, and the
// new one is renamed into place; when a step fails the earlier item is put back and the application
// stays where it was. Blocks: gigabytes may be copied, so callers run it off the main thread.
Outcome moveReplacing(const QString& source, const QString& destination);

} // namespace quelm::AppInstall
