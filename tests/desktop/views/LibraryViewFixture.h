#pragma once

#include "library/PlaySessions.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/OpenPanel.h"
#include "support/ScopedService.h"
#include "support/ScreenChecks.h"
#include "support/StoresFixture.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeFileReveal.h"
#include "support/fakes/FakeOpenPanel.h"
#include "ui/Palette.h"
#include "ui/RootStores.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace quelm::test {

// The stores of the Games tab (StoresTest, its library file in the home, no controller) on the Games
// tab, with the panels and the file manager faked too.
class LibraryViewTest : public StoresTest {
protected:
    LibraryViewTest()
        : StoresTest(Network::fake) {
        clock.scheduler.setNow(Date::fromSecondsSinceReference(800000000));
        libraryFile = LibraryFileIn::home;
        withController = false;
        makeStores();
        appState->setTab(AppTab::games);
    }
    ~LibraryViewTest() override { releaseStores(); }

    // The window's dark scheme, as the window root gives it.
    static void useWindowScheme(QWidget& view) {
        QPalette dark = view.palette();
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, Palette::nearBlack());
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, Palette::nearWhite());
        dark.setColor(QPalette::PlaceholderText, Palette::grey());
        view.setPalette(dark);
        view.setAutoFillBackground(true);
    }

    RootStores stores() {
        return RootStores{
            .appState = appState.get(), .library = library.get(), .buildStore = store.get(), .artwork = artwork.get()};
    }

    // A picture standing in for box art: a gradient with a band, `hue` in 0..359.
    static QImage picture(int hue, QSize size = {300, 400}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        QLinearGradient g(0, 0, size.width(), size.height());
        g.setColorAt(0, QColor::fromHsv(hue, 200, 230));
        g.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 220, 90));
        p.fillRect(image.rect(), g);
        p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 8), QColor(255, 255, 255, 120));
        return image;
    }
    // Gives a game its own cover file, as a chosen cover would.
    void giveCover(const GameEntry& game, int hue) {
        QDir().mkpath(QFileInfo(ArtworkStore::userCoverPath(game.id)).absolutePath());
        picture(hue).save(ArtworkStore::userCoverPath(game.id));
    }
    // A native application with an icon file.
    QString appWithIcon(const QString& name) {
        const QString bundle = home(QStringLiteral("Apps/%1.app").arg(name));
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>CFBundleIdentifier</key><string>org.example.%1</string>"
                                 "<key>CFBundleName</key><string>%1</string>"
                                 "<key>CFBundleIconFile</key><string>icon.png</string></dict></plist>\n")
                      .arg(name)
                      .toUtf8());
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        QImage icon(256, 256, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(255, 140, 40));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(16, 16, 224, 224), 50, 50);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(80, 80, 96, 96));
        }
        icon.save(bundle + QStringLiteral("/Contents/Resources/icon.png"));
        return bundle;
    }
    // The twelve games of the renders: covers, an icon cover, a favourite, a running game, a missing
    // file, an unknown console, lists and play times.
    QList<GameEntry> addTwelve() {
        struct Row {
            const char* title;
            const char* console;
            bool file;
        };
        const Row rows[] = {
            {"The Legend of Zelda: Breath of the Wild", "wiiu", true},
            {"Metroid Prime", "gc", true},
            {"Wipeout 2097", "ps1", true},
            {"Golden Sun", "gba", true},
            {"Shadow of the Colossus", "ps2", true},
            {"Crazy Taxi", "dc", true},
            {"Super Mario 64", "n64", true},
            {"Pokémon Emerald", "gba", true},
            {"Bloodborne", "ps4", false}, // its file is gone
            {"Mystery Cartridge", "zx81", true}, // a console the catalogue lacks
            {"Ico", "ps2", true},
            {"Assembly Line", "native", true},
        };
        QList<GameEntry> out;
        int i = 0;
        for (const Row& row : rows) {
            const QString title = QString::fromUtf8(row.title);
            QString path = home(QStringLiteral("Games/%1.rom").arg(i));
            if (QLatin1String(row.console) == QLatin1String("native"))
                path = appWithIcon(QStringLiteral("AssemblyLine"));
            else if (row.file)
                writeFile(path, "x");
            GameEntry game = library->add(title, QString::fromLatin1(row.console), path);
            ++i;
            out.append(game);
        }
        // Covers for five of them, three among the first in title order.
        int hue = 0;
        for (int c : {5, 3, 1, 0, 4}) giveCover(out[c], (hue += 70));
        auto change = [&](int index, auto edit) {
            GameEntry g = out[index];
            edit(g);
            library->setGame(*library->index(g.id), g);
            out[index] = g;
        };
        const Date now = quelm::now();
        change(0, [&](GameEntry& g) {
            g.favorite = true;
            g.playSeconds = 3900;
            g.lastPlayed = now.addingSeconds(-86400);
            g.status = GameStatus::playing;
        });
        change(1, [&](GameEntry& g) {
            g.lastPlayed = now.addingSeconds(-86400 - 3600);
            g.playSeconds = 30;
        });
        change(3, [&](GameEntry& g) {
            g.status = GameStatus::backlog;
            g.favorite = true;
        });
        change(4, [&](GameEntry& g) { g.status = GameStatus::completed; });
        library->save();
        library->sessions().setRunning({out[2].id});
        return out;
    }
    // Lets background work (covers, blurs, file checks) hand back and the views redraw.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Renders `widget` into the output folder and checks it as a user would (texts whole, children inside
    // their parents, no neighbours overlapping).
    static bool save(QWidget& widget, const QString& name) { return saveChecked(widget, name); }

    FakeOpenPanel panel;
    ScopedService<OpenPanel> panelInPlace{panel};
    FakeFileReveal reveal;
    ScopedService<FileReveal> revealInPlace{reveal};
};

} // namespace quelm::test
