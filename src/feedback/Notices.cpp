/*
 * Defines the in-app notices and tracks which ones have been read. noticeList builds the fixed
 * list with translated texts at each call. readNoticeIDs, hasUnreadNotices and markNoticesRead
 * compare and store notice ids under one settings key, so a notice newly added to the list shows
 * as unread until the next markNoticesRead.
 */
#include "feedback/Notices.h"

#include "l10n/Localization.h"
#include "platform/UserDefaults.h"

#include <QVariant>

namespace quelm {

namespace {
// The only settings key used here; both reading and writing go through it.
const QString kReadNoticesKey = QStringLiteral("readNotices");
} // namespace

QList<Notice> noticeList() {
    using Level = Notice::Level;
    // Rebuilt at every call so titles and bodies follow the current interface language, while ids
    // and symbols are fixed strings.
    return {
        {QStringLiteral("setup-emulators"), Level::critical, QStringLiteral("exclamationmark.triangle.fill"),
         localized(QStringLiteral("Set up each emulator before adding games")),
         localized(QStringLiteral(
             "Open every emulator once on its own and finish its setup: first-launch wizard, BIOS (PS1, PS2, "
             "Saturn…), firmware (PS3: install PS3UPDAT.PUP in RPCS3), keys (Switch: prod.keys), and your "
             "controller. A game added to Quelm before that may not start, or may not be detected."))},
        {QStringLiteral("guide-menu-combo"), Level::info, QStringLiteral("rectangle.on.rectangle"),
         localized(QStringLiteral("In-game menu: View + Menu")),
         localized(QStringLiteral(
             "While playing a game started from Quelm, hold View (⧉, left of the Xbox button) and press Menu (≡, "
             "right of it). A menu opens over the game: resume, save or load a state, screenshot, game info, "
             "settings, back to Quelm, quit. Works in full screen too."))},
        {QStringLiteral("guide-menu-keyboard"), Level::info, QStringLiteral("keyboard"),
         localized(QStringLiteral("In-game menu on the keyboard: ⌃ Esc")),
         localized(QStringLiteral(
             "No controller? While playing a game started from Quelm, press Control (⌃) and Esc together: the "
             "same menu opens over the game. Arrows to move, Return to choose, Esc to go back."))},
        {QStringLiteral("controller"), Level::info, QStringLiteral("gamecontroller.fill"),
         localized(QStringLiteral("Controllers")),
         localized(QStringLiteral(
             "Quelm sets up the Xbox Wireless Controller (Xbox One / Series) for you in PCSX2 and DuckStation, "
             "and Flycast and xemu detect it by themselves. Any other controller, or any other emulator, has to "
             "be mapped once in the emulator's own settings: each game's page shows how."))},
        {QStringLiteral("own-copies"), Level::info, QStringLiteral("checkmark.shield.fill"),
         localized(QStringLiteral("Your own games only")),
         localized(QStringLiteral("Quelm doesn't include, download or share any game, BIOS, firmware or key. Use "
                                  "only copies made from games and consoles you own."))},
        {QStringLiteral("playtime"), Level::info, QStringLiteral("clock.fill"), localized(QStringLiteral("Play time")),
         localized(QStringLiteral(
             "Play time is counted for games started from Quelm, while the emulator or the game is open."))},
    };
}

QSet<QString> readNoticeIDs() {
    const std::optional<QStringList> stored = UserDefaults::standard().stringList(kReadNoticesKey);
    // An absent or unreadable value gives an empty set, so every notice counts as unread.
    if (!stored) return {};
    // Duplicates in the stored list collapse into one id.
    return QSet<QString>(stored->begin(), stored->end());
}

bool hasUnreadNotices() {
    const QSet<QString> read = readNoticeIDs();
    for (const Notice& notice : noticeList()) {
        // Stops at the first notice whose id is not stored.
        if (!read.contains(notice.id)) return true;
    }
    return false;
}

void markNoticesRead() {
    QSet<QString> ids;
    for (const Notice& notice : noticeList()) ids.insert(notice.id);
    // Replaces the whole stored list, whose order follows the set's iteration and is not stable.
    // Ids stored earlier for notices no longer in the list are dropped.
    UserDefaults::standard().set(kReadNoticesKey, QStringList(ids.begin(), ids.end()));
}

} // namespace quelm
