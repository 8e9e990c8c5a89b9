// Screenshots from the Share button and from the guide's Screenshot row.

#include "guide/GuideScreenshots.h"

#include "emulators/Emulators.h"
#include "emulators/RetroArch.h"
#include "guide/GameWindows.h"
#include "guide/GuideCapsule.h"
#include "guide/GuidePause.h"
#include "guide/GuideShared.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "media/ScreenshotStore.h"
#include "platform/AppActivation.h"
#include "platform/Background.h"
#include "platform/EventSound.h"
#include "platform/Files.h"
#include "platform/Scheduler.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace quelm {

namespace {

// Seconds tried after the capture's own before a clash is given up.
constexpr int kNameAttempts = 3600;

// Gives `from` the name `to` unless something already has it; errno tells why not.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    // The system calls take byte paths, so both names are encoded with the file system's encoding
    // and kept alive until the calls below return.
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when `to` exists, so a shot from
    // another capture in the same second is never overwritten; on success `from` no longer exists.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    // Only EINVAL and ENOSYS (flag or call unsupported) lead to the link fallback; any other
    // error, EEXIST included, returns false with errno left for the caller's loop.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails the same way when the name is taken.
    if (::link(source.constData(), target.constData()) != 0) return false;
    ::unlink(source.constData());
    return true;
}

// The screen the whole-screen capture takes: the main display.
QRect mainScreenArea() { return WindowSystem::shared().mainDisplayBounds().value_or(QRectF()).toAlignedRect(); }

} // namespace

// Blocking file work; it is called from inside the capture and command-shot jobs, so it runs on
// whatever thread does the write.
QString screenshotsFolder() {
    const QString pictures = Files::picturesFolder();
    const QString folder = pictures + QStringLiteral("/Quelm");
    const QString legacy = pictures + QStringLiteral("/VuzedEza");
    // The move happens only when the new folder is absent and the legacy one is a directory, so
    // two folders are never merged; its result is not checked.
    if (!QFileInfo::exists(folder) && QFileInfo(legacy).isDir()) QDir().rename(legacy, folder);
    // mkpath also succeeds when the folder exists, so calling this before every write costs
    // nothing more.
    QDir().mkpath(folder);
    return folder;
}

std::optional<QString> writeScreenshot(const QImage& image, const QString& folder, const QString& title,
                                       const QDateTime& time) {
    if (image.isNull()) return std::nullopt;
    // A random name in the target folder keeps concurrent captures off one temporary file and
    // keeps the later rename within one file system; the leading dot marks it hidden while
    // incomplete.
    const QString temporary = folder + QStringLiteral("/.capture-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    if (!image.save(temporary, "PNG")) {
        QFile::remove(temporary);
        return std::nullopt;
    }
    // The capture's own second is tried first, then each later one: with time 12:00:05 and the
    // names for 12:00:05 and 12:00:06 taken, the third try, 12:00:07, is used. At most 3600
    // seconds, an hour, are tried.
    for (int second = 0; second < kNameAttempts; ++second) {
        const QString path = folder + QLatin1Char('/') + screenshotFileName(title, time.addSecs(second));
        if (renameWithoutReplacing(temporary, path)) return path;
        // Only a taken name moves on to the next second; any other failure ends the search, and
        // the temporary file is removed below.
        if (errno != EEXIST) break;
    }
    QFile::remove(temporary);
    return std::nullopt;
}

std::optional<QString> captureScreenshot(const CaptureSource& source, const QString& title, const QDateTime& time) {
    // A picture the source already holds wins; the screen is captured only when it is null, which
    // also covers a crop that found no overlap.
    QImage picture = source.picture;
    if (picture.isNull()) {
        const ScreenCapture& capture = ScreenCapture::shared();
        picture = source.window ? capture.captureWindow(*source.window) : capture.captureArea(source.area);
    }
    if (picture.isNull()) return std::nullopt;
    return writeScreenshot(picture, screenshotsFolder(), title, time);
}

QImage cropToArea(const QImage& picture, const QRectF& pictureArea, const QRectF& area) {
    if (picture.isNull() || pictureArea.isEmpty()) return QImage();
    const QRectF part = area.intersected(pictureArea);
    if (part.isEmpty()) return QImage();
    // Scale factors from display points to picture pixels: a 2000×1000 picture of the area
    // (0,0,1000,500) gives 2 and 2, so `area` (100,50,200,100) becomes the pixels
    // (200,100,400,200).
    const double sx = picture.width() / pictureArea.width(), sy = picture.height() / pictureArea.height();
    const QRectF pixels((part.x() - pictureArea.x()) * sx, (part.y() - pictureArea.y()) * sy, part.width() * sx,
                        part.height() * sy);
    // Rounding outward with toAlignedRect can reach past the picture's edge, so the rectangle is
    // clipped to the picture before copying.
    return picture.copy(pixels.toAlignedRect().intersected(picture.rect()));
}

// ---- the guide's two roads ----

GuideScreenshots::GuideScreenshots(GuideShared& shared, GuideCapsule& capsule, GuidePause& pausing)
    : shared_(shared),
      capsule_(capsule),
      pausing_(pausing) {}

// Kept in a QPointer, so a store destroyed later reads as null and the reloads after captures are
// skipped.
void GuideScreenshots::setStore(ScreenshotStore* store) { store_ = store; }

namespace {

// The game's window, or the whole main screen when it has none. Without a compositor the screen shows
// the guide's panel over a paused game, so the picture the panel took as it opened stands in.
CaptureSource sourceFor(const std::optional<GameWindowInfo>& window, GuidePanel* panel) {
    CaptureSource source;
    // No window: the main display's bounds, or an empty rectangle when there is none, and no
    // window number.
    if (!window) {
        source.area = mainScreenArea();
        return source;
    }
    source.window = window->number;
    // With a compositor, or with the panel hidden, `picture` stays null and captureScreenshot
    // takes the window by its number.
    if (panel && panel->isVisible() && !WindowSystem::shared().compositorRunning()) {
        QRectF area;
        const QImage opening = panel->screenAtOpening(&area);
        // The game's own area: a windowed emulator's frame and title bar are not part of the picture.
        source.picture = cropToArea(opening, area, window->content.isEmpty() ? window->bounds : window->content);
    }
    return source;
}

// A null app, or a process id that is zero, negative or beyond 32 bits, gives no window, since the
// window lookup takes a 32-bit id.
std::optional<GameWindowInfo> windowOf(const RunningApp& app) {
    if (!app || app->processIdentifier() <= 0 || app->processIdentifier() > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return GameWindows::gameWindowInfo(std::int32_t(app->processIdentifier()));
}

const QString failedText() { return localized(QStringLiteral("The screenshot couldn't be saved.")); }

} // namespace

namespace {

// What one look at an emulator's screenshot folder found.
struct CommandShot {
    bool appeared = false; // a new, whole picture of the game is there
    std::optional<QString> written; // and it is in the screenshots folder now
};

// The newest screenshot of the game that is not in `before` (or was written again since), once it is
// whole: written into the screenshots folder under the capture's name, the emulator's own file removed.
CommandShot takeCommandShot(const QString& gamePath, const QHash<QString, qint64>& before, const QString& title,
                            const QDateTime& time) {
    // Both maps give each picture of the game a number compared for equality and order; a path
    // missing from `before`, or whose number changed, counts as new.
    const QHash<QString, qint64> now = Emulators::RetroArch::screenshotsOfGame(gamePath);
    QString newest;
    qint64 newestTime = std::numeric_limits<qint64>::min();
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto known = before.constFind(it.key());
        if (known != before.constEnd() && known.value() == it.value()) continue;
        // The strict comparison keeps the first of equally numbered files in hash order.
        if (it.value() > newestTime) {
            newest = it.key();
            newestTime = it.value();
        }
    }
    // No new file, or one not yet completely written, reports that nothing appeared, so the caller
    // keeps polling instead of giving up.
    if (newest.isEmpty() || !Emulators::RetroArch::isCompletePNG(newest)) return {};
    CommandShot shot;
    shot.appeared = true;
    const QImage image(newest);
    // A file that does not decode still counts as appeared with nothing written; that ends the
    // polling and sends the caller to the window capture.
    if (!image.isNull()) shot.written = writeScreenshot(image, screenshotsFolder(), title, time);
    // The emulator's file is deleted only once the copy exists, so a failed write leaves it in
    // place.
    if (shot.written) QFile::remove(newest);
    return shot;
}

} // namespace

void GuideScreenshots::shareScreenshot() {
    LibraryStore* library = shared_.library();
    if (!library) return;
    const auto current = library->sessions().currentGame();
    // With no game in front, the hint shows only while this program is active; its capsule is tied
    // to the session's process when there is one.
    if (!current) {
        if (AppActivation::shared().isActive()) {
            std::optional<qint64> pid;
            if (const std::optional<GuideSession>& session = shared_.session(); session && session->app)
                pid = session->app->processIdentifier();
            capsule_.showPlainCapsule(localized(QStringLiteral("Start a game, then press Share to capture it")),
                                      QStringLiteral("camera.fill"), 2.5, pid);
        }
        return;
    }
    const RunningApp app = current->app;
    const QString title = current->game.title.toString();
    // An emulator that takes commands supplies its own picture first; the guard drops a result
    // that arrives after this object is gone, and no picture falls back to the window capture.
    if (Emulators::takesCommands(app)) {
        const std::optional<qint64> pid = std::optional<qint64>(app->processIdentifier());
        QPointer<GuideScreenshots> self(this);
        commandScreenshot(app, current->game.path.toString(), title, quelm::now().toDateTime(),
                          [self, app, title, pid](const std::optional<QString>& path) {
                              if (!self) return;
                              if (path)
                                  self->shareDone(pid, path);
                              else
                                  self->shareByWindow(app, title);
                          });
        return;
    }
    shareByWindow(app, title);
}

void GuideScreenshots::shareByWindow(const RunningApp& app, const QString& title) {
    const std::optional<qint64> pid = app ? std::optional<qint64>(app->processIdentifier()) : std::nullopt;
    const CaptureSource source = sourceFor(windowOf(app), shared_.panel());
    // The time is read here, on the main thread, so the file name follows the button press rather
    // than when the background job runs.
    const QDateTime time = quelm::now().toDateTime();
    runInBackground(
        this, [source, title, time] { return captureScreenshot(source, title, time); },
        [this, pid](const std::optional<QString>& path) { shareDone(pid, path); });
}

// Success plays the capture sound, reloads the store so the new file is listed, and shows a 2 s
// capsule; failure shows a warning capsule for 5 s.
void GuideScreenshots::shareDone(std::optional<qint64> pid, const std::optional<QString>& path) {
    if (path) {
        EventSound::shared().play(QStringLiteral("screen-capture"));
        if (store_) store_->reload();
        capsule_.showPlainCapsule(localized(QStringLiteral("Screenshot saved · in your Profile")),
                                  QStringLiteral("camera.fill"), 2.0, pid);
    } else {
        capsule_.showPlainCapsule(failedText(), QStringLiteral("exclamationmark.triangle.fill"), 5.0, pid);
    }
}

void GuideScreenshots::takeScreenshot() {
    if (!shared_.session()) return;
    // The session is copied because the shared one can change or end before the asynchronous
    // capture reports back.
    const GuideSession session = *shared_.session();
    shared_.setToast(localized(QStringLiteral("Taking a screenshot…")));
    if (Emulators::takesCommands(session.app)) {
        // Its own picture of the game: nothing of the guide over it, with or without a compositor.
        QPointer<GuideScreenshots> self(this);
        commandScreenshot(session.app, session.game.path.toString(), session.game.title.toString(),
                          quelm::now().toDateTime(), [self, session](const std::optional<QString>& path) {
                              if (!self) return;
                              // This road never hid the panel, so menuCaptureDone is told not to
                              // reopen it.
                              if (path)
                                  self->menuCaptureDone(false, true);
                              else
                                  self->captureByWindow(session);
                          });
        return;
    }
    captureByWindow(session);
}

void GuideScreenshots::captureByWindow(const GuideSession& session) {
    const std::optional<GameWindowInfo> window = windowOf(session.app);
    // A game window is captured at once with the panel left open, since the capture is of that
    // window alone or the panel's opening picture.
    if (window) {
        captureForMenu(session, window);
        return;
    }
    // The whole screen: the panel steps aside for the capture and comes back after it.
    if (GuidePanel* panel = shared_.panel()) panel->orderOut();
    QPointer<GuideScreenshots> self(this);
    // The capture waits kWholeScreenCaptureDelay (0.25 s) after the panel is ordered out, giving
    // it time to leave the screen before the pixels are read.
    Scheduler::shared().after(kWholeScreenCaptureDelay, [self, session] {
        if (self) self->captureForMenu(session, std::nullopt);
    });
}

void GuideScreenshots::captureForMenu(const GuideSession& session, std::optional<GameWindowInfo> window) {
    const CaptureSource source = sourceFor(window, shared_.panel());
    const QString title = session.game.title.toString();
    const QDateTime time = quelm::now().toDateTime();
    // The panel was hidden exactly when there is no window, and only then does menuCaptureDone
    // reopen it.
    const bool hidPanel = !window;
    runInBackground(
        this, [source, title, time] { return captureScreenshot(source, title, time); },
        [this, hidPanel](const std::optional<QString>& path) { menuCaptureDone(hidPanel, path.has_value()); });
}

void GuideScreenshots::menuCaptureDone(bool hidPanel, bool saved) {
    const std::optional<GuideSession>& session = shared_.session();
    // Reopened only if a session and a panel still exist, on the game's screen, or on an 800×600
    // rectangle at the origin when no screen is found.
    if (hidPanel && session && shared_.panel()) {
        const std::optional<qint64> pid =
            session->app ? std::optional<qint64>(session->app->processIdentifier()) : std::nullopt;
        shared_.panel()->open(GameWindows::screenForGame(pid).value_or(QRectF(0, 0, 800, 600)), true);
    }
    if (saved && store_) store_->reload();
    shared_.setToast(saved ? localized(QStringLiteral("Screenshot saved in Pictures → Quelm")) : failedText());
}

// ---- an emulator's own screenshot ----

void GuideScreenshots::commandScreenshot(const RunningApp& app, const QString& gamePath, const QString& title,
                                         const QDateTime& time, ShotDone done) {
    QPointer<GuideScreenshots> self(this);
    // The emulator's existing pictures are listed in the background before the command is sent, so
    // a shot taken earlier is never taken for this one.
    runInBackground(
        this, [gamePath] { return Emulators::RetroArch::screenshotsOfGame(gamePath); },
        [self, app, gamePath, title, time, done](const QHash<QString, qint64>& before) {
            if (!self) return;
            const qint64 pid = app ? app->processIdentifier() : 0;
            // It reads the command only while it runs: a game the guide paused runs until the picture is
            // there, and is paused again.
            const bool ran = self->pausing_.letRunBriefly(pid);
            // If the command cannot be sent, a brief run this call started is ended at once and
            // the caller gets nothing.
            if (!Emulators::sendCommand(app, Emulators::EmulatorCommand::screenshot)) {
                if (ran) self->pausing_.endBriefRun(pid);
                done(std::nullopt);
                return;
            }
            // The deadline, kCommandShotLimit (3 s) from now, counts from the sending of the
            // command.
            self->commandScreenshotStep(app, gamePath, before, title, time,
                                        quelm::now().addingSeconds(kCommandShotLimit), ran, done);
        });
}

void GuideScreenshots::commandScreenshotStep(const RunningApp& app, const QString& gamePath,
                                             const QHash<QString, qint64>& before, const QString& title,
                                             const QDateTime& time, const Date& deadline, bool ran, ShotDone done) {
    QPointer<GuideScreenshots> self(this);
    // Each look comes kCommandShotPoll (0.05 s) after the previous one finished, with the folder
    // read in the background; `[=]` copies every argument, because the parameters are gone before
    // the timer fires.
    Scheduler::shared().after(kCommandShotPoll, [=] {
        if (!self) return;
        runInBackground(
            self.data(), [gamePath, before, title, time] { return takeCommandShot(gamePath, before, title, time); },
            [self, app, gamePath, before, title, time, deadline, ran, done](const CommandShot& shot) {
                if (!self) return;
                // Polling ends when a picture appeared, the app is null or has terminated, or the
                // deadline has passed; an unfinished file only leads to another look.
                const bool over = shot.appeared || !app || app->isTerminated() || quelm::now() >= deadline;
                if (!over) {
                    self->commandScreenshotStep(app, gamePath, before, title, time, deadline, ran, done);
                    return;
                }
                // The brief run is ended only when this command started one, so a game that was
                // not paused is left running.
                if (ran && app) self->pausing_.endBriefRun(app->processIdentifier());
                done(shot.written);
            });
    });
}

} // namespace quelm
