#pragma once

// Screenshots of the running game: the folder they go into, where the pixels come from, and writing
// them under their capture name.

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

namespace quelm {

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

} // namespace quelm
