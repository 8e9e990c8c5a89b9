#include "feedback/GuideArticles.h"

#include "l10n/Localization.h"

namespace quelm {

QList<GuideArticle> guideArticles() {
    struct Row {
        const char* id;
        const char* symbol;
        const char* title;
        const char* summary;
    };
    static constexpr Row kRows[] = {
        {"start", "sparkles", "Quelm in one minute",
         "Quelm brings every console of your Mac into one library and starts each game in the right emulator."},
        {"add", "plus.rectangle.on.folder.fill", "Add your games",
         "Drop a game on Quelm, or tell it where your games are: it sorts them by console by itself."},
        {"emulators", "shippingbox.fill", "Emulators and BIOS",
         "Every game runs in a free emulator that you install once. Essentials does it for you."},
        {"page", "rectangle.stack.fill", "A game's page",
         "Click a game in the list or in the grid: everything about it is on its page."},
        {"quality", "speedometer", "Quality and 60 FPS", "Make games sharper and smoother, game by game."},
        {"controller", "gamecontroller.fill", "Your controller",
         "Quelm is made for the Xbox Wireless Controller: every screen shows its buttons."},
        {"bigpicture", "tv.fill", "Big Picture", "The whole app becomes a console screen, played from the couch."},
        {"ingame", "rectangle.on.rectangle", "The in-game menu", "A menu over any game, with the controller."},
        {"screenshots", "camera.fill", "Screenshots",
         "Press Share on the controller during a game: the screenshot is taken at that exact moment."},
        {"lists", "heart.fill", "Favorites and lists", "Keep track of what you play."},
        {"dlc", "arrow.down.circle.fill", "Updates and DLC", "Add a game's updates and extra content."},
        {"folder", "folder.fill", "The Quelm folder",
         "One folder for everything: games sorted by console, emulators, covers and your library."},
        {"permissions", "lock.shield.fill", "macOS permissions",
         "Three permissions let Quelm do everything. Settings → Permissions shows where you are."},
    };
    QList<GuideArticle> articles;
    articles.reserve(std::size(kRows));
    for (const Row& row : kRows)
        articles.append({QString::fromLatin1(row.id), QString::fromLatin1(row.symbol),
                         localized(QString::fromUtf8(row.title)), localized(QString::fromUtf8(row.summary))});
    return articles;
}

} // namespace quelm
