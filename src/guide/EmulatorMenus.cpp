/*
 * Drives an emulator's own interface through the accessibility tree and the window list. It
 * presses menu commands (save or load state, settings, full screen) found by their lowercased
 * titles in English and French, and spots and confirms a question window. Each search walks
 * children depth first to a fixed depth and takes the first match. Callers keep sets of window
 * numbers (`before`, `known`) between calls. `noteWindowsBeforeFullScreen` fills `known` while the
 * game is still windowed, so that `questionWindows` can later treat unlisted windows over a
 * full-screen game as questions.
 */
#include "guide/EmulatorMenus.h"

#include "guide/GameProcess.h"
#include "guide/GameWindows.h"
#include "platform/AccessibilityAttributes.h"
#include "platform/RunningApplications.h"
#include "platform/WindowSystem.h"

#include <algorithm>

namespace quelm {

// A null app passes pid 0 on to the pid overload.
std::optional<std::int32_t> EmulatorMenus::toolkitPid(const RunningApp& app) {
    return toolkitPid(app ? app->processIdentifier() : 0);
}

namespace {

const QString kRole = QStringLiteral("AXRole");
const QString kSubrole = QStringLiteral("AXSubrole");
const QString kTitle = QStringLiteral("AXTitle");
const QString kChildren = QStringLiteral("AXChildren");
const QString kWindows = QStringLiteral("AXWindows");
const QString kMenuBar = QStringLiteral("AXMenuBar");
const QString kPress = QStringLiteral("AXPress");

// Worked example: a 1920x1080 main display has an area of 2,073,600, so a window counts as small
// below 622,080.
constexpr double kSmallShare = 0.3; // a window is small below this share of the main display's area

QString axText(const AXElementPtr& element, const QString& name) { return axTextAttribute(element, name); }

QList<AXElementPtr> axList(const AXElementPtr& element, const QString& name) {
    return axElementsAttribute(element, name);
}

// Both dialog subroles count as question windows in every check below.
bool isDialogSubrole(const QString& subrole) {
    return subrole == QLatin1String("AXDialog") || subrole == QLatin1String("AXSystemDialog");
}

// A null element gives false, so a search's result can be passed straight in and a failed search
// reads as a failed press.
bool press(const AXElementPtr& element) { return element && element->performAction(kPress); }

AXElementPtr application(std::int32_t pid) { return AccessibilityService::shared().applicationElement(pid); }

// With no main display bounds this is 0, and every "below the limit" test then fails.
double mainDisplayArea() {
    const auto main = WindowSystem::shared().mainDisplayBounds();
    return main ? main->width() * main->height() : 0;
}

// Only tabs and Unicode space separators are trimmed; a newline stays part of the title.
bool isSpaceOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

} // namespace

// ---- element reads ----

QList<AXElementPtr> axChildren(const AXElementPtr& element) { return axList(element, kChildren); }

// Flattens the children of each element one level down, keeping their order.
QList<AXElementPtr> axChildrenOfAll(const QList<AXElementPtr>& elements) {
    QList<AXElementPtr> all;
    for (const AXElementPtr& e : elements) all.append(axChildren(e));
    return all;
}

// Only an AXEnabled attribute that holds the bool true counts; a missing or non-bool value reads
// as disabled.
bool axEnabled(const AXElementPtr& element) {
    if (!element) return false;
    const AXValue value = element->attribute(QStringLiteral("AXEnabled"));
    const bool* flag = std::get_if<bool>(&value);
    return flag && *flag;
}

// Lowercases, then trims both ends, so "  OK\t" folds to "ok" for the exact word match in
// `findButton`.
QString axTitleFolded(const AXElementPtr& element) {
    const QString title = axText(element, kTitle).toLower();
    qsizetype start = 0, end = title.size();
    while (start < end && isSpaceOrTab(title[start])) ++start;
    while (end > start && isSpaceOrTab(title[end - 1])) --end;
    return title.mid(start, end - start);
}

// A null element, or an AXSize that is not a size, gives 0 x 0.
QSizeF axSize(const AXElementPtr& element) {
    if (!element) return QSizeF(0, 0);
    const AXValue value = element->attribute(QStringLiteral("AXSize"));
    if (const QSizeF* size = std::get_if<QSizeF>(&value)) return *size;
    return QSizeF(0, 0);
}

// ---- searches ----

AXElementPtr findButton(const AXElementPtr& element, int depth, const QStringList& words) {
    // Buttons match on the whole folded title: "OK" matches "ok", but "OK!" does not. The search
    // goes no deeper than depth 7.
    if (depth > 7) return nullptr;
    for (const AXElementPtr& child : axChildren(element)) {
        if (axText(child, kRole) == QLatin1String("AXButton") && words.contains(axTitleFolded(child))) return child;
        if (AXElementPtr found = findButton(child, depth + 1, words)) return found;
    }
    return nullptr;
}

// Titles match by substring. If the matched element has a submenu, the result is the first
// enabled, titled item in it; for example a "Save State" entry whose submenu lists slots gives its
// first enabled slot. If the match is an enabled leaf, it is returned itself. In every other case
// the search goes on into the children, including those of the matched element.
AXElementPtr findMenuCommand(const AXElementPtr& element, int depth, const QStringList& words) {
    if (depth > 6) return nullptr;
    for (const AXElementPtr& child : axChildren(element)) {
        const QString title = axText(child, kTitle).toLower();
        const bool matches = !title.isEmpty() && std::any_of(words.begin(), words.end(),
                                                             [&](const QString& w) { return title.contains(w); });
        if (matches) {
            // These are the matched element's own children; `axChildrenOfAll` below takes their
            // children, the items one level further down.
            const QList<AXElementPtr> ownChildren = axChildren(child);
            for (const AXElementPtr& item : axChildrenOfAll(ownChildren))
                if (axEnabled(item) && !axText(item, kTitle).isEmpty()) return item;
            if (axEnabled(child) && ownChildren.isEmpty()) return child;
        }
        if (AXElementPtr found = findMenuCommand(child, depth + 1, words)) return found;
    }
    return nullptr;
}

// Only AXMenuItem elements count, and they match on a title prefix. The search goes no deeper than
// depth 4.
AXElementPtr EmulatorMenus::findMenuItem(const AXElementPtr& element, int depth, const QStringList& prefixes) {
    if (depth > 4) return nullptr;
    for (const AXElementPtr& child : axChildren(element)) {
        if (axText(child, kRole) == QLatin1String("AXMenuItem")) {
            const QString title = axText(child, kTitle);
            if (!title.isNull()) {
                const QString lower = title.toLower();
                for (const QString& prefix : prefixes)
                    if (lower.startsWith(prefix)) return child;
            }
        }
        if (AXElementPtr found = findMenuItem(child, depth + 1, prefixes)) return found;
    }
    return nullptr;
}

// A title containing "exit" or "quitter" is refused. Example: "exit full screen" contains "full
// screen" but is skipped, so an emulator that is already full screen is not toggled back. The role
// is tested last, so other matching elements are passed over but still searched.
AXElementPtr EmulatorMenus::findMenuItemContaining(const AXElementPtr& element, int depth, const QStringList& phrases) {
    if (depth > 4) return nullptr;
    for (const AXElementPtr& child : axChildren(element)) {
        const QString title = axText(child, kTitle).toLower();
        const bool contains =
            std::any_of(phrases.begin(), phrases.end(), [&](const QString& p) { return title.contains(p); });
        if (contains && !title.contains(QLatin1String("exit")) && !title.contains(QLatin1String("quitter")) &&
            axText(child, kRole) == QLatin1String("AXMenuItem"))
            return child;
        if (AXElementPtr found = findMenuItemContaining(child, depth + 1, phrases)) return found;
    }
    return nullptr;
}

// True when any button down to depth 5 has a non-blank title. `launchQuestionShowing` uses it to
// tell a question from a bare window.
bool EmulatorMenus::hasTitledButton(const AXElementPtr& element, int depth) {
    if (depth > 5) return false;
    for (const AXElementPtr& child : axChildren(element)) {
        if (axText(child, kRole) == QLatin1String("AXButton") && !axText(child, kTitle).trimmed().isEmpty())
            return true;
        if (hasTitledButton(child, depth + 1)) return true;
    }
    return false;
}

// ---- title lists ----

const QStringList& EmulatorMenus::saveStateTitles() {
    // These are lowercase to match titles lowercased by `findMenuCommand`. The match is by
    // substring, so "save state" also catches "Save State Slot 1".
    static const QStringList titles = {
        QStringLiteral("save state"),           QStringLiteral("savestate"),
        QStringLiteral("quick save"),           QStringLiteral("save to oldest"),
        QStringLiteral("sauvegarder l'état"),   QStringLiteral("sauvegarde rapide"),
        QStringLiteral("créer une sauvegarde"),
    };
    return titles;
}

// Matched the same way as the save list, by substring of the lowercased title.
const QStringList& EmulatorMenus::loadStateTitles() {
    static const QStringList titles = {
        QStringLiteral("load state"),
        QStringLiteral("load savestate"),
        QStringLiteral("quick load"),
        QStringLiteral("load from newest"),
        QStringLiteral("charger l'état"),
        QStringLiteral("chargement rapide"),
        QStringLiteral("charger une sauvegarde"),
    };
    return titles;
}

// Prefixes of lowercased menu-item titles. Each word is listed with both the ellipsis character
// and three dots, and "config" also catches "configuration".
const QStringList& EmulatorMenus::settingsMenuPrefixes() {
    static const QStringList prefixes = {
        QStringLiteral("settings…"),    QStringLiteral("preferences…"), QStringLiteral("réglages…"),
        QStringLiteral("préférences…"), QStringLiteral("settings..."),  QStringLiteral("preferences..."),
        QStringLiteral("configure…"),   QStringLiteral("configure..."), QStringLiteral("config"),
    };
    return prefixes;
}

// Matched by substring in `findMenuItemContaining`, which also turns away any title containing an
// exit word.
const QStringList& EmulatorMenus::fullScreenTitles() {
    static const QStringList titles = {
        QStringLiteral("enter full screen"), QStringLiteral("full screen"),        QStringLiteral("fullscreen"),
        QStringLiteral("plein écran"),       QStringLiteral("toggle full screen"),
    };
    return titles;
}

// Matched against whole folded button titles. "don't save" uses a straight apostrophe, so a title
// with a curly one does not match.
const QStringList& EmulatorMenus::confirmWords() {
    static const QStringList words = {
        QStringLiteral("yes"),        QStringLiteral("oui"),
        QStringLiteral("ok"),         QStringLiteral("quit"),
        QStringLiteral("quitter"),    QStringLiteral("shut down"),
        QStringLiteral("shutdown"),   QStringLiteral("éteindre"),
        QStringLiteral("power off"),  QStringLiteral("close"),
        QStringLiteral("fermer"),     QStringLiteral("exit"),
        QStringLiteral("don't save"), QStringLiteral("ne pas enregistrer"),
    };
    return words;
}

// ---- presses and questions ----

bool EmulatorMenus::pressMenuItemWithPrefix(std::int32_t pid, const QStringList& prefixes) {
    // With no menu bar there is nothing to search, and the press fails.
    const AXElementPtr menuBar = axElementAttribute(application(pid), kMenuBar);
    if (!menuBar) return false;
    return press(findMenuItem(menuBar, 0, prefixes));
}

bool EmulatorMenus::pressStateMenuItem(std::int32_t pid, bool save) {
    // The save flag picks which title list the menu search uses.
    const QStringList& titles = save ? saveStateTitles() : loadStateTitles();
    const AXElementPtr menuBar = axElementAttribute(application(pid), kMenuBar);
    if (!menuBar) return false;
    return press(findMenuCommand(menuBar, 0, titles));
}

bool EmulatorMenus::pressFullScreenMenuItem(std::int32_t pid) {
    const AXElementPtr menuBar = axElementAttribute(application(pid), kMenuBar);
    if (!menuBar) return false;
    return press(findMenuItemContaining(menuBar, 0, fullScreenTitles()));
}

bool EmulatorMenus::pressQuestionConfirm(std::int32_t pid) {
    // Candidates are taken in order: dialog windows first, then the sheets of any window. The
    // first candidate that holds a confirm button is pressed.
    const QList<AXElementPtr> windows = axList(application(pid), kWindows);
    QList<AXElementPtr> candidates;
    for (const AXElementPtr& window : windows)
        if (isDialogSubrole(axText(window, kSubrole))) candidates.append(window);
    for (const AXElementPtr& window : windows)
        for (const AXElementPtr& child : axChildren(window))
            if (axText(child, kRole) == QLatin1String("AXSheet")) candidates.append(child);
    // With no dialog or sheet but two or more windows, the first listed window is tried as the
    // question.
    if (candidates.isEmpty() && windows.size() >= 2) candidates.append(windows.first());
    for (const AXElementPtr& candidate : candidates)
        if (AXElementPtr button = findButton(candidate, 0, confirmWords())) return press(button);
    return false;
}

// Asks accessibility first. Otherwise it falls back to the window list: a window for which
// `GameWindows::newWindowArea` gives an area, against `pid` and `before`, counts when that area is
// under the small share.
bool EmulatorMenus::questionShowing(std::int32_t pid, const QSet<std::uint32_t>& before) {
    for (const AXElementPtr& window : axList(application(pid), kWindows)) {
        if (isDialogSubrole(axText(window, kSubrole))) return true;
        for (const AXElementPtr& child : axChildren(window))
            if (axText(child, kRole) == QLatin1String("AXSheet")) return true;
    }
    const auto list = WindowSystem::shared().windowList(windowListOnScreenOnly | windowListExcludeDesktopElements);
    if (!list) return false;
    // With no main display the limit is 0, and the window-list check finds nothing.
    const double limit = kSmallShare * mainDisplayArea();
    for (const WindowListEntry& entry : *list)
        if (const auto area = GameWindows::newWindowArea(entry, pid, before); area && *area < limit) return true;
    return false;
}

namespace {

// The on-screen, layer-0 windows of the process tree of `pid`, front to back, and the largest of them
// (its game window); nothing when it shows none.
struct TreeWindows {
    QList<WindowListEntry> windows;
    std::optional<WindowListEntry> game;
};

// Only layer-0 windows in the process tree are kept. The strict ">" keeps the earlier window when
// two areas tie.
TreeWindows treeWindows(std::int32_t pid) {
    TreeWindows tree;
    const auto list = WindowSystem::shared().windowList(windowListOnScreenOnly | windowListExcludeDesktopElements);
    if (!list) return tree;
    for (const WindowListEntry& entry : *list) {
        if (entry.layer != 0 || !GameProcess::inProcessTree(entry.ownerPid, pid)) continue;
        tree.windows.append(entry);
        const double area = entry.bounds.width() * entry.bounds.height();
        if (!tree.game || area > tree.game->bounds.width() * tree.game->bounds.height()) tree.game = entry;
    }
    return tree;
}

} // namespace

// Returns the first non-game window that is flagged as a dialog, or, while the game window covers
// a display, any window missing from `known`, paired with the game window. Returns nothing when
// the tree shows no window.
std::optional<EmulatorMenus::QuestionWindows> EmulatorMenus::questionWindows(std::int32_t pid,
                                                                             const QSet<std::uint32_t>& known) {
    const TreeWindows tree = treeWindows(pid);
    if (!tree.game) return std::nullopt;
    const bool fullScreen = GameWindows::coversADisplay(tree.game->bounds);
    for (const WindowListEntry& entry : tree.windows) {
        if (entry.number == tree.game->number) continue;
        if (entry.dialog || (fullScreen && !known.contains(entry.number))) return QuestionWindows{entry, *tree.game};
    }
    return std::nullopt;
}

std::optional<WindowListEntry> EmulatorMenus::questionWindow(std::int32_t pid, const QSet<std::uint32_t>& known) {
    const std::optional<QuestionWindows> windows = questionWindows(pid, known);
    return windows ? std::optional(windows->question) : std::nullopt;
}

// Records non-dialog windows only while the game is windowed. Once it covers a display the call
// changes nothing, so `known` keeps the windows noted before full screen.
void EmulatorMenus::noteWindowsBeforeFullScreen(std::int32_t pid, QSet<std::uint32_t>& known) {
    const TreeWindows tree = treeWindows(pid);
    if (!tree.game || GameWindows::coversADisplay(tree.game->bounds)) return;
    for (const WindowListEntry& entry : tree.windows)
        if (!entry.dialog) known.insert(entry.number);
}

bool EmulatorMenus::launchQuestionShowing(std::int32_t pid, const QSet<std::uint32_t>& known) {
    const double limit = kSmallShare * mainDisplayArea();
    const QList<AXElementPtr> windows = axList(application(pid), kWindows);
    for (const AXElementPtr& window : windows) {
        const QString subrole = axText(window, kSubrole);
        const QSizeF size = axSize(window);
        // Worked example: 400 x 200 on a 1920x1080 display passes, since 80 < 400, 60 < 200 < 340
        // and 80,000 < 622,080.
        const bool small =
            size.width() > 80 && size.height() > 60 && size.height() < 340 && size.width() * size.height() < limit;
        // A dialog or a small window still needs a titled button before it counts as a question.
        if (!isDialogSubrole(subrole) && !small) continue;
        if (hasTitledButton(window, 0)) return true;
    }
    // The window list sees what the accessibility interface cannot.
    return questionWindow(pid, known).has_value();
}

} // namespace quelm
