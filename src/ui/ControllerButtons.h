#pragma once

// What the controller hints show of a pad's buttons: the colours of the four face buttons and how a
// hint's button text becomes badges. Widgets-free; the badges themselves are drawn by
// ui/views/ButtonBadge.h.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The colour of a face button by its label: "A" green, "B" red, "X" blue, "Y" yellow (opaque sRGB).
// The label must be one of the four exactly (whole text, case-sensitive); any other label ("a", "A ",
// "LB", "Menu", "") has none, and the caller puts a colour of its own in its place.
std::optional<QColor> buttonColor(const QString& label);

// The badges of a hint's button text: the text split at every space, empty pieces dropped ("LB RB"
// gives "LB" and "RB", "◀ ▶ " gives "◀" and "▶", "" and "   " give none).
QStringList hintButtonPieces(const QString& button);
// The hint's badges with the keyboard's keys that do the same after the pad's buttons ("A" -> "A ⏎",
// "B" -> "B Esc", "▲ ▼" -> "▲ ▼ ↑ ↓", the chord "⧉ ≡" -> "⧉ ≡ Ctrl+Esc"); a key that reads as its button
// (X, Y) or that the hint shows already is not repeated, so a hint with its keys stays as it is.
QString hintButtonWithKeys(const QString& button);
// The hint's badges as shown: with the keys when `keys` is set (the keyboard was used last), else as given.
QString hintButtonShown(const QString& button, bool keys);

// How one badge of a hint is coloured: its face-button colour, else white at opacity 0.14.
QColor hintBadgeFill(const QString& piece);
// Its label colour: black at opacity 0.8 on "Y", white on "A", "B" and "X", Palette.nearWhite else.
QColor hintBadgeLabelColor(const QString& piece);

} // namespace quelm
