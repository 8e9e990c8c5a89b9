#include "library/RomScanner.h"

#include "library/Console.h"
#include "library/TitleText.h"
#include "platform/Log.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quelm::RomScanner {

const QSet<QString>& ignoredExtensions() {
    static const QSet<QString> set{
        QStringLiteral("sav"), QStringLiteral("srm"), QStringLiteral("state"),    QStringLiteral("txt"),
        QStringLiteral("nfo"), QStringLiteral("jpg"), QStringLiteral("jpeg"),     QStringLiteral("png"),
        QStringLiteral("pdf"), QStringLiteral("sub"), QStringLiteral("sbi"),      QStringLiteral("dat"),
        QStringLiteral("ini"), QStringLiteral("cfg"), QStringLiteral("ds_store"), QStringLiteral("keys"),
        QStringLiteral("nsp"), QStringLiteral("nsz"), QStringLiteral("xci"),      QStringLiteral("xcz"),
        QStringLiteral("app"),
    };
    return set;
}

const QList<std::pair<QString, QString>>& folderHints() {
    static const QList<std::pair<QString, QString>> hints = [] {
        const char* rows[][2] = {
            {"playstation 4", "ps4"},
            {"playstation 3", "ps3"},
            {"playstation 2", "ps2"},
            {"playstation portable", "psp"},
            {"playstation", "ps1"},
            {"game boy advance", "gba"},
            {"game boy color", "gbc"},
            {"game boy", "gb"},
            {"gamecube", "gc"},
            {"wii u", "wiiu"},
            {"mega drive", "genesis"},
            {"megadrive", "genesis"},
            {"genesis", "genesis"},
            {"mega cd", "segacd"},
            {"megacd", "segacd"},
            {"sega cd", "segacd"},
            {"master system", "sms"},
            {"game gear", "gg"},
            {"dreamcast", "dc"},
            {"saturn", "saturn"},
            {"nintendo 64", "n64"},
            {"super nintendo", "snes"},
            {"virtual boy", "vb"},
            {"turbografx cd", "tgcd"},
            {"pc engine cd", "tgcd"},
            {"turbografx", "tg16"},
            {"pc engine", "tg16"},
            {"nintendo ds", "nds"},
            {"3ds", "3ds"},
            {"xbox", "xbox"},
            {"ps4", "ps4"},
            {"ps3", "ps3"},
            {"ps2", "ps2"},
            {"psx", "ps1"},
            {"ps1", "ps1"},
            {"psp", "psp"},
            {"gba", "gba"},
            {"gbc", "gbc"},
            {"gb", "gb"},
            {"ngc", "gc"},
            {"gc", "gc"},
            {"wiiu", "wiiu"},
            {"wii", "wii"},
            {"n64", "n64"},
            {"snes", "snes"},
            {"sfc", "snes"},
            {"nes", "nes"},
            {"famicom", "nes"},
            {"nds", "nds"},
            {"ds", "nds"},
            {"md", "genesis"},
            {"sms", "sms"},
            {"gg", "gg"},
            {"dc", "dc"},
            {"32x", "32x"},
            {"lynx", "lynx"},
            {"jaguar", "jaguar"},
            {"2600", "a2600"},
            {"5200", "a5200"},
            {"7800", "a7800"},
        };
        QList<std::pair<QString, QString>> out;
        for (const auto& row : rows) out.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
        return out;
    }();
    return hints;
}

std::optional<QString> folderHint(const QString& name) {
    // Words: runs of letters and numbers, lowercased, joined by single blanks with one around.
    QString text(1, QLatin1Char(' '));
    bool inWord = false;
    const QString lower = name.toLower();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        bool wordChar;
        if (c.isHighSurrogate() && i + 1 < lower.size()) {
            const char32_t cp = QChar::surrogateToUcs4(c, lower[i + 1]);
            wordChar = QChar::isLetterOrNumber(cp);
            if (wordChar) {
                text += c;
                text += lower[i + 1];
                inWord = true;
                ++i;
                continue;
            }
            ++i;
        } else {
            wordChar = c.isLetterOrNumber();
        }
        if (wordChar) {
            text += c;
            inWord = true;
        } else if (inWord) {
            text += QLatin1Char(' ');
            inWord = false;
        }
    }
    if (inWord) text += QLatin1Char(' ');
    for (const auto& [pattern, console] : folderHints()) {
        if (text.contains(QLatin1Char(' ') + pattern + QLatin1Char(' '))) return console;
    }
    return std::nullopt;
}

namespace {

// Extension -> ids of the consoles played by an emulator that take it, in catalogue order.
const QHash<QString, QStringList>& consolesByExtension() {
    static const QHash<QString, QStringList> map = [] {
        QHash<QString, QStringList> m;
        for (const Console& c : Console::catalog()) {
            if (c.engine != Engine::emulator) continue;
            for (const QString& ext : c.extensions) {
                QStringList& ids = m[ext];
                if (!ids.contains(c.id)) ids.append(c.id);
            }
        }
        return m;
    }();
    return map;
}

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return QStringLiteral("/");
    return path.left(slash);
}

QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// The same rule as consoleFor, with the folder hints of one scan remembered by folder path.
std::optional<QString> consoleForCached(const QString& file, const QString& ext, const QString& root,
                                        QHash<QString, std::optional<QString>>* hintCache) {
    const auto it = consolesByExtension().constFind(ext);
    if (it == consolesByExtension().constEnd() || it->isEmpty()) return std::nullopt;
    const QStringList& candidates = *it;
    if (candidates.size() == 1) return candidates.first();

    const QString rootPath = withoutTrailingSlash(root);
    QString folder = parentOf(file);
    for (int step = 0; step < 6; ++step) {
        std::optional<QString> hint;
        if (hintCache) {
            auto cached = hintCache->constFind(folder);
            if (cached == hintCache->constEnd()) cached = hintCache->insert(folder, folderHint(lastComponent(folder)));
            hint = *cached;
        } else {
            hint = folderHint(lastComponent(folder));
        }
        if (hint && candidates.contains(*hint)) return hint;
        if (folder == rootPath) return std::nullopt;
        if (folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty()) return std::nullopt; // the root "/"
        folder = parentOf(folder);
    }
    return std::nullopt;
}

struct Walk {
    QString root;
    int files = 0;
    bool cutShort = false;
    Result* result;
    QHash<QString, std::optional<QString>> hints;

    // Lists one folder; returns false when the file cap ended the walk.
    bool folder(const QString& path, int depth) {
        const QByteArray native = QFile::encodeName(path);
        DIR* dir = ::opendir(native.constData());
        if (!dir) return true;
        struct Entry {
            QString name;
            bool isDir;
        };
        std::vector<Entry> entries;
        while (dirent* e = ::readdir(dir)) {
            const char* n = e->d_name;
            if (n[0] == '.') continue; // hidden entries, "." and ".."
            bool isDir = false;
            if (e->d_type == DT_DIR) {
                isDir = true;
            } else if (e->d_type == DT_UNKNOWN) {
                struct stat st {};
                const std::string full = std::string(native.constData()) + "/" + n;
                isDir = ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode); // links are not followed
            }
            entries.push_back({QFile::decodeName(n), isDir});
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

        // Names of this folder by "<name without extension>.<lowercase extension>", for the .bin/.cue rule.
        QSet<QString> cueSheets;
        for (const Entry& e : entries) {
            if (e.isDir) continue;
            const qsizetype dot = e.name.lastIndexOf(QLatin1Char('.'));
            if (dot > 0 && QStringView(e.name).mid(dot + 1).compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0)
                cueSheets.insert(e.name.left(dot));
        }

        for (const Entry& e : entries) {
            const int entryDepth = depth + 1;
            if (entryDepth > maxDepth) continue; // too deep: neither looked at nor entered
            if (e.name.endsWith(QLatin1String("_build")) || e.name.endsWith(QLatin1String("_survey"))) continue;
            const QString full = path + QLatin1Char('/') + e.name;
            if (e.isDir) {
                if (isPackage(e.name)) continue; // packages are not entered
                if (!folder(full, entryDepth)) return false;
                continue;
            }
            if (++files > maxFilesPerFolder) {
                cutShort = true;
                return false;
            }
            const qsizetype dot = e.name.lastIndexOf(QLatin1Char('.'));
            if (dot <= 0 || dot == e.name.size() - 1) continue; // no extension
            const QString ext = e.name.mid(dot + 1).toLower();
            if (ignoredExtensions().contains(ext)) continue;
            const QString base = e.name.left(dot);
            if (ext == QLatin1String("bin") && cueSheets.contains(base)) continue;
            const std::optional<QString> console = consoleForCached(full, ext, root, &hints);
            if (!console) {
                ++result->unrecognised;
                continue;
            }
            QString title = cleanTitle(base);
            if (title.isEmpty()) title = e.name;
            result->hits.append(Hit{full, title, *console});
        }
        return true;
    }

    static bool isPackage(const QString& name) {
        static const QSet<QString> packageExtensions{
            QStringLiteral("app"),    QStringLiteral("bundle"), QStringLiteral("framework"),
            QStringLiteral("plugin"), QStringLiteral("kext"),   QStringLiteral("pkg"),
            QStringLiteral("mpkg"),   QStringLiteral("xpc"),    QStringLiteral("appex"),
        };
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 && packageExtensions.contains(name.mid(dot + 1).toLower());
    }
};

} // namespace

std::optional<QString> consoleFor(const QString& file, const QString& ext, const QString& root) {
    return consoleForCached(file, ext, root, nullptr);
}

Result scan(const QStringList& folders) {
    Result result;
    for (const QString& given : folders) {
        Walk walk;
        walk.root = withoutTrailingSlash(given);
        walk.result = &result;
        walk.folder(walk.root, 0);
        if (walk.cutShort) {
            result.cutShort.append(given);
            Log::system(
                QStringLiteral("The scan of %1 stopped after %2 files; the files after them were not looked at.")
                    .arg(given)
                    .arg(maxFilesPerFolder));
        }
    }
    return result;
}

} // namespace quelm::RomScanner
