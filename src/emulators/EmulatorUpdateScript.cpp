/*
 * Builds the "update-emulators" POSIX shell script and starts the updates. The script is a fixed
 * header that defines update_app and its helpers, followed by one update_app call per update that
 * has a download, with each argument passed through shellWord. runEmulatorUpdates hands shadPS4 to
 * its own installer first. It then opens the script in a terminal through runInTerminal, when the
 * script has any line, and returns runInTerminal's answer.
 */
#include "emulators/EmulatorUpdateScript.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/ReleaseAssets.h"
#include "emulators/ShadPS4Install.h"
#include "platform/AppBundle.h"
#include "shell/Shell.h"

#include <QFileInfo>

namespace quelm {

namespace {

// A literal text as an extended regular expression.
QString regexLiteral(const QString& text) {
    // Each character of this set gets a backslash before it, so "a.b(1)" becomes "a\.b\(1\)" and
    // matches only itself in pgrep's extended expressions.
    static const QString special = QStringLiteral("\\.[]()*+?{}|^$");
    QString out;
    for (const QChar c : text) {
        if (special.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

// The text ends with a newline after its first message, so update_app lines appended straight
// after it start on their own line. In update_app_steps every check before the installed bundle is
// moved returns without touching it; after that, a failed swap moves the old bundle back.
QString updateScriptHeader() {
    // The values reach update_app as arguments and are only ever used as "$name"; messages go through
    // printf so that no value is read as an escape sequence. The name and version are only shown, and
    // come without control characters; the one path shown loses its own before it is. Plain POSIX sh:
    // /bin/sh runs it.
    return QStringLiteral(R"SH(update_app() {
  name="$1"; url="$2"; dest="$3"; ver="$4"; sum="$5"; exe="$6"; running="$7"
  echo ""; printf '%s\n' "⬇︎  $name $ver"
  tmp=$(mktemp -d) || { printf '%s\n' "✗ $name: no temporary folder"; return 1; }
  # The temporary folder goes whatever way the steps end.
  update_app_steps
  result=$?
  rm -rf -- "$tmp"
  return "$result"
}
update_app_steps() {
  if ! command -v gio >/dev/null 2>&1; then printf '%s\n' "✗ $name: gio is missing, so the old version can't go to the Trash. Nothing changed."; return 1; fi
  if [ -n "$running" ] && pgrep -f -- "$running" >/dev/null 2>&1; then printf '%s\n' "✗ $name is running: quit it, then update again. Nothing changed."; return 1; fi
  case "$url" in
    https://github.com/*) ;;
    *) printf '%s\n' "✗ $name: not a GitHub release download. Nothing changed."; return 1 ;;
  esac
  if ! curl -L --fail --proto '=https' --proto-redir '=https' --progress-bar -o "$tmp/pkg" "$url"; then printf '%s\n' "✗ $name: download failed"; return 1; fi
  if [ -n "$sum" ] && [ "$(sha256sum "$tmp/pkg" 2>/dev/null | awk '{print $1}')" != "$sum" ]; then printf '%s\n' "✗ $name: the download doesn't match the release's checksum. Nothing changed."; return 1; fi
  mkdir -p "$tmp/x"
  case "$url" in
    *.zip) unzip -q "$tmp/pkg" -d "$tmp/x" ;;
    *.tar.xz|*.tar.gz) tar -xf "$tmp/pkg" -C "$tmp/x" ;;
    *.dmg) printf '%s\n' "✗ $name: a disk image can't be opened on this system. Nothing changed."; return 1 ;;
  esac
  # The bundles of the download, one a line; a name with a line break can't be told apart in that list.
  if [ -n "$(cd "$tmp/x" && find . -maxdepth 4 -type d -name '*.app' -path "*$nl*" 2>/dev/null)" ]; then printf '%s\n' "✗ $name: a name in the download has a line break. Nothing changed."; return 1; fi
  (cd "$tmp/x" && find . -maxdepth 4 -type d -name '*.app') >"$tmp/apps" 2>/dev/null
  # The bundle named like the installed one, else the only one that is not inside another bundle.
  base="${dest##*/}"; app=""; only=""; count=0
  while IFS= read -r c; do
    case "$c" in *.app/*) continue ;; esac
    count=$((count + 1)); only="$tmp/x/${c#./}"
    if [ "${c##*/}" = "$base" ]; then app="$only"; break; fi
  done <"$tmp/apps"
  if [ -z "$app" ] && [ "$count" -eq 1 ]; then app="$only"; fi
  if [ -z "$app" ]; then printf '%s\n' "✗ $name: no app in the download"; return 1; fi
  # Its program must be one this system runs: an ELF file or a script.
  prog="$app/Contents/MacOS/$exe"
  if [ -z "$exe" ] || [ ! -f "$prog" ]; then
    prog=""; count=0
    for p in "$app"/Contents/MacOS/*; do
      if [ -f "$p" ] && [ ! -L "$p" ]; then count=$((count + 1)); prog="$p"; fi
    done
    [ "$count" -eq 1 ] || prog=""
  fi
  magic=""; [ -n "$prog" ] && magic=$(head -c 4 -- "$prog" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  case "$magic" in
    7f454c46|2321*) ;;
    *) printf '%s\n' "✗ $name: the download isn't a build for this system. Nothing changed."; return 1 ;;
  esac
  # Stage the new bundle beside the old one, swap, and put the old one back if the swap fails.
  case "$dest" in */*) folder="${dest%/*}" ;; *) folder="." ;; esac
  stage="$folder/.$base.quelm-new"; old="$folder/.$base.quelm-old"
  rm -rf -- "$stage"
  if ! cp -a -- "$app" "$stage"; then rm -rf -- "$stage"; printf '%s\n' "✗ $name: the copy failed. The installed version stays."; return 1; fi
  rm -rf -- "$old"
  if ! mv -- "$dest" "$old"; then rm -rf -- "$stage"; printf '%s\n' "✗ $name: the installed version can't be moved. Nothing changed."; return 1; fi
  if ! mv -- "$stage" "$dest"; then mv -- "$old" "$dest"; rm -rf -- "$stage"; printf '%s\n' "✗ $name: the new version can't be put in place. The installed version stays."; return 1; fi
  if gio trash -- "$old"; then
    printf '%s\n' "✓ $name updated to $ver (the old version is in the Trash)"
  else
    printf '%s\n' "✓ $name updated to $ver" "  The old version is still at $(printable "$old"): move it to the Trash yourself."
  fi
}
# A text without control characters (C0, DEL and, as UTF-8, C1), to show.
printable() {
  printf '%s' "$1" | LC_ALL=C tr -d '\000-\037\177' | LC_ALL=C sed "s/$(printf '\302')[$(printf '\200')-$(printf '\237')]//g"
}
nl='
'
echo "Quelm: updating emulators. Your settings, saves, BIOS and games are not touched."
)SH");
}

QString updateAppLine(const EmulatorUpdate& update) {
    // With no readable bundle info, or none naming an executable, the executable stays empty. The
    // script then picks the only regular file in Contents/MacOS, and no running check is made.
    const std::optional<AppBundleInfo> info = AppBundle::read(update.app);
    const QString executable = info ? info->executable.value_or(QString()) : QString();
    // The installed program as it shows in the process list, so a running copy is left alone.
    const QString program = executable.isEmpty() ? QString()
                                                 : QFileInfo(update.app).absoluteFilePath() +
                                                       QStringLiteral("/Contents/MacOS/") + executable;
    // The pattern is anchored at the start and ends in a space or the end of the line, so pgrep -f
    // matches only command lines that begin with exactly this program. Example:
    // /Applications/Foo.app with executable foo gives ^/Applications/Foo\.app/Contents/MacOS/foo(
    // |$).
    const QString running =
        program.isEmpty() ? QString() : QLatin1Char('^') + regexLiteral(program) + QStringLiteral("( |$)");
    // The order is update_app's $1 to $7: name, download URL, bundle path, version, checksum,
    // executable, running pattern. A missing checksum is passed empty, so the script skips its
    // check. An executable name containing a slash is passed empty, so the script falls back to
    // the single file in Contents/MacOS.
    const QStringList values{terminalSafe(update.def ? update.def->name : QString()),
                             update.download ? update.download->toString(QUrl::FullyEncoded) : QString(),
                             update.app,
                             terminalSafe(update.latest),
                             update.sha256.value_or(QString()),
                             executable.contains(QLatin1Char('/')) ? QString() : executable,
                             running};
    QStringList words{QStringLiteral("update_app")};
    for (const QString& v : values) words << shellWord(v);
    return words.join(QLatin1Char(' '));
}

// Only updates with a descriptor, a download and an id other than shadPS4 get a line. With none,
// the answer is empty and no header is sent. The closing echo follows the last line.
QString updateEmulatorsScript(const QList<EmulatorUpdate>& updates) {
    QStringList lines;
    for (const EmulatorUpdate& u : updates)
        if (u.def && u.def->id != EmulatorID::shadps4 && u.download) lines << updateAppLine(u);
    if (lines.isEmpty()) return {};
    return updateScriptHeader() + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\necho \"\"; echo \"Done. You can close this window.\"\n");
}

// Each shadPS4 update with a download goes to the installer before the script is built, whether or
// not a terminal opens afterwards. An empty script opens no terminal and answers none.
std::optional<QString> runEmulatorUpdates(const QList<EmulatorUpdate>& updates, ShadPS4::Installer& shadPS4) {
    for (const EmulatorUpdate& u : updates)
        if (u.def && u.def->id == EmulatorID::shadps4 && u.download)
            shadPS4.install({versionText(u.latest), *u.download, u.sha256});
    const QString script = updateEmulatorsScript(updates);
    if (script.isEmpty()) return std::nullopt;
    return runInTerminal(script, QStringLiteral("update-emulators"));
}

} // namespace quelm
