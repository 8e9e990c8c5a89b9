#pragma once

// Replacing the running program with a verified update, and starting the new version in its place.
//
// A copy of the program can replace itself where the user may change it: a program folder laid out as a
// bundle ("Quelm.app/Contents/MacOS/<program>" beside "Contents/Info.plist"), or an AppImage file (the
// AppImage runtime names it in $APPIMAGE). A copy installed for the whole system (a package under /usr, a
// folder the user cannot write) is updated the way it was installed. The update's archive holds the new
// bundle; for an AppImage copy its program is the new AppImage.
//
// The replacement never leaves a moment without a program in place (the folders are exchanged in one
// step, an AppImage renamed over), keeps the replaced copy under a hidden name beside it, and writes a
// record; the program then ends the way a quit does and the new version starts in the same process
// (exec). The new version, once started, removes the kept copy; a new version that cannot be started is
// put back aside and the kept copy returned to its place.

#include "platform/SelfUpdate.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace quelm {

// How this copy runs.
struct RunningCopy {
    enum class Kind {
        folder, // a bundle-shaped program folder the user may change
        appImage, // an AppImage file in a folder the user may change
        fixed, // anything else: installed for the whole system, or not laid out to be replaced
    };
    Kind kind = Kind::fixed;
    QString path; // the folder, the AppImage file, or the program itself
    friend bool operator==(const RunningCopy&, const RunningCopy&) = default;
};

// The copy whose program is `program` (absolute), run from the AppImage `appImage` when that is set.
RunningCopy runningCopyOf(const QString& program, const QString& appImage);
// This process's copy: its own program and $APPIMAGE.
RunningCopy runningCopy();

// Why a copy cannot install updates (English, for the screens to translate); nothing for one that can.
std::optional<QString> whyNotReplaceable(const RunningCopy& copy);

// The record a replacement leaves for the new version, in `recordFolder`.
QString installRecordPath(const QString& recordFolder);

// What starts the new version once the program has ended: the program, and what puts the kept copy back
// when it cannot be started. Plain strings, so it is used without allocating after the event loop.
struct RelaunchPlan {
    std::string program; // the installed program
    std::string installed; // the folder or AppImage now in place
    std::string kept; // the replaced copy, beside it
    bool folder = false; // folders are exchanged back; an AppImage is renamed back
};

// The installer of this system: replaces `copy` with the unpacked bundle, writes the record into
// `recordFolder` and hands the new version's relaunch to `relaunch` (the program then ends the way a quit
// does and starts it).
class ReplacingUpdateInstaller final : public UpdateInstaller {
public:
    using Relaunch = std::function<void(const RelaunchPlan&)>;
    ReplacingUpdateInstaller(RunningCopy copy, QString recordFolder, Relaunch relaunch);
    std::optional<QString> install(const QString& bundlePath) override;

private:
    RunningCopy copy_;
    QString recordFolder_;
    Relaunch relaunch_;
};

// The relaunch the program performs once its event loop has ended (one at a time; the last one set).
void scheduleRelaunch(const RelaunchPlan& plan);
std::optional<RelaunchPlan> takeScheduledRelaunch();
// Starts the new version in this process's place. When it cannot be started, the kept copy goes back in
// its place and is started instead; when that fails too, this returns. Only system calls on the plan's
// strings: safe in a child process just forked.
void execRelaunch(const RelaunchPlan& plan);

// At start: a replacement recorded in `recordFolder` whose new version is this copy (`runningPath`, the
// copy's folder or AppImage) is finished: the kept copy goes to the Trash (else is removed) and the
// record is dropped. A record of another copy is left alone.
void finishInstalledUpdate(const QString& recordFolder, const QString& runningPath);

} // namespace quelm
