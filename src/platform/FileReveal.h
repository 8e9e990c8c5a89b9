#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QDBusConnection;

namespace quelm {

// Showing a file in the desktop's file manager.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // Shows `path` selected in a file manager window. A missing file opens its parent folder when that
    // exists, else nothing happens. Main thread; returns at once; nothing is reported.
    virtual void reveal(const QString& path) = 0;
    // Opens the file at `path` with its default application. Nothing happens when no file is there.
    // Main thread; returns at once; nothing is reported.
    virtual void open(const QString& path) = 0;
    // Opens the folder at `path` in a file manager window. Nothing happens when no folder is there
    // (nothing is created). Main thread; returns at once; nothing is reported.
    virtual void openFolder(const QString& path) = 0;

    // The process-wide service (the desktop's one unless a test put another in its place).
    static FileReveal& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<FileReveal> replacement;
};

// What revealing a path does: select the item in its folder, open a folder, or nothing.
struct RevealRequest {
    enum class Kind { showItem, openFolder };
    Kind kind;
    QString item; // the absolute path to show: the file itself, or the folder to open
    QString folder; // the folder the opener gets when no file manager answers

    friend bool operator==(const RevealRequest&, const RevealRequest&) = default;
};
// The request for `path` (made absolute, "." and ".." resolved): the item itself while it exists,
// else its parent folder while that exists, else nothing. Reads the file system.
std::optional<RevealRequest> revealRequest(const QString& path);

// The file manager's D-Bus interface (org.freedesktop.FileManager1): "ShowItems" selects items in
// their folders, "ShowFolders" opens folders. `done` gets whether a file manager answered, on the
// calling thread, after the reply or the time-out (at once when the bus is not connected).
void callFileManager(const QDBusConnection& bus, const QString& method, const QUrl& item,
                     std::function<void(bool answered)> done);

// The desktop's way: the file manager over the session bus, else the desktop opener ("xdg-open")
// with the folder as its one argument. Never through a shell; the argument is always an absolute
// path, so a name beginning with "-" never reads as an option.
class DesktopFileReveal final : public FileReveal {
public:
    // Asks the file manager to run `method` on `item`; answers through `done` whether one did.
    using FileManagerCall =
        std::function<void(const QString& method, const QUrl& item, std::function<void(bool answered)> done)>;
    // Starts the opener with its one argument; false when it could not.
    using OpenerStart = std::function<bool(const QString& argument)>;

    // The session bus and xdg-open.
    DesktopFileReveal();
    DesktopFileReveal(FileManagerCall fileManager, OpenerStart opener);

    void reveal(const QString& path) override;
    // The opener with the file's absolute path as its one argument.
    void open(const QString& path) override;
    // The file manager's "ShowFolders", else the opener with the folder as its one argument.
    void openFolder(const QString& path) override;

private:
    FileManagerCall fileManager_;
    OpenerStart opener_;
};

} // namespace quelm
