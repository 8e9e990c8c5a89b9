#pragma once

// An emulator's menus, dialogs and questions, read and pressed through the accessibility interface:
// the menu items the guide presses (save and load state, full screen, settings), the confirm button of
// a closing question, and whether the emulator shows a question. Nothing here keeps state.

#include "platform/Accessibility.h"
#include "platform/WindowSystem.h"

#include <QList>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace quelm {

class RunningApplication;

class EmulatorMenus {
public:
    // The accessibility toolkit takes 32-bit process ids; anything outside that range names no process.
    static std::optional<std::int32_t> toolkitPid(qint64 pid) {
        if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        return static_cast<std::int32_t>(pid);
    }
    // The same for a running application's process; none without one.
    static std::optional<std::int32_t> toolkitPid(const std::shared_ptr<RunningApplication>& app);
    static const QStringList& saveStateTitles();
    static const QStringList& loadStateTitles();
    static const QStringList& fullScreenTitles();
    // The fourteen button titles that answer an emulator's question in favour of going on.
    static const QStringList& confirmWords();
    // The settings-menu title prefixes, in the order they are tried.
    static const QStringList& settingsMenuPrefixes();

    // Presses the first menu item whose lower-cased title starts with one of `prefixes`.
    static bool pressMenuItemWithPrefix(std::int32_t pid, const QStringList& prefixes);
    // Presses the emulator's save-state (or load-state) menu command.
    static bool pressStateMenuItem(std::int32_t pid, bool save);
    // Presses the menu item that enters full screen (never one that leaves it).
    static bool pressFullScreenMenuItem(std::int32_t pid);
    // Presses the confirm button of the emulator's dialog, sheet or question window.
    static bool pressQuestionConfirm(std::int32_t pid);
    // Whether the emulator shows a dialog or sheet, or a fairly small window that was not among `before`.
    static bool questionShowing(std::int32_t pid, const QSet<std::uint32_t>& before);
    // Whether the emulator shows a dialog, or a small window, with a titled button (a question at launch),
    // or the window list holds a window of its question (questionWindow, with `known`).
    static bool launchQuestionShowing(std::int32_t pid, const QSet<std::uint32_t>& known = {});
    // The window of the emulator's question or error box, as the window list shows it (whether or not the
    // accessibility interface sees it): the frontmost window of its process tree (`pid` and the
    // processes it started) other than its game window (its largest) that is a dialog (typed as one,
    // modal, or transient for one of its windows), or, while its game window covers a display, that is
    // not among `known`. Nothing when it shows none.
    static std::optional<WindowListEntry> questionWindow(std::int32_t pid, const QSet<std::uint32_t>& known = {});
    // The question's window (as questionWindow finds it) and the game window it is asked over.
    struct QuestionWindows {
        WindowListEntry question;
        WindowListEntry game;
    };
    static std::optional<QuestionWindows> questionWindows(std::int32_t pid, const QSet<std::uint32_t>& known = {});
    // Adds to `known` the windows of the process tree while its game window does not cover a display:
    // what it shows before its game goes full screen is its own, no question. Any thread.
    static void noteWindowsBeforeFullScreen(std::int32_t pid, QSet<std::uint32_t>& known);

    // Menu searches, depth first in menu order; callers start at depth 0.
    static AXElementPtr findMenuItem(const AXElementPtr& element, int depth, const QStringList& prefixes);
    static AXElementPtr findMenuItemContaining(const AXElementPtr& element, int depth, const QStringList& phrases);
    static bool hasTitledButton(const AXElementPtr& element, int depth);
};

// Accessibility reads; an attribute that cannot be read gives the neutral answer.
QList<AXElementPtr> axChildren(const AXElementPtr& element);
QList<AXElementPtr> axChildrenOfAll(const QList<AXElementPtr>& elements);
bool axEnabled(const AXElementPtr& element);
// "AXTitle" lower-cased, with spaces and tabs (not line breaks) trimmed from both ends.
QString axTitleFolded(const AXElementPtr& element);
QSizeF axSize(const AXElementPtr& element);
// The first button below `element` (at most eight levels) whose folded title is one of `words`.
AXElementPtr findButton(const AXElementPtr& element, int depth, const QStringList& words);
// The save or load command below a menu bar: the first enabled, titled submenu item of the first item
// whose title contains one of `words`, or that item itself when it is enabled and has no children.
AXElementPtr findMenuCommand(const AXElementPtr& element, int depth, const QStringList& words);

} // namespace quelm
