#pragma once

// Screenshots of the running game: the Share button's and the guide menu's, the folder they go into,
// where the pixels come from, and writing them under their capture name.

#include "guide/GameWindows.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace quelm {

class GuideShared;
class GuideCapsule;
class GuidePause;
class ScreenshotStore;
struct GuideSession;

// "Pictures/Quelm" under the home folder, made (with its parents) when missing. When only the legacy
// folder "Pictures/VuzedEza" exists, it is moved to that place first, earlier shots and all. Failures of
// both steps are ignored: the location is returned either way. Blocking file work.
QString screenshotsFolder();

// Where a capture's pixels come from: a picture already taken, else a window by number, else an area
// of the screen (global display space).
struct CaptureSource {
    QImage picture;
    std::optional<std::uint32_t> window;
    QRect area;
};

// Writes `image` as a PNG into `folder` under the capture name of `title` at `time` (screenshotFileName).
// It is written under a hidden temporary name first and then given its name without ever replacing a
// file: when the name is taken, the first later second whose name is free. Answers the file written,
// or nothing (the temporary file removed). Blocking; any thread.
std::optional<QString> writeScreenshot(const QImage& image, const QString& folder, const QString& title,
                                       const QDateTime& time);

// Takes the picture of `source` (ScreenCapture for a window or an area) and writes it into the
// screenshots folder; answers the file written, or nothing when no picture could be taken or written.
// Blocking; any thread.
std::optional<QString> captureScreenshot(const CaptureSource& source, const QString& title, const QDateTime& time);

// The part of `picture` (a picture of `pictureArea`, global display space, at any pixel scale) that
// shows `area`; a null image when they do not meet.
QImage cropToArea(const QImage& picture, const QRectF& pictureArea, const QRectF& area);

// The guide's two roads to a screenshot: the Share button takes the game in front, with a capsule over
// it; the menu's Screenshot row takes the session's game while it is paused, with the menu's status
// line. The picture is the game's window, else the whole main screen. Part of the guide, which owns it;
// main thread.
class GuideScreenshots : public QObject {
    Q_OBJECT
public:
    static constexpr double kWholeScreenCaptureDelay = 0.25;
    // An emulator's own screenshot: how often its folder is looked at, and for how long.
    static constexpr double kCommandShotPoll = 0.05;
    static constexpr double kCommandShotLimit = 3.0;

    GuideScreenshots(GuideShared& shared, GuideCapsule& capsule, GuidePause& pausing);

    // The list the captures go into, reloaded after each one (the app object's).
    void setStore(ScreenshotStore* store);
    // The Share button: captures the game in front (or says how to).
    void shareScreenshot();
    // The menu's Screenshot row: captures the session's game.
    void takeScreenshot();

private:
    using ShotDone = std::function<void(std::optional<QString>)>;
    // The Share button's capture of the window of the game in front, and what it says after.
    void shareByWindow(const RunningApp& app, const QString& title);
    void shareDone(std::optional<qint64> pid, const std::optional<QString>& path);
    // The menu's capture of the window (the whole screen without one).
    void captureByWindow(const GuideSession& session);
    void captureForMenu(const GuideSession& session, std::optional<GameWindowInfo> window);
    void menuCaptureDone(bool hidPanel, bool saved);
    // An emulator that takes screenshots on command (RetroArch): it is told to, and the picture of the
    // game it writes (without anything over it) goes into the screenshots folder under the capture's
    // name, its own file removed. A game the guide paused runs just long enough for it.
    // `done` gets the file written, or nothing when no picture came within the limit (the caller then
    // captures the window).
    void commandScreenshot(const RunningApp& app, const QString& gamePath, const QString& title, const QDateTime& time,
                           ShotDone done);
    void commandScreenshotStep(const RunningApp& app, const QString& gamePath, const QHash<QString, qint64>& before,
                               const QString& title, const QDateTime& time, const Date& deadline, bool ran,
                               ShotDone done);

    GuideShared& shared_;
    GuideCapsule& capsule_;
    GuidePause& pausing_;
    QPointer<ScreenshotStore> store_;
};

} // namespace quelm
