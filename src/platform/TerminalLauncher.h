#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// Opens a script file in a new terminal window, where it runs visibly.
class TerminalLauncher {
public:
    virtual ~TerminalLauncher() = default;
    // Asks a terminal to run the script; a message when no terminal could be asked.
    virtual std::optional<QString> open(const QString& scriptPath) = 0;

    // The process-wide launcher (the desktop's terminal unless a test installed another).
    static TerminalLauncher& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<TerminalLauncher> replacement;
};

// The desktop's terminal: tries the known terminal programs in turn, each started directly with the
// script as one argument (no shell in between).
class DesktopTerminalLauncher final : public TerminalLauncher {
public:
    std::optional<QString> open(const QString& scriptPath) override;
    // Program and arguments for each terminal tried, in order; the script path follows the arguments.
    static const QList<QStringList>& terminalCommands();
};

} // namespace quelm
