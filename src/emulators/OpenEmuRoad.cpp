/*
 * Drives OpenEmu as a chain of timed steps on the shared Scheduler. Each waiting function checks
 * its condition once, then either reschedules itself after its poll delay, passing the same start
 * date, or moves to the next step once the condition holds or the limit counted from that date has
 * passed. Windows are closed through WindowSystem's close requests. The import question is found
 * by walking the accessibility tree of each OpenEmu window and of its sheets, matching texts that
 * mention importing and a question, and exactly two push buttons. The public entry points take the
 * start date, so limits count from the first look and not from each retry.
 */
#include "emulators/OpenEmuRoad.h"

#include "emulators/Emulators.h"
#include "platform/AccessibilityAttributes.h"
#include "platform/Scheduler.h"
#include "platform/WindowSystem.h"

#include <algorithm>

namespace quelm::Emulators {

namespace {

const QString kRole = QStringLiteral("AXRole");
const QString kSubrole = QStringLiteral("AXSubrole");
const QString kChildren = QStringLiteral("AXChildren");
const QString kWindows = QStringLiteral("AXWindows");
const QString kPress = QStringLiteral("AXPress");
// This bounds the recursion of axTexts and axPushButtons, so a deep or cyclic element tree cannot
// make a walk run without end.
constexpr int kDeepest = 7;

QString text(const AXElementPtr& element, const QString& name) { return axTextAttribute(element, name); }

QList<AXElementPtr> elements(const AXElementPtr& element, const QString& name) {
    return axElementsAttribute(element, name);
}

QSizeF sizeOf(const AXElementPtr& element) {
    // A missing element, or an AXSize that is not a size, gives 0 x 0, so such a window never
    // passes the 400 x 300 test for a game window.
    if (!element) return QSizeF(0, 0);
    const AXValue value = element->attribute(QStringLiteral("AXSize"));
    if (const QSizeF* s = std::get_if<QSizeF>(&value)) return *s;
    return QSizeF(0, 0);
}

// False for a null element or a refused press; importAttempt uses this to know whether an answer
// went in.
bool press(const AXElementPtr& element) { return element && element->performAction(kPress); }

QList<AXElementPtr> windowsOf(const RunningApp& app) {
    // A null app gives no windows instead of querying the accessibility service.
    if (!app) return {};
    return elements(
        AccessibilityService::shared().applicationElement(static_cast<std::int32_t>(app->processIdentifier())),
        kWindows);
}

bool isCancelTitle(const std::optional<QString>& title) {
    // A missing title compares as an empty text, which is not a cancel word. Titles are
    // lower-cased first, so "Cancel" matches.
    return cancelWords().contains(title.value_or(QString()).toLower());
}

bool hasLayerZeroWindow(std::int32_t pid) {
    // Only on-screen windows of the pid at layer 0 count. When no window list is available, no
    // window is taken as shown.
    const auto list = WindowSystem::shared().windowList(windowListOnScreenOnly | windowListExcludeDesktopElements);
    if (!list) return false;
    return std::any_of(list->begin(), list->end(),
                       [pid](const WindowListEntry& e) { return e.ownerPid == pid && e.layer == 0; });
}

void closeAndReport(const RunningApp& app, std::function<void(bool)> completion) {
    const bool closed = closeWindows(static_cast<std::int32_t>(app->processIdentifier()));
    // The completion always goes through the scheduler, after 0.6 s when a close request was
    // accepted and with no delay otherwise. It reports whether OpenEmu is still running.
    Scheduler::shared().after(closed ? openEmuAfterClosing : 0.0, [app, completion] {
        if (completion) completion(!app->isTerminated());
    });
}

void waitForFirstWindow(const RunningApp& app, Date start, std::function<void(bool)> completion) {
    const bool shown = hasLayerZeroWindow(static_cast<std::int32_t>(app->processIdentifier()));
    // Polling runs every 0.25 s until a window shows, the app ends or 10 s pass. For example, a
    // window that appears at 2.3 s is seen by the poll at 2.5 s; 1.0 s later the windows are
    // closed, and 0.6 s after that the completion runs.
    if (!shown && !app->isTerminated() && quelm::now().secondsSince(start) < openEmuFirstWindowLimit) {
        Scheduler::shared().after(openEmuFirstWindowPoll,
                                  [app, start, completion] { waitForFirstWindow(app, start, completion); });
        return;
    }
    Scheduler::shared().after(openEmuFirstWindowSettle, [app, completion] { closeAndReport(app, completion); });
}

// One look for the import question; the next one 0.4 s later until the minute is over.
void importAttempt(Date start, std::function<void(RunningApp)> completion) {
    // The limit is checked before a look is scheduled, so the last look falls just before 60 s,
    // and a timeout returns without calling completion.
    if (quelm::now().secondsSince(start) >= openEmuImportLimit) return; // ends without an answer
    Scheduler::shared().after(openEmuImportPoll, [start, completion] {
        const RunningApp app = runningOpenEmu();
        // Without accessibility trust, or while OpenEmu is not running, a round only schedules the
        // next one.
        if (AccessibilityService::shared().isProcessTrusted(false) && app) {
            const QList<AXElementPtr> seen = windowsOf(app);
            for (const AXElementPtr& window : seen) {
                QList<AXElementPtr> candidates{window};
                // The question may show as a sheet attached to a window, so each window is checked
                // together with its direct sheets.
                candidates += axSheets(window);
                for (const AXElementPtr& candidate : candidates) {
                    // The first candidate whose button press succeeds ends the search. `seen` is
                    // the window list taken before the press, so the cleanup that follows closes
                    // those windows and leaves the new game window.
                    if (!press(importAnswerButton(candidate))) continue;
                    closeOlderOpenEmuWindows(app, seen, [app, completion] {
                        if (completion) completion(app);
                    });
                    return;
                }
            }
        }
        // Nothing was answered this round; the original start date is passed on so the minute
        // keeps counting from the first look.
        importAttempt(start, completion);
    });
}

void olderWindowsStep(const RunningApp& app, const QList<AXElementPtr>& seen, Date start, std::function<void()> then) {
    // When OpenEmu has ended or 20 s have passed, `then` still runs, with no windows closed.
    if (app->isTerminated() || quelm::now().secondsSince(start) >= openEmuOlderWindowsLimit) {
        if (then) then();
        return;
    }
    Scheduler::shared().after(openEmuOlderWindowsPoll, [app, seen, start, then] {
        const QList<AXElementPtr> now = windowsOf(app);
        const bool gameWindow = std::any_of(now.begin(), now.end(), [&](const AXElementPtr& w) {
            const QSizeF size = sizeOf(w);
            // A new window counts as the game's only when it was not in `seen` and is at least 400
            // x 300, so a 320 x 240 dialog keeps the wait going.
            return !seen.contains(w) && size.width() >= 400 && size.height() >= 300;
        });
        if (!gameWindow) {
            olderWindowsStep(app, seen, start, then);
            return;
        }
        for (const AXElementPtr& window : now)
            if (seen.contains(window)) press(axElementAttribute(window, QStringLiteral("AXCloseButton")));
        if (then) then();
    });
}

} // namespace

bool closeWindows(std::int32_t pid) {
    WindowSystem& windows = WindowSystem::shared();
    bool closed = false;
    // Every window is asked to close, even after one request has been accepted.
    for (std::uint32_t window : windows.applicationWindows(pid))
        if (windows.closeWindow(window)) closed = true;
    return closed;
}

RunningApp runningOpenEmu() {
    const EmulatorDescriptor* openEmu = find(EmulatorID::openemu);
    if (!openEmu) return nullptr;
    const QList<RunningApp> running = runningInstances(*openEmu);
    // Null when OpenEmu is not in the emulator table or has no running instance.
    return running.isEmpty() ? nullptr : running.first();
}

void launchInOpenEmu(const QString& openEmuAppPath, std::function<void(bool ready)> continuation) {
    // The defaults are stored before either branch, so they apply both to a running OpenEmu and to
    // a newly opened one.
    prepareOpenEmuDefaults();
    if (const RunningApp running = runningOpenEmu()) {
        // A running OpenEmu is reused: its windows are closed, and the continuation then always
        // hears true.
        closeRunningOpenEmuWindows(static_cast<std::int32_t>(running->processIdentifier()), continuation);
        return;
    }
    OpenConfiguration configuration;
    configuration.activates = false; // opened in the background
    openEmulator(find(EmulatorID::openemu), EmulatorInstall::fromPath(openEmuAppPath), configuration,
                 [continuation](RunningApp app) { openEmuOpened(app, continuation); });
}

void closeRunningOpenEmuWindows(std::int32_t pid, std::function<void(bool ready)> completion) {
    const bool closed = closeWindows(pid);
    // The wait is 1.2 s after an accepted close and 0.2 s when nothing was closed.
    Scheduler::shared().after(closed ? openEmuClosedWait : openEmuNothingClosedWait, [completion] {
        if (completion) completion(true);
    });
}

void openEmuOpened(const RunningApp& app, std::function<void(bool ready)> completion) {
    if (!app) {
        // A failed open is also reported through the scheduler with no delay, like the other
        // outcomes.
        Scheduler::shared().after(0, [completion] {
            if (completion) completion(false);
        });
        return;
    }
    waitForFirstWindow(app, quelm::now(), std::move(completion));
}

void answerOpenEmuImport(std::function<void(RunningApp)> completion) { importAttempt(quelm::now(), completion); }

void closeOlderOpenEmuWindows(const RunningApp& app, const QList<AXElementPtr>& seen, std::function<void()> then) {
    olderWindowsStep(app, seen, quelm::now(), std::move(then));
}

// ---- element queries ----

QStringList axTexts(const AXElementPtr& element, int depth) {
    QStringList texts;
    if (depth > kDeepest) return texts;
    // Each child's text value is taken before the child's own descendants, so texts come in
    // depth-first pre-order. Only string values are kept.
    for (const AXElementPtr& child : elements(element, kChildren)) {
        const QString role = text(child, kRole);
        if (role == QLatin1String("AXStaticText") || role == QLatin1String("AXTextField") ||
            role == QLatin1String("AXTextArea")) {
            const AXValue value = child->attribute(QStringLiteral("AXValue"));
            if (const QString* t = std::get_if<QString>(&value)) texts.append(*t);
        }
        texts += axTexts(child, depth + 1);
    }
    return texts;
}

QList<AXElementPtr> axPushButtons(const AXElementPtr& element, int depth) {
    static const QStringList frameButtons = {QStringLiteral("AXCloseButton"), QStringLiteral("AXMinimizeButton"),
                                             QStringLiteral("AXZoomButton"), QStringLiteral("AXFullScreenButton")};
    QList<AXElementPtr> buttons;
    if (depth > kDeepest) return buttons;
    // A button child is collected, and its contents are not searched; any other child is searched
    // one level deeper.
    for (const AXElementPtr& child : elements(element, kChildren)) {
        if (text(child, kRole) == QLatin1String("AXButton")) {
            // Window-frame buttons are recognised by their subrole and left out.
            if (!frameButtons.contains(text(child, kSubrole))) buttons.append(child);
        } else {
            buttons += axPushButtons(child, depth + 1);
        }
    }
    return buttons;
}

QList<AXElementPtr> axSheets(const AXElementPtr& element) {
    QList<AXElementPtr> sheets;
    for (const AXElementPtr& child : elements(element, kChildren))
        if (text(child, kRole) == QLatin1String("AXSheet")) sheets.append(child);
    return sheets;
}

std::optional<QString> axTitle(const AXElementPtr& element) {
    if (!element) return std::nullopt;
    const AXValue value = element->attribute(QStringLiteral("AXTitle"));
    if (const QString* t = std::get_if<QString>(&value)) return *t;
    return std::nullopt;
}

const QStringList& cancelWords() {
    static const QStringList words = {QStringLiteral("cancel"),    QStringLiteral("annuler"),
                                      QStringLiteral("abbrechen"), QStringLiteral("cancelar"),
                                      QStringLiteral("annulla"),   QStringLiteral("キャンセル")};
    return words;
}

AXElementPtr importAnswerButton(const AXElementPtr& candidate) {
    const QStringList texts = axTexts(candidate, 0);
    const bool mentionsImport = std::any_of(
        texts.begin(), texts.end(), [](const QString& t) { return t.toLower().contains(QLatin1String("import")); });
    const bool asks =
        std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QLatin1Char('?')); });
    // Both conditions may be met by different texts. For example, "Import files" together with
    // "Continue?" qualifies.
    if (!mentionsImport || !asks) return nullptr;
    const QList<AXElementPtr> buttons = axPushButtons(candidate, 0);
    // Any count other than two push buttons rejects the candidate, so windows with more choices
    // are never pressed.
    if (buttons.size() != 2) return nullptr;
    const AXElementPtr cancel = axElementAttribute(candidate, QStringLiteral("AXCancelButton"));
    const AXElementPtr preferred = axElementAttribute(candidate, QStringLiteral("AXDefaultButton"));
    // The default button is taken unless it is the cancel button or carries a cancel title.
    if (preferred && preferred != cancel && !isCancelTitle(axTitle(preferred))) return preferred;
    // Otherwise the buttons are scanned from last to first, and the first one with a non-empty
    // title that is not a cancel is chosen. For example, from ["Import", "Annuler"] the scan skips
    // "Annuler" and returns "Import".
    for (auto it = buttons.crbegin(); it != buttons.crend(); ++it) {
        const std::optional<QString> title = axTitle(*it);
        if (*it != cancel && !isCancelTitle(title) && title && !title->isEmpty()) return *it;
    }
    return nullptr;
}

} // namespace quelm::Emulators
