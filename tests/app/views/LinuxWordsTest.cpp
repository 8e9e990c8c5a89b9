// What a user reads on this system names this system's things: no screen of the window shows, or names to
// assistive tools, Homebrew, Xcode, the Dock, an iPhone or iPad, the Finder or a Mac, in any of the six
// languages. The screens this checks at both window sizes in English and German also pass the screen
// checks.
#include "app/views/RootView.h"

#include "desktop/views/ConsoleDetail.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "settings/SettingsSections.h"
#include "support/NamedChild.h"
#include "support/RootViewFixture.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "support/ViewSupport.h"
#include "switchbuild/views/NoToolChainCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// The names of the other system's things, as words, in any case; and, as written, its mail program's
// name and its script files' extension.
const QRegularExpression& otherSystemWords() {
    static const QRegularExpression words(
        QStringLiteral("\\b(Homebrew|brew|Xcode|Dock|iPhone|iPad|Finder|Macs?|macOS)\\b|\\.command\\b|"
                       "(?-i:(?<![-\\w@.])Mail\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return words;
}

// Every text `root` shows or names: the texts its shown widgets draw, and their labels', buttons',
// accessible names and descriptions and tooltips.
QStringList readableTexts(QWidget& root) {
    QStringList texts;
    QList<QWidget*> widgets{&root};
    widgets << root.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget != &root && !widget->isVisibleTo(&root)) continue;
        texts << test::drawnTexts(*widget) << widget->accessibleName() << widget->accessibleDescription()
              << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    }
    return texts;
}

struct WordsLook {
    QSize size;
    AppLanguage language;
};

std::string wordsLookName(const ::testing::TestParamInfo<WordsLook>& info) {
    return QStringLiteral("%1x%2_%3")
        .arg(info.param.size.width())
        .arg(info.param.size.height())
        .arg(rawValue(info.param.language))
        .replace(QLatin1Char('-'), QLatin1Char('_'))
        .toStdString();
}

class LinuxWordsTest : public test::RootViewFixture, public ::testing::WithParamInterface<WordsLook> {
protected:
    test::ScopedFoundEmulators emulators{{QStringLiteral("pcsx2"), QStringLiteral("dolphin")}};

    LinuxWordsTest() {
        setCurrentLanguage(GetParam().language);
        makeStores();
        for (const auto& [title, console] : {std::pair{"Ico", "ps2"}, {"Metroid Prime", "gc"}, {"Celeste", "switch"}}) {
            const QString path =
                test::writeFile(home(QStringLiteral("Games/%1.iso").arg(QString::fromUtf8(title))), "game");
            library->add(QString::fromUtf8(title), QString::fromLatin1(console), path);
        }
        appState->setLanguage(GetParam().language);
    }
    ~LinuxWordsTest() override { root.reset(); }

    QString look() const {
        return QStringLiteral("%1x%2-%3")
            .arg(GetParam().size.width())
            .arg(GetParam().size.height())
            .arg(rawValue(GetParam().language));
    }
    bool rendered() const {
        return GetParam().language == AppLanguage::english || GetParam().language == AppLanguage::german;
    }
    // No text of the window names the other system's things; the screens this work touched also pass
    // the screen checks, in the languages they are rendered in.
    void check(const QString& screen, bool render = false) {
        settle();
        for (const QString& text : readableTexts(*root)) {
            const QRegularExpressionMatch match = otherSystemWords().match(text);
            EXPECT_FALSE(match.hasMatch()) << screen.toStdString() << " (" << look().toStdString() << ") shows \""
                                           << match.captured().toStdString() << "\" in: " << text.toStdString();
        }
        if (render && rendered())
            EXPECT_TRUE(test::saveChecked(*root, QStringLiteral("linux-%1-%2.png").arg(look(), screen)));
    }
    void openConsole(const char* id) {
        const std::optional<Console> console = Console::find(QString::fromLatin1(id));
        ASSERT_TRUE(console) << id;
        appState->openConsole(*console);
        settle();
    }
};

TEST_P(LinuxWordsTest, NoScreenNamesTheOtherSystemsThings) {
    RootViewFixture::show(GetParam().size);
    for (AppTab tab : allAppTabs()) {
        appState->setTab(tab);
        check(rawValue(tab), tab == AppTab::essentials);
    }
    // Essentials says once that the native Switch build is not available here, and offers nothing for it.
    appState->setTab(AppTab::essentials);
    settle();
    EXPECT_EQ(root->findChildren<NoToolChainCard*>().size(), 1);

    for (const char* console : {"switch", "switch2", "ps2", "native"}) {
        openConsole(console);
        check(QStringLiteral("console-") + QString::fromLatin1(console), QByteArray(console) != "native");
    }
    for (const char* console : {"switch", "switch2"}) {
        openConsole(console);
        const QList<ConsoleDetail*> pages = root->findChildren<ConsoleDetail*>();
        ASSERT_FALSE(pages.isEmpty());
        for (ConsoleDetail* page : pages) {
            QWidget* switchPage = test::shownNamedChild<QWidget>(*page, QStringLiteral("SwitchCompilerView"));
            if (!page->isVisible() || !switchPage) continue;
            // The page says so, once, and offers nothing to press.
            EXPECT_EQ(switchPage->findChildren<NoToolChainCard*>().size(), 1) << console;
            EXPECT_TRUE(switchPage->findChildren<QAbstractButton*>().isEmpty()) << console;
        }
    }
    for (SettingsSection section : allSettingsSections()) {
        appState->setSettings(section);
        check(QStringLiteral("settings-") + rawValue(section), section == SettingsSection::appearance);
        // About credits the emulators that run here: OpenEmu does not.
        if (section == SettingsSection::about)
            for (const QString& text : readableTexts(*root))
                EXPECT_FALSE(text.contains(QStringLiteral("OpenEmu")))
                    << "About credits OpenEmu: " << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, LinuxWordsTest,
                         ::testing::Values(WordsLook{QSize(1024, 700), AppLanguage::english},
                                           WordsLook{QSize(1024, 700), AppLanguage::german},
                                           WordsLook{QSize(1920, 1080), AppLanguage::english},
                                           WordsLook{QSize(1920, 1080), AppLanguage::german},
                                           WordsLook{QSize(1024, 700), AppLanguage::french},
                                           WordsLook{QSize(1024, 700), AppLanguage::italian},
                                           WordsLook{QSize(1024, 700), AppLanguage::spanish},
                                           WordsLook{QSize(1024, 700), AppLanguage::portuguese}),
                         wordsLookName);

} // namespace
