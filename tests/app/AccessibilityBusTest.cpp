// The road a blind player takes, through the accessibility bus only: the real program on a private X
// server and a private accessibility bus, driven from here through AT-SPI (libatspi, as a screen reader
// drives it) with no pointer and no key: a folder of games is added, a game's page opened, the game
// started in a script emulator, the in-game menu opened (the game pauses), the game resumed, the menu
// opened again and the game quit, and at last the program quit.

#include "support/AccessibilityBus.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/GameEntry.h"
#include "library/LibraryStore.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/WindowSystem.h"
#include "support/ScriptEmulator.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace quelm;
using namespace quelm::test;

namespace {

// Every wait is long: a loaded machine with two cores starts the program and answers slowly.
constexpr int kStartMs = 180000;
constexpr int kStepMs = 90000;

// One accessible object of the program, as libatspi hands it out (a reference of its own).
class Node {
public:
    Node() = default;
    explicit Node(AtspiAccessible* object)
        : object_(object) {}
    Node(const Node& other)
        : object_(other.object_ ? ATSPI_ACCESSIBLE(g_object_ref(other.object_)) : nullptr) {}
    Node& operator=(Node other) {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Node() {
        if (object_) g_object_unref(object_);
    }
    explicit operator bool() const { return object_ != nullptr; }
    AtspiAccessible* get() const { return object_; }

    QString name() const {
        if (!object_) return {};
        gchar* name = atspi_accessible_get_name(object_, nullptr);
        const QString out = QString::fromUtf8(name ? name : "");
        g_free(name);
        return out;
    }
    AtspiRole role() const { return object_ ? atspi_accessible_get_role(object_, nullptr) : ATSPI_ROLE_INVALID; }
    bool has(AtspiStateType state) const {
        if (!object_) return false;
        AtspiStateSet* states = atspi_accessible_get_state_set(object_);
        const bool out = states && atspi_state_set_contains(states, state);
        if (states) g_object_unref(states);
        return out;
    }
    int childCount() const { return object_ ? std::max(0, atspi_accessible_get_child_count(object_, nullptr)) : 0; }
    Node child(int i) const {
        return Node(object_ ? atspi_accessible_get_child_at_index(object_, i, nullptr) : nullptr);
    }
    QStringList actions() const {
        QStringList out;
        AtspiAction* action = object_ ? atspi_accessible_get_action_iface(object_) : nullptr;
        if (!action) return out;
        const int n = atspi_action_get_n_actions(action, nullptr);
        for (int i = 0; i < n; ++i) {
            gchar* name = atspi_action_get_action_name(action, i, nullptr);
            out << QString::fromUtf8(name ? name : "");
            g_free(name);
        }
        g_object_unref(action);
        return out;
    }
    // Runs the named action ("Press", "ShowMenu"); false when the object has none of that name.
    bool act(const QString& name) const {
        const qsizetype index = actions().indexOf(name);
        AtspiAction* action = index >= 0 ? atspi_accessible_get_action_iface(object_) : nullptr;
        if (!action) return false;
        GError* error = nullptr;
        const bool done = atspi_action_do_action(action, int(index), &error);
        if (error) g_error_free(error);
        g_object_unref(action);
        return done;
    }
    bool setText(const QString& text) const {
        AtspiEditableText* editable = object_ ? atspi_accessible_get_editable_text_iface(object_) : nullptr;
        if (!editable) return false;
        const bool done = atspi_editable_text_set_text_contents(editable, text.toUtf8().constData(), nullptr);
        g_object_unref(editable);
        return done;
    }

private:
    AtspiAccessible* object_ = nullptr;
};

// The first showing object under `root` (itself included) that `match` takes, looked for breadth first
// through showing objects only.
Node findShowing(const Node& root, const std::function<bool(const Node&)>& match, int depthLimit = 40) {
    QList<std::pair<Node, int>> queue{{root, 0}};
    while (!queue.isEmpty()) {
        auto [node, depth] = queue.takeFirst();
        if (!node) continue;
        const bool application = node.role() == ATSPI_ROLE_APPLICATION;
        if (!application && !node.has(ATSPI_STATE_SHOWING)) continue;
        if (match(node)) return node;
        if (depth >= depthLimit) continue;
        const int count = node.childCount();
        for (int i = 0; i < count; ++i) queue.append({node.child(i), depth + 1});
    }
    return {};
}

// The showing part of the tree under `root`, one object a line (role, name, actions), for a failure's
// message: what the player would have heard instead.
QString showingTree(const Node& root, int depth = 0) {
    if (!root || depth > 30) return {};
    const bool application = root.role() == ATSPI_ROLE_APPLICATION;
    if (!application && !root.has(ATSPI_STATE_SHOWING)) return {};
    gchar* role = atspi_accessible_get_role_name(root.get(), nullptr);
    QString out = QString(depth * 2, QLatin1Char(' ')) + QString::fromUtf8(role ? role : "?") + QStringLiteral(" \"") +
                  root.name() + QStringLiteral("\" ") + root.actions().join(QLatin1Char(',')) + QLatin1Char('\n');
    g_free(role);
    const int count = root.childCount();
    for (int i = 0; i < count && out.size() < 20000; ++i) out += showingTree(root.child(i), depth + 1);
    return out;
}

auto named(AtspiRole role, const QString& name, bool prefix = false) {
    return [role, name, prefix](const Node& node) {
        if (node.role() != role) return false;
        const QString text = node.name();
        return text == name || (prefix && text.startsWith(name));
    };
}

// The object the program last said has the focus (what a screen reader reads out), from its focus events.
struct FocusFollower {
    FocusFollower() {
        listener = atspi_event_listener_new(
            [](AtspiEvent* event, void* data) {
                auto* self = static_cast<FocusFollower*>(data);
                if (event->detail1 == 1 && event->source) {
                    self->focused = Node(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
                    self->seen << self->focused;
                    self->said << self->describe();
                    ++self->events;
                }
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            this, nullptr);
        atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
    }
    ~FocusFollower() {
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
        g_object_unref(listener);
    }
    // What a failure reports: the focused object's role and name.
    QString describe() const {
        if (!focused) return QStringLiteral("nothing");
        gchar* role = atspi_accessible_get_role_name(focused.get(), nullptr);
        const QString out = QString::fromUtf8(role ? role : "?") + QStringLiteral(" \"") + focused.name() + '"';
        g_free(role);
        return out;
    }
    AtspiEventListener* listener = nullptr;
    Node focused;
    QList<Node> seen; // every object a focus event named, in order
    QStringList said; // and how each read then
    int events = 0; // focus events so far
};

// What the program puts before a reader without moving the focus: objects that become showing as a
// notification or an alert (the name each had then), and changes of an object's name.
struct NoticeFollower {
    NoticeFollower() {
        listener = atspi_event_listener_new(
            [](AtspiEvent* event, void* data) {
                auto* self = static_cast<NoticeFollower*>(data);
                if (event->source) {
                    const Node node(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
                    const AtspiRole role = node.role();
                    const bool shown =
                        QByteArray(event->type).startsWith("object:state-changed:showing") && event->detail1 == 1;
                    if (shown && (role == ATSPI_ROLE_NOTIFICATION || role == ATSPI_ROLE_ALERT))
                        self->notices << node.name();
                    if (QByteArray(event->type).startsWith("object:property-change:accessible-name"))
                        self->renamed << node.name();
                }
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            this, nullptr);
        atspi_event_listener_register(listener, "object:state-changed:showing", nullptr);
        atspi_event_listener_register(listener, "object:property-change:accessible-name", nullptr);
    }
    ~NoticeFollower() {
        atspi_event_listener_deregister(listener, "object:state-changed:showing", nullptr);
        atspi_event_listener_deregister(listener, "object:property-change:accessible-name", nullptr);
        g_object_unref(listener);
    }
    AtspiEventListener* listener = nullptr;
    QStringList notices;
    QStringList renamed;
};

// Whether the object is still there for a reader: its program answers for it, with a name.
bool alive(const Node& node) {
    return node && node.role() != ATSPI_ROLE_INVALID && !node.has(ATSPI_STATE_DEFUNCT) &&
           !node.name().trimmed().isEmpty();
}

// Whether `node` lies under `ancestor` (or is it), by its parents on the bus.
bool isUnder(const Node& node, const Node& ancestor) {
    Node at = node;
    for (int depth = 0; at && depth < 60; ++depth) {
        if (at.get() == ancestor.get()) return true;
        at = Node(atspi_accessible_get_parent(at.get(), nullptr));
    }
    return false;
}

// Whether a window of process `pid` has the keyboard, as the program's own window system sees it.
bool keyboardIn(const X11WindowSystem& windows, qint64 pid) {
    const std::optional<QList<WindowListEntry>> list = windows.windowList(windowListAll);
    if (!list) return false;
    for (const WindowListEntry& entry : *list)
        if (entry.ownerPid == pid && windows.hasKeyboard(entry.number) == true) return true;
    return false;
}

// Presses keys on the X server as a keyboard would (the last given first let go).
void typeKeys(Display* display, std::initializer_list<KeySym> keys) {
    std::vector<KeyCode> codes;
    for (KeySym sym : keys) codes.push_back(XKeysymToKeycode(display, sym));
    for (KeyCode c : codes) XTestFakeKeyEvent(display, c, True, CurrentTime);
    XSync(display, False);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
}

class AccessibilityBusTest : public HomeTest {
protected:
    void SetUp() override {
        // libatspi keeps its first bus for the life of the process: each of these tests runs in a process
        // of its own (as ctest runs them).
        if (joinedABus) GTEST_SKIP() << "libatspi joins one accessibility bus per process: run this test on its own";
    }
    // The desktop the program runs on: a private X server of `size` with openbox, its accessibility bus,
    // this process joined to that bus, and a connection to the server for the keys. Skips the test where
    // any of them cannot start (the caller returns on IsSkipped()).
    void openDesktop(const char* size = "1280x800x24") {
        x = std::make_unique<XvfbServer>(size);
        if (x->name().isEmpty()) GTEST_SKIP() << x->why();
        if (!x->startWindowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
            GTEST_SKIP() << x->why();
        bus = std::make_unique<AccessibilityBus>(x->environment());
        if (bus->sessionAddress().isEmpty()) GTEST_SKIP() << "no accessibility bus: " << bus->why();
        display.reset(XOpenDisplay(x->name().toLocal8Bit().constData()));
        ASSERT_TRUE(display);
        windows = std::make_unique<X11WindowSystem>(x->name());
        join();
        if (!HasFatalFailure()) follower = std::make_unique<FocusFollower>();
    }
    // The desktop of `size` (1280 points wide) and the program on it, past its first run, with the script
    // emulator in a window as large as the screen and Okami (with a save state) and Ico in its library,
    // once its Games tab is on the bus. Returns the emulator's record folder.
    QString startWithTwoGames(const char* size = "1280x800x24") {
        openDesktop(size);
        if (IsSkipped() || HasFatalFailure()) return {};
        const QString record = useScriptEmulator(1280, QString::fromLatin1(size).section(u'x', 1, 1).toInt());
        writeTwoGamesOneWithAState();
        if (HasFatalFailure()) return {};
        startProgram();
        if (HasFatalFailure()) return {};
        [&] { ASSERT_TRUE(waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games")), kStartMs)); }();
        return record;
    }
    // Presses keys on the desktop once a window of the program has the keyboard (after a game, the window
    // manager gives it back a moment after the game's window went; a key pressed before is lost).
    void press(std::initializer_list<KeySym> keys) {
        EXPECT_TRUE(waitUntil([&] { return keyboardIn(*windows, program->processId()); }, kStepMs))
            << "the program never had the keyboard";
        typeKeys(display.get(), keys);
    }
    // The client side joins the private bus before anything asks for it.
    void join() {
        qputenv("AT_SPI_BUS_ADDRESS", bus->address().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->sessionAddress().toUtf8());
        joinedABus = true;
        ASSERT_EQ(atspi_init(), 0);
        atspiUp = true;
        atspi_set_timeout(20000, 60000);
    }
    static inline bool joinedABus = false;
    void TearDown() override {
        // Never leave the emulator running: its window, which took the script's place.
        const qint64 emulatorPid = readFile(home(QStringLiteral("record/pid"))).trimmed().toLongLong();
        if (emulatorPid > 1) {
            ::kill(pid_t(emulatorPid), SIGCONT);
            ::kill(pid_t(emulatorPid), SIGKILL);
        }
        if (program) {
            if (program->state() != QProcess::NotRunning) {
                program->terminate();
                if (!program->waitForFinished(20000)) program->kill();
                program->waitForFinished(5000);
            }
            EXPECT_EQ(badEnd(*program).toStdString(), "");
            program.reset();
        }
        follower.reset();
        if (atspiUp) atspi_exit();
    }

    // PCSX2 as a script that shows the suite's test window (at 0,0, `width` x `height`) under the script's
    // process id and writes that id to "record/pid"; the program past its first run, in English. Returns
    // the record folder.
    QString useScriptEmulator(int width, int height) {
        const QString record = home(QStringLiteral("record"));
        const QString emulator =
            writeScriptEmulator(home(QStringLiteral("Emulators/PCSX2.app")), record,
                                QStringLiteral("echo $$ > \"$dir/pid.tmp\"; mv \"$dir/pid.tmp\" \"$dir/pid\"\n"
                                               "exec '%1' 0 0 %2 %3 > /dev/null\n")
                                    .arg(test::testWindowProgram())
                                    .arg(width)
                                    .arg(height));
        UserDefaults& defaults = UserDefaults::standard();
        defaults.set(QStringLiteral("emulatorPath.pcsx2"), emulator);
        defaults.set(QStringLiteral("appLanguage"), QStringLiteral("en"));
        for (const char* key : {"skipLogoIntro", "skipXboxBanner", "onboardingDone", "hideSetupReminder",
                                "hideControllerNotice.pcsx2", "hideAddedTips.pcsx2", "hideAddedTips.ps2"})
            defaults.set(QString::fromLatin1(key), true);
        return record;
    }
    // Okami with a save state and Ico, both on PlayStation 2, in the library.
    void writeTwoGamesOneWithAState() {
        GameEntry okami = GameEntry::make(QStringLiteral("Okami"), QStringLiteral("ps2"),
                                          writeFile(home(QStringLiteral("Games/Okami.iso")), "game"));
        const QStringList stateFolders = Emulators::saveStateFolders(QStringLiteral("pcsx2"), okami.path.toString());
        ASSERT_FALSE(stateFolders.isEmpty());
        okami.stateSavedAt = quelm::now().addingSeconds(-3600);
        okami.statePath = writeFile(stateFolders.first() + QStringLiteral("/Okami.p2s"), "state");
        const GameEntry ico = GameEntry::make(QStringLiteral("Ico"), QStringLiteral("ps2"),
                                              writeFile(home(QStringLiteral("Games/Ico.iso")), "game"));
        LibraryStore library;
        ASSERT_TRUE(waitUntil([&] { return library.pendingTasks() == 0; }, kStepMs));
        library.setGames({okami, ico});
        library.save();
        library.flush();
    }
    // Waits until the program says the focus is on an object that `match` takes.
    ::testing::AssertionResult focusLands(const FocusFollower& focus, const std::function<bool(const Node&)>& match) {
        const bool there = waitUntil(
            [&] {
                pump();
                return focus.focused && match(focus.focused);
            },
            kStepMs);
        return there ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure() << "the focus is on " << focus.describe().toStdString();
    }
    // Waits for the next focus event after `before` of them; false when none came.
    bool nextFocus(const FocusFollower& focus, int before) {
        return waitUntil(
            [&] {
                pump();
                return focus.events > before;
            },
            kStepMs);
    }
    // The launch choice's rows as a reader meets them: radio buttons that press, the first checked and
    // focused, told once as the question opens (`opened`: how many focus events were told before it
    // was asked for); Down moves the focus and the check to the second; Escape closes the question.
    void checkLaunchChoice(const FocusFollower& focus, qsizetype opened) {
        Node question = waitFor(named(ATSPI_ROLE_DIALOG, QStringLiteral("Where do you want to start?")));
        ASSERT_TRUE(question) << "no question; showing:\n" << showingTree(app).toStdString();
        const QString resume = QStringLiteral("Continue from your save state");
        const QString normal = QStringLiteral("Start the game normally");
        EXPECT_TRUE(focusLands(focus, [&](const Node& n) {
            return n.role() == ATSPI_ROLE_RADIO_BUTTON && n.name().startsWith(resume) && n.has(ATSPI_STATE_CHECKED);
        }));
        for (const QString& row : {resume, normal}) {
            Node radio = findShowing(question, named(ATSPI_ROLE_RADIO_BUTTON, row, true));
            ASSERT_TRUE(radio) << row.toStdString();
            EXPECT_TRUE(radio.actions().contains(QStringLiteral("Press"))) << row.toStdString();
            EXPECT_EQ(radio.has(ATSPI_STATE_CHECKED), row == resume) << row.toStdString();
        }
        press({XK_Down});
        EXPECT_TRUE(focusLands(focus, [&](const Node& n) {
            return n.role() == ATSPI_ROLE_RADIO_BUTTON && n.name().startsWith(normal) && n.has(ATSPI_STATE_CHECKED);
        }));
        // Everything the opening told came before the Down's event: the first row once among it.
        const QStringList told = focus.said.mid(opened);
        EXPECT_EQ(told.filter(QStringLiteral("radio button \"") + resume).size(), 1)
            << told.join(QStringLiteral(" > ")).toStdString();
        EXPECT_FALSE(findShowing(question, named(ATSPI_ROLE_RADIO_BUTTON, resume, true)).has(ATSPI_STATE_CHECKED));
        press({XK_Escape});
        EXPECT_TRUE(waitUntil(
            [&] {
                pump();
                return !findShowing(app, named(ATSPI_ROLE_DIALOG, QStringLiteral("Where do you want to start?")));
            },
            kStepMs));
    }

    void frontScreensHoldTheKeys(AppLanguage language, FocusFollower& focus);

    // Starts the program in the temporary home on the private desktop, with its accessibility bus and no
    // desktop's platform theme, and waits until its application object is on the bus (`app`).
    void startProgram() {
        QProcessEnvironment environment = bus->environment(x->environment());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"})
            environment.remove(QString::fromLatin1(name));
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(test::quelmProgram(), {});
        ASSERT_TRUE(program->waitForStarted(30000));
        app = application();
        ASSERT_TRUE(app) << "the program never joined the accessibility bus";
    }
    // The program's application object on the bus, once it is there.
    Node application() {
        Node found;
        waitUntil(
            [&] {
                pump();
                Node desktop(atspi_get_desktop(0));
                const int count = desktop.childCount();
                for (int i = 0; i < count; ++i) {
                    Node app = desktop.child(i);
                    if (app && qint64(atspi_accessible_get_process_id(app.get(), nullptr)) == program->processId()) {
                        atspi_accessible_set_cache_mask(app.get(), ATSPI_CACHE_NONE);
                        found = app;
                        return true;
                    }
                }
                return program->state() == QProcess::NotRunning;
            },
            kStartMs);
        return found;
    }
    // Opens the in-game menu from its chip while a game runs, as a reader's ShowMenu does.
    void openGuide() {
        Node chip = waitFor([](const Node& node) {
            return node.role() == ATSPI_ROLE_PUSH_BUTTON && node.name() == QStringLiteral("In-game menu") &&
                   node.actions().contains(QStringLiteral("ShowMenu"));
        });
        ASSERT_TRUE(chip) << "no in-game menu while the game runs; showing:\n" << showingTree(app).toStdString();
        ASSERT_TRUE(chip.act(QStringLiteral("ShowMenu")));
    }
    // Waits for a showing object of the program's that `match` takes.
    Node waitFor(const std::function<bool(const Node&)>& match, int timeoutMs = kStepMs) {
        Node found;
        waitUntil(
            [&] {
                pump();
                found = findShowing(app, match);
                return bool(found) || program->state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }
    // Lets libatspi take in what the program announced.
    static void pump() {
        while (g_main_context_iteration(nullptr, false)) {}
    }

    struct CloseDisplay {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };
    // Made by openDesktop; ended after the program, in the reverse order.
    std::unique_ptr<XvfbServer> x;
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<Display, CloseDisplay> display;
    std::unique_ptr<X11WindowSystem> windows;
    std::unique_ptr<QProcess> program;
    // What the program said has the focus, from the moment this process joined the bus.
    std::unique_ptr<FocusFollower> follower;
    Node app;
    bool atspiUp = false;
};

} // namespace

TEST_F(AccessibilityBusTest, ABlindPlayerAddsGamesPlaysPausesResumesAndQuits) {
    openDesktop();
    if (IsSkipped() || HasFatalFailure()) return;

    // A folder of games, an emulator that is a script showing a window of its own (the suite's test window,
    // under the script's process id), and a program that starts straight on its window.
    writeFile(home(QStringLiteral("Games/PS2/Okami (USA).iso")), "game");
    writeFile(home(QStringLiteral("Games/PS2/Ico (USA).iso")), "game");
    const QString record = useScriptEmulator(1280, 800);

    startProgram();
    if (HasFatalFailure()) return;

    // The Games tab, its "Add games" popover, its folder row.
    Node games = waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games")), kStartMs);
    ASSERT_TRUE(games) << "no Games tab";
    ASSERT_TRUE(games.act(QStringLiteral("Press")));
    Node add = waitFor([](const Node& node) {
        return (node.role() == ATSPI_ROLE_PUSH_BUTTON || node.role() == ATSPI_ROLE_PUSH_BUTTON_MENU) &&
               node.name() == QStringLiteral("Add games");
    });
    ASSERT_TRUE(add);
    ASSERT_TRUE(add.act(QStringLiteral("Press")));
    Node folderRow = waitFor(named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Add a ROM folder"), true));
    ASSERT_TRUE(folderRow) << "the popover's rows are not in the tree";
    ASSERT_TRUE(folderRow.act(QStringLiteral("Press")));

    // The folder panel: the folder's path typed into its name field, then its default button.
    Node panel = waitFor(
        [](const Node& node) { return node.role() == ATSPI_ROLE_DIALOG || node.role() == ATSPI_ROLE_FILE_CHOOSER; });
    ASSERT_TRUE(panel) << "no folder panel";
    Node field = findShowing(panel, [](const Node& node) {
        return node.role() == ATSPI_ROLE_TEXT && node.has(ATSPI_STATE_EDITABLE) && node.has(ATSPI_STATE_FOCUSABLE);
    });
    ASSERT_TRUE(field) << "no name field in the panel";
    ASSERT_TRUE(field.setText(home(QStringLiteral("Games"))));
    Node choose = findShowing(panel, [](const Node& node) {
        return node.role() == ATSPI_ROLE_PUSH_BUTTON && node.has(ATSPI_STATE_IS_DEFAULT);
    });
    ASSERT_TRUE(choose) << "no default button in the panel";
    ASSERT_TRUE(choose.act(QStringLiteral("Press")));

    // The games arrive in the grid; the first opens its page.
    Node okami = waitFor(named(ATSPI_ROLE_LIST_ITEM, QStringLiteral("Okami"), true));
    ASSERT_TRUE(okami) << "the folder's games never showed in the grid";
    EXPECT_EQ(okami.actions().value(0), QStringLiteral("Press"));
    ASSERT_TRUE(okami.act(QStringLiteral("Press")));

    // The game's page: Play starts the script emulator.
    Node play = waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Play")));
    ASSERT_TRUE(play) << "the game's page has no Play";
    ASSERT_TRUE(play.act(QStringLiteral("Press")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record + QStringLiteral("/pid")); }, kStepMs))
        << "the emulator never started";
    const qint64 pid = readFile(record + QStringLiteral("/pid")).trimmed().toLongLong();
    ASSERT_GT(pid, 0);

    // The in-game menu, opened from its chip: the game pauses.
    openGuide();
    Node resume = waitFor(named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Resume"), true));
    ASSERT_TRUE(resume) << "the in-game menu's items are not in the tree; showing:\n" << showingTree(app).toStdString();
    EXPECT_TRUE(waitUntil([&] { return QByteArrayLiteral("Tt").contains(processState(pid)); }, kStepMs))
        << "the game did not pause";

    // Resume: the game runs on.
    ASSERT_TRUE(resume.act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil([&] { return !QByteArrayLiteral("Tt?").contains(processState(pid)); }, kStepMs))
        << "the game did not resume";
    // The game runs again a moment before the menu goes; until it has gone, the resume is under way and
    // the menu's key (or its chip) waits for it rather than opening the menu again.
    EXPECT_TRUE(waitUntil(
        [&] {
            pump();
            return !findShowing(app, named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Resume"), true));
        },
        kStepMs))
        << "the in-game menu stayed after the game resumed";

    // The menu again, and Quit game, pressed twice as the menu asks (in the keyboard's words: the menu
    // came from the chip, as from Ctrl+Escape, not from a pad): the emulator ends.
    openGuide();
    Node quit = waitFor(named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Quit game"), true));
    ASSERT_TRUE(quit);
    ASSERT_TRUE(quit.act(QStringLiteral("Press")));
    Node confirm = waitFor(named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Press Return again to quit"), true));
    ASSERT_TRUE(confirm) << "the quit item asks for no second press";
    ASSERT_TRUE(confirm.act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil([&] { return QByteArrayLiteral("?Z").contains(processState(pid)); }, kStepMs))
        << "the game did not end";

    // And the program itself quits from its button.
    Node quitApp = waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Quit Quelm")));
    ASSERT_TRUE(quitApp);
    ASSERT_TRUE(quitApp.act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil([&] { return program->state() == QProcess::NotRunning; }, kStepMs));
    EXPECT_EQ(program->exitCode(), 0);
}

// Big Picture's launch choice from the keyboard: each answer (B, the title screen) leaves the focus a
// screen reader follows on the game in the grid, and the arrows move it on.
TEST_F(AccessibilityBusTest, AfterTheLaunchChoiceTheFocusIsOnTheGameInBigPicture) {
    const QString record = startWithTwoGames("1280x720x24");
    if (IsSkipped() || HasFatalFailure()) return;
    FocusFollower& focus = *follower;

    // The focus a screen reader follows lands on the game named `title` in Big Picture's grid.
    const auto focusOn = [&](const QString& title) {
        const bool there = waitUntil(
            [&] {
                pump();
                return focus.focused && focus.focused.role() == ATSPI_ROLE_LIST_ITEM &&
                       focus.focused.name().startsWith(title);
            },
            kStepMs);
        return there ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure()
                           << "the focus is on " << focus.describe().toStdString() << "; showing:\n"
                           << showingTree(app).toStdString();
    };
    const auto choiceShown = [&] {
        return bool(waitFor(named(ATSPI_ROLE_DIALOG, QStringLiteral("Where do you want to start?"))));
    };
    const auto choiceGone = [&] {
        return waitUntil(
            [&] {
                pump();
                return !findShowing(app, named(ATSPI_ROLE_DIALOG, QStringLiteral("Where do you want to start?")));
            },
            kStepMs);
    };

    press({XK_Control_L, XK_Shift_L, XK_b});
    ASSERT_TRUE(focusOn(QStringLiteral("Ico")));

    // B: the question goes, the game keeps the focus, and an arrow moves it.
    press({XK_Right});
    ASSERT_TRUE(focusOn(QStringLiteral("Okami")));
    press({XK_Return});
    ASSERT_TRUE(waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Play"))));
    press({XK_Return});
    ASSERT_TRUE(choiceShown()) << "no question; showing:\n" << showingTree(app).toStdString();
    press({XK_Escape});
    ASSERT_TRUE(choiceGone());
    EXPECT_TRUE(focusOn(QStringLiteral("Okami")));
    press({XK_Left});
    EXPECT_TRUE(focusOn(QStringLiteral("Ico")));
    press({XK_Right});
    EXPECT_TRUE(focusOn(QStringLiteral("Okami")));

    // The title screen: the game starts and ends; back in Big Picture, the focus is on it again.
    press({XK_Return});
    ASSERT_TRUE(waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Play"))));
    press({XK_Return});
    ASSERT_TRUE(choiceShown());
    press({XK_Down});
    press({XK_Return});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record + QStringLiteral("/pid")); }, kStepMs))
        << "the emulator never started";
    const qint64 pid = readFile(record + QStringLiteral("/pid")).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    // The launch's progress goes once the program has seen the game's window: the game plays.
    ASSERT_TRUE(waitUntil(
        [&] {
            pump();
            return !findShowing(app, named(ATSPI_ROLE_DIALOG, QStringLiteral("Starting Okami")));
        },
        kStepMs));
    ASSERT_FALSE(QByteArrayLiteral("?Z").contains(processState(pid))) << "the game ended by itself";
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return QByteArrayLiteral("?Z").contains(processState(pid)); }, kStepMs));
    EXPECT_TRUE(focusOn(QStringLiteral("Okami")));
    press({XK_Left});
    EXPECT_TRUE(focusOn(QStringLiteral("Ico")));
}

// The desktop from the keyboard and a screen reader's tools: Tab goes round the window, the main tabs
// first, every stop named; the guide's sheet holds the keys, its chapters press and say which is shown,
// Escape closes it; the launch choice's rows are radio buttons that the arrows check and focus.
TEST_F(AccessibilityBusTest, TheKeysAndAReaderReachEveryChoiceOnTheDesktop) {
    startWithTwoGames();
    if (IsSkipped() || HasFatalFailure()) return;
    FocusFollower& focus = *follower;
    // One Tab, and what the focus lands on.
    const auto tab = [&](bool back = false) {
        const int before = focus.events;
        if (back)
            press({XK_Shift_L, XK_Tab});
        else
            press({XK_Tab});
        return nextFocus(focus, before);
    };

    // Tab until the first tab, then once round.
    for (int i = 0; i < 80 && !(focus.focused.role() == ATSPI_ROLE_PAGE_TAB && focus.focused.name() == "Home"); ++i)
        ASSERT_TRUE(tab()) << "Tab moved no focus from " << focus.describe().toStdString();
    ASSERT_EQ(focus.focused.name(), QStringLiteral("Home")) << focus.describe().toStdString();
    QStringList stops{focus.focused.name()};
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(tab()) << "Tab moved no focus after " << stops.join(QStringLiteral(" → ")).toStdString();
        if (focus.focused.name() == QStringLiteral("Home") && focus.focused.role() == ATSPI_ROLE_PAGE_TAB) break;
        EXPECT_FALSE(focus.focused.name().trimmed().isEmpty())
            << "an unnamed stop (" << focus.describe().toStdString() << ") after "
            << stops.join(QStringLiteral(" → ")).toStdString();
        stops << focus.focused.name();
    }
    EXPECT_EQ(stops.mid(0, 6), (QStringList{"Home", "Games", "Consoles", "Essentials", "Profile", "Social"}))
        << stops.join(QStringLiteral(" → ")).toStdString();
    for (const char* control : {"Big Picture", "Settings", "Quit Quelm"})
        EXPECT_TRUE(stops.contains(QString::fromLatin1(control))) << control;

    // The guide's sheet: Tab stays in it; a chapter presses and is then the one selected.
    Node guideButton = waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Guide: every feature explained")));
    ASSERT_TRUE(guideButton);
    ASSERT_TRUE(guideButton.act(QStringLiteral("Press")));
    Node sheet = waitFor(named(ATSPI_ROLE_DIALOG, QStringLiteral("Guide")));
    ASSERT_TRUE(sheet) << "no guide; showing:\n" << showingTree(app).toStdString();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(tab(i % 4 == 3));
        EXPECT_TRUE(isUnder(focus.focused, sheet)) << "Tab left the sheet for " << focus.describe().toStdString();
        EXPECT_FALSE(focus.focused.name().trimmed().isEmpty()) << focus.describe().toStdString();
    }
    QList<Node> chapters;
    const std::function<void(const Node&, int)> collect = [&](const Node& node, int depth) {
        if (!node || depth > 30) return;
        if (node.role() == ATSPI_ROLE_LIST_ITEM) chapters << node;
        for (int i = 0; i < node.childCount(); ++i) collect(node.child(i), depth + 1);
    };
    collect(sheet, 0);
    ASSERT_GE(chapters.size(), 2) << showingTree(sheet).toStdString();
    EXPECT_EQ(chapters[1].actions().value(0), QStringLiteral("Press"));
    ASSERT_TRUE(chapters[1].act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil(
        [&] {
            pump();
            return chapters[1].has(ATSPI_STATE_SELECTED) && !chapters[0].has(ATSPI_STATE_SELECTED);
        },
        kStepMs))
        << "the pressed chapter is not the selected one";
    press({XK_Escape});
    ASSERT_TRUE(waitUntil(
        [&] {
            pump();
            return !findShowing(app, named(ATSPI_ROLE_DIALOG, QStringLiteral("Guide")));
        },
        kStepMs))
        << "Escape left the sheet open";
    EXPECT_TRUE(focusLands(focus, [](const Node& n) { return !n.name().trimmed().isEmpty(); }));

    // The launch choice of a game with a save state, from its page.
    Node games = waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games")));
    ASSERT_TRUE(games.act(QStringLiteral("Press")));
    Node okami = waitFor(named(ATSPI_ROLE_LIST_ITEM, QStringLiteral("Okami"), true));
    ASSERT_TRUE(okami);
    ASSERT_TRUE(okami.act(QStringLiteral("Press")));
    EXPECT_TRUE(focusLands(focus, [](const Node& n) { return !n.name().trimmed().isEmpty(); }))
        << "the game's page took no focus";
    Node play = waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Play")));
    ASSERT_TRUE(play);
    const qsizetype asked = focus.said.size();
    ASSERT_TRUE(play.act(QStringLiteral("Press")));
    checkLaunchChoice(focus, asked);
}

// Tab takes the controls in the order a sighted user reads them: on Home the checklist comes before the
// hero's "Add games"; on the Games tab "Add games" and Sort come before the grid and its games.
TEST_F(AccessibilityBusTest, TabTakesTheControlsInTheOrderTheyAreRead) {
    openDesktop();
    if (IsSkipped() || HasFatalFailure()) return;
    useScriptEmulator(1280, 800); // and no game yet: Home shows its checklist and "Add games"
    startProgram();
    if (HasFatalFailure()) return;
    FocusFollower& focus = *follower;
    Node homeTab = waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Home")), kStartMs);
    ASSERT_TRUE(homeTab);
    const auto onHomeTab = [&] {
        return focus.focused.role() == ATSPI_ROLE_PAGE_TAB && focus.focused.name() == QStringLiteral("Home");
    };
    const auto tab = [&] {
        const int before = focus.events;
        press({XK_Tab});
        return nextFocus(focus, before);
    };
    // Once round the window from the Home tab: the stops Tab makes, in order.
    const auto round = [&] {
        for (int i = 0; i < 80 && !onHomeTab(); ++i)
            if (!tab()) break;
        QList<Node> stops;
        if (!onHomeTab()) return stops;
        for (int i = 0; i < 150 && tab() && !onHomeTab(); ++i) stops << focus.focused;
        return stops;
    };
    const auto names = [](const QList<Node>& stops) {
        QStringList out;
        for (const Node& n : stops) out << n.name();
        return out.join(QStringLiteral(" → ")).toStdString();
    };
    const auto firstAt = [](const QList<Node>& stops, const std::function<bool(const Node&)>& match) {
        for (qsizetype i = 0; i < stops.size(); ++i)
            if (match(stops[i])) return i;
        return qsizetype(-1);
    };
    const auto isAddGames = [](const Node& n) { return n.name() == QStringLiteral("Add games"); };

    Node checklist = waitFor([](const Node& n) { return n.name() == QStringLiteral("Get started"); });
    ASSERT_TRUE(checklist) << showingTree(app).toStdString();
    QList<Node> stops = round();
    qsizetype add = firstAt(stops, isAddGames);
    ASSERT_GE(add, 0) << names(stops);
    qsizetype lastOfChecklist = -1;
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (isUnder(stops[i], checklist)) lastOfChecklist = i;
    ASSERT_GE(lastOfChecklist, 0) << "no stop in the checklist: " << names(stops);
    EXPECT_LT(lastOfChecklist, add) << names(stops);

    // The Games tab: its header's buttons before the grid.
    ASSERT_TRUE(waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games"))).act(QStringLiteral("Press")));
    // The grid is the list that holds the header (the sidebar's list has the same name).
    Node grid = waitFor(isAddGames);
    while (grid && !(grid.role() == ATSPI_ROLE_LIST && grid.name() == QStringLiteral("Games")))
        grid = Node(atspi_accessible_get_parent(grid.get(), nullptr));
    ASSERT_TRUE(grid) << showingTree(app).toStdString();
    stops = round();
    add = firstAt(stops, isAddGames);
    const qsizetype sort = firstAt(stops, [](const Node& n) { return n.name().startsWith(QStringLiteral("Sort")); });
    const qsizetype inGrid = firstAt(stops, [&](const Node& n) {
        return n.get() == grid.get() || (n.role() == ATSPI_ROLE_LIST_ITEM && isUnder(n, grid));
    });
    ASSERT_GE(add, 0) << names(stops);
    ASSERT_GE(inGrid, 0) << names(stops);
    EXPECT_LT(add, sort) << names(stops);
    EXPECT_LT(sort, inGrid) << names(stops);
}

// Big Picture from the keyboard, as a reader hears it: the launch choice's rows, the console picker's
// cells (radio buttons, the filter in use checked, the arrows moving the focus) and the game page's
// switches (check boxes that press).
TEST_F(AccessibilityBusTest, TheKeysAndAReaderReachEveryChoiceInBigPicture) {
    startWithTwoGames("1280x720x24");
    if (IsSkipped() || HasFatalFailure()) return;
    FocusFollower& focus = *follower;
    const auto onGame = [](const QString& title) {
        return [title](const Node& n) { return n.role() == ATSPI_ROLE_LIST_ITEM && n.name().startsWith(title); };
    };

    press({XK_Control_L, XK_Shift_L, XK_b});
    ASSERT_TRUE(focusLands(focus, onGame(QStringLiteral("Ico"))));
    press({XK_Right});
    ASSERT_TRUE(focusLands(focus, onGame(QStringLiteral("Okami"))));

    // The launch choice.
    press({XK_Return});
    ASSERT_TRUE(waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Play"))));
    const qsizetype asked = focus.said.size();
    press({XK_Return});
    checkLaunchChoice(focus, asked);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(focusLands(focus, onGame(QStringLiteral("Okami"))));

    // The game page: the rows under Play, down to the frame counter's switch, which presses.
    press({XK_Return});
    ASSERT_TRUE(focusLands(focus, [](const Node& n) { return n.name() == QStringLiteral("Play"); }));
    for (int i = 0; i < 4; ++i) {
        const int before = focus.events;
        press({XK_Down});
        if (!nextFocus(focus, before)) break;
        if (focus.focused.role() == ATSPI_ROLE_CHECK_BOX && focus.focused.name() == QStringLiteral("Show FPS")) break;
    }
    ASSERT_TRUE(focusLands(focus, [](const Node& n) {
        return n.role() == ATSPI_ROLE_CHECK_BOX && n.name() == QStringLiteral("Show FPS");
    }));
    Node counter = focus.focused;
    EXPECT_TRUE(counter.actions().contains(QStringLiteral("Press")));
    const bool before = counter.has(ATSPI_STATE_CHECKED);
    ASSERT_TRUE(counter.act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil(
        [&] {
            pump();
            return counter.has(ATSPI_STATE_CHECKED) != before;
        },
        kStepMs))
        << "the switch's Press changed nothing";
    EXPECT_TRUE(waitFor(named(ATSPI_ROLE_RADIO_BUTTON, QStringLiteral("Minimum")))) << showingTree(app).toStdString();

    // Back to the grid, then the console picker: the filter in use checked, the arrows move the focus.
    press({XK_Escape});
    ASSERT_TRUE(focusLands(focus, onGame(QStringLiteral("Okami"))));
    press({XK_y});
    ASSERT_TRUE(focusLands(focus, [](const Node& n) {
        return n.role() == ATSPI_ROLE_RADIO_BUTTON && n.name().startsWith(QStringLiteral("All consoles")) &&
               n.has(ATSPI_STATE_CHECKED);
    }));
    press({XK_Right});
    ASSERT_TRUE(focusLands(focus, [](const Node& n) {
        return n.role() == ATSPI_ROLE_RADIO_BUTTON && n.name().startsWith(QStringLiteral("PlayStation 2")) &&
               !n.has(ATSPI_STATE_CHECKED);
    }));
    Node ps2 = focus.focused;
    EXPECT_TRUE(ps2.actions().contains(QStringLiteral("Press")));
    ASSERT_TRUE(ps2.act(QStringLiteral("Press")));
    EXPECT_TRUE(focusLands(focus, onGame(QStringLiteral("Ico"))));
}

// The program at its first start, in `language`, its tour first: the tour, then a game's launch choice,
// each walked with 30 Tabs and 10 Shift+Tabs that never reach a control behind it, and closed with Escape.
// The program stays on the game's page.
void AccessibilityBusTest::frontScreensHoldTheKeys(AppLanguage language, FocusFollower& focus) {
    useScriptEmulator(1280, 800);
    UserDefaults::standard().set(QStringLiteral("appLanguage"), rawValue(language));
    UserDefaults::standard().set(QStringLiteral("onboardingDone"), false); // the tour comes first
    setCurrentLanguage(language);
    writeTwoGamesOneWithAState();
    writeFile(home(QStringLiteral("Games/PS2/Rez (USA).iso")), "game");
    if (HasFatalFailure()) return;
    startProgram();
    if (HasFatalFailure()) return;
    // 30 Tabs and 10 Shift+Tabs, then `settle` (a key whose focus event says every key before it was
    // taken): no focus event in between names anything outside `front`.
    const auto walkStaysIn = [&](const Node& front, const std::function<void()>& settle) {
        const qsizetype from = focus.seen.size();
        for (int i = 0; i < 40; ++i) {
            if (i < 30)
                press({XK_Tab});
            else
                press({XK_Shift_L, XK_Tab});
        }
        settle();
        QStringList outside;
        for (qsizetype i = from; i < focus.seen.size(); ++i)
            if (!isUnder(focus.seen[i], front)) outside << focus.seen[i].name();
        EXPECT_EQ(outside.join(QStringLiteral(" | ")).toStdString(), "") << "Tab reached what lies behind";
    };
    const auto gone = [&](const QString& dialog) {
        return waitUntil(
            [&] {
                pump();
                return !findShowing(app, named(ATSPI_ROLE_DIALOG, dialog));
            },
            kStepMs);
    };

    // The tour: the keys on its own first control, then round its controls only; Escape ends it.
    const QString welcome = localized(QStringLiteral("Welcome to Quelm"));
    Node tour = waitFor(named(ATSPI_ROLE_DIALOG, welcome), kStartMs);
    ASSERT_TRUE(tour) << "no tour; showing:\n" << showingTree(app).toStdString();
    EXPECT_TRUE(focusLands(focus, [&](const Node& n) {
        return n.role() == ATSPI_ROLE_PUSH_BUTTON && isUnder(n, tour);
    })) << "the tour took no focus";
    walkStaysIn(tour, [&] {
        const int before = focus.events;
        press({XK_Tab});
        EXPECT_TRUE(nextFocus(focus, before));
    });
    press({XK_Escape});
    ASSERT_TRUE(gone(welcome)) << "Escape left the tour open";
    EXPECT_TRUE(focusLands(focus, [&](const Node& n) { return alive(n) && !isUnder(n, tour); }));

    // The launch choice of a game with a save state, from its page.
    Node games = waitFor(named(ATSPI_ROLE_PAGE_TAB, localized(QStringLiteral("Games"))));
    ASSERT_TRUE(games.act(QStringLiteral("Press")));
    Node okami = waitFor(named(ATSPI_ROLE_LIST_ITEM, QStringLiteral("Okami"), true));
    ASSERT_TRUE(okami && okami.act(QStringLiteral("Press")));
    Node play = waitFor(named(ATSPI_ROLE_PUSH_BUTTON, localized(QStringLiteral("Play"))));
    ASSERT_TRUE(play && play.act(QStringLiteral("Press")));
    const QString where = localized(QStringLiteral("Where do you want to start?"));
    Node question = waitFor(named(ATSPI_ROLE_DIALOG, where));
    ASSERT_TRUE(question) << "no question; showing:\n" << showingTree(app).toStdString();
    ASSERT_TRUE(focusLands(focus, [&](const Node& n) { return isUnder(n, question); }));
    walkStaysIn(question, [&] {
        press({XK_Down});
        EXPECT_TRUE(focusLands(focus, [](const Node& n) {
            return n.role() == ATSPI_ROLE_RADIO_BUTTON &&
                   n.name().startsWith(localized(QStringLiteral("Start the game normally")));
        }));
    });
    press({XK_Escape});
    ASSERT_TRUE(gone(where)) << "Escape left the question open";
}

// What stands in front of the window holds the keys, as a keyboard user and a reader meet it: the tour
// at a first start and a game's launch choice keep Tab and Shift+Tab among their own controls and close
// on Escape; a menu opened from the keyboard says its first item; Return chooses a row of the "Add
// games" popover; after the folder dialog the window is active again and the focus is on a named control.
TEST_F(AccessibilityBusTest, WhatStandsInFrontHoldsTheKeysAndClosesOnEscape) {
    openDesktop();
    if (IsSkipped() || HasFatalFailure()) return;
    FocusFollower& focus = *follower;
    frontScreensHoldTheKeys(AppLanguage::english, focus);
    if (HasFatalFailure()) return;

    // A menu opened from the keyboard: Space on "More" puts the focus on its first item.
    for (int i = 0; i < 60 && !focus.focused.name().startsWith(QStringLiteral("More")); ++i) {
        const int before = focus.events;
        press({XK_Tab});
        ASSERT_TRUE(nextFocus(focus, before)) << "Tab moved no focus from " << focus.describe().toStdString();
    }
    ASSERT_TRUE(focus.focused.name().startsWith(QStringLiteral("More"))) << focus.describe().toStdString();
    press({XK_space});
    EXPECT_TRUE(focusLands(focus, [](const Node& n) { return n.role() == ATSPI_ROLE_MENU_ITEM && alive(n); }))
        << "the menu said nothing";
    press({XK_Escape});

    // The "Add games" popover: Return chooses its folder row; after the folder dialog the window is
    // active again and the focus on a named control, and Tab is heard again.
    Node back = waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games")));
    ASSERT_TRUE(back.act(QStringLiteral("Press")));
    Node add = waitFor([](const Node& node) {
        return (node.role() == ATSPI_ROLE_PUSH_BUTTON || node.role() == ATSPI_ROLE_PUSH_BUTTON_MENU) &&
               node.name() == QStringLiteral("Add games");
    });
    ASSERT_TRUE(add && add.act(QStringLiteral("Press")));
    ASSERT_TRUE(focusLands(focus, [](const Node& n) { return n.role() == ATSPI_ROLE_MENU_ITEM; }));
    for (int i = 0; i < 6 && !focus.focused.name().startsWith(QStringLiteral("Add a ROM folder")); ++i) {
        const int before = focus.events;
        press({XK_Down});
        ASSERT_TRUE(nextFocus(focus, before));
    }
    ASSERT_TRUE(focus.focused.name().startsWith(QStringLiteral("Add a ROM folder"))) << focus.describe().toStdString();
    press({XK_Return});
    Node panel = waitFor(
        [](const Node& node) { return node.role() == ATSPI_ROLE_DIALOG || node.role() == ATSPI_ROLE_FILE_CHOOSER; });
    ASSERT_TRUE(panel) << "Return opened no folder dialog";
    Node field = findShowing(panel, [](const Node& node) {
        return node.role() == ATSPI_ROLE_TEXT && node.has(ATSPI_STATE_EDITABLE) && node.has(ATSPI_STATE_FOCUSED);
    });
    ASSERT_TRUE(field) << "no name field with the keys in the panel";
    ASSERT_TRUE(field.setText(home(QStringLiteral("Games/PS2"))));
    press({XK_Return});
    ASSERT_TRUE(waitFor(named(ATSPI_ROLE_LIST_ITEM, QStringLiteral("Rez"), true))) << "the folder's games never came";
    EXPECT_TRUE(focusLands(focus, [&](const Node& n) { return alive(n) && !isUnder(n, panel); }));
    EXPECT_TRUE(waitUntil(
        [&] {
            pump();
            return bool(findShowing(
                app, [](const Node& n) { return n.role() == ATSPI_ROLE_FRAME && n.has(ATSPI_STATE_ACTIVE); }));
        },
        kStepMs))
        << "no window of the program is active";
    const int before = focus.events;
    press({XK_Tab});
    EXPECT_TRUE(nextFocus(focus, before)) << "Tab is not heard after the folder dialog";
    EXPECT_TRUE(alive(focus.focused)) << focus.describe().toStdString();
}

// The same front screens in German: the tour and the launch choice hold the keys and close on Escape.
TEST_F(AccessibilityBusTest, WhatStandsInFrontHoldsTheKeysInGerman) {
    openDesktop();
    if (IsSkipped() || HasFatalFailure()) return;
    FocusFollower& focus = *follower;
    frontScreensHoldTheKeys(AppLanguage::german, focus);
    setCurrentLanguage(AppLanguage::english);
}

// Leaving Big Picture, the focus a reader follows moves to a living, named control of the desktop
// before Big Picture's screen goes; over a game, the in-game menu's results reach the reader: the
// capsule's "Saving…" or "State saved" as a notification, the quit item's new words as a change of its
// name.
TEST_F(AccessibilityBusTest, LeavingBigPictureAndTheGuidesResultsReachTheReader) {
    const QString record = startWithTwoGames();
    if (IsSkipped() || HasFatalFailure()) return;
    FocusFollower& focus = *follower;
    NoticeFollower notices;

    // Into Big Picture and out again with Escape: the last focus event names a living control.
    press({XK_Control_L, XK_Shift_L, XK_b});
    ASSERT_TRUE(focusLands(focus, [](const Node& n) {
        return n.role() == ATSPI_ROLE_LIST_ITEM && n.name().startsWith(QStringLiteral("Ico"));
    }));
    const Node tile = focus.focused;
    for (int i = 0; i < 4 && alive(tile); ++i) {
        press({XK_Escape});
        waitUntil(
            [&] {
                pump();
                return !alive(tile);
            },
            20000);
    }
    ASSERT_FALSE(alive(tile)) << "Escape never left Big Picture";
    ASSERT_TRUE(waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games"))));
    pump();
    EXPECT_TRUE(alive(focus.focused) && focus.focused.has(ATSPI_STATE_SHOWING))
        << "the last focus event names " << focus.describe().toStdString();

    // A game, its in-game menu, Save state: the capsule's words reach the reader.
    Node games = waitFor(named(ATSPI_ROLE_PAGE_TAB, QStringLiteral("Games")));
    ASSERT_TRUE(games.act(QStringLiteral("Press")));
    Node ico = waitFor(named(ATSPI_ROLE_LIST_ITEM, QStringLiteral("Ico"), true));
    ASSERT_TRUE(ico && ico.act(QStringLiteral("Press")));
    Node play = waitFor(named(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Play")));
    ASSERT_TRUE(play && play.act(QStringLiteral("Press")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record + QStringLiteral("/pid")); }, kStepMs))
        << "the emulator never started";
    openGuide();
    if (HasFatalFailure()) return;
    Node save = waitFor(named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Save state"), true));
    ASSERT_TRUE(save) << showingTree(app).toStdString();
    ASSERT_TRUE(save.act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil(
        [&] {
            pump();
            return notices.notices.contains(QStringLiteral("Saving…")) ||
                   notices.notices.contains(QStringLiteral("State saved"));
        },
        kStepMs))
        << "the capsule said nothing to the reader: " << notices.notices.join(QStringLiteral(" | ")).toStdString();

    // The menu opens on its first item, told once; each Down is one focus event, on the item it reaches.
    // Quit game asks for a second press: the item's new words are told as a change of its name.
    const qsizetype opened = focus.said.size();
    openGuide();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil(
        [&] {
            pump();
            return focus.said.size() > opened && focus.focused.role() == ATSPI_ROLE_MENU_ITEM;
        },
        kStepMs))
        << "the menu said nothing: " << focus.said.mid(opened).join(QStringLiteral(" > ")).toStdString();
    for (int i = 0; i < 3; ++i) {
        const QString was = focus.focused.name();
        press({XK_Down});
        ASSERT_TRUE(
            focusLands(focus, [&](const Node& n) { return n.role() == ATSPI_ROLE_MENU_ITEM && n.name() != was; }));
    }
    pump();
    const QStringList told = focus.said.mid(opened);
    for (qsizetype i = 1; i < told.size(); ++i)
        EXPECT_NE(told[i].toStdString(), told[i - 1].toStdString())
            << "told twice: " << told.join(QStringLiteral(" > ")).toStdString();
    EXPECT_EQ(told.filter(QStringLiteral("menu item")).size(), 4) << told.join(QStringLiteral(" > ")).toStdString();
    Node quit = waitFor(named(ATSPI_ROLE_MENU_ITEM, QStringLiteral("Quit game"), true));
    ASSERT_TRUE(quit && quit.act(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil(
        [&] {
            pump();
            return std::any_of(notices.renamed.begin(), notices.renamed.end(), [](const QString& name) {
                return name.startsWith(QStringLiteral("Press Return again to quit"));
            });
        },
        kStepMs))
        << "the quit item's new words were not told: " << notices.renamed.join(QStringLiteral(" | ")).toStdString();
}
