// The program's guide, library and controller input with their real services, for tests that need a
// second process on a private X server: it resumes what an earlier run left paused, starts the guide
// (the Control+Escape grab, the panel window), and then follows commands read from standard input, one
// a line ("launch <title>": launches that game of the library; "share": the Share button; "menu shot": the
// guide's Screenshot row; "hud": a quit's capsule over the running game; "hint": the controller hint;
// "quit"). It reports on standard output, one line each: "resumed <n>", "started" (once the library is read: a launch finds its games), "running <pid>", "idle"
// (no game runs), "panel shown", "panel hidden", "frozen <pid>", "thawed <pid>", "asks <title>" (the launch asks
// where to start), "state <path>", "shot <path>" (a new file in the screenshot list), "status <text>" (the
// guide's status line), "hud <window id>" and "hint <window id>" (the panel shown).
#include "emulators/LibraryHooks.h"
#include "guide/GuideOverlay.h"
#include "guide/GuidePause.h"
#include "guide/GuideScreenshots.h"
#include "guide/views/ControllerHintView.h"
#include "guide/views/GuideHudView.h"
#include "guide/views/GuidePanelWindow.h"
#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/ScreenshotStore.h"
#include "platform/ProcessPause.h"
#include "platform/Scheduler.h"
#include "platform/Termination.h"
#include "switchbuild/BuildStore.h"

#include <QApplication>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

using namespace quelm;

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    say(QStringLiteral("resumed %1").arg(PausedProcesses::resumeRecordedPauses()));

    BuildStore buildStore;
    LibraryStore library;
    AppState appState;
    ArtworkStore artwork;
    ControllerInput controller;
    GuideOverlay guide;
    library.setEmulators(Emulators::libraryHooks());
    library.setGuide(&guide);
    guide.setPanelFactory(guidePanelFactory());
    ScreenshotStore screenshots;
    guide.screenshots().setStore(&screenshots);
    guide.start(&library, &artwork, &appState, &buildStore, &controller);
    GuideHudWindow hudWindow(guide);
    ControllerHintWindow hintWindow(guide);
    // The program's own window, which "Back to Quelm" brings forward.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quelm"));
    window.setGeometry(700, 500, 300, 200);
    window.show();
    Termination::quitOnSignal(&guide);

    QObject::connect(&library.sessions(), &PlaySessions::runningChanged, &library, [&] {
        if (library.sessions().running().isEmpty()) say(QStringLiteral("idle"));
        for (const QUuid& id : library.sessions().running())
            if (const RunningApp app = library.sessions().isRunning(id))
                say(QStringLiteral("running %1").arg(app->processIdentifier()));
    });
    QObject::connect(&library.launches(), &LibraryLaunch::pendingLaunchChanged, &library, [&] {
        if (library.launches().pendingLaunch())
            say(QStringLiteral("asks ") + library.launches().pendingLaunch()->title.toString());
    });
    QObject::connect(&library, &LibraryStore::gamesChanged, &library, [&, last = QStringList()]() mutable {
        QStringList states;
        for (const GameEntry& game : library.games())
            if (game.statePath) states << game.statePath->toString();
        for (const QString& path : states)
            if (!last.contains(path)) say(QStringLiteral("state ") + path);
        last = states;
    });
    QObject::connect(&screenshots, &ScreenshotStore::allChanged, &screenshots, [&, seen = QSet<QUrl>()]() mutable {
        for (const Screenshot& shot : screenshots.all())
            if (!seen.contains(shot.url)) {
                seen.insert(shot.url);
                say(QStringLiteral("shot ") + shot.url.toLocalFile());
            }
    });
    QObject::connect(&guide, &GuideOverlay::toastChanged, &guide, [&] {
        if (!guide.toastText().isEmpty()) say(QStringLiteral("status ") + guide.toastText());
    });
    // The panel and the paused process have no notices of their own: they are looked at often.
    QTimer look;
    bool shown = false;
    QList<qint64> frozen;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (guide.panelVisible() != shown) {
            shown = guide.panelVisible();
            say(shown ? QStringLiteral("panel shown") : QStringLiteral("panel hidden"));
        }
        const QList<qint64> now = guide.pausing().pausedPIDs();
        for (qint64 pid : now)
            if (!frozen.contains(pid)) say(QStringLiteral("frozen %1").arg(pid));
        for (qint64 pid : std::as_const(frozen))
            if (!now.contains(pid)) say(QStringLiteral("thawed %1").arg(pid));
        frozen = now;
    });
    look.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (command == QLatin1String("quit")) {
                QCoreApplication::quit();
            } else if (command == QLatin1String("share")) {
                guide.screenshots().shareScreenshot();
            } else if (command == QLatin1String("menu shot")) {
                guide.activate(GuideItem::screenshot);
            } else if (command == QLatin1String("hud")) {
                if (const auto current = library.sessions().currentGame()) {
                    GuideHUD hud;
                    hud.text = QStringLiteral("Closing ") + current->game.title.toString() + QStringLiteral("…");
                    hud.busy = true;
                    hud.since = quelm::now();
                    hud.forceAfter = 4;
                    guide.capsule().showHUD(hud, current->app->processIdentifier());
                    say(QStringLiteral("hud %1").arg(hudWindow.winId()));
                }
            } else if (command == QLatin1String("hint")) {
                if (const auto current = library.sessions().currentGame()) {
                    guide.capsule().showControllerHint(current->app, QStringLiteral("pcsx2"), QStringLiteral("PCSX2"));
                    say(QStringLiteral("hint %1").arg(hintWindow.winId()));
                }
            } else if (command.startsWith(QLatin1String("launch "))) {
                const QString title = command.mid(7);
                for (const GameEntry& game : library.games())
                    if (game.title == title) library.launches().launch(game);
            }
        }
    });
    // Ready once the library is read, which starts after the window's first frame: a "launch" before
    // it would find no game.
    if (!library.loading()) {
        say(QStringLiteral("started"));
    } else {
        QObject::connect(&library, &LibraryStore::loadingChanged, &library, [&, said = false]() mutable {
            if (said || library.loading()) return;
            said = true;
            say(QStringLiteral("started"));
        });
    }
    return application.exec();
}
