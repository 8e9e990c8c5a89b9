// The Essentials page and its cards, built offscreen over stores of their own; each test writes PNGs
// into the build tree.

#include "desktop/views/EssentialsView.h"
#include "app/views/MainWindow.h"
#include "desktop/views/EmulatorCard.h"
#include "desktop/views/PermissionsCard.h"
#include "desktop/views/QuickAddCard.h"
#include "desktop/views/UpdatesCard.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "feedback/views/ControllersCard.h"
#include "l10n/Localization.h"
#include "media/Images.h"
#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "platform/TerminalLauncher.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"
#include "support/LocalServer.h"
#include "support/NamedChild.h"
#include "support/QuickAddFixture.h"
#include "support/ReleaseRecords.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScopedService.h"
#include "support/ViewSupport.h"
#include "support/fakes/FakeBrowser.h"
#include "support/fakes/FakeOpenPanel.h"
#include "support/fakes/FakePrivacyAccess.h"
#include "support/fakes/FakeTerminalLauncher.h"
#include "switchbuild/views/DepsBanner.h"
#include "switchbuild/views/NoToolChainCard.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace quelm {
namespace {

const QSet<QString> kAll{"openemu", "retroarch", "mgba", "duckstation", "pcsx2",  "rpcs3",   "shadps4",
                         "ppsspp",  "dolphin",   "cemu", "melonds",     "azahar", "flycast", "xemu"};

class EssentialsViewTest : public test::QuickAddFixture {
protected:
    EssentialsViewTest() {
        applyDarkScheme();
        UserDefaults::standard().set(QStringLiteral("githubAPIHost"), closed.base());
    }
    ~EssentialsViewTest() override { widgets.clear(); }

    RootStores stores() {
        RootStores s;
        s.appState = appState.get();
        s.library = library.get();
        s.buildStore = &buildStore();
        s.updates = &kept;
        return s;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            Background::waitUntilIdle();
            QApplication::processEvents();
        }
    }
    template <typename W>
    W& keep(W* w) {
        widgets.emplace_back(w);
        return *w;
    }
    // The widget at `width`, as tall as its content wants, on the window's background.
    void render(QWidget& w, int width, const QString& name) {
        w.resize(width, 100);
        w.show();
        settle();
        const int h = w.hasHeightForWidth() ? w.heightForWidth(width) : w.sizeHint().height();
        w.resize(width, std::max(h, w.sizeHint().height()));
        settle();
        EXPECT_TRUE(test::renderOnDark(w).save(test::outputDir() + QStringLiteral("/essentials-") + name + ".png"));
        // No text cut short where its label has room for it, none under another widget.
        EXPECT_EQ(test::elidedWithRoom(w) + test::coveredTexts(w), QStringList()) << name.toStdString();
    }
    // The page in a window of each size, and the whole of its content at that width: `page` in English,
    // then a page made the same way in German.
    void renderPage(EssentialsView& page, const QString& name) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
            setCurrentLanguage(language);
            std::unique_ptr<EssentialsView> german;
            if (language != AppLanguage::english) german = std::make_unique<EssentialsView>(stores());
            EssentialsView& shown = german ? *german : page;
            for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
                const QString look = QStringLiteral("%1-%2-%3").arg(name).arg(size.width()).arg(rawValue(language));
                shown.resize(size);
                shown.show();
                settle();
                EXPECT_TRUE(test::renderOnDark(shown, 0).save(test::outputDir() + QStringLiteral("/essentials-page-") +
                                                              look + ".png"));
                EXPECT_EQ(test::elidedWithRoom(shown) + test::coveredTexts(shown), QStringList()) << look.toStdString();
                QWidget* content = shown.content();
                const QSize before = content->size();
                content->resize(size.width(), content->sizeHint().height());
                settle();
                EXPECT_TRUE(test::renderOnDark(*content, 0)
                                .save(test::outputDir() + QStringLiteral("/essentials-page-") + look + "-full.png"));
                content->resize(before);
                settle();
            }
        }
        setCurrentLanguage(AppLanguage::english);
    }

    test::ClosedPort closed;
    KeptUpdates kept; // the run's last full check of the updates
    AppIcons icons; // the cards' icons, as the page keeps them
    FakePrivacyAccess access;
    test::ScopedService<PrivacyAccess> accessInPlace{access};
    FakeBrowser browser;
    test::ScopedService<Browser> browserInPlace{browser};
    FakeOpenPanel panel;
    test::ScopedService<OpenPanel> panelInPlace{panel};
    std::vector<std::unique_ptr<QWidget>> widgets;
};

QStringList cardIDs(const EssentialsView& page) {
    QStringList out;
    for (EmulatorCard* c : page.emulatorCards()) out << c->objectName().mid(QStringLiteral("EmulatorCard.").size());
    return out;
}

TEST_F(EssentialsViewTest, EveryEmulatorFound) {
    test::ScopedFoundEmulators found{kAll};
    access.setAll(true);
    auto& page = keep(new EssentialsView(stores()));
    EXPECT_EQ(cardIDs(page), (QStringList{"openemu", "retroarch", "mgba", "duckstation", "pcsx2", "rpcs3", "shadps4",
                                          "ppsspp", "dolphin", "cemu", "melonds", "azahar", "flycast", "xemu"}));
    // The banner stays; with nothing missing it has no buttons.
    EXPECT_TRUE(page.content()->findChild<QWidget*>(QStringLiteral("banner")));
    EXPECT_FALSE(page.websitesButton());
    EXPECT_FALSE(page.flatpakButton());
    for (EmulatorCard* card : page.emulatorCards()) EXPECT_EQ(card->facts().state, EmulatorCardState::installed);
    renderPage(page, QStringLiteral("all-found"));
    // Behind the cards the window's background shows, its glow near the top right, as on every page
    // that scrolls: the content lets it through instead of filling itself with the plain colour.
    page.resize(1920, 1080);
    settle();
    const QImage shown = test::renderOnDark(page, 0);
    const QColor corner = shown.pixelColor(shown.width() - 24, 12);
    EXPECT_GT(corner.blue(), Palette::nearBlack().blue() + 16) << corner.name().toStdString();
}

TEST_F(EssentialsViewTest, NoEmulatorFound) {
    test::ScopedFoundEmulators found{{}};
    auto& page = keep(new EssentialsView(stores()));
    ASSERT_TRUE(page.websitesButton());
    EXPECT_EQ(page.websitesButton()->text(), QStringLiteral("Open the 12 missing websites"));
    // Every missing emulator installs with Flatpak (OpenEmu, which has none, is not offered here).
    ASSERT_TRUE(page.flatpakButton());
    EXPECT_EQ(page.flatpakButton()->text(), QStringLiteral("Install 12 of them with Flatpak"));
    page.websitesButton()->click();
    EXPECT_EQ(browser.opened.size(), 12);
    renderPage(page, QStringLiteral("none-found"));
}

// With no terminal program to run the install in, the banner says so under its buttons, with the script
// to run by hand; a later install that does run takes the sign away.
TEST_F(EssentialsViewTest, AnInstallWithoutATerminalSaysSoInTheBanner) {
    test::ScopedFoundEmulators found{{}};
    FakeTerminalLauncher terminal;
    terminal.failure = QStringLiteral("no terminal application was found on this system");
    test::ScopedService<TerminalLauncher> terminalInPlace(terminal);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        setCurrentLanguage(language);
        auto& page = keep(new EssentialsView(stores()));
        page.resize(1024, 700);
        page.show();
        settle();
        auto* problem = page.content()->findChild<QLabel*>(QStringLiteral("problemLine"));
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->isVisible());
        page.flatpakButton()->click();
        settle();
        EXPECT_TRUE(problem->isVisible());
        EXPECT_EQ(problem->text(),
                  format(localized(QStringLiteral("Quelm found no terminal program to run this in. Install one (GNOME "
                                                  "Terminal, Konsole or xterm, for example), or run it yourself: %@")),
                         terminalScriptPath(QStringLiteral("install-emulators"))));
        for (const int width : {1024, 1920}) {
            page.resize(width, width == 1024 ? 700 : 1080);
            page.verticalScrollBar()->setValue(0);
            settle();
            EXPECT_TRUE(test::saveChecked(
                page, QStringLiteral("essentials-no-terminal-%1-%2.png").arg(width).arg(rawValue(language))));
        }
        terminal.failure.reset();
        page.flatpakButton()->click();
        EXPECT_FALSE(problem->isVisible());
        terminal.failure = QStringLiteral("no terminal application was found on this system");
    }
    setCurrentLanguage(AppLanguage::english);
}

// On a system without the native build's tool chain, the Switch section says so once and offers
// nothing: no tool list, no install, no way to a page that could not build.
TEST_F(EssentialsViewTest, TheSwitchSectionSaysTheNativeBuildIsNotAvailableHere) {
    test::ScopedFoundEmulators found{kAll};
    environment.toolChain = false;
    auto& page = keep(new EssentialsView(stores()));
    EXPECT_EQ(page.content()->findChildren<NoToolChainCard*>().size(), 1);
    EXPECT_FALSE(page.content()->findChild<DepsBanner*>());
    for (QPushButton* button : page.content()->findChildren<QPushButton*>())
        EXPECT_NE(button->text(), localized(QStringLiteral("Open the Switch page")));
    // Nothing was checked for it either.
    EXPECT_TRUE(buildStore().deps().missing().isEmpty());
    EXPECT_FALSE(buildStore().deps().checking());
}

TEST_F(EssentialsViewTest, OneLocatedByHandAndRebuiltOnActivation) {
    test::ScopedFoundEmulators found{{"pcsx2", "duckstation", "shadps4"}};
    UserDefaults::standard().set(QStringLiteral("emulatorPath.pcsx2"), QStringLiteral("/Applications/pcsx2.app"));
    auto& page = keep(new EssentialsView(stores()));
    EmulatorCard* pcsx2 = page.findChild<EmulatorCard*>(QStringLiteral("EmulatorCard.pcsx2"));
    ASSERT_TRUE(pcsx2);
    EXPECT_EQ(pcsx2->facts().state, EmulatorCardState::locatedByYou);
    renderPage(page, QStringLiteral("located"));

    // Coming back to the program rebuilds the content: the finder's answer is read again.
    const int before = page.refresh();
    found.found.remove(QStringLiteral("pcsx2"));
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_GT(page.refresh(), before);
    pcsx2 = page.findChild<EmulatorCard*>(QStringLiteral("EmulatorCard.pcsx2"));
    ASSERT_TRUE(pcsx2);
    EXPECT_EQ(pcsx2->facts().state, EmulatorCardState::notInstalled);

    // Forget on the card drops the location and refreshes the page.
    const int beforeForget = page.refresh();
    pcsx2->forget();
    settle();
    EXPECT_FALSE(Emulators::userAppPath(QStringLiteral("pcsx2")));
    EXPECT_GT(page.refresh(), beforeForget);
}

// A refresh starts every card again: what the user left on them (a message, a problem line, result
// lines) goes, as on a page made anew. A card that would show the same is kept where it is, so the page
// repaints nothing else and the keyboard stays on "Check again"; one whose emulator changed is made anew
// in its place, and the banner counts again.
TEST_F(EssentialsViewTest, ARefreshStartsEveryCardAgainAndMakesAnewOnlyWhatChanged) {
    test::ScopedFoundEmulators found{{"mgba", "pcsx2"}};
    FakeTerminalLauncher terminal;
    terminal.failure = QStringLiteral("no terminal application was found on this system");
    test::ScopedService<TerminalLauncher> terminalInPlace(terminal);
    environment.toolChain = true; // the Switch section with its tools' banner
    auto& page = keep(new EssentialsView(stores()));
    page.resize(1280, 900);
    page.show();
    page.activateWindow();
    settle();
    const QList<EmulatorCard*> cards = page.emulatorCards();
    ASSERT_EQ(cards.size(), 13);

    // What the user left: the install's problem in the banner, a refused location on Dolphin's card,
    // a line in Quick Add.
    page.flatpakButton()->click();
    auto* bannerProblem = page.content()
                              ->findChild<QWidget*>(QStringLiteral("banner"))
                              ->findChild<QLabel*>(QStringLiteral("problemLine"));
    ASSERT_TRUE(bannerProblem);
    EXPECT_FALSE(bannerProblem->isHidden());
    EmulatorCard* dolphin = page.findChild<EmulatorCard*>(QStringLiteral("EmulatorCard.dolphin"));
    panel.answer = file(QStringLiteral("Downloads/notes.txt"));
    dolphin->locate();
    auto* message = dolphin->findChild<QLabel*>(QStringLiteral("message"));
    EXPECT_FALSE(message->isHidden());
    EXPECT_FALSE(message->text().isEmpty());
    auto* quickAdd = page.content()->findChild<QuickAddCard*>();
    quickAdd->model().startImports({file(QStringLiteral("Drop/Alpha.gba"))});
    ASSERT_TRUE(test::waitUntil([&] { return quickAdd->model().working() == 0; }));
    ASSERT_EQ(quickAdd->model().results().size(), 1);
    auto* deps = page.content()->findChild<DepsBanner*>();
    ASSERT_TRUE(deps);
    deps->detailsButton()->click();
    EXPECT_TRUE(deps->expanded());
    auto* updates = page.content()->findChild<UpdatesCard*>();
    auto* controllers = page.content()->findChild<ControllersCard*>();
    auto* again = page.content()->findChild<QPushButton*>(QStringLiteral("checkAgain"));
    again->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(again->hasFocus());

    again->click();
    settle();
    EXPECT_EQ(page.emulatorCards(), cards);
    EXPECT_TRUE(message->isHidden());
    EXPECT_TRUE(bannerProblem->isHidden());
    auto* freshQuickAdd = page.content()->findChild<QuickAddCard*>();
    EXPECT_NE(freshQuickAdd, quickAdd);
    EXPECT_TRUE(freshQuickAdd->model().results().isEmpty());
    EXPECT_FALSE(deps->expanded());
    EXPECT_EQ(page.content()->findChild<UpdatesCard*>(), updates);
    EXPECT_EQ(page.content()->findChild<ControllersCard*>(), controllers);
    EXPECT_TRUE(again->hasFocus());
    EXPECT_EQ(page.websitesButton()->text(), QStringLiteral("Open the 10 missing websites"));

    // Dolphin installed meanwhile: its card alone is made anew, in its place, and the banner counts one
    // fewer. The keyboard, on the card's Locate…, stays on the new card's.
    const auto locateOf = [](EmulatorCard* card) -> QPushButton* {
        for (QPushButton* b : card->buttons())
            if (b->property("cardAction").toInt() == int(EmulatorCardAction::locate)) return b;
        return nullptr;
    };
    ASSERT_TRUE(locateOf(dolphin));
    locateOf(dolphin)->setFocus(Qt::TabFocusReason);
    found.found.insert(QStringLiteral("dolphin"));
    page.checkAgain();
    settle();
    const QList<EmulatorCard*> after = page.emulatorCards();
    ASSERT_EQ(after.size(), cards.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(after[i]->descriptor().id.toStdString());
        if (after[i]->descriptor().id == QStringLiteral("dolphin")) {
            EXPECT_NE(after[i], cards[i]);
            EXPECT_EQ(after[i]->facts().state, EmulatorCardState::installed);
            EXPECT_TRUE(after[i]->isVisible());
            ASSERT_TRUE(locateOf(after[i]));
            EXPECT_TRUE(locateOf(after[i])->hasFocus());
        } else {
            EXPECT_EQ(after[i], cards[i]);
        }
    }
    EXPECT_EQ(page.websitesButton()->text(), QStringLiteral("Open the 9 missing websites"));
    EXPECT_EQ(test::elidedWithRoom(page) + test::coveredTexts(page), QStringList());
}

// OpenEmu cannot be installed here: its card shows only while it is found, from the refresh after it
// comes to the one after it goes, first in the order.
TEST_F(EssentialsViewTest, AnEmulatorThatCannotBeInstalledHereShowsWhileItIsFound) {
    test::ScopedFoundEmulators found{{"mgba"}};
    auto& page = keep(new EssentialsView(stores()));
    page.resize(1280, 900);
    page.show();
    settle();
    const QStringList without = cardIDs(page);
    EXPECT_FALSE(without.contains(QStringLiteral("openemu")));
    found.found.insert(QStringLiteral("openemu"));
    page.checkAgain();
    settle();
    EXPECT_EQ(cardIDs(page), QStringList{QStringLiteral("openemu")} + without);
    for (EmulatorCard* card : page.emulatorCards()) EXPECT_TRUE(card->isVisible());
    found.found.remove(QStringLiteral("openemu"));
    page.checkAgain();
    settle();
    EXPECT_EQ(cardIDs(page), without);
    EXPECT_EQ(test::elidedWithRoom(page) + test::coveredTexts(page), QStringList());
}

TEST_F(EssentialsViewTest, ANarrowCardShowsTheCompactRow) {
    test::ScopedFoundEmulators found{{"shadps4"}};
    UserDefaults::standard().set(QStringLiteral("emulatorPath.shadps4"), QStringLiteral("/Applications/shadps4.app"));
    // The narrowest card of the grid keeps the buttons' words on two lines (as at 1920 pixels, five
    // cards a row).
    auto& least = keep(new EmulatorCard(*Emulators::find(QStringLiteral("shadps4")), kept.shadPS4, icons, {}));
    render(least, 300, QStringLiteral("card-two-lines"));
    EXPECT_FALSE(least.compact());
    QStringList texts;
    for (QPushButton* b : least.buttons()) texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Open its folder", "Website", "Locate…", QString()}));
    EXPECT_GT(least.buttons().last()->y(), least.buttons().first()->y()) << "on a second line";
    // Narrower than two lines hold: the symbols.
    auto& narrow = keep(new EmulatorCard(*Emulators::find(QStringLiteral("shadps4")), kept.shadPS4, icons, {}));
    narrow.setMinimumWidth(0);
    render(narrow, 200, QStringLiteral("card-compact"));
    EXPECT_TRUE(narrow.compact());
    texts.clear();
    for (QPushButton* b : narrow.buttons()) texts << b->text();
    EXPECT_EQ(texts, (QStringList{QString(), QString(), QString(), QString()}));
    auto& wide = keep(new EmulatorCard(*Emulators::find(QStringLiteral("shadps4")), kept.shadPS4, icons, {}));
    render(wide, 560, QStringLiteral("card-full"));
    EXPECT_FALSE(wide.compact());
    texts.clear();
    for (QPushButton* b : wide.buttons()) texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Open its folder", "Website", "Locate…", QString()}));
    for (QPushButton* b : wide.buttons()) EXPECT_FALSE(b->accessibleName().isEmpty());
}

// A card shows its emulator's own icon; one changed on disk shows at the next refresh, the one kept
// until then (a card made anew shows it at once, never the placeholder first).
TEST_F(EssentialsViewTest, ACardShowsItsEmulatorsIconAndAChangedOneAtTheNextRefresh) {
    const QString bundle = home(QStringLiteral("Applications/Dolphin.app"));
    test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIconFile</key>"
                    "<string>icon</string></dict></plist>\n");
    const auto paintIcon = [&](const QColor& colour, const QDateTime& modified) {
        QImage square(128, 128, QImage::Format_ARGB32);
        square.fill(colour);
        ASSERT_FALSE(
            test::writeDatedFile(bundle + QStringLiteral("/Contents/Resources/icon.png"), pngBytes(square), modified)
                .isEmpty());
    };
    const QDateTime monday(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
    paintIcon(QColor(200, 30, 30), monday);
    Emulators::Lookup emulators = Emulators::programLookup();
    emulators.appPath = [&](const QString& id) -> std::optional<QString> {
        if (id == QStringLiteral("dolphin")) return bundle;
        return std::nullopt;
    };
    test::ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};
    auto& page = keep(new EssentialsView(stores()));
    page.resize(1200, 900);
    page.show();
    settle();
    // The share of the card's icon in `colour`, as the card is drawn.
    const auto iconIn = [&](const QColor& colour) {
        auto* card = page.findChild<EmulatorCard*>(QStringLiteral("EmulatorCard.dolphin"));
        EXPECT_TRUE(card);
        if (!card) return 0.0;
        auto* icon = card->findChild<QWidget*>(QStringLiteral("appIcon"));
        EXPECT_TRUE(icon);
        if (!icon) return 0.0;
        const QImage drawn = test::renderOnDark(*card, 0);
        return test::shareOfColour(drawn, QRect(icon->mapTo(card, QPoint(0, 0)), icon->size()), colour);
    };
    EXPECT_GT(iconIn(QColor(200, 30, 30)), 0.9);

    paintIcon(QColor(30, 160, 60), monday.addSecs(60));
    page.checkAgain();
    EXPECT_GT(iconIn(QColor(200, 30, 30)), 0.9); // made anew, with the icon kept
    settle();
    EXPECT_GT(iconIn(QColor(30, 160, 60)), 0.9);
    EXPECT_EQ(page.icons().reads(), 2);
}

// Locate… opens its panel where AppImages are usually kept, ~/Applications, when there is one, else in
// the home folder: this system has no /Applications.
TEST_F(EssentialsViewTest, LocateStartsInTheUsersOwnFolders) {
    test::ScopedFoundEmulators found{{}};
    auto& card = keep(new EmulatorCard(*Emulators::find(QStringLiteral("dolphin")), kept.shadPS4, icons, {}));
    card.locate();
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(panel.requests.last().startFolder, Files::homeFolder());
    ASSERT_TRUE(QDir().mkpath(Files::underHome(QStringLiteral("Applications"))));
    card.locate();
    EXPECT_EQ(panel.requests.last().startFolder, Files::underHome(QStringLiteral("Applications")));
}

class UpdatesCardViewTest : public EssentialsViewTest {
protected:
    Emulators::Lookup emulators = Emulators::programLookup();
    test::ScopedService<Emulators::Lookup> emulatorsInPlace{emulators};

    UpdatesCardViewTest() {
        UserDefaults::standard().set(QStringLiteral("githubAPIHost"), server.base());
        emulators.appPath = [this](const QString& id) -> std::optional<QString> {
            if (!installed.contains(id)) return std::nullopt;
            return installed.value(id);
        };
        emulators.isRunning = [this](const QString& id) { return running.contains(id); };
    }
    void install(const QString& id, const QString& version) {
        installed.insert(id, test::installedBundle(home, id, version));
    }
    test::LocalServer server;
    QMap<QString, QString> installed;
    QSet<QString> running;
};

TEST_F(UpdatesCardViewTest, BeforeDuringAndAfterACheck) {
    install(QStringLiteral("flycast"), QStringLiteral("2.4"));
    install(QStringLiteral("cemu"), QStringLiteral("2.0"));
    install(QStringLiteral("melonds"), QStringLiteral("0.9"));
    install(QStringLiteral("rpcs3"), QStringLiteral("0.0.34-910"));
    install(QStringLiteral("dolphin"), QStringLiteral("2503"));
    install(QStringLiteral("openemu"), QStringLiteral("2.4"));
    install(QStringLiteral("duckstation"), QStringLiteral("0.1"));
    server.route(
        QStringLiteral("/repos/flyinghead/flycast/releases/latest"),
        test::LocalServer::Route{200, test::releaseRecord("flyinghead/flycast", "v2.5", "flycast-macos.zip"), true});
    server.route(QStringLiteral("/repos/cemu-project/Cemu/releases/latest"), 200,
                 test::releaseRecord("cemu-project/Cemu", "v2.6", "cemu-macos-arm64.zip"));
    server.route(QStringLiteral("/repos/melonDS-emu/melonDS/releases/latest"), 200,
                 test::releaseRecord("melonDS-emu/melonDS", "1.0"));
    server.route(QStringLiteral("/repos/RPCS3/rpcs3-binaries-mac-arm64/releases/latest"), 200,
                 test::releaseRecord("RPCS3/rpcs3-binaries-mac-arm64", "build-0.0.35-950"));
    running = {QStringLiteral("cemu")};

    auto& before = keep(new UpdatesCard(kept, icons));
    EXPECT_EQ(before.titleText(), QStringLiteral("Emulator updates"));
    before.resize(900, 300);
    EXPECT_TRUE(test::renderOnDark(before).save(test::outputDir() + QStringLiteral("/essentials-updates-before.png")));

    auto& card = keep(new UpdatesCard(kept, icons));
    card.resize(900, 200);
    card.show(); // the first showing checks
    ASSERT_TRUE(test::waitUntil([&] { return server.held() == 1; }));
    EXPECT_EQ(card.titleText(), QStringLiteral("Looking for updates…"));
    EXPECT_FALSE(test::namedChild<QPushButton>(card, QStringLiteral("UpdatesCard.checkAgain")).isEnabled());
    render(card, 900, QStringLiteral("updates-during"));
    server.release();
    ASSERT_TRUE(test::waitUntil([&] { return !card.model().checking(); }));
    settle();
    EXPECT_EQ(card.titleText(), QStringLiteral("4 updates available"));
    QStringList buttons;
    for (QPushButton* b : card.rowButtons()) buttons << b->text() + (b->isEnabled() ? "" : " (disabled)");
    EXPECT_EQ(buttons, (QStringList{"Update (disabled)", "Update", "Update in RPCS3", "Download page"}));
    EXPECT_TRUE(test::namedChild<QPushButton>(card, QStringLiteral("UpdatesCard.updateAll")).isVisible());
    EXPECT_TRUE(card.findChild<QPushButton*>(QStringLiteral("chip.dolphin")));
    render(card, 900, QStringLiteral("updates-after"));
}

TEST_F(UpdatesCardViewTest, NoneFoundAndCouldNotCheck) {
    install(QStringLiteral("xemu"), QStringLiteral("0.8"));
    server.route(QStringLiteral("/repos/xemu-project/xemu/releases/latest"), 200,
                 test::releaseRecord("xemu-project/xemu", "v0.8"));
    auto& none = keep(new UpdatesCard(kept, icons));
    // Rendered once its check has answered: a render while it runs would see its title change midway.
    none.show();
    ASSERT_TRUE(test::waitUntil([&] { return none.model().checked(); }));
    settle();
    EXPECT_EQ(none.titleText(), QStringLiteral("No update found for the emulators Quelm checks"));
    EXPECT_FALSE(test::namedChild<QPushButton>(none, QStringLiteral("UpdatesCard.updateAll")).isVisible());
    render(none, 900, QStringLiteral("updates-none-found"));

    kept.result.reset(); // as in a new run
    install(QStringLiteral("ppsspp"), QStringLiteral("1.17"));
    server.route(QStringLiteral("/repos/hrydgard/ppsspp/releases/latest"), 403,
                 R"({"message":"API rate limit exceeded"})");
    auto& failed = keep(new UpdatesCard(kept, icons));
    failed.show();
    ASSERT_TRUE(test::waitUntil([&] { return failed.model().checked(); }));
    settle();
    QLabel* line = failed.findChild<QLabel*>(QStringLiteral("failure"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("Couldn't check: PPSSPP"));
    render(failed, 900, QStringLiteral("updates-could-not-check"));
}

// In German after a check: rows to update in place, in the emulator and on the download page, and a
// line for an emulator that could not be checked.
TEST_F(UpdatesCardViewTest, AfterACheckInGerman) {
    setCurrentLanguage(AppLanguage::german);
    install(QStringLiteral("flycast"), QStringLiteral("2.4"));
    install(QStringLiteral("rpcs3"), QStringLiteral("0.0.34-910"));
    install(QStringLiteral("melonds"), QStringLiteral("0.9"));
    install(QStringLiteral("ppsspp"), QStringLiteral("1.17"));
    server.route(QStringLiteral("/repos/flyinghead/flycast/releases/latest"), 200,
                 test::releaseRecord("flyinghead/flycast", "v2.5", "flycast-macos.zip"));
    server.route(QStringLiteral("/repos/RPCS3/rpcs3-binaries-mac-arm64/releases/latest"), 200,
                 test::releaseRecord("RPCS3/rpcs3-binaries-mac-arm64", "build-0.0.35-950"));
    server.route(QStringLiteral("/repos/melonDS-emu/melonDS/releases/latest"), 200,
                 test::releaseRecord("melonDS-emu/melonDS", "1.0"));
    server.route(QStringLiteral("/repos/hrydgard/ppsspp/releases/latest"), 403,
                 R"({"message":"API rate limit exceeded"})");
    auto& card = keep(new UpdatesCard(kept, icons));
    card.resize(900, 200);
    card.show();
    ASSERT_TRUE(test::waitUntil([&] { return card.model().checked(); }));
    settle();
    EXPECT_TRUE(test::namedChild<QPushButton>(card, QStringLiteral("UpdatesCard.updateAll")).isVisible());
    ASSERT_TRUE(card.findChild<QLabel*>(QStringLiteral("failure")));
    render(card, 900, QStringLiteral("updates-after-de"));
    setCurrentLanguage(AppLanguage::english);
}

// Debian's Dolphin and RetroArch and an mGBA AppImage: the card names each with what updates it, in
// every language it is rendered in, and an AppImage it could not ask about says so.
TEST_F(UpdatesCardViewTest, EveryInstalledEmulatorIsNamedWithWhatUpdatesIt) {
    installed = {
        {QStringLiteral("dolphin"), QStringLiteral("/usr/games/dolphin-emu")},
        {QStringLiteral("retroarch"), QStringLiteral("/usr/bin/retroarch")},
        {QStringLiteral("mgba"),
         test::writeFile(home(QStringLiteral("Applications/mGBA-0.10.3-x86_64.AppImage")), "elf")},
    };
    UserDefaults::standard().set(QStringLiteral("githubAPIHost"), closed.base());
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german, AppLanguage::french}) {
        setCurrentLanguage(language);
        kept.result.reset();
        auto& card = keep(new UpdatesCard(kept, icons));
        card.resize(900, 200);
        card.show();
        ASSERT_TRUE(test::waitUntil([&] { return card.model().checked() && !card.model().checking(); }));
        settle();
        QWidget* packages = card.findChild<QWidget*>(QStringLiteral("road.packageManager"));
        ASSERT_TRUE(packages);
        EXPECT_TRUE(packages->findChild<QWidget*>(QStringLiteral("chip.dolphin")));
        EXPECT_TRUE(packages->findChild<QWidget*>(QStringLiteral("chip.retroarch")));
        EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("road.itself"))) << "a package never updates itself";
        QLabel* line = card.findChild<QLabel*>(QStringLiteral("failure"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), format(localized(QStringLiteral("Couldn't check: %@")), QStringLiteral("mGBA")));
        EXPECT_EQ(card.titleText(), localized(QStringLiteral("Couldn't check for updates")));
        for (const int width : {560, 900})
            render(card, width, QStringLiteral("updates-linux-%1-%2").arg(width).arg(rawValue(language)));
    }
    setCurrentLanguage(AppLanguage::english);
}

// RetroArch's card names every console it plays, on as many lines as they take at any width, and a line
// breaks only between two names ("Game Gear" stays whole).
TEST_F(EssentialsViewTest, TheRetroArchCardListsEveryConsoleWhole) {
    test::ScopedFoundEmulators found{{"retroarch"}};
    const EmulatorDescriptor& retroArch = *Emulators::find(QStringLiteral("retroarch"));
    const QStringList names = emulatorCardFacts(retroArch).consoles.split(QStringLiteral(" · "));
    ASSERT_GE(names.size(), 10);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::french}) {
        setCurrentLanguage(language);
        for (const int width : {300, 340, 440, 560}) {
            auto& card = keep(new EmulatorCard(retroArch, kept.shadPS4, icons, {}));
            render(card, width, QStringLiteral("card-retroarch-%1-%2").arg(width).arg(rawValue(language)));
            QLabel* consoles = card.findChild<QLabel*>(QStringLiteral("consoles"));
            ASSERT_TRUE(consoles);
            QStringList shown;
            for (QString line : test::drawnTexts(*consoles)) {
                line.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x2011), QLatin1Char('-'));
                // A line breaks after a name or after the dot that follows it.
                line = line.trimmed();
                if (line.startsWith(QChar(0x00B7))) line.remove(0, 1);
                if (line.endsWith(QChar(0x00B7))) line.chop(1);
                for (const QString& name : line.trimmed().split(QStringLiteral(" · "), Qt::SkipEmptyParts)) {
                    EXPECT_TRUE(names.contains(name.trimmed()))
                        << width << ": a line breaks inside a name: \"" << line.toStdString() << "\"";
                    shown << name.trimmed();
                }
            }
            EXPECT_EQ(shown, names) << width << ": every console, whole";
            EXPECT_EQ(test::cutTexts(card), QStringList()) << width;
        }
    }
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(EssentialsViewTest, PermissionsGrantedAndMissing) {
    access.setAll(true);
    auto& granted = keep(new PermissionsCard());
    EXPECT_EQ(granted.shownGranted(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(granted.findChildren<QLabel*>(QStringLiteral("howToGrant")).isEmpty());
    render(granted, 800, QStringLiteral("permissions-granted"));

    access.setAll(false);
    access.set(PrivacyKind::inputMonitoring, true);
    auto& missing = keep(new PermissionsCard());
    EXPECT_EQ(missing.shownGranted(), (QList<bool>{true, false, false}));
    EXPECT_EQ(missing.findChildren<QLabel*>(QStringLiteral("howToGrant")).size(), 2);
    render(missing, 800, QStringLiteral("permissions-missing"));

    // Granted meanwhile: coming back to the program turns the rows green without a click.
    access.setAll(true);
    NotificationCenter::defaultCenter().post(appDidBecomeActiveName());
    settle();
    EXPECT_EQ(missing.tick(), 1);
    EXPECT_EQ(missing.shownGranted(), (QList<bool>{true, true, true}));
}

TEST_F(EssentialsViewTest, QuickAddStatesOverLibrariesOfEverySize) {
    struct Size {
        const char* name;
        int games;
    };
    for (const Size& size : {Size{"empty", 0}, Size{"12", 12}, Size{"10000", 10000}}) {
        SCOPED_TRACE(size.name);
        QList<GameEntry> games;
        for (int i = 0; i < size.games; ++i)
            games << GameEntry::make(QStringLiteral("Game %1").arg(i), QStringLiteral("gba"),
                                     home(QStringLiteral("Many/%1.gba").arg(i)));
        library->setGames(games);
        library->setRomFolders({});
        const QString prefix = QStringLiteral("quickadd-%1-").arg(QString::fromUtf8(size.name));

        auto& card = keep(new QuickAddCard(*library, *appState, buildStore()));
        test::namedChild<QuickAddDropZone>(card, QStringLiteral("QuickAddCard.dropZone")).setTargeted(true);
        render(card, 800, prefix + QStringLiteral("targeted"));
        test::namedChild<QuickAddDropZone>(card, QStringLiteral("QuickAddCard.dropZone")).setTargeted(false);
        test::namedChild<QuickAddDropZone>(card, QStringLiteral("QuickAddCard.dropZone")).setWorking(true);
        render(card, 800, prefix + QStringLiteral("working"));
        test::namedChild<QuickAddDropZone>(card, QStringLiteral("QuickAddCard.dropZone")).setWorking(false);

        // Three files dropped at once, then a file the question is asked for.
        card.model().startImports({file(QStringLiteral("q%1/Alpha.gba").arg(size.games)),
                                   file(QStringLiteral("q%1/notes.txt").arg(size.games)),
                                   file(QStringLiteral("q%1/Beta.sfc").arg(size.games))});
        ASSERT_TRUE(test::waitUntil([&] { return card.model().working() == 0; }));
        EXPECT_FALSE(library->justAdded());
        render(card, 800, prefix + QStringLiteral("lines"));
        card.model().startImports({file(QStringLiteral("Mixed%1/Disc.iso").arg(size.games))});
        ASSERT_TRUE(test::waitUntil([&] { return card.model().working() == 0; }));
        settle();
        ASSERT_TRUE(card.findChild<QWidget*>(QStringLiteral("question")));
        library->setRomFolders({home(QStringLiteral("Roms/Nintendo")), QStringLiteral("/media/usb/Games")});
        settle();
        ASSERT_TRUE(card.findChild<QWidget*>(QStringLiteral("watchedFolders")));
        render(card, 800, prefix + QStringLiteral("question-folders"));
        library->setJustAdded(std::nullopt);
    }
}

// The cards in German, in their states with the most to say: permissions to grant, an emulator card
// narrow and wide, and Quick Add's lines, question and watched folders.
TEST_F(EssentialsViewTest, TheCardsFitInGerman) {
    setCurrentLanguage(AppLanguage::german);
    access.setAll(false);
    access.set(PrivacyKind::inputMonitoring, true);
    // A hint to grant a permission takes the width its row has, not a narrow column many lines tall.
    for (const int width : {560, 800}) {
        auto& card = keep(new PermissionsCard());
        render(card, width, QStringLiteral("permissions-missing-de-%1").arg(width));
        const QList<QLabel*> hints = card.findChildren<QLabel*>(QStringLiteral("howToGrant"));
        ASSERT_EQ(hints.size(), 2);
        for (const QLabel* hint : hints) {
            const int lines = hint->height() / QFontMetrics(hint->font()).lineSpacing();
            EXPECT_LE(lines, 4) << width << ": " << hint->text().toStdString();
            EXPECT_GE(hint->width(), 200) << width << ": " << hint->text().toStdString();
        }
    }

    test::ScopedFoundEmulators found{{"shadps4"}};
    UserDefaults::standard().set(QStringLiteral("emulatorPath.shadps4"), QStringLiteral("/opt/shadps4/shadps4"));
    for (const int width : {300, 560})
        render(keep(new EmulatorCard(*Emulators::find(QStringLiteral("shadps4")), kept.shadPS4, icons, {})), width,
               QStringLiteral("card-%1-de").arg(width));

    auto& card = keep(new QuickAddCard(*library, *appState, buildStore()));
    card.model().startImports({file(QStringLiteral("de/Alpha.gba")), file(QStringLiteral("de/notes.txt")),
                               file(QStringLiteral("de/Beta.sfc"))});
    ASSERT_TRUE(test::waitUntil([&] { return card.model().working() == 0; }));
    render(card, 800, QStringLiteral("quickadd-lines-de"));
    card.model().startImports({file(QStringLiteral("MixedDe/Disc.iso"))});
    ASSERT_TRUE(test::waitUntil([&] { return card.model().working() == 0; }));
    library->setRomFolders({home(QStringLiteral("Roms/Nintendo")), QStringLiteral("/media/usb/Games")});
    settle();
    ASSERT_TRUE(card.findChild<QWidget*>(QStringLiteral("question")));
    render(card, 800, QStringLiteral("quickadd-question-folders-de"));
    library->setJustAdded(std::nullopt);
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(EssentialsViewTest, QuickAddTakesEveryChosenItem) {
    auto& card = keep(new QuickAddCard(*library, *appState, buildStore()));
    panel.answers = QStringList{file(QStringLiteral("p/One.gba")), file(QStringLiteral("p/Two.gba"))};
    card.chooseItems();
    ASSERT_TRUE(test::waitUntil([&] { return card.model().working() == 0; }));
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_TRUE(panel.requests[0].canChooseFolders);
    EXPECT_EQ(card.model().results().size(), 2);
    EXPECT_FALSE(library->justAdded());
}

} // namespace
} // namespace quelm
