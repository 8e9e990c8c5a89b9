#pragma once

// The icons of applications installed the freedesktop way: a desktop entry (".desktop" file) names the
// application's icon, which lies in the icon themes (hicolor, where applications put theirs) or in the
// pixmaps folder, as PNG, SVG or XPM. Flatpak applications carry their entry and icons in their own export
// folder; AppImages and programs are matched to the entries that start them. Any thread; blocking (files).

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The keys of a desktop entry's "[Desktop Entry]" group that matter here.
struct DesktopEntry {
    QString path; // the ".desktop" file
    QString icon; // "Icon": a name, or an absolute file
    QString exec; // "Exec"
    QString tryExec; // "TryExec"
    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// Reads the "[Desktop Entry]" group of a desktop entry's text (other groups, comments and localised keys
// are passed over). Nothing when it has no such group.
std::optional<DesktopEntry> parseDesktopEntry(const QByteArray& text, const QString& path = QString());

// The program an "Exec" (or "TryExec") value starts: its first word, with the quoting that desktop
// entries use undone ("\"/opt/My Games/app\" %f" gives "/opt/My Games/app"). Empty for an empty
// value; a program started through "env VAR=value program" gives that program.
QString desktopExecProgram(const QString& exec);

// The folders searched for applications' desktop entries: $XDG_DATA_HOME (else ~/.local/share), then
// $XDG_DATA_DIRS (else /usr/local/share:/usr/share), each followed by "applications"; the Flatpak exports
// of the user and of the system are among the data folders.
QStringList applicationFolders();
// The folders icon themes are searched in, in order: $XDG_DATA_HOME/icons, ~/.icons, $XDG_DATA_DIRS/icons,
// the Flatpak exports' icons.
QStringList iconThemeFolders();

// The file of the icon named `name` (no extension) nearest to `size` pixels: in the hicolor theme of each
// of `bases` (every size folder's "apps" and the other context folders), a scalable SVG first, else the
// smallest PNG or XPM at least that size, else the largest; then the pixmaps folders. Nothing when none
// exists.
std::optional<QString> findThemeIcon(const QString& name, int size, const QStringList& bases);

// The icon file of an installed application that is not a bundle: a Flatpak install folder
// (".../app/<id>"), an AppImage or a program. Nothing when no desktop entry of it names an icon that
// exists.
std::optional<QString> applicationIconFile(const QString& installPath, int size = 128);

} // namespace quelm
