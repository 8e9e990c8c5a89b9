/*
 * View tests for AddOnsCard, the card that takes add-on folders and files dropped onto a game.
 * Each test builds a card, drives it with synthetic drag-enter, drag-move and drop events, waits
 * for installs to finish, then checks the buttons, the message label and rendered images. The
 * fixture switches to English, and ScopedFoundEmulators makes three emulator ids count as found
 * for the fixture's lifetime. save() lays the card out, writes a PNG to the output folder and
 * fails on elided or covered text, so every picture is also a layout check. dragOver must come
 * before drop, because drop reuses the mime data kept from the last drag.
 */
#include "emulators/AddOnFixtures.h"

#include "emulators/views/AddOnsCard.h"
#include "l10n/Localization.h"
#include "support/ScopedFoundEmulators.h"
#include "support/ViewSupport.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quelm {
namespace {

using test::makePS4Folder;

class AddOnsCardViewTest : public test::AddOnTest {
protected:
    void SetUp() override {
        AddOnTest::SetUp();
        // Set after the base SetUp so that every expected string below is the English text.
        setCurrentLanguage(AppLanguage::english);
    }
    void TearDown() override { AddOnTest::TearDown(); }
    GameEntry gameOf(const char* console, const QString& path = QStringLiteral("/g/game.iso")) {
        GameEntry game;
        // A fresh id per game, so cards built in the same test never share one.
        game.id = QUuid::createUuid();
        game.title = QStringLiteral("Game");
        game.consoleID = QString::fromLatin1(console);
        game.path = path;
        return game;
    }
    // The game's path is eboot.bin inside a folder that makePS4Folder writes with the given keys.
    GameEntry ps4Game() {
        const QString folder = makePS4Folder(home(QStringLiteral("Games/CUSA00900")),
                                             {{"CATEGORY", "gd"}, {"TITLE", "Bloodborne"}, {"TITLE_ID", "CUSA00900"}});
        return gameOf("ps4", folder + QStringLiteral("/eboot.bin"));
    }
    void save(AddOnsCard& card, const QString& name) {
        // The height of 10 is only a starting point; adjustSize then gives the card the height its
        // contents ask for.
        card.resize(560, 10);
        card.adjustSize();
        card.show();
        QApplication::processEvents();
        EXPECT_TRUE(test::renderOnDark(card).save(test::outputDir() + QStringLiteral("/addons-") + name + ".png"));
        // No text cut short where its label has room for it, none under another widget.
        EXPECT_EQ(test::elidedWithRoom(card) + test::coveredTexts(card), QStringList()) << name.toStdString();
    }
    // Order matters: wait for the installs, then for running() to reach zero, then process events
    // so the finished results reach the labels before the test asserts on them.
    void settle(AddOnsCard& card) {
        card.model().waitForInstalls();
        test::waitUntil([&] { return card.model().running() == 0; });
        QApplication::processEvents();
    }
    // Drags `paths` over the card (enter, move) and answers whether the drop would be taken.
    bool dragOver(AddOnsCard& card, const QStringList& paths) {
        // Kept as a member because the events hold only a raw pointer, and drop() sends the same
        // data after this returns.
        mime_ = test::filesDrag(paths);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&card, &enter);
        QDragMoveEvent move(QPoint(30, 30), Qt::CopyAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&card, &move);
        // Only the move event's answer is returned; it is the last one the card gives before a
        // drop.
        return move.isAccepted();
    }
    void drop(AddOnsCard& card) {
        QDropEvent event(QPointF(30, 30), Qt::CopyAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&card, &event);
    }
    QString messageText(AddOnsCard& card) {
        auto* label = card.findChild<QLabel*>(QStringLiteral("addOnsMessage"));
        // Returns an empty string when no label named addOnsMessage exists.
        return label ? label->text() : QString();
    }
    std::unique_ptr<QMimeData> mime_;
    // Only these emulator ids count as found; consoles whose emulator is not listed get no add-on
    // handling.
    test::ScopedFoundEmulators found{{QStringLiteral("shadps4"), QStringLiteral("rpcs3"), QStringLiteral("cemu")}};
};

// Walks one card through no add-ons, a hovered drop, a copy in progress, an installed update, and
// then two DLC dropped together.
TEST_F(AddOnsCardViewTest, ShadPS4WithoutThenWithAnUpdateAndTwoDLC) {
    AddOnsCard card(ps4Game(), QColor(0, 112, 209));
    ASSERT_TRUE(card.chooseButton());
    EXPECT_FALSE(card.openButton());
    save(card, QStringLiteral("shadps4-nothing"));

    EXPECT_TRUE(
        dragOver(card, {makePS4Folder(home(QStringLiteral("Drops/u")), {{"CATEGORY", "gp"}, {"APP_VER", "01.09"}})}));
    EXPECT_TRUE(card.targeted());
    save(card, QStringLiteral("shadps4-targeted"));
    drop(card);
    EXPECT_FALSE(card.targeted());
    // The choose button stays disabled from the drop until settle() reports no install still
    // running.
    EXPECT_FALSE(card.chooseButton()->isEnabled()); // busy
    save(card, QStringLiteral("shadps4-copying"));
    settle(card);
    EXPECT_TRUE(card.chooseButton()->isEnabled());
    EXPECT_EQ(messageText(card), QStringLiteral("Update installed: it's used the next time you play."));
    save(card, QStringLiteral("shadps4-update"));

    // Both folders arrive in one drop, and each title is listed with a bullet once they are
    // installed.
    dragOver(card,
             {makePS4Folder(home(QStringLiteral("Drops/one-dlc")), {{"CATEGORY", "ac"}, {"TITLE", "Old Hunters"}}),
              makePS4Folder(home(QStringLiteral("Drops/two-dlc")), {{"CATEGORY", "ac"}, {"TITLE", "Soundtrack"}})});
    drop(card);
    settle(card);
    save(card, QStringLiteral("shadps4-update-two-dlc"));
    QStringList texts;
    for (QLabel* label : card.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("• Old Hunters")));
    EXPECT_TRUE(texts.contains(QStringLiteral("• Soundtrack")));
}

// In German: the card of each emulator, and shadPS4's after an update and a DLC went in.
TEST_F(AddOnsCardViewTest, TheCardsFitInGerman) {
    // German text is longer, so the cards of three consoles and the PS4 card with an update and a
    // DLC are saved to check that they fit.
    setCurrentLanguage(AppLanguage::german);
    for (const char* console : {"ps3", "wiiu", "switch"}) {
        AddOnsCard card(gameOf(console), QColor(0, 112, 209));
        save(card, QStringLiteral("%1-de").arg(QLatin1String(console)));
    }
    AddOnsCard card(ps4Game(), QColor(0, 112, 209));
    save(card, QStringLiteral("shadps4-nothing-de"));
    dragOver(card, {makePS4Folder(home(QStringLiteral("Drops/u")), {{"CATEGORY", "gp"}, {"APP_VER", "01.09"}}),
                    makePS4Folder(home(QStringLiteral("Drops/dlc")), {{"CATEGORY", "ac"}, {"TITLE", "Old Hunters"}})});
    drop(card);
    settle(card);
    save(card, QStringLiteral("shadps4-update-dlc-de"));
    // Restored here even though SetUp sets English again for the next test.
    setCurrentLanguage(AppLanguage::english);
}

TEST_F(AddOnsCardViewTest, TheQuestionForAnUndecidedFolder) {
    QWidget window;
    window.resize(800, 600);
    // Parented to a shown window rather than built on the stack like the other cards.
    auto* card = new AddOnsCard(ps4Game(), QColor(0, 112, 209), &window);
    window.show();
    // The folder has only a TITLE key, so the card cannot classify it and asks the user instead.
    dragOver(*card, {makePS4Folder(home(QStringLiteral("Drops/mystery")), {{"TITLE", "?"}})});
    drop(*card);
    ASSERT_TRUE(card->question());
    EXPECT_EQ(card->question()->informativeText(), QStringLiteral("Quelm couldn't tell from “mystery”."));
    QPushButton* dlc = nullptr;
    for (QAbstractButton* b : card->question()->buttons())
        if (b->text() == QStringLiteral("It’s a DLC")) dlc = qobject_cast<QPushButton*>(b);
    ASSERT_TRUE(dlc);
    // Answering closes the question (question() becomes null) and the install goes ahead as a DLC.
    dlc->click();
    EXPECT_FALSE(card->question());
    settle(*card);
    EXPECT_EQ(messageText(*card), QStringLiteral("DLC installed: it shows up in the game."));
}

// A .pkg drop is refused; only its picture is saved. A .RAP drop produces a message naming the
// file.
TEST_F(AddOnsCardViewTest, RPCS3WithEachResultLine) {
    AddOnsCard card(gameOf("ps3"), QColor(0, 112, 209));
    ASSERT_TRUE(card.openButton());
    EXPECT_EQ(card.openButton()->text(), QStringLiteral("Open RPCS3"));
    save(card, QStringLiteral("rpcs3"));
    dragOver(card, {test::writeFile(home(QStringLiteral("d/game.pkg")), "p")});
    drop(card);
    save(card, QStringLiteral("rpcs3-pkg-refused"));
    dragOver(card, {test::writeFile(home(QStringLiteral("d/licence.RAP")), "r")});
    drop(card);
    EXPECT_EQ(messageText(card), QStringLiteral("licence.RAP added to RPCS3's licenses."));
    save(card, QStringLiteral("rpcs3-rap-added"));
}

TEST_F(AddOnsCardViewTest, CemuANativeBuildAndNoCard) {
    AddOnsCard cemu(gameOf("wiiu"), QColor(230, 0, 18));
    EXPECT_FALSE(cemu.chooseButton());
    // Outlined while dragged over, but the drop is refused and changes nothing.
    EXPECT_FALSE(dragOver(cemu, {test::writeFile(home(QStringLiteral("d/game.wua")), "w")}));
    EXPECT_TRUE(cemu.targeted());
    save(cemu, QStringLiteral("cemu-targeted"));
    drop(cemu);
    // The refused drop clears the outline and leaves no message.
    EXPECT_FALSE(cemu.targeted());
    EXPECT_TRUE(messageText(cemu).isEmpty());
    save(cemu, QStringLiteral("cemu"));

    AddOnsCard native(gameOf("switch"), QColor(230, 0, 18));
    EXPECT_FALSE(native.chooseButton());
    EXPECT_FALSE(native.openButton());
    save(native, QStringLiteral("nxnative"));

    // Console ids with no add-on handling give an empty card that takes no space once shown.
    for (const char* console : {"native", "nope"}) {
        AddOnsCard none(gameOf(console), Qt::blue);
        EXPECT_TRUE(none.empty());
        none.show();
        EXPECT_EQ(none.size(), QSize(0, 0));
    }
}

} // namespace
} // namespace quelm
