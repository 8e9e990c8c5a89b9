/*
 * Runs a script in the first known terminal program that is found on the PATH and starts, and lets
 * a test's replacement take the shared launcher's place.
 */
#include "platform/TerminalLauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

namespace quelm {

TerminalLauncher& TerminalLauncher::shared() {
    // Constructed on the first call whether or not a replacement is set, and returned only when
    // none is.
    static DesktopTerminalLauncher desktop;
    if (TerminalLauncher* t = replacement.get()) return *t;
    return desktop;
}

const QList<QStringList>& DesktopTerminalLauncher::terminalCommands() {
    static const QList<QStringList> commands = {
        {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")},
        {QStringLiteral("gnome-terminal"), QStringLiteral("--")},
        {QStringLiteral("konsole"), QStringLiteral("-e")},
        {QStringLiteral("xfce4-terminal"), QStringLiteral("-x")},
        {QStringLiteral("mate-terminal"), QStringLiteral("-x")},
        {QStringLiteral("lxterminal"), QStringLiteral("-e")},
        {QStringLiteral("alacritty"), QStringLiteral("-e")},
        {QStringLiteral("kitty")},
        {QStringLiteral("xterm"), QStringLiteral("-e")},
    };
    return commands;
}

std::optional<QString> DesktopTerminalLauncher::open(const QString& scriptPath) {
    // With both variables unset or empty there is no X11 or Wayland display, so no terminal window
    // could appear.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("there is no desktop session to open a terminal in");
    for (const QStringList& command : terminalCommands()) {
        const QString program = QStandardPaths::findExecutable(command.first());
        // A terminal missing from the PATH is skipped; one that is found but fails to start falls
        // through to the next entry.
        if (program.isEmpty()) continue;
        // For example gnome-terminal gets "--" and then the script path, while kitty gets the path
        // alone.
        QStringList arguments = command.mid(1);
        arguments << scriptPath;
        if (QProcess::startDetached(program, arguments)) return std::nullopt;
    }
    return QStringLiteral("no terminal application was found on this system");
}

} // namespace quelm
