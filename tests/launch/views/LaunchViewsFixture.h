#pragma once

// The launch sheets over a library wired to the fake launcher, with a controller, an artwork store
// without network, virtual time and motion off; renders go to test::outputDir().

#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/PlayingFixture.h"
#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "platform/Http.h"
#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeAppActivation.h"
#include "support/fakes/FakeControllers.h"
#include "support/fakes/FakeHttp.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace quelm::test {

class LaunchViewsTest : public PlayingTest {
protected:
    LaunchViewsTest() {
        padID = pads.plugIn(FakeControllerService::xboxPad());
        controller.onEvent = [this](PadEvent e) { reachedScreen.append(e); };
    }

public:
    // A press and release of a pad button, through the controller's routing.
    void tap(PadElement element) {
        pads.tap(padID, element);
        QApplication::processEvents();
    }
    ~LaunchViewsTest() override {
        host.reset();
        Background::waitUntilIdle();
        setCurrentLanguage(AppLanguage::english);
    }

    // A game of `console` with a file, stored in the library, with a cover of its own when asked.
    GameEntry addGame(const QString& title, const QString& consoleID, bool withCover = true) {
        GameEntry g = game(title, consoleID, QStringLiteral("Games/") + title + QStringLiteral(".iso"));
        if (withCover) writeCover(g);
        QList<GameEntry> games = store ? store->games() : QList<GameEntry>();
        games.append(g);
        if (!store)
            makeStore(games);
        else
            store->setGames(games);
        return g;
    }

    // A painted cover in the user's covers folder.
    static void writeCover(const GameEntry& g) {
        QImage image(300, 400, QImage::Format_ARGB32);
        QPainter p(&image);
        QLinearGradient gradient(0, 0, 300, 400);
        gradient.setColorAt(0, QColor(200, 60, 40));
        gradient.setColorAt(1, QColor(40, 20, 90));
        p.fillRect(image.rect(), gradient);
        p.setPen(Qt::white);
        p.setFont(Fonts::rounded(34, QFont::Black));
        p.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, g.title.toString());
        p.end();
        const QString path = ArtworkStore::userCoverPath(g.id);
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path);
    }

    // A window-sized host on the window's background.
    QWidget* makeHost(const QSize& size, const QColor& background = Palette::nearBlack()) {
        host = std::make_unique<QWidget>();
        host->resize(size);
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::WindowText, Palette::nearWhite());
        host->setPalette(pal);
        return host.get();
    }

    // Puts `overlay` into a window-sized host over a plain desktop, shows it and lets covers arrive.
    template <typename View>
    View* show(View* overlay, const QSize& size = {1000, 700}) {
        makeHost(size);
        overlay->setParent(host.get());
        overlay->setGeometry(QRect(QPoint(0, 0), size));
        host->show();
        settle();
        return overlay;
    }

    void resize(const QSize& size) {
        host->resize(size);
        for (QObject* child : host->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->inherits("quelm::Underlay"))
                w->setGeometry(host->rect());
        settle();
    }

    void settle() {
        for (int i = 0; i < 4; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void save(const QString& name) {
        settle();
        EXPECT_TRUE(saveChecked(*host, name)) << name.toStdString();
    }

    void press(QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        lastKeyAccepted = event.isAccepted();
    }

    FakeControllerService pads;
    FakeAppActivation activation;
    ControllerInput controller{pads, activation};
    FakeHttp http;
    ScopedService<Http> httpInPlace{http};
    ArtworkStore artwork;
    std::unique_ptr<QWidget> host;
    bool lastKeyAccepted = false;
    int padID = 0;
    QList<PadEvent> reachedScreen;
};

} // namespace quelm::test
