/*
 * Works out what the controller set-up card and panel show from one GameGuide, and flips the
 * per-emulator flag the panel's tick stores. guideLook reads only the guide's manual, configured,
 * name and emulator id, so both views built from the same guide always agree. After
 * toggleConfigured stores a new flag, a guide rebuilt from user defaults gives both views the new
 * look.
 */
#include "emulators/ControllerGuideLook.h"

#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

namespace quelm::ControllerSetup {

GuideLook guideLook(const GameGuide& guide) {
    GuideLook look;
    // Ready when nothing is left to do by hand: an automatic guide, or a manual one the user
    // ticked. The subtitle cases follow the same split, with configured checked first.
    look.ready = !guide.manual || guide.configured;
    const bool needsSetup = !look.ready;
    if (guide.configured) {
        look.cardSubtitle = localized(QStringLiteral("You've already set up your controller"));
        look.panelChip = localized(QStringLiteral("Your controller is already set up"));
    } else if (guide.manual) {
        look.cardSubtitle = format(localized(QStringLiteral("To set up once in %@")), guide.name);
        look.panelChip = look.cardSubtitle;
    } else {
        look.cardSubtitle = format(localized(QStringLiteral("Works by itself with %@")), guide.name);
        look.panelChip = look.cardSubtitle;
    }
    look.panelTitle = needsSetup ? localized(QStringLiteral("Set up your controller"))
                                 : localized(QStringLiteral("Your controller is ready"));
    look.openLabel = format(localized(QStringLiteral("Open %@ to set it up")), guide.name);
    look.tickHelp =
        guide.configured
            ? localized(QStringLiteral("Untick to see the steps again"))
            : format(localized(QStringLiteral("Tick once it's done: Quelm stops showing the steps for %@ games")),
                     guide.name);
    const bool hasEmulator = guide.emulatorID.has_value();
    // Example: a manual guide with an emulator id, not yet ticked, shows the card's button, the
    // panel's column and its open button; once ticked, only the column stays.
    look.cardOpenButton = needsSetup && hasEmulator;
    look.panelTrailing = guide.manual && hasEmulator;
    look.panelOpenButton = look.panelTrailing && needsSetup;
    return look;
}

QString stepNumber(int position, bool twoDigits) {
    // position is 0-based, so 0 gives "1", or "01" with two digits; from 9 on, both give "10".
    return format(twoDigits ? QStringLiteral("%02d") : QStringLiteral("%d"), position + 1);
}

void toggleConfigured(const GameGuide& shown) {
    if (!shown.emulatorID) return;
    // The opposite of the shown value is stored, rather than a re-read of the stored one, so the
    // tick always changes what the user saw.
    UserDefaults::standard().set(QStringLiteral("controllerConfigured.") + *shown.emulatorID, !shown.configured);
}

} // namespace quelm::ControllerSetup
