// A user's road through the window root: lands on Home, plays from the carousel, opens a shelf game's
// settings, postpones the update on offer, then deletes a screenshot from the Profile tab.

#include "app/QuelmUpdater.h"
#include "app/views/RootView.h"
#include "desktop/views/HeroCarousel.h"
#include "desktop/views/HomeShelf.h"
#include "desktop/views/HomeView.h"
#include "desktop/views/ProfileView.h"
#include "desktop/views/UpdateCard.h"
#include "emulators/views/GameSettingsView.h"
#include "feedback/views/GettingStartedCard.h"
#include "library/BigPictureSwitch.h"
#include "media/ScreenshotStore.h"
#include "media/views/ProfileHeader.h"
#include "platform/UserDefaults.h"
#include "support/NamedChild.h"
#include "support/RootViewFixture.h"
#include "support/TestSupport.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// An update framework that only records; the test plays its callbacks.
class QuietFramework final : public SelfUpdater {
public:
    std::optional<QString> start() override { return std::nullopt; }
    bool canCheckForUpdates() const override { return true; }
    void checkForUpdates() override {}
    std::optional<Date> lastUpdateCheckDate() const override { return std::nullopt; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
};

class HomeProfileJourneyTest : public test::RootViewFixture {
protected:
    HomeProfileJourneyTest()
        : oldDataHome_(qgetenv("XDG_DATA_HOME")) {
        QDir().mkpath(home(QStringLiteral(".local/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
        UserDefaults::standard().set(QString::fromLatin1(GettingStartedCard::kHideKey), true);
        makeStores();
        updater = std::make_unique<QuelmUpdater>(
            [](UpdateUserDriver&, UpdateFeedDelegate&) { return std::make_unique<QuietFramework>(); });
        updater->start();
        screenshots = &shots;
    }
    ~HomeProfileJourneyTest() override {
        root.reset();
        settle();
        if (oldDataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome_);
    }

    // Lets background work hand back and the root redraw (more rounds than the fixture's own).
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    ScreenshotStore shots;
    QStringList answers;

private:
    QByteArray oldDataHome_;
};

} // namespace

TEST_F(HomeProfileJourneyTest, LandPlayOpenSettingsPostponeTheUpdateAndDeleteAScreenshot) {
    // A library of an unknown console's game (its launch says so) and two played games.
    for (const auto& [title, console] : {std::pair{"Ico", "ps2"}, {"Metroid Prime", "gc"}, {"Mystery", "zx81"}}) {
        const QString path = home(QStringLiteral("Games/%1.iso").arg(QString::fromLatin1(title)));
        test::writeFile(path, "x");
        GameEntry g = library->add(QString::fromLatin1(title), QString::fromLatin1(console), path);
        g.lastPlayed = quelm::now().addingSeconds(QLatin1String(console) == QLatin1String("zx81") ? -60 : -7200);
        library->setGame(*library->index(g.id), g);
    }
    QDir().mkpath(ScreenshotStore::folder());
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString shotPath = ScreenshotStore::folder() + QLatin1Char('/') +
                             screenshotFileName(QStringLiteral("Ico"), quelm::now().toDateTime().toLocalTime());
    ASSERT_TRUE(picture.save(shotPath, "PNG"));
    // An update is on offer.
    updater->driver().showUpdateFound(
        UpdateItem{QStringLiteral("2.0"), QStringLiteral("200"), QStringLiteral("<ul><li>Faster</li></ul>"), 1000},
        UpdateState{false}, [this](UpdateChoice c) {
            answers << (c == UpdateChoice::dismiss ? QStringLiteral("dismiss") : QStringLiteral("other"));
        });

    show({1600, 1000});
    settle();

    // Lands on Home.
    auto* home = qobject_cast<HomeView*>(root->tabScreen());
    ASSERT_TRUE(home);
    // Plays from the carousel: the game played last comes first.
    ASSERT_TRUE(home->carousel() && home->carousel()->slide());
    EXPECT_EQ(home->carousel()->slide()->game().title, QStringLiteral("Mystery"));
    home->carousel()->slide()->playButton()->click();
    EXPECT_EQ(library->lastError(), QStringLiteral("Unknown console."));
    // Opens a shelf game's settings.
    ASSERT_FALSE(home->shelves().isEmpty());
    const GameEntry shelfGame = *home->shelves().first()->row()->shelf().game(1);
    home->openSettings(shelfGame);
    settle();
    ASSERT_TRUE(home->settingsSheet());
    EXPECT_TRUE(home->settingsSheet()->findChild<GameSettingsView*>());
    home->settingsSheet()->closeSheet();
    settle();
    EXPECT_FALSE(home->settingsFor());
    // Postpones the update.
    UpdateCard* card = &test::namedChild<UpdateCard>(*home, QStringLiteral("UpdateCard"));
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->model().title(), QStringLiteral("Quelm 2.0 is available"));
    card->laterButton()->click();
    settle();
    EXPECT_EQ(answers, QStringList{QStringLiteral("dismiss")});
    EXPECT_FALSE(updater->release());
    EXPECT_FALSE(card->isVisible());

    // Deletes a screenshot from the Profile tab.
    appState->setTab(AppTab::profile);
    settle();
    auto* profile = qobject_cast<ProfileView*>(root->tabScreen());
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->groups().size(), 1);
    EXPECT_EQ(profile->groups().first().game->title, QStringLiteral("Ico"));
    profile->askToDelete(profile->groups().first().shots.first());
    ASSERT_TRUE(profile->deleteConfirmation());
    profile->confirmDelete();
    settle();
    EXPECT_FALSE(QFileInfo::exists(shotPath));
    EXPECT_TRUE(profile->groups().isEmpty());
    EXPECT_TRUE(profile->emptyNotice()->isVisible());
}
