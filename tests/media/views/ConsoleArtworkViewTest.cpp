/*
 * Widget tests for ConsoleArtwork, the tile that shows a console's logo or a drawn badge. One test
 * sets three tiles in a row, checks that showing them starts logo lookups and that a long short
 * name gets smaller type, then walks the logo menu through choosing a picture through the open
 * panel and resetting it. The other drops a text file and then pictures on a tile. The fixture
 * applies the dark scheme, owns one ArtworkStore that the tiles share, and puts FakeOpenPanel in
 * place of the real panel for as long as it lives.
 */
#include "media/views/ConsoleArtwork.h"

#include "app/views/MainWindow.h"
#include "library/Console.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeOpenPanel.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

using test::filesDrag;
using test::renderOnDark;

class ConsoleArtworkViewTest : public test::HomeTest {
protected:
    ConsoleArtworkViewTest() { applyDarkScheme(); }
    ArtworkStore artwork;
    FakeOpenPanel openPanel;
    // Installs the fake as the OpenPanel service for the fixture's lifetime, so the menu's choose
    // action asks it instead of showing a dialog.
    test::ScopedService<OpenPanel> openPanelInPlace{openPanel};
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
    // A made-up short name, long enough that it cannot keep the full type size on a 150-pixel
    // tile.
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
    // At width 126 the long name is shrunk below the 26 that the ps2 console's short name keeps,
    // but stays above about 13.
    EXPECT_GT(ConsoleLogo::nameSize(longName, 1, 126), 12.99);
    EXPECT_LT(ConsoleLogo::nameSize(longName, 1, 126), 26);
    EXPECT_DOUBLE_EQ(ConsoleLogo::nameSize(ps2, 1, 126), 26);

    // The menu offers a reset only once there is a logo of the user's own.
    std::unique_ptr<QMenu> menu(home->logoMenu(nullptr));
    // With no logo of the user's own, the menu holds only the choose action.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Choose a logo…"));
    // A white ellipse on a transparent 64×40 picture, saved as PNG, stands in for the chosen logo.
    QImage logo(64, 40, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setBrush(Qt::white);
        p.drawEllipse(4, 4, 56, 32);
    }
    const QString file = QDir(this->home.path()).filePath(QStringLiteral("ps2logo.png"));
    ASSERT_TRUE(logo.save(file));
    // The fake returns this path as the user's choice when the action asks for a file.
    openPanel.answer = file;
    menu->actions()[0]->trigger();
    ASSERT_EQ(openPanel.requests.size(), 1);
    // The panel request must limit choices to image types.
    EXPECT_TRUE(openPanel.requests[0].allowedExtensions.contains(QStringLiteral("png"))) << "images only";
    EXPECT_FALSE(openPanel.requests[0].allowedExtensions.contains(QStringLiteral("txt")));
    // The picture is decoded and stored off the main thread.
    ASSERT_TRUE(test::waitUntil([&] { return artwork.consoleImages().contains(QStringLiteral("ps2")); }));
    EXPECT_TRUE(artwork.hasCustomLogo(ps2));
    EXPECT_TRUE(artwork.consoleImages().contains(QStringLiteral("ps2")));
    // The menu is built fresh each time, so the new one reflects the stored logo and gains Reset
    // as a second action.
    menu.reset(home->logoMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Reset logo"));
    // Lets pending repaints run so the saved render shows the new logo.
    QApplication::processEvents();
    EXPECT_TRUE(renderOnDark(panel).save(test::outputDir() + QStringLiteral("/console-artwork.png")));
    // Reset takes effect at once: hasCustomLogo is false with no waiting.
    menu->actions()[1]->trigger();
    EXPECT_FALSE(artwork.hasCustomLogo(ps2));

    // Another console on the same tile starts a load for it.
    EXPECT_FALSE(artwork.hasTriedLogo(QStringLiteral("ps1")));
    // Changing the console of a tile that is already shown starts a lookup for the new console.
    home->setConsole(*Console::find(u"ps1"));
    EXPECT_TRUE(artwork.hasTriedLogo(QStringLiteral("ps1")));
}

// A dragged text file is accepted at both enter and drop, yet leaves no custom logo once
// background work ends; dropping two pictures does make a logo.
TEST_F(ConsoleArtworkViewTest, ADroppedPictureBecomesTheLogoAndATextFileChangesNothing) {
    UserDefaults::standard().set(QString::fromLatin1(ArtworkStore::kRawHostKey), QStringLiteral("http://127.0.0.1:9"));
    const Console gc = *Console::find(u"gc");
    ConsoleArtwork tile(gc, 12, &artwork);
    tile.resize(120, 120);
    const QString text = test::writeFile(home(QStringLiteral("notes.txt")), "hello");
    auto textData = filesDrag({text});
    QDragEnterEvent enterText(QPoint(10, 10), Qt::CopyAction, textData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &enterText);
    EXPECT_TRUE(enterText.isAccepted());
    QDropEvent dropText(QPointF(10, 10), Qt::CopyAction, textData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &dropText);
    EXPECT_TRUE(dropText.isAccepted());
    // Waits for any background decode the text drop started, so a late result could not set a logo
    // after the check.
    ASSERT_TRUE(Background::waitUntilIdle());
    EXPECT_FALSE(artwork.hasCustomLogo(gc));

    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString first = home(QStringLiteral("first.png"));
    const QString second = home(QStringLiteral("second.png"));
    ASSERT_TRUE(picture.save(first));
    ASSERT_TRUE(picture.save(second));
    // Two pictures in one drag; the test only asks that a logo results.
    auto pictures = filesDrag({first, second});
    QDragEnterEvent enterPictures(QPoint(10, 10), Qt::CopyAction, pictures.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &enterPictures);
    QDropEvent dropPictures(QPointF(10, 10), Qt::CopyAction, pictures.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tile, &dropPictures);
    // The logo is stored off the main thread, so the check polls until it appears.
    EXPECT_TRUE(test::waitUntil([&] { return artwork.hasCustomLogo(gc); }));
}

} // namespace
