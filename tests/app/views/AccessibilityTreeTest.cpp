// What a screen reader finds in every screen of the window, walked in process through QAccessible:
// every control named in plain words, every button, tab and menu item pressable, every list and grid
// item openable, popovers and menus in the tree, and what lies under a sheet not showing.

#include "app/views/RootView.h"

#include "bigpicture/BigPictureSwitch.h"
#include "bigpicture/views/BigPictureView.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "settings/DonationNudge.h"
#include "support/AccessibleTree.h"
#include "support/ScopedService.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeAppWindows.h"
#include "support/fakes/FakeCommandRunner.h"
#include "support/fakes/FakeHttp.h"
#include "support/fakes/ManualScheduler.h"
#include "switchbuild/BuildStore.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace quelm;
using test::accessibilityProblems;

namespace {

class AccessibilityTreeTest : public test::HomeTest {
protected:
    FakeCommandRunner shells;
    test::ScopedService<CommandRunner> shellsInPlace{shells};
    FakeHttp http;
    test::ScopedService<Http> httpInPlace{http};
    FakeHttpClient httpClient;
    test::ScopedService<HttpClient> httpClientInPlace{httpClient};

    AccessibilityTreeTest() {
        Motion::setEnabled(false);
        bigPictureSwitchState() = {};
        for (const char* key : {"skipLogoIntro", "skipXboxBanner", "onboardingDone", "hideSetupReminder"})
            UserDefaults::standard().set(QString::fromLatin1(key), true);
        store = std::make_unique<BuildStore>();
        LibraryStore::Environment env;
        env.applicationFolders = {home(QStringLiteral("NoApplications"))};
        QDir().mkpath(env.applicationFolders.first());
        library = std::make_unique<LibraryStore>(env);
        test::waitUntil([&] { return library->pendingTasks() == 0 && !library->scanning(); });
        for (const auto& [title, console] : {std::pair{"Okami", "ps2"}, {"Metroid Prime", "gc"}, {"Wipeout", "psx"}})
            library->add(QString::fromLatin1(title), QString::fromLatin1(console),
                         test::writeFile(home(QStringLiteral("Games/%1.iso").arg(QString::fromLatin1(title))), "g"));
        appState = std::make_unique<AppState>();
        artwork = std::make_unique<ArtworkStore>();
        controller = std::make_unique<ControllerInput>();
    }
    ~AccessibilityTreeTest() override {
        root.reset();
        bigPictureSwitchState() = {};
        BigPictureModel::lastSection() = BPSection::games;
        BigPictureModel::lastSettingsIndex() = 0;
        setCurrentLanguage(AppLanguage::english);
        Motion::setEnabled(true);
    }

    RootView& show(const QSize& size = {1280, 800}) {
        root = std::make_unique<RootView>();
        root->attach(RootStores{.appState = appState.get(),
                                .library = library.get(),
                                .store = store.get(),
                                .controller = controller.get(),
                                .artwork = artwork.get(),
                                .guide = &guide,
                                .nudge = &nudge});
        root->resize(size);
        root->show();
        settle();
        return *root;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The problems of everything showing in the window and its open popups.
    QStringList problems() {
        settle();
        QStringList out = accessibilityProblems(root.get());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != root.get() && top->isVisible()) out << accessibilityProblems(top);
        out.removeDuplicates();
        return out;
    }

    ScopedManualScheduler clock;
    FakeAppWindows windows;
    test::ScopedService<AppWindows> windowsInPlace{windows};
    GuideOverlay guide;
    DonationNudge nudge;
    std::unique_ptr<BuildStore> store;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ArtworkStore> artwork;
    std::unique_ptr<ControllerInput> controller;
    std::unique_ptr<RootView> root;
};

std::string lines(const QStringList& problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

} // namespace

TEST_F(AccessibilityTreeTest, EveryDesktopTabReadsAndPresses) {
    show();
    for (AppTab tab : allAppTabs()) {
        appState->setTab(tab);
        EXPECT_EQ(lines(problems()), "") << rawValue(tab).toStdString();
    }
    appState->setTab(AppTab::games);
    appState->setDetailGame(library->games().first().id);
    EXPECT_EQ(lines(problems()), "") << "game page";
}

TEST_F(AccessibilityTreeTest, EverySettingsPageReadsAndPresses) {
    show();
    for (SettingsSection section : allSettingsSections()) {
        appState->setSettings(section);
        EXPECT_EQ(lines(problems()), "") << "settings " << rawValue(section).toStdString();
    }
}

TEST_F(AccessibilityTreeTest, EveryBigPictureSectionReadsAndPresses) {
    RootView& view = show();
    setBigPicture(*appState, true);
    settle();
    auto* bigPicture = qobject_cast<BigPictureView*>(view.mainView());
    ASSERT_TRUE(bigPicture);
    for (BPSection section : kAllSections) {
        bigPicture->model().selectSection(section);
        EXPECT_EQ(lines(problems()), "") << "Big Picture " << sectionName(section).toStdString();
    }
}
