/*
 * Holds the help guide's articles as a static table of 13 rows and turns it into translated
 * GuideArticle values on demand. guideArticles rebuilds the list from the table at each call.
 * filterGuideArticles narrows such a list with a folded search key over its visible text.
 * currentGuideArticle picks which article of the filtered list to show from a remembered id, and
 * guideOpenTabText labels the button that jumps to an article's tab.
 */
#include "feedback/GuideArticles.h"

#include "l10n/Localization.h"
#include "library/TitleText.h"
#include "platform/TextFormat.h"

#include <array>

namespace quelm {

namespace {

// One article in raw form. Ids and symbols are Latin-1 and never translated, the texts are English
// keys for localization, and tab is empty for articles with no desktop tab to open.
struct Row {
    const char* id;
    const char* icon;
    std::optional<AppTab> tab;
    const char* title;
    const char* summary;
    // guideArticles skips each null slot wherever it sits, so an article has between zero and four
    // points, and a fifth point needs a wider array.
    std::array<const char*, 4> points; // unused slots are null
};

// Built once, on the first call, and shared by every later call. 13 is the number of rows below,
// so adding an article means changing both counts in the types.
const std::array<Row, 13>& rows() {
    static const std::array<Row, 13> kRows{{
        {"start",
         "sparkles",
         std::nullopt,
         "Quelm in one minute",
         "Quelm brings every console of your Mac into one library and starts each game in the right emulator.",
         {"Games: your whole library, with covers, play time and lists.",
          "Consoles: every supported console, its emulator and what it needs.",
          "Essentials: install and update the emulators in a click.",
          "Big Picture: the whole app on your TV, played with the controller."}},
        {"add",
         "plus.rectangle.on.folder.fill",
         AppTab::games,
         "Add your games",
         "Drop a game on Quelm, or tell it where your games are: it sorts them by console by itself.",
         {"Drop a game file or folder on the Games tab, or on a console's page.",
          "Or pick the folders where you keep your games in Essentials: Quelm scans them at every launch.",
          "Quelm recognizes the console from the file. When two consoles share a format, it asks you.",
          "Covers are found automatically. Right-click a game to choose your own."}},
        {"emulators",
         "shippingbox.fill",
         AppTab::essentials,
         "Emulators and BIOS",
         "Every game runs in a free emulator that you install once. Essentials does it for you.",
         {"Essentials lists every emulator Quelm uses, with an Install button or its website.",
          "Open each emulator once on its own and finish its setup: first-launch wizard, BIOS, firmware, keys.",
          "Quelm checks for emulator updates and installs them without touching your saves or settings.",
          "Several emulators for one console? Pick the one you prefer on the console's page."}},
        {"page",
         "rectangle.stack.fill",
         AppTab::games,
         "A game's page",
         "Click a game in the list or in the grid: everything about it is on its page.",
         {"Play: the game's own settings, saved as you change them.",
          "Controller: how to set it up for this emulator, and the controller test.",
          "Stats: play time, sessions, the last 14 days.",
          "Info & files: real size on disk, version, updates and DLC, where it is."}},
        {"quality",
         "speedometer",
         std::nullopt,
         "Quality and 60 FPS",
         "Make games sharper and smoother, game by game.",
         {"Quality raises the internal resolution when the emulator allows it: Low, Medium, High, Maximum.",
          "60 FPS uses a community patch made for that game, when one exists: Quelm finds it and applies it at "
          "launch.",
          "The defaults for new games are in Settings.", "A game slows down with 60 FPS on? Lower its quality."}},
        {"controller",
         "gamecontroller.fill",
         std::nullopt,
         "Your controller",
         "Quelm is made for the Xbox Wireless Controller: every screen shows its buttons.",
         {"Turn the controller on and connect it over Bluetooth or USB before starting a game.",
          "Quelm sets it up for you in PCSX2 and DuckStation. Most other emulators find it alone, and the game's "
          "page shows the rest.",
          "Controller test: on a game's page, Controller tab. Every button lights up; press LS + RS together to "
          "leave.",
          "A, B, X, Y, LB, RB, LT, RT, LS, RS, View and Menu: the names used everywhere in Quelm."}},
        {"bigpicture",
         "tv.fill",
         std::nullopt,
         "Big Picture",
         "The whole app becomes a console screen, played from the couch.",
         {"Press Menu (≡) on the controller, or ⌘⇧B on the keyboard.",
          "LB / RB switch tabs, the D-pad moves, A opens, B goes back, X adds to favorites, Y picks a console.",
          "Press ▲ at the top of a screen to reach the tabs, the exit and the power button.",
          "Menu again, or B from the grid, to leave."}},
        {"ingame",
         "rectangle.on.rectangle",
         std::nullopt,
         "The in-game menu",
         "A menu over any game, with the controller.",
         {"While playing, hold View (⧉) and press Menu (≡).",
          "Resume, save or load a state, change the settings, go back to Quelm or quit.",
          "The game pauses while the menu is open.", nullptr}},
        {"screenshots",
         "camera.fill",
         AppTab::profile,
         "Screenshots",
         "Press Share on the controller during a game: the screenshot is taken at that exact moment.",
         {"No menu in between: what you see is what you get. A short sound confirms it.",
          "Every screenshot is in your Profile, sorted game by game, and in Pictures → Quelm.",
          "In Big Picture: Profile tab, pick a game, A shows a screenshot in full screen.", nullptr}},
        {"lists",
         "heart.fill",
         AppTab::home,
         "Favorites and lists",
         "Keep track of what you play.",
         {"The heart adds a game to your favorites (X in Big Picture).",
          "Lists such as Playing or To finish are set from a game's page.",
          "Home shows what you played lately, your favorites and what's left to finish.", nullptr}},
        {"dlc",
         "arrow.down.circle.fill",
         AppTab::games,
         "Updates and DLC",
         "Add a game's updates and extra content.",
         {"PS4: drop an update or DLC folder on the game's page, Quelm puts it in the right place.",
          "PS3, Wii U, 3DS: the game's page, Info & files, shows how to install them in the emulator.", nullptr,
          nullptr}},
        {"folder",
         "folder.fill",
         std::nullopt,
         "The Quelm folder",
         "One folder for everything: games sorted by console, emulators, covers and your library.",
         {"Settings → Quelm folder: put everything in it, with a preview before anything moves, and a way back.",
          "On an SSD, plug it into another Mac and choose “Use an existing Quelm folder”: everything follows.", nullptr,
          nullptr}},
        {"permissions",
         "lock.shield.fill",
         std::nullopt,
         "macOS permissions",
         "Three permissions let Quelm do everything. Settings → Permissions shows where you are.",
         {"Input Monitoring: the controller works while a game is in front.",
          "Accessibility: save states, and closing emulators cleanly.",
          "Screen Recording: screenshots from the in-game menu.", nullptr}},
    }};
    return kRows;
}

} // namespace

QList<GuideArticle> guideArticles() {
    QList<GuideArticle> articles;
    // Reserves one slot per row, since every row becomes exactly one article.
    articles.reserve(qsizetype(rows().size()));
    for (const Row& row : rows()) {
        GuideArticle article;
        article.id = QString::fromLatin1(row.id);
        article.icon = QString::fromLatin1(row.icon);
        article.tab = row.tab;
        // Texts are decoded as UTF-8 because they hold symbols such as ⌘ and ≡, while id and icon
        // are read as plain Latin-1.
        article.title = localized(QString::fromUtf8(row.title));
        article.summary = localized(QString::fromUtf8(row.summary));
        // Null slots are dropped, so the "dlc" row, which has two nulls, yields an article of two
        // points.
        for (const char* point : row.points)
            if (point) article.points.append(localized(QString::fromUtf8(point)));
        articles.append(std::move(article));
    }
    return articles;
}

QList<GuideArticle> filterGuideArticles(const QList<GuideArticle>& articles, const QString& query) {
    // The query is folded once before the loop. A query that folds to nothing returns the input
    // list untouched.
    const QString key = searchKey(query);
    if (key.isEmpty()) return articles;
    QList<GuideArticle> kept;
    for (const GuideArticle& article : articles) {
        // Builds one text per article from its translated fields, so a search matches what the
        // reader sees in the current language. The text is folded anew for each article at every
        // call.
        const QString text = article.title + QLatin1Char(' ') + article.summary + QLatin1Char(' ') +
                             article.points.join(QLatin1Char(' '));
        // Kept articles are copies in input order, and the input list is left unchanged.
        if (searchKey(text).contains(key)) kept.append(article);
    }
    return kept;
}

std::optional<GuideArticle> currentGuideArticle(const QList<GuideArticle>& filtered, const QString& selected) {
    // The remembered id wins whenever the search kept that article, so narrowing the search does
    // not move the reader away from it.
    for (const GuideArticle& article : filtered)
        if (article.id == selected) return article;
    // When the search removed the selected article, the first remaining one is shown instead. For
    // example, with selection "dlc" and a query that matches only "start" and "add", "start" is
    // shown. An empty list shows nothing.
    if (filtered.isEmpty()) return std::nullopt;
    return filtered.first();
}

// Both the template and the tab's raw name go through localization, then format fills the %@
// placeholder with the translated name.
QString guideOpenTabText(AppTab tab) { return format(localized(QStringLiteral("Open %@")), localized(rawValue(tab))); }

} // namespace quelm
