/*
 * Supplies the in-game menu chip and popover texts by passing each English source through
 * localized on every call, so the language in force at that moment is used.
 */
#include "ui/GuideShortcut.h"

#include "l10n/Localization.h"

namespace quelm::GuideShortcutTexts {

QString title() { return localized(QStringLiteral("In-game menu")); }

QString help() { return localized(QStringLiteral("During a game: hold View and press Menu")); }

QString explanation() {
    // The adjacent literals join into a single source string, so a translation must cover the
    // whole paragraph at once.
    return localized(QStringLiteral("While playing a game started from Quelm, hold View (⧉, left of the Xbox button) "
                                    "and press Menu (≡, right of it). "
                                    "A menu opens over the game: resume, save or load a state, screenshot, game info, "
                                    "settings, back to Quelm, quit. "
                                    "Works in full screen too."));
}

QString note() {
    return localized(QStringLiteral("While the menu is open the game is paused, so your presses never reach it."));
}

} // namespace quelm::GuideShortcutTexts
