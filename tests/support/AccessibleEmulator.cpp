// A Qt program of the test suite's own that stands for an emulator reached through the accessibility
// bus: a main window with the menu "Emulation" (items "Save State", "Load State" and a submenu "Quick
// Save" of two slots, "Full Screen", "Exit Full Screen"), and the emulator's closing question. Closing
// the window, or SIGTERM (as the guide's quit sends it), asks "Do you want to stop the current
// emulation?" with Yes and No; Yes ends the program.
//
// It reports on standard output, one line each: "ready" once its window is shown, "saved <n>" (and
// writes the file "state-<n>" into the folder given as its first argument), "loaded", "slot <n>",
// "full screen", "asking", "confirmed", "kept".

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void onTerm(int) {
    const char c = 't';
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

class EmulatorWindow : public QMainWindow {
public:
    explicit EmulatorWindow(QString folder)
        : folder_(std::move(folder)) {
        setWindowTitle(QStringLiteral("Accessible Emulator"));
        setCentralWidget(new QLabel(QStringLiteral("Game"), this));
        QMenu* emulation = menuBar()->addMenu(QStringLiteral("&Emulation"));
        connect(emulation->addAction(QStringLiteral("&Save State")), &QAction::triggered, this, [this] { save(); });
        connect(emulation->addAction(QStringLiteral("&Load State")), &QAction::triggered, this,
                [] { say(QStringLiteral("loaded")); });
        QMenu* quick = emulation->addMenu(QStringLiteral("Quick Save"));
        QAction* disabled = quick->addAction(QStringLiteral("Slot 0 (empty)"));
        disabled->setEnabled(false);
        for (int slot = 1; slot <= 2; ++slot)
            connect(quick->addAction(QStringLiteral("Slot %1").arg(slot)), &QAction::triggered, this,
                    [slot] { say(QStringLiteral("slot %1").arg(slot)); });
        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        connect(view->addAction(QStringLiteral("Exit Full Screen")), &QAction::triggered, this,
                [] { say(QStringLiteral("left full screen")); });
        connect(view->addAction(QStringLiteral("&Full Screen")), &QAction::triggered, this,
                [] { say(QStringLiteral("full screen")); });
        resize(640, 480);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (asking_) {
            event->ignore();
            return;
        }
        asking_ = true;
        say(QStringLiteral("asking"));
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Confirm"), QStringLiteral("Do you want to stop the current emulation?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        asking_ = false;
        if (answer == QMessageBox::Yes) {
            say(QStringLiteral("confirmed"));
            event->accept();
            QTimer::singleShot(0, qApp, &QApplication::quit);
        } else {
            say(QStringLiteral("kept"));
            event->ignore();
        }
    }

private:
    void save() {
        ++saves_;
        QFile file(folder_ + QStringLiteral("/state-%1").arg(saves_));
        if (file.open(QIODevice::WriteOnly)) file.write("state");
        say(QStringLiteral("saved %1").arg(saves_));
    }

    QString folder_;
    int saves_ = 0;
    bool asking_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe);
    std::signal(SIGTERM, onTerm);
    EmulatorWindow window(folder);
    // The polite request to end: the window closes as the user would close it, question included.
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &window, [&window] {
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    window.show();
    QTimer::singleShot(0, [] { say(QStringLiteral("ready")); });
    return app.exec();
}
