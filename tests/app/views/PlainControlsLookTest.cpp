// The toolkit's own windows the program opens (its file dialog, tooltips, a choice menu) look like the
// rest of it: dark, with a mark beside the chosen entry only.
#include "app/views/MainWindow.h"

#include "l10n/Localization.h"
#include "l10n/ToolkitTranslation.h"
#include "platform/views/FileDialogOpenPanel.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "ui/Palette.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class PlainControlsLookTest : public test::HomeTest {
protected:
    // The constructor calls applyDarkScheme before each test body runs, so every check in this
    // file reads the toolkit's look after that call.
    PlainControlsLookTest() { applyDarkScheme(); }
};

TEST_F(PlainControlsLookTest, TooltipsAreDark) {
    // QColor lightness runs from 0 to 255, so a base below 60 with text above 200 asks for dark
    // tips with light text on them.
    EXPECT_LT(QToolTip::palette().color(QPalette::ToolTipBase).lightness(), 60);
    EXPECT_GT(QToolTip::palette().color(QPalette::ToolTipText).lightness(), 200);
}

TEST_F(PlainControlsLookTest, TheFileDialogIsDark) {
    QFileDialog dialog(nullptr, QStringLiteral("Add a ROM folder…"), home(QString()));
    // Asking for Qt's own dialog rather than the platform's gives a widget tree that Qt paints
    // itself, so grab() shows what the palette makes of it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.resize(800, 500);
    dialog.show();
    // Letting the event loop run once lays out and paints the shown dialog before it is grabbed.
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/plain-file-dialog.png")));
    test::expectScreenFits(dialog, QStringLiteral("file dialog"));
    // Mostly the window's near black and the lists' dark base; nothing like a light window.
    qint64 light = 0;
    // Every second pixel in each direction is sampled, and any sample with a lightness above 180
    // counts as light.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y).lightness() > 180) ++light;
    // The divisor is the number of samples, not of pixels: at 800 x 500 it is 400 * 250 = 100000,
    // so fewer than 5000 light samples pass.
    EXPECT_LT(double(light) / (qint64(image.width() / 2) * (image.height() / 2)), 0.05);
}

// "Add a ROM folder…" opens Qt's own dialog over the window: within it, in the home folder, in the
// program's language, its columns as wide as their entries and its places' names whole, at 1024 x 700 and
// 1920 x 1080, in English and German.
TEST_F(PlainControlsLookTest, TheFolderDialogFitsItsWindowAndItsColumns) {
    // Three folders, each made real by a file inside it, give the ROMs listing exactly the three
    // rows the wait further down expects.
    for (const char* name : {"Nintendo Entertainment System", "PlayStation 2 (Europe)", "Games"})
        test::writeFile(home(QStringLiteral("ROMs/%1/readme.txt").arg(QString::fromUtf8(name))), "x");
    for (const QSize size : {QSize(1024, 700), QSize(1920, 1080)}) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
            // Both the program's language and the toolkit's translation are switched, so the
            // dialog's own labels follow the program; true from useToolkitTranslation is expected
            // for each language tried.
            setCurrentLanguage(language);
            EXPECT_TRUE(useToolkitTranslation(language));
            // The tag, such as the language's raw value followed by " 1024", is streamed into
            // every failure so each size and language combination can be told apart.
            const std::string look = rawValue(language).toStdString() + " " + std::to_string(size.width());
            QWidget window;
            window.resize(size);
            window.show();
            QApplication::processEvents();
            FileDialogOpenPanel panel(&window);
            OpenPanel::Request request;
            request.message = localized(QStringLiteral("Add a ROM folder…"));
            request.canChooseFiles = false;
            request.canChooseFolders = true;
            // answer stays empty until the panel's callback runs, so has_value() later proves the
            // cancelled dialog still answered.
            std::optional<QStringList> answer;
            panel.runMany(request, [&](QStringList chosen) { answer = chosen; });
            // Searching the window's children for the dialog checks that the panel parented it to
            // the window and did not open it on its own.
            auto* dialog = window.findChild<QFileDialog*>();
            ASSERT_TRUE(dialog) << look;
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(home(QString())).canonicalPath()) << look;
            auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
            ASSERT_TRUE(lookIn) << look;
            // The comparison is itself compared: English must show "Look in:", and any other
            // language must show something else, proving the translation took hold.
            EXPECT_EQ(lookIn->text() == QStringLiteral("Look in:"), language == AppLanguage::english)
                << look << ": " << lookIn->text().toStdString();
            dialog->setDirectory(home(QStringLiteral("ROMs")));
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_TRUE(list) << look;
            // The dialog's model fills the new folder's rows later, so the test polls until the
            // three folders are listed before measuring columns.
            EXPECT_TRUE(test::waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 3; })) << look;
            QApplication::processEvents();
            EXPECT_LE(dialog->width(), size.width()) << look;
            EXPECT_LE(dialog->height(), size.height()) << look;
            for (int column = 0; column < list->header()->count(); ++column) {
                // Hidden sections take no room, so they are left out of the width check.
                if (list->header()->isSectionHidden(column)) continue;
                // Each shown column must be at least as wide as the view says its widest entry
                // needs, so no entry is cut off.
                EXPECT_GE(list->header()->sectionSize(column),
                          static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column))
                    << look << " column " << column;
            }
            auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            ASSERT_TRUE(places) << look;
            // The places list's visible width must reach the hint for its only column, so a
            // place's name is never cut off.
            EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0)) << look;
            EXPECT_TRUE(dialog->grab().save(
                test::outputDir() +
                QStringLiteral("/folder-dialog-%1-%2.png").arg(rawValue(language)).arg(size.width())));
            test::expectScreenFits(*dialog, QString::fromStdString(look));
            // Rejecting the dialog must run the callback with an empty list, which the two checks
            // after the events run confirm.
            dialog->reject();
            QApplication::processEvents();
            ASSERT_TRUE(answer.has_value()) << look;
            EXPECT_TRUE(answer->isEmpty()) << look;
        }
    }
    // The language is set for the whole process, so English is put back for the tests that follow.
    setCurrentLanguage(AppLanguage::english);
    useToolkitTranslation(AppLanguage::english);
}

TEST_F(PlainControlsLookTest, AChoiceMenuMarksOnlyTheChosenEntry) {
    QMenu menu;
    for (const char* name : {"English", "Deutsch", "Français"}) {
        QAction* action = menu.addAction(QString::fromUtf8(name));
        action->setCheckable(true);
        // Only the second entry, row 1, is checked, so rows 0 and 2 are the unchosen ones.
        action->setChecked(QByteArray(name) == "Deutsch");
    }
    menu.popup(QPoint(100, 100));
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/plain-choice-menu.png")));
    test::expectScreenFits(menu, QStringLiteral("choice menu"));
    const auto markArea = [&](int row) {
        const QRect item = menu.actionGeometry(menu.actions()[row]);
        // The column before the labels, where a mark or a box would be.
        return QRect(item.left() + 2, item.top() + 2, 18, item.height() - 4);
    };
    // The reference colour is taken 2 px into row 0's area, where no mark is drawn.
    const QColor background = image.pixelColor(markArea(0).topLeft() + QPoint(2, 2));
    // Beside the others: the menu's own background, no box.
    EXPECT_GT(test::shareOfColour(image, markArea(0), background, 10), 0.98);
    EXPECT_GT(test::shareOfColour(image, markArea(2), background, 10), 0.98);
    // Beside the chosen one: a light mark.
    EXPECT_LT(test::shareOfColour(image, markArea(1), background, 10), 0.97);
    menu.close();
}

} // namespace
