#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;
class QBoxLayout;

namespace quelm {

class ArtworkStore;
struct GameEntry;

// A game's cover (CoverArt) of a fixed size with a soft shadow in `shadow` (radius and offset down)
// reaching outside it.
QWidget* makeShadowedCover(ArtworkStore* artwork, const GameEntry& game, double corner, const QSize& size,
                           const QColor& shadow, double radius, double down, QWidget* parent);

// A row of controller hints, `spacing` apart, in `font` and `color`.
struct HintItem {
    QString button; // not translated
    QString text; // translated
};
QWidget* makeHintRow(const QList<HintItem>& hints, double spacing, const QFont& font, const QColor& color,
                     QWidget* parent);

} // namespace quelm
