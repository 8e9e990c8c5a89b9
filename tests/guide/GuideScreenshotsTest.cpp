// Screenshots: their names and folder, the Share button's road and the guide menu's road.

#include "guide/GuideScreenshots.h"
#include "emulators/RetroArch.h"
#include "guide/GuideModelFixture.h"
#include "media/ScreenshotStore.h"
#include "platform/Files.h"
#include "support/ScopedTimeZone.h"
#include "support/fakes/FakeEventSound.h"
#include "support/fakes/FakeScreenCapture.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QPainter>

using namespace quelm;
using namespace quelm::test;

namespace {

// Builds a solid-colour RGB32 image, 64 x 48 red by default; tests use it both as pixels to save
// and as the size a saved PNG must keep.
QImage picture(QSize size = QSize(64, 48), QColor color = Qt::red) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Lists file names only, sorted by name, with hidden files included, so the counts and the
// leftover check see every file in the folder.
QStringList listed(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class ScreenshotFilesTest : public HomeTest {
protected:
    // Pins the zone to Europe/Paris for each test, so the wall-clock part of a name matches the
    // QDateTime built in that same zone.
    ScopedTimeZone zone{"Europe/Paris"};
    QString folder() const { return Files::picturesFolder() + QStringLiteral("/Quelm"); }
};

// Each ':' and '/' in a title becomes '-', while apostrophes, dots and accented letters stay; the
// time 09:05:07 on 5 March 2025 is written as "2025-03-05 09.05.07".
TEST_F(ScreenshotFilesTest, NamesKeepTheTitleSafeAndTheDateFixed) {
    const QDateTime time(QDate(2025, 3, 5), QTime(9, 5, 7), QTimeZone(QByteArrayLiteral("Europe/Paris")));
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Zelda: Link/Past", "Zelda- Link-Past 2025-03-05 09.05.07.png"},
        {"Mr. Driller's Élan", "Mr. Driller's Élan 2025-03-05 09.05.07.png"},
    };
    const QString where = screenshotsFolder();
    for (const auto& c : cases) {
        const auto path = writeScreenshot(picture(), where, QString::fromUtf8(c.title), time);
        ASSERT_TRUE(path.has_value()) << c.title;
        EXPECT_EQ(QFileInfo(*path).fileName(), QString::fromUtf8(c.name));
        EXPECT_EQ(QImage(*path).size(), QSize(64, 48));
    }
    // A locale with other digits and calendar does not change the name: the store reads it back.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const auto arabic = writeScreenshot(picture(), where, QStringLiteral("Ico"), time);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(arabic.has_value());
    EXPECT_EQ(QFileInfo(*arabic).fileName(), QStringLiteral("Ico 2025-03-05 09.05.07.png"));
    // The store reads the title and date back out of the file name, so the name has to keep ASCII
    // digits whatever the locale.
    const Screenshot shot = ScreenshotStore::parseFile(*arabic);
    EXPECT_EQ(shot.title, QStringLiteral("Ico"));
    EXPECT_EQ(shot.date, Date::fromDateTime(time));
    // A capture is first written to a file whose name holds ".capture-", and none of these may
    // remain once writeScreenshot returns.
    EXPECT_TRUE(listed(where).filter(QStringLiteral(".capture-")).isEmpty()); // no temporary file is left
}

TEST_F(ScreenshotFilesTest, ACaptureInTheSameSecondTakesTheNextFreeSecond) {
    const QDateTime time(QDate(2025, 3, 5), QTime(21, 7, 59), QTimeZone(QByteArrayLiteral("Europe/Paris")));
    const QString where = screenshotsFolder();
    writeFile(where + QStringLiteral("/Ico 2025-03-05 21.08.00.png"), "an earlier shot");
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const auto path = writeScreenshot(picture(), where, QStringLiteral("Ico"), time);
        ASSERT_TRUE(path.has_value());
        names << QFileInfo(*path).fileName();
    }
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Ico 2025-03-05 21.07.59.png"), QStringLiteral("Ico 2025-03-05 21.08.01.png"),
                           QStringLiteral("Ico 2025-03-05 21.08.02.png")}));
    // The clash is settled by moving to the next second, never by overwriting: the earlier file
    // keeps its bytes.
    EXPECT_EQ(readFile(where + QStringLiteral("/Ico 2025-03-05 21.08.00.png")), QByteArray("an earlier shot"));
}

// The first call moves the lone "VuzedEza" folder's files into "Quelm" and removes the old folder.
// Once "Quelm" exists, a "VuzedEza" folder that comes back is left untouched.
TEST_F(ScreenshotFilesTest, TheLegacyFolderMovesOnlyWhenItIsTheOnlyOne) {
    const QString legacy = Files::picturesFolder() + QStringLiteral("/VuzedEza");
    writeFile(legacy + QStringLiteral("/Old 2020-01-01 10.00.00.png"), "old");
    EXPECT_EQ(screenshotsFolder(), folder());
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(listed(folder()), QStringList{QStringLiteral("Old 2020-01-01 10.00.00.png")});

    writeFile(legacy + QStringLiteral("/Other.png"), "other");
    // Called only for its side effect: a second move must not happen.
    screenshotsFolder();
    EXPECT_TRUE(QFileInfo::exists(legacy + QStringLiteral("/Other.png")));
    EXPECT_EQ(listed(folder()).size(), 1);
}

// The 200 x 100 picture covers a screen area of 100 x 50 at x = 1000, so the scale is 2. The
// window at (1020, 10, 40, 20) sits at offset (20, 10), which gives pixels (40, 20) to (120, 60):
// an 80 x 40 crop of the green block.
TEST_F(ScreenshotFilesTest, APictureOfTheScreenIsCutToTheWindow) {
    QImage screen(200, 100, QImage::Format_RGB32); // a 100 x 50 screen at twice the pixels
    screen.fill(Qt::black);
    for (int y = 20; y < 60; ++y)
        for (int x = 40; x < 120; ++x) screen.setPixel(x, y, qRgb(0, 200, 0));
    const QImage window = cropToArea(screen, QRectF(1000, 0, 100, 50), QRectF(1020, 10, 40, 20));
    EXPECT_EQ(window.size(), QSize(80, 40));
    EXPECT_EQ(window.pixel(0, 0), qRgb(0, 200, 0));
    EXPECT_EQ(window.pixel(79, 39), qRgb(0, 200, 0));
    // A window area outside the screen's area gives a null image rather than an empty crop.
    EXPECT_TRUE(cropToArea(screen, QRectF(1000, 0, 100, 50), QRectF(0, 0, 10, 10)).isNull());
}

class GuideScreenshotsTest : public GuideModelTest {
protected:
    // Connects the store to the guide's screenshots, so a saved file shows up in shots.all().
    GuideScreenshotsTest() { guide.screenshots().setStore(&shots); }
    QStringList shotsOnDisk() const { return listed(Files::picturesFolder() + QStringLiteral("/Quelm")); }
    // Empty while the capsule is hidden, so a hidden capsule never matches a text.
    QString hudText() const { return guide.capsule().hudVisible() ? guide.capsule().hud().text : QString(); }

    FakeScreenCapture capture;
    FakeEventSound sound;
    // The tests check the fakes afterwards: the window numbers and screen areas asked of the
    // capture, and the sounds played.
    ScopedService<ScreenCapture> captureInPlace{capture};
    ScopedService<EventSound> soundInPlace{sound};
    ScreenshotStore shots;
};

TEST_F(GuideScreenshotsTest, ShareCapturesTheGameInFrontWithASoundAndACapsule) {
    const RunningGame ico = playPCSX2(QStringLiteral("Ico: HD"));
    controller->onShare();
    Background::waitUntilIdle();
    EXPECT_EQ(capture.windows, QList<std::uint32_t>{windows.windows.first().number});
    const QStringList files = shotsOnDisk();
    ASSERT_EQ(files.size(), 1);
    // "Ico: HD" becomes "Ico- HD"; "20" is the start of the year.
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Ico- HD 20")));
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("screen-capture")});
    EXPECT_EQ(hudText(), QStringLiteral("Screenshot saved · in your Profile"));
    // The store picks up the new file asynchronously, so the check waits until it lists exactly
    // one screenshot.
    EXPECT_TRUE(waitUntil([&] {
        Background::waitUntilIdle();
        return shots.all().size() == 1;
    }));
    clock.scheduler.advance(2.0);
    EXPECT_FALSE(guide.capsule().hudVisible());
}

TEST_F(GuideScreenshotsTest, AFailedCaptureSaysSoAndWritesNothing) {
    playPCSX2();
    // The launch hints hold the capsule for a while; moving past them lets the failure text be
    // read on its own.
    clock.scheduler.advance(13); // past the launch hints
    capture.fails = true;
    controller->onShare();
    Background::waitUntilIdle();
    EXPECT_TRUE(shotsOnDisk().isEmpty());
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_EQ(hudText(), QStringLiteral("The screenshot couldn't be saved."));
    // The failure text stays for about 5 s: still shown at 4.9 s and gone by 5.1 s.
    clock.scheduler.advance(4.9);
    EXPECT_TRUE(guide.capsule().hudVisible());
    clock.scheduler.advance(0.2);
    EXPECT_FALSE(guide.capsule().hudVisible());
}

TEST_F(GuideScreenshotsTest, ShareWithoutAGameSpeaksOnlyWhileTheProgramIsInFront) {
    // With the program in the background and no game running, Share stays silent. In front, it
    // shows a hint for at most 2.5 s and captures nothing.
    activation.active = false;
    controller->onShare();
    EXPECT_FALSE(guide.capsule().hudVisible());
    activation.active = true;
    controller->onShare();
    EXPECT_EQ(hudText(), QStringLiteral("Start a game, then press Share to capture it"));
    clock.scheduler.advance(2.5);
    EXPECT_FALSE(guide.capsule().hudVisible());
    Background::waitUntilIdle();
    EXPECT_TRUE(capture.windows.isEmpty() && capture.areas.isEmpty());
}

TEST_F(GuideScreenshotsTest, TheMenuRoadTakesThePausedGameFromThePanelsPictureWithoutACompositor) {
    // Without a compositor, the menu road crops the panel's own picture of the paused game instead
    // of capturing a window. It writes a toast rather than the capsule, plays no sound, and leaves
    // the panel open and the game paused.
    windows.compositor = false;
    const RunningGame ico = playPCSX2();
    chord();
    panel->picture = picture(QSize(1920, 1080), Qt::green);
    panel->pictureArea = QRectF(0, 0, 1920, 1080);
    guide.activate(GuideItem::screenshot);
    EXPECT_EQ(guide.toastText(), QStringLiteral("Taking a screenshot…"));
    Background::waitUntilIdle();
    EXPECT_TRUE(capture.windows.isEmpty());
    const QStringList files = shotsOnDisk();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QImage(Files::picturesFolder() + QStringLiteral("/Quelm/") + files.first()).pixel(10, 10),
              QColor(Qt::green).rgb());
    EXPECT_EQ(guide.toastText(), QStringLiteral("Screenshot saved in Pictures → Quelm"));
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_FALSE(guide.capsule().hudVisible());
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
}

TEST_F(GuideScreenshotsTest, AWindowedGamesPictureLeavesTheWindowManagersFrameOut) {
    windows.compositor = false;
    const RunningGame ico = playPCSX2();
    // The bounds include the frame; only the 800 x 600 content rect is painted green. The picture
    // area maps 1:1 onto the screen, so any frame pixel in the crop would turn a corner red.
    windows.windows.first().bounds = QRectF(100, 100, 820, 640); // frame and title bar included
    windows.windows.first().content = QRectF(110, 130, 800, 600);
    chord();
    QImage screen = picture(QSize(1920, 1080), Qt::red);
    {
        QPainter painter(&screen);
        painter.fillRect(QRect(110, 130, 800, 600), Qt::green);
    }
    panel->picture = screen;
    panel->pictureArea = QRectF(0, 0, 1920, 1080);
    guide.activate(GuideItem::screenshot);
    Background::waitUntilIdle();
    const QStringList files = shotsOnDisk();
    ASSERT_EQ(files.size(), 1);
    const QImage shot(Files::picturesFolder() + QStringLiteral("/Quelm/") + files.first());
    EXPECT_EQ(shot.size(), QSize(800, 600));
    for (const QPoint corner : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599)})
        EXPECT_EQ(shot.pixel(corner), QColor(Qt::green).rgb()) << corner.x() << "," << corner.y();
}

TEST_F(GuideScreenshotsTest, AWholeScreenCaptureHidesThePanelAndShowsItAgain) {
    const RunningGame ico = playPCSX2();
    // With no game window to capture, the whole 1920 x 1080 screen is taken. The panel is hidden
    // first, and the capture waits until it is off screen: not yet at 0.2 s, done by 0.25 s.
    windows.windows.clear(); // the game has no window to capture
    chord();
    ASSERT_EQ(panel->opens.size(), 1);
    guide.activate(GuideItem::screenshot);
    EXPECT_FALSE(panelShown());
    clock.scheduler.advance(0.2);
    Background::waitUntilIdle();
    EXPECT_TRUE(capture.areas.isEmpty()); // not before the panel is gone from the screen
    clock.scheduler.advance(0.05);
    Background::waitUntilIdle();
    EXPECT_EQ(capture.areas, QList<QRect>{QRect(0, 0, 1920, 1080)});
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(panel->opens.size(), 2);
    // The second element of the last open records that the panel came back with the focus.
    EXPECT_TRUE(panel->opens.last().second); // with the focus
    EXPECT_EQ(guide.toastText(), QStringLiteral("Screenshot saved in Pictures → Quelm"));
    EXPECT_EQ(shotsOnDisk().size(), 1);
    EXPECT_TRUE(pause.paused.contains(ico.pid()));
}

// With the guide open, Share reports through the capsule and writes no toast.
TEST_F(GuideScreenshotsTest, ShareWithTheGuideOpenLeavesItsStatusLineAlone) {
    playPCSX2();
    chord();
    controller->onShare();
    Background::waitUntilIdle();
    EXPECT_TRUE(guide.toastText().isEmpty());
    EXPECT_EQ(hudText(), QStringLiteral("Screenshot saved · in your Profile"));
}

// ---- RetroArch's own picture ----

class CommandScreenshotTest : public GuideScreenshotsTest {
protected:
    // A NES game in a RetroArch of ours, which reads commands.
    RunningGame playRetroArch() {
        const RunningGame loop = play(QStringLiteral("Loop Test"), QStringLiteral("com.libretro.dist.RetroArch"),
                                      QStringLiteral("RetroArch"), QStringLiteral("nes"));
        // Marks the process as reading commands, so what is sent to it is recorded in apps.input.
        apps.withInput.insert(loop.pid());
        // The folder where RetroArch writes its pictures for this game; it is created so the tests
        // can put files there.
        retroArchShots = Emulators::RetroArch::screenshotFolder(loop.game.path.toString());
        QDir().mkpath(retroArchShots);
        return loop;
    }
    // Lets the poll of RetroArch's folder run for `seconds`.
    void poll(double seconds) {
        // Steps one poll interval at a time and lets the background work finish after each step.
        // Because the loop runs while t < seconds, the last step can pass `seconds` by up to one
        // interval.
        for (double t = 0; t < seconds; t += GuideScreenshots::kCommandShotPoll) {
            clock.scheduler.advance(GuideScreenshots::kCommandShotPoll);
            Background::waitUntilIdle();
        }
    }
    QString retroArchShots;
};

TEST_F(CommandScreenshotTest, TheMenuTakesRetroArchsOwnPictureOfThePausedGame) {
    windows.compositor = false;
    const RunningGame loop = playRetroArch();
    // A picture the player took in RetroArch earlier stays where it is.
    const QString earlier = retroArchShots + QStringLiteral("/Loop Test-261214-080000.png");
    // A picture older than the request must neither be taken as the new shot nor be moved.
    ASSERT_TRUE(picture(QSize(8, 8), Qt::yellow).save(earlier, "PNG"));
    chord();
    ASSERT_TRUE(pause.paused.contains(loop.pid()));
    panel->picture = picture(QSize(1920, 1080), Qt::green);
    panel->pictureArea = QRectF(0, 0, 1920, 1080);
    guide.activate(GuideItem::screenshot);
    Background::waitUntilIdle();
    EXPECT_EQ(apps.input.value(loop.pid()), "SCREENSHOT\n");
    // It runs until its picture is there.
    EXPECT_FALSE(pause.paused.contains(loop.pid()));
    poll(0.2);
    EXPECT_FALSE(pause.paused.contains(loop.pid()));
    EXPECT_TRUE(shotsOnDisk().isEmpty());
    // A picture still being written is left until it is whole.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture(QSize(256, 240), Qt::blue).save(&buffer, "PNG");
    }
    const QString written = retroArchShots + QStringLiteral("/Loop Test-261214-090503.png");
    // Half a PNG must not be taken; only the complete file is copied in, at 256 x 240 and blue.
    writeFile(written, png.left(png.size() / 2));
    poll(0.1);
    EXPECT_TRUE(shotsOnDisk().isEmpty());
    writeFile(written, png);
    poll(0.05);

    const QStringList files = shotsOnDisk();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Loop Test 20")));
    const QImage saved(Files::picturesFolder() + QStringLiteral("/Quelm/") + files.first());
    EXPECT_EQ(saved.size(), QSize(256, 240));
    EXPECT_EQ(saved.pixel(10, 10), QColor(Qt::blue).rgb());
    // The picture taken is removed from RetroArch's folder, while the earlier one stays. The game
    // is paused again and the panel shown.
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_TRUE(QFileInfo::exists(earlier));
    EXPECT_TRUE(capture.windows.isEmpty() && capture.areas.isEmpty());
    EXPECT_TRUE(pause.paused.contains(loop.pid()));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(guide.toastText(), QStringLiteral("Screenshot saved in Pictures → Quelm"));
}

TEST_F(CommandScreenshotTest, WithoutItsPictureTheWindowIsCapturedAndAResumedGameIsNotPausedAgain) {
    const RunningGame loop = playRetroArch();
    controller->onShare();
    Background::waitUntilIdle();
    EXPECT_EQ(apps.input.value(loop.pid()), "SCREENSHOT\n");
    // Just short of kCommandShotLimit nothing is captured. Past it, the game window is captured
    // instead, and since Share never paused the game, nothing is paused.
    poll(GuideScreenshots::kCommandShotLimit - 0.1);
    EXPECT_TRUE(capture.windows.isEmpty());
    poll(0.2);
    EXPECT_EQ(capture.windows, QList<std::uint32_t>{windows.windows.first().number});
    ASSERT_EQ(shotsOnDisk().size(), 1);
    EXPECT_EQ(hudText(), QStringLiteral("Screenshot saved · in your Profile"));
    EXPECT_TRUE(pause.paused.isEmpty());

    // From the menu: the player goes back to the game while RetroArch is still at it; it stays running.
    chord();
    guide.activate(GuideItem::screenshot);
    Background::waitUntilIdle();
    EXPECT_FALSE(pause.paused.contains(loop.pid()));
    // Resuming while RetroArch's picture is still awaited leaves the game running: when the limit
    // passes, it is not paused again and the panel stays closed.
    guide.activate(GuideItem::resume);
    poll(GuideScreenshots::kCommandShotLimit + 0.5);
    EXPECT_FALSE(pause.paused.contains(loop.pid()));
    EXPECT_FALSE(panelShown());
}

} // namespace
