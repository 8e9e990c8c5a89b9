// The toolkit's own windows the program opens (its file dialog, tooltips, a choice menu) look like the
// rest of it: dark, with a mark beside the chosen entry only.
#include "app/views/MainWindow.h"

#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "ui/Palette.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

class PlainControlsLookTest : public test::HomeTest {
protected:
    PlainControlsLookTest() { applyDarkScheme(); }
};

TEST_F(PlainControlsLookTest, TooltipsAreDark) {
    EXPECT_LT(QToolTip::palette().color(QPalette::ToolTipBase).lightness(), 60);
    EXPECT_GT(QToolTip::palette().color(QPalette::ToolTipText).lightness(), 200);
}

TEST_F(PlainControlsLookTest, TheFileDialogIsDark) {
    QFileDialog dialog(nullptr, QStringLiteral("Add a ROM folder…"), home(QString()));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.resize(800, 500);
    dialog.show();
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/plain-file-dialog.png")));
    // Mostly the window's near black and the lists' dark base; nothing like a light window.
    qint64 light = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y).lightness() > 180) ++light;
    EXPECT_LT(double(light) / (qint64(image.width() / 2) * (image.height() / 2)), 0.05);
}

TEST_F(PlainControlsLookTest, AChoiceMenuMarksOnlyTheChosenEntry) {
    QMenu menu;
    for (const char* name : {"English", "Deutsch", "Français"}) {
        QAction* action = menu.addAction(QString::fromUtf8(name));
        action->setCheckable(true);
        action->setChecked(QByteArray(name) == "Deutsch");
    }
    menu.popup(QPoint(100, 100));
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(test::outputDir() + QStringLiteral("/plain-choice-menu.png")));
    const auto markArea = [&](int row) {
        const QRect item = menu.actionGeometry(menu.actions()[row]);
        // The column before the labels, where a mark or a box would be.
        return QRect(item.left() + 2, item.top() + 2, 18, item.height() - 4);
    };
    const QColor background = image.pixelColor(markArea(0).topLeft() + QPoint(2, 2));
    // Beside the others: the menu's own background, no box.
    EXPECT_GT(test::shareOfColour(image, markArea(0), background, 10), 0.98);
    EXPECT_GT(test::shareOfColour(image, markArea(2), background, 10), 0.98);
    // Beside the chosen one: a light mark.
    EXPECT_LT(test::shareOfColour(image, markArea(1), background, 10), 0.97);
    menu.close();
}

} // namespace
