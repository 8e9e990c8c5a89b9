// Walks through Big Picture with the controller alone and with the keyboard alone: in, every section,
// the top bar to its last item, the power question asked and cancelled, and out.

#include "bigpicture/BigPictureFixture.h"

#include <gtest/gtest.h>

using namespace quelm;
using namespace quelm::test;

namespace {

class WalkTest : public BigPictureTest {
protected:
    // The walk, with one input for each move: right, down, up, A, B, RB.
    void walk(const std::function<void(PadEvent)>& input) {
        addNumberedGames(12);
        // In: the controller's Menu button from the desktop.
        controller->onEvent = menuOpensBigPicture(*appState);
        applyBigPicture(*appState, false);
        input(PadEvent::menu);
        ASSERT_TRUE(appState->bigPicture());
        appear();

        input(PadEvent::right);
        input(PadEvent::down);
        EXPECT_GT(model->selection()->position, 1);
        QList<BPSection> visited{state().section};
        for (int i = 0; i < 5; ++i) {
            input(PadEvent::nextShelf);
            visited.append(state().section);
        }
        EXPECT_EQ(visited, (QList<BPSection>{BPSection::games, BPSection::favorites, BPSection::profile,
                                             BPSection::social, BPSection::settings, BPSection::games}));

        // Up to the top bar from the grid's first row, along it to the power chip.
        for (int i = 0; i < 3; ++i) input(PadEvent::up);
        EXPECT_EQ(state().topFocus, BPTopItem::tab(BPSection::games));
        QList<BPTopItem> seen{*state().topFocus};
        for (int i = 0; i < 8; ++i) {
            input(PadEvent::right);
            if (seen.last() != *state().topFocus) seen.append(*state().topFocus);
        }
        EXPECT_EQ(seen, model->topItems());

        input(PadEvent::confirm);
        EXPECT_TRUE(state().confirmPowerOff);
        input(PadEvent::back);
        EXPECT_FALSE(state().confirmPowerOff);
        EXPECT_EQ(state().topFocus, BPTopItem::power());
        EXPECT_EQ(quits, 0);

        // Each section's tab, chosen from the bar.
        for (BPSection section : kAllSections) {
            const QList<BPTopItem> items = model->topItems();
            const qsizetype target = items.indexOf(BPTopItem::tab(section));
            for (int guard = 0; guard < 10 && state().topFocus != BPTopItem::tab(section); ++guard)
                input(items.indexOf(*state().topFocus) > target ? PadEvent::left : PadEvent::right);
            input(PadEvent::confirm);
            EXPECT_EQ(state().section, section);
            input(PadEvent::up);
            ASSERT_EQ(state().topFocus, BPTopItem::tab(section));
        }

        input(PadEvent::down);
        EXPECT_FALSE(state().topFocus);
        input(PadEvent::back);
        EXPECT_FALSE(appState->bigPicture());
    }
};

TEST_F(WalkTest, WithTheControllerAlone) {
    auto button = [](PadEvent e) {
        switch (e) {
        case PadEvent::right: return PadElement::dpadRight;
        case PadEvent::left: return PadElement::dpadLeft;
        case PadEvent::down: return PadElement::dpadDown;
        case PadEvent::up: return PadElement::dpadUp;
        case PadEvent::confirm: return PadElement::a;
        case PadEvent::back: return PadElement::b;
        case PadEvent::nextShelf: return PadElement::rightShoulder;
        default: return PadElement::menu;
        }
    };
    walk([&](PadEvent e) { press(button(e)); });
}

TEST_F(WalkTest, WithTheKeyboardAlone) {
    auto keyFor = [](PadEvent e) -> std::pair<int, QString> {
        switch (e) {
        case PadEvent::right: return {Qt::Key_Right, {}};
        case PadEvent::left: return {Qt::Key_Left, {}};
        case PadEvent::down: return {Qt::Key_Down, {}};
        case PadEvent::up: return {Qt::Key_Up, {}};
        case PadEvent::confirm: return {Qt::Key_Return, QStringLiteral("\r")};
        case PadEvent::back: return {Qt::Key_Escape, QStringLiteral("\x1b")};
        case PadEvent::nextShelf: return {Qt::Key_E, QStringLiteral("e")};
        default: return {Qt::Key_Menu, {}};
        }
    };
    walk([&](PadEvent e) {
        const auto [k, text] = keyFor(e);
        if (!model) {
            // Outside Big Picture the desktop's menu command opens it (the keyboard has no pad hook).
            setBigPicture(*appState, true);
            return;
        }
        EXPECT_TRUE(key(k, text));
    });
}

} // namespace
