#include "ui/views/ConsoleArtwork.h"
#include "ui/views/DropZone.h"
#include "ui/views/FilePicker.h"
#include "ui/views/GuideShortcutChip.h"

#include "app/BigPictureSwitch.h"
#include "app/views/MainWindow.h"
#include "library/Console.h"
#include "media/ArtworkStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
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

QImage renderOnDark(QWidget& widget, int margin = 16) {
    QImage image(widget.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::nearBlack());
    QPainter p(&image);
    widget.render(&p, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return image;
}

std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

class DropZoneViewTest : public test::HomeTest {
protected:
    DropZoneViewTest() {
        Motion::setEnabled(false);
        applyDarkScheme();
    }
    ~DropZoneViewTest() override {
        setPathPickerForTesting({});
        Motion::setEnabled(true);
    }
    std::unique_ptr<DropZone> zone(bool filled, bool folders, QStringList allowed) {
        auto* content = new QLabel(QStringLiteral("Drop a .nsp or .xci file, or the game's folder."));
        content->setWordWrap(true);
        QPalette pal = content->palette();
        pal.setColor(QPalette::WindowText, Palette::grey());
        content->setPalette(pal);
        auto z = std::make_unique<DropZone>(QStringLiteral("Switch game"), QStringLiteral("gamecontroller.fill"), filled, folders,
                                            allowed, [this](const QString& p) { picked << p; }, content);
        z->resize(420, 170);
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
    auto data = filesData({file});
    EXPECT_TRUE(enter(*z, data.get()));
    EXPECT_TRUE(z->targeted());
    const QImage targeted = renderOnDark(*z);
    EXPECT_TRUE(targeted.save(test::outputDir() + QStringLiteral("/dropzone-targeted.png")));
    // The fill turns blue-tinted.
    const QColor middle = targeted.pixelColor(16 + 300, 16 + 60);
    EXPECT_GT(middle.blueF(), middle.redF() + 0.05);

    QDragLeaveEvent leave;
    QApplication::sendEvent(z.get(), &leave);
    EXPECT_FALSE(z->targeted());

    z->setFilled(true);
    EXPECT_EQ(z->button()->text(), QStringLiteral("Change…"));
    EXPECT_TRUE(renderOnDark(*z).save(test::outputDir() + QStringLiteral("/dropzone-filled.png")));
}

TEST_F(DropZoneViewTest, DroppedFilesAndFoldersReachTheHandlerAndOtherDragsAreRefused) {
    auto z = zone(false, false, {QStringLiteral("nsp")});
    const QString iso = test::writeFile(home(QStringLiteral("one.iso")), "x");
    const QString other = test::writeFile(home(QStringLiteral("two.nsp")), "x");
    auto files = filesData({iso, other});
    EXPECT_TRUE(drop(*z, files.get()));
    EXPECT_FALSE(z->targeted());
    test::waitUntil([&] { return !picked.isEmpty(); });
    EXPECT_EQ(picked, QStringList{iso}); // the first only, whatever its extension

    picked.clear();
    QDir().mkpath(home(QStringLiteral("A Folder")));
    auto folder = filesData({home(QStringLiteral("A Folder"))});
    EXPECT_TRUE(drop(*z, folder.get())); // a folder even though folders cannot be chosen
    test::waitUntil([&] { return !picked.isEmpty(); });
    EXPECT_EQ(picked, QStringList{home(QStringLiteral("A Folder"))});

    picked.clear();
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(enter(*z, &text));
    EXPECT_FALSE(z->targeted());
    EXPECT_FALSE(drop(*z, &text));
    test::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(DropZoneViewTest, TheButtonChoosesThroughThePanelWithTheExtensionRule) {
    auto z = zone(false, false, {QStringLiteral("nsp")});
    std::optional<QString> answer = QStringLiteral("/g/Game.NSP");
    QList<PickRequest> requests;
    setPathPickerForTesting([&](const PickRequest& r) {
        requests << r;
        return answer;
    });
    z->button()->click();
    EXPECT_EQ(picked, QStringList{QStringLiteral("/g/Game.NSP")});
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].message, QStringLiteral("Switch game"));
    EXPECT_FALSE(requests[0].chooseFolders);

    answer = QStringLiteral("/g/game.iso"); // refused silently
    z->button()->click();
    answer = std::nullopt; // cancelled
    z->button()->click();
    EXPECT_EQ(picked.size(), 1);

    auto folders = zone(false, true, {QStringLiteral("nsp")});
    answer = QStringLiteral("/g/game.iso");
    folders->button()->click();
    EXPECT_EQ(picked.last(), QStringLiteral("/g/game.iso"));
}

TEST(GuideShortcutChipView, CompactAndFullChipsAndThePopover) {
    Motion::setEnabled(false);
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
    EXPECT_LT(compact->width(), full->width());
    EXPECT_EQ(full->toolTip(), QStringLiteral("During a game: hold View and press Menu"));
    EXPECT_TRUE(renderOnDark(panel).save(test::outputDir() + QStringLiteral("/guide-chip.png")));

    // Pressing twice opens and closes.
    full->click();
    EXPECT_TRUE(full->isOpen());
    ASSERT_TRUE(full->popover());
    EXPECT_EQ(full->popover()->width(), 380);
    QApplication::processEvents();
    EXPECT_TRUE(full->popover()->grab().save(test::outputDir() + QStringLiteral("/guide-chip-popover.png")));
    full->click();
    EXPECT_FALSE(full->isOpen());
    QApplication::processEvents();
    EXPECT_FALSE(full->popover());

    // Dismissing the popover some other way, then pressing again, opens it again.
    full->click();
    full->popover()->close();
    QApplication::processEvents();
    EXPECT_FALSE(full->isOpen());
    full->click();
    EXPECT_TRUE(full->isOpen());

    // A switch to Big Picture closes it first.
    NotificationCenter::defaultCenter().post(closeWindowMenusName());
    EXPECT_FALSE(full->isOpen());
    Motion::setEnabled(true);
}

class ConsoleArtworkViewTest : public test::HomeTest {
protected:
    ConsoleArtworkViewTest() {
        Motion::setEnabled(false);
        applyDarkScheme();
    }
    ~ConsoleArtworkViewTest() override {
        setPathPickerForTesting({});
        Motion::setEnabled(true);
    }
    ArtworkStore artwork;
};

TEST_F(ConsoleArtworkViewTest, TilesWithTheDrawnBadgeAndAChosenLogo) {
    // No download: the logo service answers from a host that does not exist.
    UserDefaults::standard().set(QString::fromLatin1(ArtworkStore::kRawHostKey), QStringLiteral("http://127.0.0.1:9"));
    UserDefaults::standard().set(QString::fromLatin1(ArtworkStore::kAPIHostKey), QStringLiteral("http://127.0.0.1:9"));
    QWidget panel;
    auto* row = new QHBoxLayout(&panel);
    const Console gba = *Console::find(u"gba");
    const Console ps2 = *Console::find(u"ps2");
    Console longName = *Console::find(u"gc");
    longName.shortName = QStringLiteral("GAMECUBE DELUXE EDITION");
    auto* handheld = new ConsoleArtwork(gba, 18, &artwork, &panel);
    auto* home = new ConsoleArtwork(ps2, 18, &artwork, &panel);
    auto* square = new ConsoleArtwork(longName, 0, &artwork, &panel);
    for (ConsoleArtwork* tile : {handheld, home, square}) {
        tile->setFixedSize(150, 150);
        row->addWidget(tile);
    }
    panel.show();
    EXPECT_TRUE(artwork.hasTriedLogo(QStringLiteral("gba"))); // loaded when shown
    EXPECT_TRUE(artwork.hasTriedLogo(QStringLiteral("ps2")));
    EXPECT_GT(ConsoleLogo::nameSize(longName, 1, 126), 12.99);
    EXPECT_LT(ConsoleLogo::nameSize(longName, 1, 126), 26);
    EXPECT_DOUBLE_EQ(ConsoleLogo::nameSize(ps2, 1, 126), 26);

    // The menu offers a reset only once there is a logo of the user's own.
    std::unique_ptr<QMenu> menu(home->logoMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Choose a logo…"));
    QImage logo(64, 40, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setBrush(Qt::white);
        p.drawEllipse(4, 4, 56, 32);
    }
    const QString file = QDir(this->home.path()).filePath(QStringLiteral("ps2logo.png"));
    ASSERT_TRUE(logo.save(file));
    setPathPickerForTesting([&](const PickRequest& r) {
        EXPECT_TRUE(r.imagesOnly);
        return std::optional<QString>(file);
    });
    menu->actions()[0]->trigger();
    EXPECT_TRUE(artwork.hasCustomLogo(ps2));
    EXPECT_TRUE(artwork.consoleImages().contains(QStringLiteral("ps2")));
    menu.reset(home->logoMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Reset logo"));
    QApplication::processEvents();
    EXPECT_TRUE(renderOnDark(panel).save(test::outputDir() + QStringLiteral("/console-artwork.png")));
    menu->actions()[1]->trigger();
    EXPECT_FALSE(artwork.hasCustomLogo(ps2));

    // Another console on the same tile starts a load for it.
    EXPECT_FALSE(artwork.hasTriedLogo(QStringLiteral("ps1")));
    home->setConsole(*Console::find(u"ps1"));
    EXPECT_TRUE(artwork.hasTriedLogo(QStringLiteral("ps1")));
}

TEST_F(ConsoleArtworkViewTest, ADroppedPictureBecomesTheLogoAndATextFileChangesNothing) {
    UserDefaults::standard().set(QString::fromLatin1(ArtworkStore::kRawHostKey), QStringLiteral("http://127.0.0.1:9"));
    const Console gc = *Console::find(u"gc");
    ConsoleArtwork tile(gc, 12, &artwork);
    tile.resize(120, 120);
    const QString text = test::writeFile(home(QStringLiteral("notes.txt")), "hello");
    auto textData = filesData({text});
    QDragEnterEvent enterText(QPoint(10, 10), Qt::CopyAction, textData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &enterText);
    EXPECT_TRUE(enterText.isAccepted());
    QDropEvent dropText(QPointF(10, 10), Qt::CopyAction, textData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &dropText);
    EXPECT_TRUE(dropText.isAccepted());
    test::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(artwork.hasCustomLogo(gc));

    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString first = home(QStringLiteral("first.png"));
    const QString second = home(QStringLiteral("second.png"));
    ASSERT_TRUE(picture.save(first));
    ASSERT_TRUE(picture.save(second));
    auto pictures = filesData({first, second});
    QDragEnterEvent enterPictures(QPoint(10, 10), Qt::CopyAction, pictures.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &enterPictures);
    QDropEvent dropPictures(QPointF(10, 10), Qt::CopyAction, pictures.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &dropPictures);
    EXPECT_TRUE(test::waitUntil([&] { return artwork.hasCustomLogo(gc); }));
}

} // namespace
