#include "library/RomScanner.h"

#include "library/CompanionFiles.h"
#include "library/Console.h"
#include "library/GameFiles.h"
#include "library/TitleText.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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
            if (cached == hintCache->constEnd())
                cached = hintCache->insert(folder, folderHint(lastPathComponent(folder)));
            hint = *cached;
        } else {
            hint = folderHint(lastPathComponent(folder));
        }
        if (hint && candidates.contains(*hint)) return hint;
        if (folder == rootPath) return std::nullopt;
        if (folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty()) return std::nullopt; // the root "/"
        folder = parentOf(folder);
    }
    return std::nullopt;
}

bool isListExtension(const QString& ext) {
    return ext == QLatin1String("cue") || ext == QLatin1String("gdi") || ext == QLatin1String("m3u");
}

// A file of the walk that may be a game: it has an extension that is not ignored.
struct Candidate {
    QString path;
    QString name;
    QString base; // the name without its extension
    QString ext; // lowercase
};

struct Walk {
    QString root;
    int files = 0;
    bool cutShort = false;
    int undecodable = 0;
    QList<Candidate> candidates; // in the order met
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
            const std::string full = std::string(native.constData()) + "/" + n;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::lstat(full.c_str(), &st) != 0) continue;
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISLNK(st.st_mode) ? DT_LNK
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : DT_FIFO;
            }
            bool isDir = false;
            if (type == DT_DIR) {
                isDir = true; // links to folders are not followed
            } else if (type == DT_LNK) {
                // A link is a game file only when it leads to a regular file.
                struct stat st {};
                if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            } else if (type != DT_REG) {
                continue; // pipes, sockets, devices
            }
            // A name that does not read back as the same bytes cannot be stored as a path that exists.
            const QString name = QFile::decodeName(n);
            if (QFile::encodeName(name) != QByteArrayView(n)) {
                ++undecodable;
                Log::system(QStringLiteral("The scan passed over %1/%2: its name is not valid text.")
                                .arg(path, QString::fromLatin1(QByteArray(n).toPercentEncoding("/ ()[]-_.,'!&+"))));
                continue;
            }
            entries.push_back({name, isDir});
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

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
            candidates.append(Candidate{full, e.name, e.name.left(dot), ext});
        }
        return true;
    }

    // The first console a folder hint between the file and the root names, whatever the extension.
    std::optional<QString> anyHint(const QString& file) {
        QString folder = parentOf(file);
        for (int step = 0; step < 6; ++step) {
            auto cached = hints.constFind(folder);
            if (cached == hints.constEnd()) cached = hints.insert(folder, folderHint(lastPathComponent(folder)));
            if (*cached) return *cached;
            if (folder == root || folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty()) return std::nullopt;
            folder = parentOf(folder);
        }
        return std::nullopt;
    }

    // The console of a track list or playlist. A track list (".cue", ".gdi") is its own extension's
    // console first, then that of the tracks it names; a playlist (".m3u") takes the console of the
    // discs it lists, else its folder's hint, else its extension's.
    std::optional<QString> listConsole(const Candidate& list, const QHash<QString, QStringList>& listed, int depth) {
        const bool playlist = list.ext == QLatin1String("m3u");
        if (!playlist)
            if (auto own = consoleForCached(list.path, list.ext, root, &hints)) return own;
        if (depth < 4) {
            for (const QString& file : listed.value(Files::standardized(list.path))) {
                const QString name = lastPathComponent(file);
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                if (dot <= 0) continue;
                const Candidate entry{file, name, name.left(dot), name.mid(dot + 1).toLower()};
                const std::optional<QString> console = isListExtension(entry.ext)
                                                           ? listConsole(entry, listed, depth + 1)
                                                           : consoleForCached(file, entry.ext, root, &hints);
                if (console) return console;
            }
        }
        if (!playlist) return std::nullopt;
        if (auto hint = anyHint(list.path)) return hint;
        return consoleForCached(list.path, list.ext, root, &hints);
    }

    // The games among the candidates: every file a list of the tree names belongs to that list, which
    // is the game; a ".bin" beside a ".cue" of the same name that is a game belongs to it too.
    void collect(Result* result) {
        QHash<QString, QStringList> listed; // list path -> the files it names
        QSet<QString> claimed;
        for (const Candidate& c : std::as_const(candidates)) {
            if (!isListExtension(c.ext)) continue;
            const QStringList files = companionFiles(c.path);
            listed.insert(Files::standardized(c.path), files);
            for (const QString& file : files) claimed.insert(file);
        }
        QHash<QString, std::optional<QString>> consoles; // by path, for the ".bin" rule
        auto consoleOf = [&](const Candidate& c) -> std::optional<QString> {
            auto known = consoles.constFind(c.path);
            if (known != consoles.constEnd()) return *known;
            const std::optional<QString> console =
                isListExtension(c.ext) ? listConsole(c, listed, 0) : consoleForCached(c.path, c.ext, root, &hints);
            consoles.insert(c.path, console);
            return console;
        };
        auto isClaimed = [&](const Candidate& c) { return claimed.contains(Files::standardized(c.path)); };
        // The sheets by "<folder>/<name without extension>", for the ".bin" rule.
        QHash<QString, const Candidate*> cueSheets;
        for (const Candidate& c : std::as_const(candidates))
            if (c.ext == QLatin1String("cue")) cueSheets.insert(parentOf(c.path) + QLatin1Char('/') + c.base, &c);
        for (const Candidate& c : std::as_const(candidates)) {
            if (isClaimed(c)) continue;
            if (c.ext == QLatin1String("bin")) {
                const Candidate* cue = cueSheets.value(parentOf(c.path) + QLatin1Char('/') + c.base);
                if (cue && !isClaimed(*cue) && consoleOf(*cue)) continue;
            }
            const std::optional<QString> console = consoleOf(c);
            if (!console) {
                ++result->unrecognised;
                continue;
            }
            QString title = cleanTitle(c.base);
            if (title.isEmpty()) title = c.name;
            result->hits.append(Hit{c.path, title, *console});
        }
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

// The fingerprint of a tree as Walk sees it: the same entries, kinds and limits. Each entry adds the
// mixed hash of its folder, name and kind, so the order the system lists them in does not matter, and
// each folder adds its modification time, which moves whenever an entry is made, removed or replaced
// (so also when a track list or playlist is saved the usual way, through a new file put in its
// place). Folders are opened relative to their parent and nothing is decoded or looked up file by
// file, so it costs little more than listing the tree. Nothing when the tree holds more files than
// the cap (such a folder is scanned in full every time).
class Fingerprint {
public:
    std::optional<quint64> of(const QString& root) {
        sum_ = 0;
        files_ = 0;
        const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return sum_; // nothing to list, as the walk finds nothing
        if (!folder(fd, 0, 0)) return std::nullopt;
        return sum_;
    }

private:
    static quint64 mix(quint64 x) {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    static bool endsWith(const char* name, size_t size, const char* suffix) {
        const size_t n = std::strlen(suffix);
        return size >= n && !std::memcmp(name + size - n, suffix, n);
    }

    // Lists the open folder `fd` (taken over and closed); false when the file cap was passed.
    bool folder(int fd, quint64 folderHash, int depth) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return true;
        }
        struct stat own {};
        if (::fstat(fd, &own) == 0)
            sum_ += mix(folderHash ^ (quint64(own.st_mtim.tv_sec) * 1000000000ULL + quint64(own.st_mtim.tv_nsec)));
        bool withinCap = true;
        while (dirent* e = ::readdir(dir)) {
            const char* n = e->d_name;
            if (n[0] == '.') continue;
            if (depth + 1 > maxDepth) continue;
            const size_t size = std::strlen(n);
            if (endsWith(n, size, "_build") || endsWith(n, size, "_survey")) continue;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISLNK(st.st_mode) ? DT_LNK
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : DT_FIFO;
            }
            quint64 h = qHashBits(n, size, size_t(folderHash));
            if (type == DT_DIR) {
                if (Walk::isPackage(QFile::decodeName(QByteArray(n, qsizetype(size))))) continue;
                sum_ += mix(h ^ 0xd1);
                const int sub = ::openat(::dirfd(dir), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0 && !folder(sub, mix(h), depth + 1)) {
                    withinCap = false;
                    break;
                }
                continue;
            }
            if (type == DT_LNK) {
                // Like the walk: a link counts only when it leads to a regular file.
                struct stat st {};
                if (::fstatat(::dirfd(dir), n, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
                h ^= 0x1f;
            } else if (type != DT_REG) {
                continue;
            }
            if (++files_ > maxFilesPerFolder) {
                withinCap = false;
                break;
            }
            sum_ += mix(h);
        }
        ::closedir(dir);
        return withinCap;
    }

    quint64 sum_ = 0;
    int files_ = 0;
};

} // namespace

std::optional<QString> consoleFor(const QString& file, const QString& ext, const QString& root) {
    return consoleForCached(file, ext, root, nullptr);
}

namespace {

Result scanFolder(const QString& given) {
    Result result;
    Walk walk;
    walk.root = withoutTrailingSlash(given);
    walk.folder(walk.root, 0);
    walk.collect(&result);
    result.undecodable = walk.undecodable;
    if (walk.cutShort) {
        result.cutShort.append(given);
        Log::system(QStringLiteral("The scan of %1 stopped after %2 files; the files after them were not looked at.")
                        .arg(given)
                        .arg(maxFilesPerFolder));
    }
    return result;
}

void append(Result* into, const Result& one) {
    // The first folder's hits are shared, not copied.
    if (into->hits.isEmpty())
        into->hits = one.hits;
    else
        into->hits += one.hits;
    into->unrecognised += one.unrecognised;
    into->cutShort += one.cutShort;
    into->undecodable += one.undecodable;
}

} // namespace

Result scan(const QStringList& folders, Memory* memory) {
    Result result;
    QHash<QString, Memory::Folder> kept;
    for (const QString& given : folders) {
        if (!memory) {
            append(&result, scanFolder(given));
            continue;
        }
        // Taken before the walk: a change made while it runs makes the next fingerprint differ.
        const std::optional<quint64> print = Fingerprint().of(withoutTrailingSlash(given));
        const auto known = memory->folders_.constFind(given);
        if (print && known != memory->folders_.constEnd() && known->fingerprint == *print) {
            append(&result, known->result);
            kept.insert(given, *known);
            continue;
        }
        const Result one = scanFolder(given);
        append(&result, one);
        if (print && one.cutShort.isEmpty()) kept.insert(given, Memory::Folder{*print, one});
    }
    if (memory) memory->folders_ = std::move(kept);
    return result;
}

} // namespace quelm::RomScanner
