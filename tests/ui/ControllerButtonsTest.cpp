/*
 * Checks the pure helpers that turn controller-button labels in on-screen hints into badge
 * colours, space-separated pieces and keyboard equivalents. Each test walks a table of inputs and
 * expected outputs. Failing input is printed in quotes so that stray spaces show.
 */
#include "ui/ControllerButtons.h"

#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace quelm;

// Only the four upper-case single letters get a colour. Lower case, a leading or trailing space,
// two letters, words, arrows and the empty label all give nullopt, so the label must match the
// whole string exactly.
TEST(ControllerButtonsTest, FaceButtonColoursByExactLabel) {
    const struct {
        const char* label;
        std::optional<QColor> colour;
    } rows[] = {
        {"A", sRGBColor(0.36, 0.76, 0.12)},
        {"B", sRGBColor(0.88, 0.15, 0.11)},
        {"X", sRGBColor(0.12, 0.45, 0.91)},
        {"Y", sRGBColor(0.96, 0.76, 0.10)},
        {"a", std::nullopt},
        {"y", std::nullopt},
        {"A ", std::nullopt},
        {" A", std::nullopt},
        {"AB", std::nullopt},
        {"LB", std::nullopt},
        {"Menu", std::nullopt},
        {"◀", std::nullopt},
        {"", std::nullopt},
    };
    // The quotes around the label make a case such as "A " readable in the failure message.
    for (const auto& row : rows)
        EXPECT_EQ(buttonColor(QString::fromUtf8(row.label)), row.colour) << '"' << row.label << '"';
}

// Pieces keep their order and empty pieces are dropped, so runs of spaces or a trailing space add
// nothing, and a hint of only spaces gives an empty list.
TEST(ControllerButtonsTest, HintButtonTextSplitsAtSpacesDroppingEmptyPieces) {
    const struct {
        const char* button;
        QStringList pieces;
    } rows[] = {
        {"A", {"A"}},
        {"LB RB", {"LB", "RB"}},
        {"◀ ▶ ", {"◀", "▶"}},
        {"  ▲   ▼", {"▲", "▼"}},
        {"◀ ▶ ▲ ▼", {"◀", "▶", "▲", "▼"}},
        {"", {}},
        {"   ", {}},
        {"A\tB", {"A\tB"}}, // only the space character separates
    };
    for (const auto& row : rows)
        EXPECT_EQ(hintButtonPieces(QString::fromUtf8(row.button)), row.pieces) << '"' << row.button << '"';
}

// Each badge's key is appended after all the badges, in the same order, so "◀ ▶ ▲ ▼" gains "← → ↑
// ↓". A hint that already carries its keys comes back unchanged, so applying the helper twice is
// harmless.
TEST(ControllerButtonsTest, TheKeysThatDoWhatAPadButtonDoesFollowItsBadges) {
    const struct {
        const char* button;
        const char* withKeys;
    } rows[] = {
        {"A", "A ⏎"},
        {"B", "B Esc"},
        {"▲ ▼", "▲ ▼ ↑ ↓"},
        {"◀ ▶ ▲ ▼", "◀ ▶ ▲ ▼ ← → ↑ ↓"},
        {"LB RB", "LB RB Q E"},
        {"≡", "≡ Menu"},
        {"⧉ ≡", "⧉ ≡ Ctrl+Esc"}, // the guide's chord is one combination of keys
        {"X", "X"}, // the key reads as the button
        {"LT RT", "LT RT PgUp PgDn"},
        {"", ""},
        // A hint that shows its keys already stays as it is.
        {"A ⏎", "A ⏎"},
        {"LB RB Q E", "LB RB Q E"},
        {"⧉ ≡ Ctrl+Esc", "⧉ ≡ Ctrl+Esc"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(hintButtonWithKeys(QString::fromUtf8(row.button)), QString::fromUtf8(row.withKeys)) << row.button;
    // Shown with the keys only while the keyboard was used last.
    EXPECT_EQ(hintButtonShown(QStringLiteral("B"), true), QStringLiteral("B Esc"));
    EXPECT_EQ(hintButtonShown(QStringLiteral("B"), false), QStringLiteral("B"));
}

// A face letter keeps its buttonColor as the fill, with a white label except Y, which takes a dark
// one. Anything else, including lower-case "y", gets the faint fill and the near-white label.
TEST(ControllerButtonsTest, BadgeColoursOfAHint) {
    // White at 14% opacity, the fill for badges that have no colour of their own.
    const QColor faint = QColor::fromRgbF(1, 1, 1, 0.14f);
    const QColor white(Qt::white);
    const QColor darkLabel = QColor::fromRgbF(0, 0, 0, 0.8f);
    const struct {
        const char* piece;
        QColor fill;
        QColor label;
    } rows[] = {
        {"A", *buttonColor("A"), white},     {"B", *buttonColor("B"), white},     {"X", *buttonColor("X"), white},
        {"Y", *buttonColor("Y"), darkLabel}, {"LB", faint, Palette::nearWhite()}, {"◀", faint, Palette::nearWhite()},
        {"y", faint, Palette::nearWhite()},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(hintBadgeFill(QString::fromUtf8(row.piece)), row.fill) << row.piece;
        EXPECT_EQ(hintBadgeLabelColor(QString::fromUtf8(row.piece)), row.label) << row.piece;
    }
}
