#include "ui/views/Sheet.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace quelm;

namespace {

// A view's one sheet in its slot: closing it empties the slot and runs the view's reset once; a new
// sheet replaces the old one without running the old reset; a view that is gone is not called back.
TEST(SheetSlot, ClosingEmptiesTheSlotAndReplacingSkipsTheOldReset) {
    QWidget window;
    window.resize(800, 600);
    auto owner = std::make_unique<QObject>();
    QPointer<SheetPanel> slot;
    int firstClosed = 0;
    int secondClosed = 0;

    SheetPanel* first = SheetPanel::showIn(
        owner.get(), slot, new QLabel("one"), [&] { ++firstClosed; }, &window);
    EXPECT_EQ(slot.data(), first);
    EXPECT_FALSE(first->isHidden());

    SheetPanel* second = SheetPanel::showIn(
        owner.get(), slot, new QLabel("two"), [&] { ++secondClosed; }, &window);
    EXPECT_EQ(slot.data(), second);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(firstClosed, 0);

    second->closeSheet();
    EXPECT_TRUE(slot.isNull());
    EXPECT_EQ(secondClosed, 1);
    second->closeSheet();
    EXPECT_EQ(secondClosed, 1);

    SheetPanel* third = SheetPanel::showIn(
        owner.get(), slot, new QLabel("three"), [&] { ++firstClosed; }, &window);
    SheetPanel::discardIn(slot);
    EXPECT_TRUE(slot.isNull());
    EXPECT_TRUE(third->isHidden());
    EXPECT_EQ(firstClosed, 0);

    // The owner goes first (its slot with it): closing the sheet afterwards touches neither.
    auto* orphanSlot = new QPointer<SheetPanel>;
    SheetPanel* orphan = SheetPanel::showIn(
        owner.get(), *orphanSlot, new QLabel("four"), [&] { ++firstClosed; }, &window);
    owner.reset();
    delete orphanSlot;
    orphan->closeSheet();
    EXPECT_EQ(firstClosed, 0);
}

} // namespace
