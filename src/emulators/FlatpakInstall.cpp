/*
 * Builds a shell script that installs emulators as per-user Flatpaks from Flathub, and opens it in
 * a terminal. Each emulator's first Flatpak id picks what is installed. Every emulator with an id
 * becomes one install line that appends either a success line to $ok or a fallback line to $ko.
 * Those lines sit between a prelude and a summary: the prelude makes sure Flatpak and the Flathub
 * remote exist, and the summary prints both lists. A terminal opens only when the script is
 * non-empty.
 */
#include "emulators/FlatpakInstall.h"

#include "shell/Shell.h"

#include <QStringList>

namespace quelm {

std::optional<QString> flatpakToInstall(const EmulatorDescriptor& emulator) {
    // An empty first id counts as none even when later ids exist, e.g. ids ["", "org.x"] give
    // nothing.
    if (emulator.flatpakIDs.isEmpty() || emulator.flatpakIDs.first().isEmpty()) return std::nullopt;
    return emulator.flatpakIDs.first();
}

QString flatpakInstallScript(const QList<const EmulatorDescriptor*>& emulators) {
    QStringList installs;
    for (const EmulatorDescriptor* emulator : emulators) {
        // Null entries in the list are skipped rather than dereferenced.
        if (!emulator) continue;
        const std::optional<QString> id = flatpakToInstall(*emulator);
        if (!id) continue;
        // The fallback tells the user where to get the emulator by hand: its website, plus only
        // the first Debian package when there are any.
        QString fallback = emulator->name + QStringLiteral(" → ") + emulator->website;
        if (!emulator->debianPackages.isEmpty())
            fallback += QStringLiteral(" (or Debian's package: sudo apt install ") + emulator->debianPackages.first() +
                        QLatin1Char(')');
        // Each outcome adds its line to the list it belongs to; the lists are shown at the end.
        installs << QStringLiteral("flatpak install --user -y flathub %1 && ok=\"$ok  ✓ \"%2\"$nl\" || "
                                   "ko=\"$ko  ✗ \"%3\"$nl\"")
                        .arg(shellWord(*id), shellWord(emulator->name), shellWord(fallback));
    }
    // With nothing to install there is no prelude either, so installWithFlatpak opens no terminal.
    if (installs.isEmpty()) return {};
    // The two `exit 1` branches stop the script before the remote is added or anything is
    // installed. The C++ "\n" in the last line is a real newline inside shell single quotes, so
    // $nl holds a newline.
    QStringList lines{
        QStringLiteral(R"(echo "=== Quelm: installing emulators with Flatpak (from Flathub) ===")"),
        QStringLiteral(R"(if ! command -v flatpak >/dev/null 2>&1; then)"),
        QStringLiteral(R"(  if command -v apt-get >/dev/null 2>&1; then)"),
        QStringLiteral(R"(    echo "Flatpak isn't installed yet: apt installs it first (it asks for your password).")"),
        QStringLiteral(
            R"(    sudo apt-get install -y flatpak || { echo "✗ Flatpak couldn't be installed. Nothing else was changed."; exit 1; })"),
        QStringLiteral(R"(  else)"),
        QStringLiteral(
            R"(    echo "✗ Flatpak isn't installed: install it with your system's package manager, then try again."; exit 1)"),
        QStringLiteral(R"(  fi)"),
        QStringLiteral(R"(fi)"),
        QStringLiteral("flatpak remote-add --user --if-not-exists flathub ") +
            shellWord(QString::fromLatin1(kFlathubRepository)),
        QStringLiteral("ok=''; ko=''; nl='\n'"),
    };
    lines << installs;
    // printf '%s' prints the collected lists without reading escapes in them. The "Not installed"
    // block appears only when at least one install failed.
    lines << QStringLiteral(R"(echo "")") << QStringLiteral(R"(echo "=== Installed ==="; printf '%s' "$ok")")
          << QStringLiteral(R"(if [ -n "$ko" ]; then echo ""; echo "=== Not installed: get them from )"
                            R"(their website ==="; printf '%s' "$ko"; fi)")
          << QStringLiteral(R"(echo "")")
          << QStringLiteral(R"(echo "=== Done! Go back to Quelm: it checks again by itself. ===")");
    // Joined with newlines and ending in one, so the last command is a terminated line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<QString> installWithFlatpak(const QList<const EmulatorDescriptor*>& emulators, const QString& name) {
    const QString script = flatpakInstallScript(emulators);
    // An empty script means nothing to do: no terminal and no reason are returned.
    if (script.isEmpty()) return std::nullopt;
    return runInTerminal(script, name);
}

} // namespace quelm
