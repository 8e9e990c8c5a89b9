/*
 * Finds the icon file of an installed program on a freedesktop system. It reads desktop entries
 * from the XDG application folders, matches their Exec or TryExec program to the given install
 * path, and looks the entry's Icon up in the hicolor theme folders, then in the pixmaps folders. A
 * Flatpak is recognised by its app/<id>/current layout, and its export folders are searched before
 * the shared ones. The folders come from the XDG environment variables, and nothing is cached
 * between calls.
 */
#include "platform/DesktopIcons.h"

#include "platform/Files.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

namespace quelm {

namespace {

// Tried in this order at every place an icon may lie, and chopped from a given name that already
// ends in one.
const QStringList kIconSuffixes{QStringLiteral(".svg"), QStringLiteral(".png"), QStringLiteral(".xpm")};

// A string value of a desktop entry: "\s", "\n", "\t", "\r" and "\\" stand for their characters.
QString unescapeValue(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps both characters, so "\x" stays "\x".
        default: out += QLatin1Char('\\') + next; break;
        }
    }
    return out;
}

QString xdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // A relative or unset value falls back to the given folder under home.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : Files::underHome(fallback);
}

QStringList dataFolders() {
    // The user's data folder comes first, so its entries and icons are searched before the
    // system's.
    QStringList folders{xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"))};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // An unset or empty variable means the usual pair of system folders.
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) folders << QDir::cleanPath(dir);
    // The user and system Flatpak exports are searched last; removeDuplicates keeps the first
    // place of any folder that is listed twice.
    for (const QString& exports :
         {xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/flatpak/exports/share"),
          QStringLiteral("/var/lib/flatpak/exports/share")})
        folders << exports;
    folders.removeDuplicates();
    return folders;
}

QString canonical(const QString& path) {
    // canonicalFilePath resolves links but is empty for a path that does not exist, so such a path
    // gets its cleaned absolute form and can still be compared.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

// The most of a desktop entry that is read (they are a few kilobytes).
constexpr qint64 kMaxEntryBytes = 256 * 1024;

// The desktop entries of one applications folder (sub-folders too). Read anew each time: a few hundred
// small files, off the main thread.
QList<DesktopEntry> entriesIn(const QString& folder) {
    QList<DesktopEntry> entries;
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An oversized file is skipped whole, and the read is capped as well, in case the file
        // grew after its size was checked.
        if (file.size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly)) continue;
        if (std::optional<DesktopEntry> entry = parseDesktopEntry(file.read(kMaxEntryBytes), path)) entries << *entry;
    }
    return entries;
}

std::optional<QString> iconOfEntry(const DesktopEntry& entry, int size, const QStringList& bases) {
    // An absolute Icon is used only when it names an existing file; any other name goes to the
    // theme search.
    if (entry.icon.isEmpty()) return std::nullopt;
    if (QDir::isAbsolutePath(entry.icon)) {
        if (QFileInfo(entry.icon).isFile()) return entry.icon;
        return std::nullopt;
    }
    return findThemeIcon(entry.icon, size, bases);
}

// The size a theme folder holds ("48x48" 48, "32x32@2" 64); nothing for "scalable" and other names.
std::optional<int> folderSize(const QString& name) {
    // The scale multiplies: "24x24@3" is 72. Only the first number counts, so "48x32" is 48, and a
    // scale of 0 counts as 1.
    static const QRegularExpression shape(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+))?$"));
    const QRegularExpressionMatch m = shape.match(name);
    if (!m.hasMatch()) return std::nullopt;
    const int scale = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    return m.captured(1).toInt() * std::max(scale, 1);
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(const QByteArray& text, const QString& path) {
    const QString content = QString::fromUtf8(text);
    bool inGroup = false, seenGroup = false;
    DesktopEntry entry;
    entry.path = path;
    // Lines are split on \n only; trimming also removes the \r that CRLF files leave at line ends.
    for (QStringView line : QStringView(content).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches the state: keys count only inside [Desktop Entry], and
            // keys of later groups, such as action groups, are ignored.
            inGroup = line == QLatin1String("[Desktop Entry]");
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=" or starting with "=" has no key and is skipped.
        if (equals <= 0) continue;
        const QStringView key = line.left(equals).trimmed();
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        // A repeated key keeps its last value; localised keys such as "Icon[de]" do not match and
        // are ignored.
        if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
    }
    // A file without the group yields nothing, even when it has Icon lines in other groups.
    if (!seenGroup) return std::nullopt;
    return entry;
}

QString desktopExecProgram(const QString& exec) {
    // The words of the command line, with its quoting undone.
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    // Splits like a shell without expanding anything: inside double quotes a backslash takes the
    // next character literally and whitespace stays in the word, while outside quotes a backslash
    // is kept. A quote opens a word, so "" on its own yields an empty word.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    // "env VAR=value ... program": the program.
    qsizetype first = 0;
    // Skips "env" (or a path ending in "/env") and the VAR=value words after it, but a word with
    // "=" that begins with "/" is taken as the program. "env A=1 /usr/bin/foo %u" gives
    // "/usr/bin/foo", and "env A=1" gives an empty string.
    if (!words.isEmpty() && (words.first() == QLatin1String("env") || words.first().endsWith(QLatin1String("/env")))) {
        first = 1;
        while (first < words.size() && words[first].contains(QLatin1Char('=')) &&
               !words[first].startsWith(QLatin1Char('/')))
            ++first;
    }
    return first < words.size() ? words[first] : QString();
}

QStringList applicationFolders() {
    QStringList out;
    for (const QString& folder : dataFolders()) out << folder + QStringLiteral("/applications");
    return out;
}

QStringList iconThemeFolders() {
    const QStringList data = dataFolders();
    // dataFolders always starts with the home data folder, so first() has an element. The user's
    // icons and ~/.icons come before every system folder, and the rest keep the data-folder order.
    QStringList out{data.first() + QStringLiteral("/icons"), Files::underHome(QStringLiteral(".icons"))};
    for (const QString& folder : data.mid(1)) out << folder + QStringLiteral("/icons");
    out.removeDuplicates();
    return out;
}

std::optional<QString> findThemeIcon(const QString& given, int size, const QStringList& bases) {
    QString name = given.trimmed();
    // Each matching suffix is chopped in turn, so "foo.png" is looked up as "foo".
    for (const QString& suffix : kIconSuffixes)
        if (name.endsWith(suffix, Qt::CaseInsensitive)) name.chop(suffix.size());
    // A name is one file name: nothing that leads out of the theme folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return std::nullopt;

    // Three candidates, preferred in this order: the first scalable SVG, the smallest fixed size
    // of at least `size`, and otherwise the largest fixed size. For size 48 with icons in 32x32,
    // 64x64 and 128x128, atLeast is 64 and largest is 128, so 64 is returned.
    std::optional<QString> scalable, atLeast, largest;
    int atLeastSize = std::numeric_limits<int>::max(), largestSize = 0;
    for (const QString& base : bases) {
        const QString theme = base + QStringLiteral("/hicolor");
        const QStringList sizes = QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& sizeFolder : sizes) {
            const std::optional<int> pixels = folderSize(sizeFolder);
            const bool isScalable = sizeFolder == QLatin1String("scalable");
            if (!pixels && !isScalable) continue;
            // Within a size folder the apps context is tried first, then the other contexts by
            // name.
            QStringList contexts{QStringLiteral("apps")};
            for (const QString& context :
                 QDir(theme + QLatin1Char('/') + sizeFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                if (context != QLatin1String("apps")) contexts << context;
            for (const QString& context : contexts) {
                for (const QString& suffix : kIconSuffixes) {
                    const QString file = theme + QLatin1Char('/') + sizeFolder + QLatin1Char('/') + context +
                                         QLatin1Char('/') + name + suffix;
                    if (!QFileInfo(file).isFile()) continue;
                    if (isScalable) {
                        if (suffix == QLatin1String(".svg") && !scalable) scalable = file;
                        continue;
                    }
                    // Strict comparisons keep the first file found among equal sizes, so earlier
                    // bases and earlier contexts win ties.
                    if (*pixels >= size && *pixels < atLeastSize) {
                        atLeast = file;
                        atLeastSize = *pixels;
                    }
                    if (*pixels > largestSize) {
                        largest = file;
                        largestSize = *pixels;
                    }
                }
            }
        }
    }
    if (scalable) return scalable;
    if (atLeast) return atLeast;
    if (largest) return largest;
    for (const QString& base : bases) {
        // Falls back to the pixmaps folder beside each icons folder: "/usr/share/icons" gives
        // "/usr/share/pixmaps/".
        const QString pixmaps = QFileInfo(base).absolutePath() + QStringLiteral("/pixmaps/");
        for (const QString& suffix : kIconSuffixes)
            if (QFileInfo(pixmaps + name + suffix).isFile()) return pixmaps + name + suffix;
    }
    return std::nullopt;
}

std::optional<QString> applicationIconFile(const QString& installPath, int size) {
    const QFileInfo info(QDir::cleanPath(installPath));
    // An empty or missing install path gives nothing.
    if (installPath.isEmpty() || !info.exists()) return std::nullopt;

    // A Flatpak: its own entry and icons in its export folder, then its installation's exports.
    if (info.isDir() && info.dir().dirName() == QLatin1String("app") &&
        QFileInfo::exists(info.absoluteFilePath() + QStringLiteral("/current"))) {
        const QString id = info.fileName();
        const QString exported = info.absoluteFilePath() + QStringLiteral("/current/active/export/share");
        QDir installation = info.dir();
        // The folder above "app" is the installation, whose exports/share/icons holds the icons
        // exported by every app installed there.
        installation.cdUp();
        const QStringList bases = QStringList{exported + QStringLiteral("/icons"),
                                              installation.absolutePath() + QStringLiteral("/exports/share/icons")} +
                                  iconThemeFolders();
        QString icon = id;
        QFile file(exported + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
        // The app's own exported entry decides first; when that entry is missing or its icon is
        // not found, the id itself is looked up as an icon name.
        if (file.open(QIODevice::ReadOnly))
            if (const std::optional<DesktopEntry> entry = parseDesktopEntry(file.read(kMaxEntryBytes), file.fileName()))
                if (const std::optional<QString> found = iconOfEntry(*entry, size, bases)) return found;
        return findThemeIcon(icon, size, bases);
    }

    // An AppImage or a program: the entries that start it.
    const QString target = canonical(info.absoluteFilePath());
    const QStringList bases = iconThemeFolders();
    const auto starts = [&](const QString& command) {
        const QString program = desktopExecProgram(command);
        if (program.isEmpty()) return false;
        // An absolute Exec program must resolve to the same file; a bare name must equal the
        // program's file name and resolve to it through the program search.
        if (QDir::isAbsolutePath(program)) return canonical(program) == target;
        if (program != info.fileName()) return false;
        // Looked for where the emulators are found: the search path, then the games folders (Debian puts
        // its emulators in /usr/games, which a desktop session's search path may lack).
        const std::optional<QString> found = ProgramFolders::findProgram(program);
        return found && canonical(*found) == target;
    };
    for (const QString& folder : applicationFolders()) {
        for (const DesktopEntry& entry : entriesIn(folder)) {
            // Either Exec or TryExec may name the program; the first matching entry with a
            // findable icon wins, in application-folder order.
            if (!starts(entry.exec) && !starts(entry.tryExec)) continue;
            if (const std::optional<QString> found = iconOfEntry(entry, size, bases)) return found;
        }
    }
    // A program whose icon carries its own name ("dolphin-emu").
    if (!info.fileName().endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
        return findThemeIcon(info.fileName(), size, bases);
    return std::nullopt;
}

} // namespace quelm
