// Usage: quelm_test_report_facts CONSOLE_ID GAME_PATH
// Prints what a problem report says of this computer and of the emulator that runs a game of
// CONSOLE_ID, one per line: "computer: <line>" and "emulator: <text>", with the real services of the
// system (its display, its package manager, the emulators installed).
#include "feedback/BugReport.h"
#include "library/GameEntry.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::optional<quelm::GameEntry> game = quelm::GameEntry::make(
        QStringLiteral("Game"), QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::printf("computer: %s\n", quelm::BugReport::deviceDescription().toUtf8().constData());
    std::printf("emulator: %s\n", quelm::BugReport::emulatorDescription(game).value_or(QString()).toUtf8().constData());
    return 0;
}
