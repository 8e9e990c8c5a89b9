/*
 * Picks the one file that stands for a game in a dropped folder, and provides the name and path
 * helpers that choice needs. findGameFiles lists the folder and its direct subfolders through
 * walk. walk records each accepted entry as a Kept value with its depth, preference rank and eboot
 * flag, and drops ".bin" tracks whose cue sheet lies beside them. findGameFiles then takes the
 * shallowest eboot.bin, a lone entry, or the best rank, with locale-aware name order as the tie
 * breaker. preferCueFile separately maps a ".bin" path to the cue sheet beside it.
 */
#include "library/GameFiles.h"

#include "l10n/Localization.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace quelm {

namespace {

const QString kBin = QStringLiteral("bin");
const QString kCue = QStringLiteral("cue");
const QString kEboot = QStringLiteral("eboot.bin");

// One folder's visible entries in name order; empty when it cannot be listed.
QFileInfoList visibleEntries(const QString& folder) {
    // Without QDir::Hidden, entries starting with a dot are left out. QDir::System keeps special
    // entries such as broken links. Name order fixes the walk order, which decides full ties
    // later.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// The names (without extension) of the cue sheets among a folder's entries, in any letter case.
QSet<QString> cueBases(const QFileInfoList& entries) {
    QSet<QString> bases;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The extension is compared in any case, so "Game.CUE" hides "Game.bin". The base name is
        // kept as written, so "game.bin" stays beside "Game.cue".
        if (nameExtension(name).compare(kCue, Qt::CaseInsensitive) == 0) bases.insert(nameWithoutExtension(name));
    }
    return bases;
}

// The defaults mean the dropped folder itself (depth 1) and a rank past the last preferred
// extension (24).
struct Kept {
    QString path;
    QString name;
    int depth = 1;
    int rank = 24;
    bool eboot = false;
};

// Walks one listed folder at `depth` (1 for the dropped folder's own entries), keeping its accepted
// entries in walk order, each subfolder's entries right after it; a ".bin" whose sheet lies beside it
// is left out. Nothing below depth 2 is listed.
void walk(const QFileInfoList& entries, int depth, const QSet<QString>& accepted, QList<Kept>& kept) {
    QSet<QString> sheets;
    // Cue sheets are collected only when the first accepted ".bin" is met, and then at most once
    // per folder.
    bool sheetsRead = false;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString ext = nameExtension(name).toLower();
        bool keep = accepted.contains(ext);
        // ext is lower-cased, so "GAME.BIN" goes through the same sheet check.
        if (keep && ext == kBin) {
            if (!sheetsRead) {
                sheets = cueBases(entries);
                sheetsRead = true;
            }
            keep = !sheets.contains(nameWithoutExtension(name));
        }
        // The eboot flag compares the whole lower-cased name, so "EBOOT.BIN" counts and
        // "eboot.bin.bak" does not.
        if (keep) kept.append(Kept{entry.filePath(), name, depth, gameFileRank(ext), name.toLower() == kEboot});
        // Only depth-1 entries are entered, and never through a symbolic link, so the walk stops
        // at two levels and cannot loop. A kept folder such as an ".app" bundle is still listed,
        // and its entries follow it in the walk.
        if (depth == 1 && entry.isDir() && !entry.isSymLink())
            walk(visibleEntries(entry.filePath()), 2, accepted, kept);
    }
}

} // namespace

QString nameExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 gives ".bashrc" no extension. "a.tar.gz" gives "gz", and "Game." gives an empty
    // extension.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString nameWithoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString lastPathComponent(const QString& path) {
    // Trailing slashes are trimmed but one character is always kept. "/a/b/" gives "b"; "/" keeps
    // end 1, finds the slash at 0 and gives ""; "name" has no slash and is returned whole.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

const QStringList& gameFilePreference() {
    static const QStringList order{
        QStringLiteral("m3u"), QStringLiteral("cue"),  QStringLiteral("gdi"), QStringLiteral("chd"),
        QStringLiteral("rvz"), QStringLiteral("wbfs"), QStringLiteral("wua"), QStringLiteral("wux"),
        QStringLiteral("wud"), QStringLiteral("iso"),  QStringLiteral("cso"), QStringLiteral("pbp"),
        QStringLiteral("gcm"), QStringLiteral("ciso"), QStringLiteral("gcz"), QStringLiteral("xci"),
        QStringLiteral("nsp"), QStringLiteral("3ds"),  QStringLiteral("cci"), QStringLiteral("cia"),
        QStringLiteral("nds"), QStringLiteral("gba"),  QStringLiteral("img"), QStringLiteral("bin"),
    };
    return order;
}

int gameFileRank(const QString& lowerExtension) {
    const qsizetype at = gameFilePreference().indexOf(lowerExtension);
    // An unknown extension ranks 24, one past "bin" at 23, so every listed extension beats it.
    return at < 0 ? int(gameFilePreference().size()) : int(at);
}

std::optional<QString> findGameFiles(const QString& folder, const QStringList& extensions) {
    // An empty list can accept nothing, so there is no need to touch the disk.
    if (extensions.isEmpty()) return std::nullopt;
    const QFileInfo root(folder);
    if (!root.isDir() || !root.isReadable()) return std::nullopt;
    // The set only tests membership, so duplicate extensions collapse.
    const QSet<QString> accepted(extensions.begin(), extensions.end());

    QList<Kept> kept;
    walk(visibleEntries(folder), 1, accepted, kept);
    if (kept.isEmpty()) return std::nullopt;
    const Kept* eboot = nullptr;
    // The strict < keeps the first eboot seen when two lie at the same depth.
    for (const Kept& k : std::as_const(kept))
        if (k.eboot && (!eboot || k.depth < eboot->depth)) eboot = &k;
    if (eboot) return eboot->path;
    if (kept.size() == 1) return kept.first().path;

    // The collator follows the interface language, ignores case and compares digit runs as
    // numbers, so "Disc 2" sorts before "Disc 10".
    QCollator finder(appLocale());
    finder.setCaseSensitivity(Qt::CaseInsensitive);
    finder.setNumericMode(true);
    const Kept* best = &kept.first();
    for (qsizetype i = 1; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        // A strict comparison keeps the earlier entry of the walk on a full tie of rank and name.
        if (k.rank < best->rank || (k.rank == best->rank && finder.compare(k.name, best->name) < 0)) best = &k;
    }
    return best->path;
}

QString preferCueFile(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    // Only a ".bin" in any case goes further. Every other path comes back unchanged without any
    // disk access.
    if (nameExtension(name).toLower() != kBin) return path;
    // folder keeps its trailing slash so that it can be joined by plain concatenation. A bare file
    // name gets an empty folder.
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    const QString base = nameWithoutExtension(name);
    const QString sheet = folder + base + QStringLiteral(".cue");
    // QFileInfo::exists accepts any kind of entry under the exact lower-case name.
    if (QFileInfo::exists(sheet)) return sheet;
    // A sheet whose extension is in other letters ("GAME.CUE" beside "GAME.BIN").
    for (const QFileInfo& entry : visibleEntries(folder.isEmpty() ? QStringLiteral(".") : folder)) {
        const QString other = entry.fileName();
        // The base must match exactly. Only the extension's case may differ.
        if (nameWithoutExtension(other) == base && nameExtension(other).compare(kCue, Qt::CaseInsensitive) == 0)
            return folder + other;
    }
    return path;
}

} // namespace quelm
