/*
 * Widget tests for the screenshot views. ShotGroupChip shows a group's cover or newest shot with a
 * count. ShotThumb decodes a picture off the main thread through the store's thumbnail cache and
 * marks pictures that cannot be read. ShotViewer pages through a list of shots, reveals the
 * current file and deletes it after a confirming alert. Shots are written as files through the
 * ScreenshotTest fixture and read back by reloading the store, newest first. A fake FileReveal
 * stands in for the platform's reveal call, and several tests save renders of the widgets.
 */
#include "support/ScopedMotion.h"
#include "support/ScopedService.h"
#include "support/ScreenshotFixture.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeFileReveal.h"

#include "l10n/Localization.h"
#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "media/views/ShotGroupChip.h"
#include "media/views/ShotThumb.h"
#include "media/views/ShotViewer.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm::test {
namespace {

// A made-up game scene: sky, hills, a sun and a caption, so renders show real pictures.
QByteArray scene(const QColor& sky, const QString& caption, int width = 1600, int height = 900) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, sky.lighter(140));
    gradient.setColorAt(1, sky.darker(160));
    p.fillRect(image.rect(), gradient);
    p.setBrush(QColor(255, 214, 90));
    p.setPen(Qt::NoPen);
    // Positions and sizes are fractions of width and height, so the scene looks alike at any size;
    // the hills' centres sit below the bottom edge so only their tops show.
    p.drawEllipse(QPointF(width * 0.78, height * 0.28), height * 0.1, height * 0.1);
    p.setBrush(QColor(40, 90, 50));
    p.drawEllipse(QPointF(width * 0.25, height * 1.05), width * 0.45, height * 0.38);
    p.setBrush(QColor(30, 70, 40));
    p.drawEllipse(QPointF(width * 0.8, height * 1.1), width * 0.5, height * 0.4);
    p.setPen(Qt::white);
    p.setFont(Fonts::rounded(height / 12.0, QFont::Black));
    p.drawText(QRectF(0, height * 0.08, width * 0.7, height * 0.2), Qt::AlignCenter, caption);
    p.end();
    // Returned as PNG bytes, ready to be written as a screenshot file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 120×160 gradient cover in the given colour, marked EV, used as the game's stored cover.
QImage coverImage(const QColor& colour) {
    QImage image(120, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 120, 160);
    gradient.setColorAt(0, colour.lighter(150));
    gradient.setColorAt(1, colour.darker(200));
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::white);
    p.setFont(Fonts::rounded(22, QFont::Black));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("EV"));
    return image;
}

// Adds a fake reveal service, an artwork store for covers and one game entry to ScreenshotTest's
// store and shot-writing helpers.
class ShotViewsTest : public ScreenshotTest {
protected:
    // Three shots of Ember Vale and one of a title without a game, newest first in the listing.
    void fixture() {
        shot(QStringLiteral("Ember Vale- Dusk-Dawn 2025-03-07 21.04.09.png"), scene(QColor(70, 110, 200), "Dusk"));
        shot(QStringLiteral("Ember Vale- Dusk-Dawn 2025-03-06 18.30.00.png"), scene(QColor(200, 110, 60), "Dawn"));
        shot(QStringLiteral("Ember Vale- Dusk-Dawn 2025-03-05 09.12.45.png"), scene(QColor(120, 70, 160), "Night"));
        shot(QStringLiteral("Harbor Lights 2025-03-04 12.00.00.png"), scene(QColor(40, 150, 150), "Harbor"));
        // Reloads so the store lists the new files before any test reads them.
        reloadAndWait();
    }
    // The first three entries; newest-first order puts all three Ember Vale shots ahead of Harbor
    // Lights.
    QList<Screenshot> emberShots() const { return store.all().mid(0, 3); }

    // Shows the widget, lets background decodes finish and queued events run, then saves a checked
    // render under the given name.
    void save(QWidget& widget, const QString& name) {
        widget.show();
        ASSERT_TRUE(Background::waitUntilIdle());
        QApplication::processEvents();
        EXPECT_TRUE(saveChecked(widget, name)) << name.toStdString();
    }

    // Returns whether the widget accepted the key press, which is how tests tell that an arrow was
    // handled even when nothing moved.
    static bool send(QWidget* widget, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        return press.isAccepted();
    }

    FakeFileReveal reveal;
    ScopedService<FileReveal> revealGuard{reveal};
    ArtworkStore artwork;
    // The title's colon and slash are spelled as hyphens in the shot file names, yet grouping
    // still matches those files to this game.
    const GameEntry ember = game(QStringLiteral("Ember Vale: Dusk/Dawn"));
};

// The group with a game shows a CoverArt; the one without shows its newest shot as a thumb capped
// at 200 pixels and not fitted. Counts use the localized singular and plural texts.
TEST_F(ShotViewsTest, ChipsShowTheCoverOrTheNewestShotAndTheirCount) {
    fixture();
    artwork.storeCover(coverImage(QColor(200, 90, 40)), ember.id);
    // One group for the known game and one for the title with no game, in that order.
    const QList<ScreenshotGroup> groups = store.groups({ember});
    ASSERT_EQ(groups.size(), 2);

    int clicks = 0;
    ShotGroupChip withGame(
        groups[0], false, [&] { ++clicks; }, store, artwork);
    ShotGroupChip withoutGame(groups[1], false, {}, store, artwork);
    EXPECT_TRUE(qobject_cast<CoverArt*>(withGame.picture()));
    auto* thumb = qobject_cast<ShotThumb*>(withoutGame.picture());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->url(), groups[1].shots.first().url);
    EXPECT_EQ(thumb->maxPixel(), 200);
    EXPECT_FALSE(thumb->fit());
    EXPECT_EQ(withGame.countText(), format(localized(QStringLiteral("%ld screenshots")), 3));
    EXPECT_EQ(withoutGame.countText(), localized(QStringLiteral("1 screenshot")));
    EXPECT_EQ(withGame.accessibleName(), QStringLiteral("Ember Vale: Dusk/Dawn"));
    // A chip is 64 pixels tall, which sets the row height in lists of chips.
    EXPECT_EQ(withGame.sizeHint().height(), 64);
    // click calls the callback passed at construction, once per click.
    withGame.click();
    EXPECT_EQ(clicks, 1);
}

// Renders three rows of chips (resting, selected, hovered) and then compares their brightness.
TEST_F(ShotViewsTest, ChipsRender) {
    fixture();
    artwork.storeCover(coverImage(QColor(200, 90, 40)), ember.id);
    const QList<ScreenshotGroup> groups = store.groups({ember});

    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette background = sheet.palette();
    background.setColor(QPalette::Window, Palette::nearBlack());
    sheet.setPalette(background);
    auto* rows = new QVBoxLayout(&sheet);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setSpacing(16);
    auto row = [&](bool selected, bool hovered) {
        auto* line = new QHBoxLayout();
        line->setSpacing(10);
        for (const ScreenshotGroup& group : groups) {
            auto* chip = new ShotGroupChip(group, selected, {}, store, artwork, &sheet);
            if (hovered) {
                // A synthetic enter event gives the hover look without moving a real pointer.
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QApplication::sendEvent(chip, &enter);
            }
            line->addWidget(chip);
        }
        line->addStretch(1);
        rows->addLayout(line);
    };
    row(false, false);
    row(true, false);
    row(false, true);
    sheet.resize(560, 280);
    // The sheet keeps the focus, so the renders show the three looks without a focus ring.
    sheet.setFocusPolicy(Qt::StrongFocus);
    sheet.setFocus();
    save(sheet, QStringLiteral("shot-chips.png"));

    // The selected chip is white; a hovered one is brighter than a resting one.
    const QImage image = sheet.grab().toImage();
    auto fillAt = [&](int rowIndex) {
        // Each row holds two chips, so index rowIndex * 2 + 1 is the second chip of that row,
        // sampled 8 pixels in from its right edge at mid-height.
        auto* chip = sheet.findChildren<ShotGroupChip*>().at(rowIndex * 2 + 1);
        const QPoint inChip = chip->mapTo(&sheet, QPoint(chip->width() - 8, chip->height() / 2));
        return image.pixelColor(inChip).lightnessF();
    };
    // Row 1 is the selected row; row 2, the hovered one, is compared with row 0 at rest.
    EXPECT_GT(fillAt(1), 0.95);
    EXPECT_GT(fillAt(2), fillAt(0));
}

// A 400×100 shot capped at 200 becomes 200×50, and a 100×400 one becomes 50×200; between setUrl
// and the next decode, the old picture stays on screen.
TEST_F(ShotViewsTest, AThumbKeepsItsPictureUntilTheNextOneArrives) {
    const QString wide = shot(QStringLiteral("Wide 2025-03-07 21.04.09.png"), png(400, 100));
    const QString tall = shot(QStringLiteral("Tall 2025-03-07 21.04.09.png"), png(100, 400));
    ShotThumb thumb(QUrl::fromLocalFile(wide), 200, true, store.thumbnails());
    // Nothing is decoded before the widget is shown.
    EXPECT_TRUE(thumb.image().isNull());
    thumb.resize(120, 80);
    thumb.show();
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(thumb.image().size(), QSize(200, 50));
    thumb.setUrl(QUrl::fromLocalFile(tall));
    // setUrl alone does not clear the old image.
    EXPECT_EQ(thumb.image().size(), QSize(200, 50));
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_EQ(thumb.image().size(), QSize(50, 200));
}

// A damaged newest screenshot (cut short, random bytes, a progressive JPEG header with nothing after it)
// shows a still mark that says it cannot be shown, and tells assistive tools so; no spinner turns, and
// showing it again decodes nothing: the failure is answered at once from the cache.
TEST_F(ShotViewsTest, APictureThatCannotBeReadShowsAsSuchOnceAndStill) {
    ScopedMotion motion(true);
    const QByteArray whole = png(400, 100);
    const QByteArray progressiveHead =
        QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffc2001108fffeffee03012200021101031101");
    QByteArray noise(4096, Qt::Uninitialized);
    // Repeatable filler: byte i is (i × 7919 + 13) mod 251, so byte 0 is 13 and byte 1 is 151, the
    // same on every run.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    // Half of a valid PNG, the filler bytes and the JPEG header, each under its own file name.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"Cut 2025-03-07 21.04.09.png", whole.left(whole.size() / 2)},
        {"Noise 2025-03-07 21.04.10.png", noise},
        {"Progressive 2025-03-07 21.04.11.jpg", progressiveHead},
    };
    for (const auto& c : cases) {
        const QString path = shot(QString::fromLatin1(c.name), c.bytes);
        ShotThumb thumb(QUrl::fromLocalFile(path), 200, false, store.thumbnails());
        thumb.resize(200, 120);
        thumb.show();
        ASSERT_TRUE(Background::waitUntilIdle());
        QApplication::processEvents();
        EXPECT_TRUE(thumb.image().isNull()) << c.name;
        EXPECT_TRUE(thumb.unreadable()) << c.name;
        EXPECT_FALSE(thumb.spinning()) << c.name;
        EXPECT_EQ(thumb.accessibleDescription(), ShotThumb::unreadableText()) << c.name;
        // The cache records the failure for this size and path, which the second load below
        // depends on.
        EXPECT_TRUE(store.thumbnails().failed(200, path)) << c.name;

        // The mark: a grey sign at the centre.
        const QImage drawn = thumb.grab().toImage();
        // Searches the 20×20 square around the centre for anything lighter than 0.3, where the
        // mark is drawn.
        double lightest = 0;
        for (int y = drawn.height() / 2 - 10; y < drawn.height() / 2 + 10; ++y)
            for (int x = drawn.width() / 2 - 10; x < drawn.width() / 2 + 10; ++x)
                lightest = std::max(lightest, double(drawn.pixelColor(x, y).lightnessF()));
        EXPECT_GT(lightest, 0.3) << c.name;

        // Shown again: answered before the load returns, with nothing started in the background.
        thumb.hide();
        bool answered = false;
        // For a known failure the callback gets an empty optional and must run before load
        // returns.
        store.thumbnails().load(path, 200, &thumb, [&](std::optional<QImage> image) { answered = !image; });
        EXPECT_TRUE(answered) << c.name;
        // Shown again, the thumb takes the failure from the cache, so it is unreadable at once and
        // no spinner starts.
        thumb.show();
        EXPECT_TRUE(thumb.unreadable()) << c.name;
        EXPECT_FALSE(thumb.spinning()) << c.name;
    }

    // A picture that reads shows no mark.
    ShotThumb fine(QUrl::fromLocalFile(shot(QStringLiteral("Fine 2025-03-07 21.04.12.png"), whole)), 200, false,
                   store.thumbnails());
    // The same PNG bytes, whole this time, decode normally, so the mark comes from the bytes and
    // not from the file name or size.
    fine.show();
    ASSERT_TRUE(Background::waitUntilIdle());
    QApplication::processEvents();
    EXPECT_FALSE(fine.unreadable());
    EXPECT_FALSE(fine.image().isNull());
    EXPECT_TRUE(fine.accessibleDescription().isEmpty());
}

// An index past the end lands on the last shot and one below zero on the first; the date line ends
// with the 1-based position over the count, here 3 / 3.
TEST_F(ShotViewsTest, TheIndexIsLimitedToTheList) {
    fixture();
    ShotViewer beyond({QUuid::createUuid(), emberShots(), 7}, store);
    EXPECT_EQ(beyond.position(), 2);
    EXPECT_EQ(beyond.current()->url, emberShots()[2].url);
    EXPECT_TRUE(beyond.dateLine().endsWith(QStringLiteral(" · 3 / 3")));
    ShotViewer below({QUuid::createUuid(), emberShots(), -4}, store);
    EXPECT_EQ(below.position(), 0);
    // The title comes from the file name, hyphens and all.
    EXPECT_EQ(below.titleText(), QStringLiteral("Ember Vale- Dusk-Dawn"));
}

// Previous is disabled on the first shot and next on the last. Arrow keys are accepted even when
// they cannot move, so they never pass on to parent widgets.
TEST_F(ShotViewsTest, ChevronsAtTheEndsAndArrowsAlwaysHandled) {
    fixture();
    ShotViewer first({QUuid::createUuid(), emberShots(), 0}, store);
    EXPECT_FALSE(first.previousButton()->isEnabled());
    EXPECT_TRUE(first.nextButton()->isEnabled());
    EXPECT_TRUE(send(&first, Qt::Key_Left));
    EXPECT_EQ(first.position(), 0);
    EXPECT_TRUE(send(&first, Qt::Key_Right));
    EXPECT_EQ(first.position(), 1);
    EXPECT_TRUE(first.previousButton()->isEnabled());
    first.nextButton()->click();
    EXPECT_EQ(first.position(), 2);
    EXPECT_FALSE(first.nextButton()->isEnabled());
    EXPECT_TRUE(send(&first, Qt::Key_Right));
    EXPECT_EQ(first.position(), 2);
    // Also while a header button has the focus.
    EXPECT_TRUE(send(first.revealButton(), Qt::Key_Left));
    EXPECT_EQ(first.position(), 1);

    // A list of one shot disables both chevrons.
    ShotViewer only({QUuid::createUuid(), emberShots().mid(0, 1), 0}, store);
    EXPECT_FALSE(only.previousButton()->isEnabled());
    EXPECT_FALSE(only.nextButton()->isEnabled());
}

// The stage is a fitted thumb capped at 2400 pixels; stepping gives the next shot a stage of its
// own, empty until its decode arrives.
TEST_F(ShotViewsTest, EachShotGetsAStageOfItsOwnAtFullSize) {
    fixture();
    ShotViewer viewer({QUuid::createUuid(), emberShots(), 0}, store);
    ShotThumb* stage = viewer.stage();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->maxPixel(), 2400);
    EXPECT_TRUE(stage->fit());
    viewer.step(1);
    EXPECT_NE(viewer.stage(), nullptr);
    EXPECT_EQ(viewer.stage()->url(), emberShots()[1].url);
    EXPECT_TRUE(viewer.stage()->image().isNull()); // the spinner until it is decoded
}

// The reveal button hands the current shot's local path to the fake reveal service.
TEST_F(ShotViewsTest, ShowInFinderRevealsTheCurrentFile) {
    fixture();
    ShotViewer viewer({QUuid::createUuid(), emberShots(), 1}, store);
    EXPECT_EQ(viewer.revealButton()->text(), localized(QStringLiteral("Show in Finder")));
    viewer.revealButton()->click();
    EXPECT_EQ(reveal.revealed, QStringList{emberShots()[1].url.toLocalFile()});
}

// Delete and Backspace each open a window-modal confirmation; rejecting it keeps all four shots.
// Escape and the close button each call the dismiss callback once.
TEST_F(ShotViewsTest, EscapeClosesAndDeleteOrBackspaceAsk) {
    fixture();
    int dismissed = 0;
    ShotViewer viewer({QUuid::createUuid(), emberShots(), 0}, store);
    viewer.setDismiss([&] { ++dismissed; });
    viewer.show();
    for (const int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        EXPECT_TRUE(send(&viewer, key));
        QMessageBox* alert = viewer.deleteConfirmation();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), localized(QStringLiteral("Delete this screenshot?")));
        EXPECT_EQ(alert->informativeText(), deleteShotMessage());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        alert->reject();
        QApplication::processEvents();
    }
    EXPECT_EQ(store.all().size(), 4);
    EXPECT_TRUE(send(&viewer, Qt::Key_Escape));
    EXPECT_EQ(dismissed, 1);
    viewer.closeButton()->click();
    EXPECT_EQ(dismissed, 2);
}

// Confirms the open alert with its "Move to Trash" button.
void confirm(ShotViewer& viewer) {
    QMessageBox* alert = viewer.deleteConfirmation();
    ASSERT_TRUE(alert);
    // Finds the button by its localized text and clicks it.
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == localized(QStringLiteral("Move to Trash"))) button->click();
    // The move to the trash runs in the background; waiting lets its result reach the viewer
    // before the checks.
    ASSERT_TRUE(Background::waitUntilIdle());
}

// One deletion scenario: how many shots the viewer holds, which one is shown, and where the viewer
// should end up.
struct DeleteCase {
    const char* name;
    int count;
    int index;
    int expectPosition; // -1: the viewer closed
    int expectCount;
    int expectShown; // index into the original list
};

TEST_F(ShotViewsTest, DeletingMovesOnOrCloses) {
    fixture();
    // After a delete the viewer shows the shot that followed, or the new last one. Index 2 of 3
    // leaves position 1 showing original shot 1, index 1 of 3 leaves position 1 showing shot 2,
    // index 0 leaves position 0 showing shot 1, and deleting the only shot closes the viewer.
    const DeleteCase cases[] = {
        {"the last of three", 3, 2, 1, 2, 1},
        {"the middle of three", 3, 1, 1, 2, 2},
        {"the first of three", 3, 0, 0, 2, 1},
        {"the only one", 1, 0, -1, 0, 0},
    };
    for (const DeleteCase& c : cases) {
        // Every case starts from the whole fixture again.
        QDir(ScreenshotStore::folder()).removeRecursively();
        QDir().mkpath(ScreenshotStore::folder());
        fixture();
        const QList<Screenshot> shots = emberShots().mid(0, c.count);
        int dismissed = 0;
        ShotViewer viewer({QUuid::createUuid(), shots, c.index}, store);
        viewer.setDismiss([&] { ++dismissed; });
        viewer.askToDelete();
        confirm(viewer);
        EXPECT_FALSE(QFileInfo::exists(shots[c.index].url.toLocalFile())) << c.name;
        if (c.expectPosition < 0) {
            EXPECT_EQ(dismissed, 1) << c.name;
            continue;
        }
        EXPECT_EQ(dismissed, 0) << c.name;
        EXPECT_EQ(viewer.position(), c.expectPosition) << c.name;
        EXPECT_EQ(viewer.list().size(), c.expectCount) << c.name;
        EXPECT_EQ(viewer.current()->url, shots[c.expectShown].url) << c.name;
        // The date line's counter agrees, for example " · 2 / 2" after deleting the middle of
        // three.
        EXPECT_TRUE(
            viewer.dateLine().endsWith(QStringLiteral(" · %1 / %2").arg(c.expectPosition + 1).arg(c.expectCount)))
            << c.name;
    }
}

// The alert remembers the shot it was opened for, so stepping to shot 2 before confirming still
// deletes shot 0. The viewer then stands at index 0, now showing shots[1], rather than staying on
// shots[2].
TEST_F(ShotViewsTest, DeleteWorksOnWhatTheAlertWasOpenedFor) {
    fixture();
    const QList<Screenshot> shots = emberShots();
    ShotViewer viewer({QUuid::createUuid(), shots, 0}, store);
    viewer.askToDelete();
    viewer.step(2); // the user moves on while the alert is open
    confirm(viewer);
    EXPECT_FALSE(QFileInfo::exists(shots[0].url.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(shots[2].url.toLocalFile()));
    EXPECT_EQ(viewer.list().size(), 2);
    EXPECT_EQ(viewer.position(), 0);
    EXPECT_EQ(viewer.current()->url, shots[1].url);
    EXPECT_EQ(store.all().size(), 3);
}

// With the file removed first, the move to the trash fails: the viewer keeps its list and
// position, stays open, and the store still lists four shots.
TEST_F(ShotViewsTest, AFailedDeleteChangesNothing) {
    fixture();
    const QList<Screenshot> shots = emberShots();
    QFile::remove(shots[1].url.toLocalFile()); // gone behind the viewer's back
    int dismissed = 0;
    ShotViewer viewer({QUuid::createUuid(), shots, 1}, store);
    viewer.setDismiss([&] { ++dismissed; });
    viewer.askToDelete();
    confirm(viewer);
    EXPECT_EQ(viewer.position(), 1);
    EXPECT_EQ(viewer.list().size(), 3);
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(store.all().size(), 4);
}

TEST_F(ShotViewsTest, ViewerRenders) {
    fixture();
    const QList<Screenshot> shots = emberShots();
    // Renders the first and middle Ember Vale shots and the one shot of a title without a game;
    // each stage must have its picture decoded by the time the render is saved.
    const std::pair<const char*, ShotViewerRequest> renders[] = {
        {"shot-viewer-first.png", {QUuid::createUuid(), shots, 0}},
        {"shot-viewer-middle.png", {QUuid::createUuid(), shots, 1}},
        {"shot-viewer-only.png", {QUuid::createUuid(), store.all().mid(3, 1), 0}},
    };
    for (const auto& [name, request] : renders) {
        ShotViewer viewer(request, store);
        save(viewer, QString::fromLatin1(name));
        ASSERT_TRUE(viewer.stage());
        EXPECT_FALSE(viewer.stage()->image().isNull()) << name;
    }
}

} // namespace
} // namespace quelm::test
