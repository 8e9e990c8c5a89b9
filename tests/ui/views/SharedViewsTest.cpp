/*
 * Tests drop zone cards and the guide shortcut chip. The DropZoneViewTest fixture builds a zone
 * from a title, a symbol, whether it is filled, whether folders can be chosen, and the allowed
 * extensions. Every path the zone picks is added to picked, and the fixture sends synthetic
 * drag-enter and drop events to the zone. A drop takes the first file whatever its extension, and
 * any folder, while text drags are refused. The button asks the OpenPanel service, and its answers
 * are held to the extension rule only when folders cannot be chosen. The chip tests cover sizes, a
 * popover that opens and closes with presses, and a notification that closes it.
 */
#include "library/BigPictureSwitch.h"
#include "ui/views/DropZone.h"
#include "ui/views/GuideShortcutChip.h"

#include "app/views/MainWindow.h"
#include "platform/Background.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeOpenPanel.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

using test::filesDrag;
using test::renderOnDark;

class DropZoneViewTest : public test::HomeTest {
protected:
    // The dark scheme is applied before any zone is built, so the renders saved below use it.
    DropZoneViewTest() { applyDarkScheme(); }
    std::unique_ptr<DropZone> zone(bool filled, bool folders, QStringList allowed) {
        auto* content = new QLabel(QStringLiteral("Drop a .nsp or .xci file, or the game's folder."));
        content->setWordWrap(true);
        QPalette pal = content->palette();
        pal.setColor(QPalette::WindowText, Palette::grey());
        content->setPalette(pal);
        // The handler only appends to picked, so the tests check what the zone hands on and how
        // many times.
        auto z = std::make_unique<DropZone>(
            QStringLiteral("Switch game"), QStringLiteral("gamecontroller.fill"), filled, folders, allowed,
            [this](const QString& p) { picked << p; }, content);
        z->resize(420, 170);
        // Shown and events processed, so layout settles the zone's size before the tests measure
        // or render it.
        z->show();
        QApplication::processEvents();
        return z;
    }
    bool enter(DropZone& z, const QMimeData* data) {
        QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&z, &event);
        return event.isAccepted();
    }
    bool drop(DropZone& z, const QMimeData* data) {
        // A drop is preceded by an enter, as in a real drag, so the zone has already decided
        // whether it is targeted.
        enter(z, data);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&z, &event);
        return event.isAccepted();
    }
    QStringList picked;
};

TEST_F(DropZoneViewTest, IdleAndTargetedRenders) {
    auto z = zone(false, true, {QStringLiteral("nsp"), QStringLiteral("xci")});
    EXPECT_GE(z->height(), 150);
    EXPECT_EQ(z->button()->text(), QStringLiteral("Choose…"));
    EXPECT_TRUE(renderOnDark(*z).save(test::outputDir() + QStringLiteral("/dropzone-idle.png")));

    const QString file = test::writeFile(home(QStringLiteral("game.nsp")), "x");
    auto data = filesDrag({file});
    EXPECT_TRUE(enter(*z, data.get()));
    EXPECT_TRUE(z->targeted());
    const QImage targeted = renderOnDark(*z);
    EXPECT_TRUE(targeted.save(test::outputDir() + QStringLiteral("/dropzone-targeted.png")));
    // The fill turns blue-tinted.
    const QColor middle = targeted.pixelColor(16 + 300, 16 + 60);
    // A targeted fill has more blue than red by a clear margin.
    EXPECT_GT(middle.blueF(), middle.redF() + 0.05);

    QDragLeaveEvent leave;
    QApplication::sendEvent(z.get(), &leave);
    EXPECT_FALSE(z->targeted());

    // Setting the zone as filled changes the button's title from Choose… to Change….
    z->setFilled(true);
    EXPECT_EQ(z->button()->text(), QStringLiteral("Change…"));
    EXPECT_TRUE(renderOnDark(*z).save(test::outputDir() + QStringLiteral("/dropzone-filled.png")));
}

TEST_F(DropZoneViewTest, DroppedFilesAndFoldersReachTheHandlerAndOtherDragsAreRefused) {
    auto z = zone(false, false, {QStringLiteral("nsp")});
    const QString iso = test::writeFile(home(QStringLiteral("one.iso")), "x");
    const QString other = test::writeFile(home(QStringLiteral("two.nsp")), "x");
    auto files = filesDrag({iso, other});
    EXPECT_TRUE(drop(*z, files.get()));
    // A finished drop leaves the zone untargeted.
    EXPECT_FALSE(z->targeted());
    // The pick arrives after the drop returns, so the test waits for it instead of checking at
    // once.
    test::waitUntil([&] { return !picked.isEmpty(); });
    EXPECT_EQ(picked, QStringList{iso}); // the first only, whatever its extension

    picked.clear();
    QDir().mkpath(home(QStringLiteral("A Folder")));
    auto folder = filesDrag({home(QStringLiteral("A Folder"))});
    EXPECT_TRUE(drop(*z, folder.get())); // a folder even though folders cannot be chosen
    test::waitUntil([&] { return !picked.isEmpty(); });
    EXPECT_EQ(picked, QStringList{home(QStringLiteral("A Folder"))});

    picked.clear();
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(enter(*z, &text));
    EXPECT_FALSE(z->targeted());
    EXPECT_FALSE(drop(*z, &text));
    // Background work is drained and posted events delivered, so a pick wrongly queued by the
    // refused drop would show up here.
    ASSERT_TRUE(Background::waitUntilIdle());
    QCoreApplication::sendPostedEvents(); // a pick would be queued
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(DropZoneViewTest, TheButtonChoosesThroughThePanelWithTheExtensionRule) {
    FakeOpenPanel panel;
    test::ScopedService<OpenPanel> panelInPlace{panel};
    auto z = zone(false, false, {QStringLiteral("nsp")});
    panel.answer = QStringLiteral("/g/Game.NSP");
    z->button()->click();
    // The upper-case NSP passes the nsp rule, so extensions are matched without regard to case.
    EXPECT_EQ(picked, QStringList{QStringLiteral("/g/Game.NSP")});
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(panel.requests[0].message, QStringLiteral("Switch game"));
    EXPECT_TRUE(panel.requests[0].canChooseFiles);
    EXPECT_FALSE(panel.requests[0].canChooseFolders);

    panel.answer = QStringLiteral("/g/game.iso"); // refused silently
    z->button()->click();
    panel.answer = std::nullopt; // cancelled
    z->button()->click();
    // Of the three clicks, only the first answer was picked.
    EXPECT_EQ(picked.size(), 1);

    auto folders = zone(false, true, {QStringLiteral("nsp")});
    panel.answer = QStringLiteral("/g/game.iso");
    folders->button()->click();
    // With folders allowed, the .iso answer is taken, so the extension rule holds only when
    // folders cannot be chosen.
    EXPECT_EQ(picked.last(), QStringLiteral("/g/game.iso"));
    EXPECT_TRUE(panel.requests.last().canChooseFolders);

    // A panel answered after its card has gone changes nothing.
    panel.deferred = true;
    // deferred makes the panel hold the answer until pending is called.
    z->button()->click();
    // The zone is destroyed while its request is still open.
    z.reset();
    panel.pending(QStringLiteral("/g/Late.nsp"));
    EXPECT_EQ(picked.last(), QStringLiteral("/g/game.iso"));
}

TEST(GuideShortcutChipView, CompactAndFullChipsAndThePopover) {
    applyDarkScheme();
    QWidget panel;
    QPalette pal = panel.palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    panel.setPalette(pal);
    auto* column = new QVBoxLayout(&panel);
    auto* full = new GuideShortcutChip(false, &panel);
    auto* compact = new GuideShortcutChip(true, &panel);
    column->addWidget(full, 0, Qt::AlignLeft);
    column->addWidget(compact, 0, Qt::AlignLeft);
    column->addWidget(new ShareGlyph(22, &panel), 0, Qt::AlignLeft);
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(full->height(), 38);
    EXPECT_EQ(compact->height(), 38);
    // Both chips share a height; the compact one is only narrower.
    EXPECT_LT(compact->width(), full->width());
    EXPECT_EQ(full->toolTip(), QStringLiteral("During a game: hold View and press Menu"));
    EXPECT_TRUE(renderOnDark(panel).save(test::outputDir() + QStringLiteral("/guide-chip.png")));

    // Pressing twice opens and closes.
    full->click();
    EXPECT_TRUE(full->isOpen());
    ASSERT_TRUE(full->popover());
    EXPECT_EQ(full->popover()->width(), 380);
    QApplication::processEvents();
    EXPECT_TRUE(test::saveChecked(*full->popover(), QStringLiteral("guide-chip-popover.png")));
    full->click();
    EXPECT_FALSE(full->isOpen());
    QApplication::processEvents();
    // After the second press and event processing the popover is gone, not just hidden.
    EXPECT_FALSE(full->popover());

    // Dismissing the popover some other way, then pressing again, opens it again.
    full->click();
    // Closing the popover directly has to clear isOpen, so the next press opens it instead of
    // closing it.
    full->popover()->close();
    QApplication::processEvents();
    EXPECT_FALSE(full->isOpen());
    full->click();
    EXPECT_TRUE(full->isOpen());

    // A switch to Big Picture closes it first.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    // Posting the close-menus notification closes an open popover at once.
    EXPECT_FALSE(full->isOpen());
}

} // namespace
