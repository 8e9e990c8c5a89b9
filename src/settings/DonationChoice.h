#pragma once

// The amount choices of the donation card: 3 €, 5 € and 10 € (choices 0 to 2) and "Other" (choice 3).
// The choice is a visual prompt only: it is passed nowhere.

#include <QString>
#include <array>
#include <optional>

namespace quelm {

struct DonationChoice {
    static constexpr std::array<int, 3> kAmounts = {3, 5, 10}; // whole euros
    static constexpr int kCount = 4;
    static constexpr int kFirstPick = 1; // a new card starts at 5 €

    std::optional<int> focus; // the controller's choice (Big Picture); none when driven by the mouse
    int picked = kFirstPick; // the mouse's choice

    // The controller's focus when there is one, else the mouse's choice.
    int current() const { return focus ? *focus : picked; }
    bool isSelected(int index) const { return index == current(); }
    // A ring marks the selected choice only in the controller-driven form.
    bool isRinged(int index) const { return focus.has_value() && isSelected(index); }
    // A click on a choice: picks it unless the controller holds the focus.
    void click(int index) {
        if (!focus) picked = index;
    }
};

// The text of a choice: "3 €", "5 €", "10 €" (not translated); "Other", translated, from 3 on.
QString donationAmountLabel(int index);

} // namespace quelm
