/*
 * Maps each PadEvent to the text of its enumerator's name, one switch case per value.
 */
#include "input/PadEvent.h"

namespace quelm {

QString padEventName(PadEvent event) {
    switch (event) {
    case PadEvent::left: return QStringLiteral("left");
    case PadEvent::right: return QStringLiteral("right");
    case PadEvent::up: return QStringLiteral("up");
    case PadEvent::down: return QStringLiteral("down");
    case PadEvent::confirm: return QStringLiteral("confirm");
    case PadEvent::back: return QStringLiteral("back");
    case PadEvent::favorite: return QStringLiteral("favorite");
    case PadEvent::details: return QStringLiteral("details");
    case PadEvent::prevShelf: return QStringLiteral("prevShelf");
    case PadEvent::nextShelf: return QStringLiteral("nextShelf");
    case PadEvent::menu: return QStringLiteral("menu");
    case PadEvent::guide: return QStringLiteral("guide");
    case PadEvent::prevGame: return QStringLiteral("prevGame");
    case PadEvent::nextGame: return QStringLiteral("nextGame");
    }
    // This is reached only for a value outside the listed cases, such as an integer cast to
    // PadEvent, and then yields an empty string.
    return QString();
}

} // namespace quelm
