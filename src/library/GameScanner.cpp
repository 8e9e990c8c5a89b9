/*
 * Works out which game a folder, a dump or a ".nup" container holds, and how far the build tool
 * supports it. scan tries a dump first (scanDump). Next it tries loose nsp/nsz/xci/xcz files
 * tagged with "[title id]" and "[vN]", then falls back to the folder's ".nup" containers
 * (scanNup). Each route fills a GameInfo whose files are told apart by title id suffix into base,
 * updates and DLC. settleSupport then looks for a "game.tsv" in the tool's "dm/games", in the
 * game's own "_build/profile", or by name, setting the support level, the name and possibly the
 * title id. byteCountText and fileSizeText write sizes in decimal units in the interface language.
 */
#include "library/GameScanner.h"

#include "l10n/Localization.h"
#include "library/ByteSource.h"
#include "library/GameFiles.h"
#include "library/GameListFile.h"
#include "library/Npdm.h"
#include "library/NupContainer.h"
#include "library/TitleText.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace quelm {

namespace {

// Title ids ending in "000" are bases and those ending in "800" updates. The record methods below
// treat any other id as DLC.
const QString kBaseSuffix = QStringLiteral("000");
const QString kUpdateSuffix = QStringLiteral("800");

QString joined(const QString& folder, const QString& name) {
    // A folder already ending in a slash gets no second one.
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString parentFolder(const QString& path) {
    // "/a/b/" is trimmed to "/a/b" and gives "/a". "/a" gives "/", and a name without any slash
    // gives ".".
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return p.left(slash);
}

// The extension of a file name: what follows its last dot, when that dot is neither the first nor the
// last character ("Game.nsp" -> "nsp", ".nsp" and "Game." -> none).
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 rules out names that start with their only dot. The second test rules out a dot at
    // the very end.
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1);
}

QString withoutExtension(const QString& name) {
    return extensionOf(name).isEmpty() ? name : name.left(name.lastIndexOf(QLatin1Char('.')));
}

bool isSwitchFileName(const QString& name) {
    // The extension is lower-cased, so "GAME.NSP" counts as well.
    return GameScanner::switchExtensions().contains(extensionOf(name).toLower());
}

bool isHexTitleID(const QString& text) {
    if (text.size() != 16) return false;
    for (QChar c : text)
        if (!isxdigit(c.unicode() < 0x80 ? int(c.unicode()) : 0)) return false;
    return true;
}

// Padded to 16 hexadecimal digits and upper-cased: 0x100 gives "0000000000000100".
QString hexTitleID(quint64 value) { return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper(); }

// The names of a folder's entries; hidden ones (leading dot) only when asked for. An unreadable or
// missing folder gives none.
QStringList listNames(const QString& folder, bool includeHidden) {
    QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    if (includeHidden) filters |= QDir::Hidden;
    // NoSort: the callers sort the names themselves when order matters.
    return QDir(folder).entryList(filters, QDir::NoSort);
}

// Sorts names the way Finder lists them: numbers by value, case ignored, in the interface language.
void sortFinderOrder(QStringList& names) {
    if (names.size() < 2) return;
    QCollator collator(appLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each sort key is built once per name instead of once per comparison. The original index lets
    // equal keys keep their listing order under the stable sort.
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) keys.append({collator.sortKey(names.at(i)), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto& key : keys) sorted.append(names.at(key.second));
    names = std::move(sorted);
}

// "reads as a decimal integer": an optional sign, then ASCII digits, within 64 bits.
std::optional<qint64> decimalInteger(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    // Only an optional leading sign and ASCII digits pass, so "v1" and "1 2" are refused before
    // any conversion.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // toLongLong fails on a lone sign such as "+" and on values beyond 64 bits, and those give
    // nothing.
    if (!ok) return std::nullopt;
    return value;
}

// The number of characters as a reader counts them (grapheme clusters).
qsizetype characterCount(const QString& text) {
    // A letter followed by a combining accent counts as one character. toNextBoundary returns -1
    // after the last boundary, which ends the loop.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

// Only the exact text "60" turns on 60 fps. Any other target, or none, leaves it off.
bool fps60(const std::optional<QString>& fpsTarget) { return fpsTarget && *fpsTarget == QLatin1String("60"); }

// Settles support, name and (for a folder of game files matched by name) the title id from the build
// tool's lists: the tool's own list first, then the game's own profile, then for a folder of game files
// the match by name.
void settleSupport(GameInfo& game, bool matchByName, const std::optional<QString>& toolRoot) {
    // Title ids here are formatted or validated hexadecimal; anything else never becomes a path part.
    const bool usableID = game.titleID && isHexTitleID(*game.titleID);
    // The tool's own list needs both a usable id and a tool root. Finding one there settles
    // everything and stops the search.
    if (usableID && toolRoot) {
        const QString path =
            joined(*toolRoot, QStringLiteral("dm/games/") + *game.titleID + QStringLiteral("/game.tsv"));
        if (const std::optional<GameList> list = GameScanner::readGameList(path)) {
            game.support = SupportLevel::official(fps60(list->fpsTarget));
            // The name is replaced only when the list carries one.
            if (list->name) game.name = *list->name;
            return;
        }
    }
    // The game's own profile is read even without a tool root.
    if (usableID) {
        const QString path =
            joined(game.folder, QStringLiteral("_build/profile/") + *game.titleID + QStringLiteral("/game.tsv"));
        if (const std::optional<GameList> list = GameScanner::readGameList(path)) {
            game.support = SupportLevel::custom(fps60(list->fpsTarget));
            if (list->name) game.name = *list->name;
            return;
        }
    }
    // Reaching here means neither list was found, so support is reset before the optional match by
    // name.
    game.support = SupportLevel::unknown();
    // Matching by name is done only for loose game files, and only with a tool root to search.
    if (!matchByName || !toolRoot) return;
    if (const std::optional<GameListMatch> match = GameScanner::matchByName(game.name, *toolRoot)) {
        game.support = SupportLevel::official(fps60(match->fpsTarget));
        game.name = match->name;
        // A matched id is taken only when the file names gave none.
        if (!game.titleID) game.titleID = match->titleID;
    }
}

bool endsWithSuffix(const std::optional<QString>& titleID, const QString& suffix) {
    // The id is upper-cased, so a lower-case tag in a file name is classified like an upper-case
    // one.
    return titleID && titleID->toUpper().endsWith(suffix);
}

const QRegularExpression& titleIDTag() {
    // Exactly 16 hexadecimal digits in square brackets. Only the first such tag of a name is used.
    static const QRegularExpression re(QStringLiteral("\\[([0-9A-Fa-f]{16})\\]"));
    return re;
}

const QRegularExpression& versionTag() {
    static const QRegularExpression re(QStringLiteral("\\[v(\\d+)\\]"));
    return re;
}

GameFile taggedFile(const QString& folder, const QString& name) {
    GameFile file;
    file.url = joined(folder, name);
    const QString stem = withoutExtension(name);
    // The tags are searched in the name without its extension.
    if (const QRegularExpressionMatch m = titleIDTag().match(stem); m.hasMatch()) file.titleID = m.captured(1);
    if (const QRegularExpressionMatch m = versionTag().match(stem); m.hasMatch()) {
        bool ok = false;
        const qint64 version = m.capturedView(1).toLongLong(&ok, 10);
        // A digit run that does not convert leaves the version unset.
        if (ok) file.version = version;
    }
    return file;
}

// The game of the containers in a folder: the only one, or of several (in Finder order) the first that
// reads and has no update or is named with "[v0]", else the first that reads.
std::optional<GameInfo> scanContainers(const QStringList& names, const QString& folder,
                                       const std::optional<QString>& toolRoot) {
    QStringList containers;
    for (const QString& name : names) {
        // Files named with a leading "._" are skipped even when they end in ".nup".
        if (extensionOf(name).toLower() != QLatin1String("nup") || name.startsWith(QLatin1String("._"))) continue;
        // isNup reads the first bytes, so only files that carry the container's magic are kept.
        if (GameScanner::isNup(joined(folder, name))) containers.append(name);
    }
    // A single container is scanned directly, without sorting.
    if (containers.size() == 1) return GameScanner::scanNup(joined(folder, containers.first()), toolRoot);
    if (containers.isEmpty()) return std::nullopt;

    sortFinderOrder(containers);
    QList<std::pair<QString, GameInfo>> kept;
    for (const QString& name : containers)
        if (std::optional<GameInfo> game = GameScanner::scanNup(joined(folder, name), toolRoot))
            kept.append({name, std::move(*game)});
    if (kept.isEmpty()) return std::nullopt;
    for (const auto& [name, game] : kept)
        if (game.updates().isEmpty() || name.toLower().contains(QLatin1String("[v0]"))) return game;
    return kept.first().second;
}

} // namespace

// ---- Records ----

std::optional<QString> GameFile::baseTitleID() const {
    if (!titleID) return std::nullopt;
    const QString id = titleID->toUpper();
    if (id.size() != 16) return std::nullopt;
    // An update id maps to its base by swapping the suffix: "…800" becomes "…000".
    if (id.endsWith(kUpdateSuffix)) return id.left(13) + kBaseSuffix;
    if (id.endsWith(kBaseSuffix)) return id;
    bool ok = false;
    // Any other id is taken as DLC. The digit at position 12 is lowered by one and "000" is
    // appended, so "0100ABCD12345001" gives "0100ABCD12344000". A 0 digit stays 0.
    const uint digit = id.mid(12, 1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return id.left(12) + QString::number(digit == 0 ? 0 : digit - 1, 16).toUpper() + kBaseSuffix;
}

size_t qHash(const GameFile& file, size_t seed) noexcept {
    // Presence flags are hashed beside the values, so an unset id differs from an empty one and an
    // unset version from version 0.
    return qHashMulti(seed, file.url, file.titleID.value_or(QString()), file.titleID.has_value(),
                      file.version.value_or(0), file.version.has_value());
}

std::optional<GameFile> GameInfo::baseFile() const {
    // The first untagged file or the first base id in list order is the base.
    for (const GameFile& file : files)
        if (!file.titleID || endsWithSuffix(file.titleID, kBaseSuffix)) return file;
    return std::nullopt;
}

QList<GameFile> GameInfo::updates() const {
    QList<GameFile> out;
    for (const GameFile& file : files)
        if (endsWithSuffix(file.titleID, kUpdateSuffix)) out.append(file);
    // Unset versions sort as 0. The stable sort keeps the list order between equal versions.
    std::stable_sort(out.begin(), out.end(), [](const GameFile& a, const GameFile& b) {
        return a.version.value_or(0) < b.version.value_or(0);
    });
    return out;
}

QList<GameFile> GameInfo::dlcs() const {
    QList<GameFile> out;
    for (const GameFile& file : files)
        if (file.titleID && !endsWithSuffix(file.titleID, kUpdateSuffix) && !endsWithSuffix(file.titleID, kBaseSuffix))
            out.append(file);
    return out;
}

// ---- Sizes ----

QString byteCountText(qint64 bytes) {
    const bool french = currentLanguage() == AppLanguage::french;
    // Zero and negative counts share the localized "Zero KB" text.
    if (bytes <= 0) return localized(QStringLiteral("Zero KB"));
    if (bytes < 1000)
        return format(bytes == 1 ? localized(QStringLiteral("%ld byte"))
                                 : localizedCount(QStringLiteral("%ld bytes"), bytes),
                      bytes);
    static const char* const english[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const char* const frenchUnits[] = {"Ko", "Mo", "Go", "To", "Po", "Eo"};
    // Decimal places per unit: none for KB, one for MB, two for GB and above.
    static const int digits[] = {0, 1, 2, 2, 2, 2};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    while (true) {
        const double scale = std::pow(10.0, digits[unit]);
        const double rounded = std::round(value * scale) / scale;
        // Rounding happens at the current unit, and the loop moves up only when the rounded value
        // reaches 1000. Example: 999,600 bytes is 999.6 KB and rounds to 1000, so it moves on to
        // MB: 0.9996 rounds to 1.0 and shows as "1 MB". EB is the last unit.
        if (rounded < 1000.0 || unit == 5) {
            value = rounded;
            break;
        }
        value /= 1000.0;
        ++unit;
    }
    // The locale writes the number, so the decimal point may be a comma.
    QString number = appLocale().toString(value, 'f', digits[unit]);
    if (digits[unit] > 0) {
        const QString point = appLocale().decimalPoint();
        while (number.endsWith(QLatin1Char('0'))) number.chop(1);
        // Trailing zeros and then a bare decimal point are removed: "1.50" becomes "1.5" and
        // "2.00" becomes "2".
        if (number.endsWith(point)) number.chop(point.size());
    }
    return number + QLatin1Char(' ') + QLatin1String(french ? frenchUnits[unit] : english[unit]);
}

QString fileSizeText(const QString& path) {
    const QFileInfo info(path);
    qint64 size = 0;
    // A folder or a missing path counts as 0 and shows "Zero KB".
    if (info.exists() && !info.isDir()) size = std::max<qint64>(0, info.size());
    return byteCountText(size);
}

namespace GameScanner {

const QSet<QString>& switchExtensions() {
    static const QSet<QString> extensions = {QStringLiteral("nsp"), QStringLiteral("nsz"), QStringLiteral("xci"),
                                             QStringLiteral("xcz")};
    return extensions;
}

// ---- Folders of game files ----

std::optional<GameInfo> scan(const QString& folder, const std::optional<QString>& toolRoot) {
    // A dump takes precedence over everything else in the folder.
    if (std::optional<GameInfo> dump = scanDump(folder, toolRoot)) return dump;

    // Hidden entries are left out here, unlike in the dump listings.
    QStringList names = listNames(folder, false);
    if (names.isEmpty()) return std::nullopt;
    sortFinderOrder(names);

    // Without game files the folder's game is that of its containers, if any.
    if (std::none_of(names.cbegin(), names.cend(), isSwitchFileName)) return scanContainers(names, folder, toolRoot);

    GameInfo game;
    game.folder = folder;
    for (const QString& name : names)
        if (isSwitchFileName(name)) game.files.append(taggedFile(folder, name));
    // Only entries with a game file extension were appended, so with at least one present this
    // list is not empty.
    if (game.files.isEmpty()) return std::nullopt;

    const auto base = std::find_if(game.files.cbegin(), game.files.cend(), [](const GameFile& file) {
        return !file.titleID || endsWithSuffix(file.titleID, kBaseSuffix);
    });
    // With no untagged file and no base id (only updates or DLC, for example), the first file is
    // used, and baseTitleID derives the base id from it.
    const GameFile& baseFile = base != game.files.cend() ? *base : game.files.first();
    game.titleID = baseFile.baseTitleID();
    // The name comes from the base file's name, cleaned by cleanTitle, until settleSupport may
    // replace it.
    game.name = cleanTitle(withoutExtension(lastPathComponent(baseFile.url)));
    settleSupport(game, true, toolRoot);
    return game;
}

// ---- Switch 2 dumps ----

std::optional<QString> dumpBaseFolder(const QString& root) {
    // A "base" subfolder is checked before the flat layout, so a dump holding both uses "base".
    if (Files::exists(joined(root, QStringLiteral("base/exefs/main.npdm"))))
        return joined(root, QStringLiteral("base"));
    if (Files::exists(joined(root, QStringLiteral("exefs/main.npdm")))) return root;
    return std::nullopt;
}

bool hasRomfs(const QString& folder) {
    const std::optional<QString> base = dumpBaseFolder(folder);
    return base && QFileInfo(joined(*base, QStringLiteral("romfs"))).isDir();
}

std::optional<QString> dumpProblem(const QString& root) {
    const std::optional<QString> found = dumpBaseFolder(root);
    const QString base = found ? *found : joined(root, QStringLiteral("base"));
    // The prefix makes the message name "base/…" only when the dump actually uses a base
    // subfolder.
    const QString prefix = base == root ? QString() : QStringLiteral("base/");
    QStringList missing;
    if (!Files::exists(joined(base, QStringLiteral("exefs/main")))) missing << prefix + QStringLiteral("exefs/main");
    const QStringList romfs = listNames(joined(base, QStringLiteral("romfs")), true);
    // all_of is true for an empty list, so a missing or empty "romfs", or one holding only dot
    // entries, is reported.
    if (std::all_of(romfs.cbegin(), romfs.cend(), [](const QString& n) { return n.startsWith(QLatin1Char('.')); }))
        missing << prefix + QStringLiteral("romfs");
    if (missing.isEmpty()) return std::nullopt;
    // The missing parts are joined with commas into the one localized message.
    return format(localized("Incomplete dump: %@ is missing or empty. Dump the game again from your console (or copy "
                            "the whole folder again: the transfer may have stopped halfway)."),
                  missing.join(QStringLiteral(", ")));
}

std::optional<GameInfo> scanDump(const QString& folder, const std::optional<QString>& toolRoot) {
    static const QSet<QString> dumpFolderNames = {QStringLiteral("base"), QStringLiteral("exefs"),
                                                  QStringLiteral("romfs")};
    // A folder inside a dump ("exefs", "romfs", or the "base" folder, which is a dump of its own) is
    // scanned from the dump around it, so that the updates and DLC beside the base are found too.
    QString root = folder;
    const QString parent = parentFolder(folder);
    // Only a folder named base, exefs or romfs, in any case, whose parent is a dump climbs up.
    if (dumpFolderNames.contains(lastPathComponent(folder).toLower()) && hasRomfs(parent)) {
        const bool isDump = hasRomfs(folder);
        // A "base" that is a dump of its own climbs only when it is the parent's base folder.
        // exefs and romfs, which are not dumps, always climb.
        if (!isDump || dumpBaseFolder(parent) == joined(parent, lastPathComponent(folder))) root = parent;
    }
    if (!hasRomfs(root)) return std::nullopt;

    // Any game file at the dump's root means the folder is not taken as a dump, so scan goes on to
    // the loose files. "._" files are ignored here.
    for (const QString& name : listNames(root, true))
        if (!name.startsWith(QLatin1String("._")) && isSwitchFileName(name)) return std::nullopt;

    const std::optional<QString> base = dumpBaseFolder(root);
    if (!base) return std::nullopt;
    // The program id in "main.npdm" becomes the title id of the whole dump.
    const std::optional<quint64> programID = readProgramID(joined(*base, QStringLiteral("exefs/main.npdm")));
    if (!programID) return std::nullopt;
    const QString titleID = hexTitleID(*programID);

    GameInfo game;
    game.folder = root;
    // The base folder is the dump's base file, with version 0.
    game.files.append(GameFile{*base, titleID, 0});

    const QString updates = joined(root, QStringLiteral("updates"));
    QStringList updateNames = listNames(updates, true);
    sortFinderOrder(updateNames);
    for (const QString& name : updateNames)
        if (const std::optional<qint64> version = decimalInteger(name))
            game.files.append(GameFile{joined(updates, name), titleID.left(13) + kUpdateSuffix, *version});

    const QString dlc = joined(root, QStringLiteral("dlc"));
    QStringList dlcNames = listNames(dlc, true);
    sortFinderOrder(dlcNames);
    for (const QString& name : dlcNames)
        if (isHexTitleID(name)) game.files.append(GameFile{joined(dlc, name), name.toUpper(), std::nullopt});

    game.name = cleanTitle(lastPathComponent(root));
    game.titleID = titleID;
    game.isDump = true;
    // Dumps are never matched by name. Their id comes from the dump itself.
    settleSupport(game, false, toolRoot);
    // A game is still returned when parts are missing, and problem carries the message.
    game.problem = dumpProblem(root);
    return game;
}

// ---- Containers and metadata files ----

std::optional<GameInfo> scanNup(const QString& file, const std::optional<QString>& toolRoot) {
    std::optional<Nup::Contents> contents;
    quint64 actualSize = 0;
    {
        FileByteSource source(file);
        if (!source.isOpen()) return std::nullopt;
        actualSize = source.size();
        contents = Nup::readContents(source);
    }
    if (!contents) return std::nullopt;

    const QString titleID = hexTitleID(contents->baseTitleID);
    GameInfo game;
    game.folder = parentFolder(file);
    game.files.append(GameFile{file, titleID, 0});
    // Every update and DLC entry points at the same ".nup" file and is told apart only by id and
    // version.
    for (qint64 version : contents->updateVersions)
        game.files.append(GameFile{file, titleID.left(13) + kUpdateSuffix, version});
    for (quint64 id : contents->dlcTitleIDs) game.files.append(GameFile{file, hexTitleID(id), std::nullopt});

    game.name = cleanTitle(withoutExtension(lastPathComponent(file)));
    // A title stored in the container replaces the one taken from the file name.
    if (contents->controlTitle) game.name = *contents->controlTitle;
    game.titleID = titleID;
    game.isDump = true;
    game.nupFile = file;
    settleSupport(game, false, toolRoot);
    // A file size that differs from the size stated in the header marks the container as
    // incomplete.
    if (contents->totalSize != actualSize) {
        // The formatter takes signed counts; a header size beyond them shows as the largest.
        const qint64 total = contents->totalSize > quint64(std::numeric_limits<qint64>::max())
                                 ? std::numeric_limits<qint64>::max()
                                 : qint64(contents->totalSize);
        game.problem = format(localized("This .nup file is incomplete (%@ instead of %@): copy or download it again."),
                              byteCountText(qint64(actualSize)), byteCountText(total));
    }
    return game;
}

bool isNup(const QString& file) {
    FileByteSource source(file);
    if (!source.isOpen()) return false;
    const std::optional<QByteArray> magic = source.readPrefix(3);
    // Only a file whose first three bytes read "NUP" is taken as a container.
    return magic && *magic == "NUP";
}

std::optional<quint64> readProgramID(const QString& file) {
    FileByteSource source(file);
    if (!source.isOpen()) return std::nullopt;
    return Npdm::programID(source);
}

std::optional<GameList> readGameList(const QString& file) {
    FileByteSource source(file);
    if (!source.isOpen()) return std::nullopt;
    // A file beyond kGameListSizeLimit comes back as nothing from readAll and counts as
    // unreadable.
    const std::optional<QByteArray> bytes = source.readAll(kGameListSizeLimit);
    if (!bytes) return std::nullopt;
    return parseGameList(*bytes);
}

std::optional<GameListMatch> matchByName(const QString& name, const QString& toolRoot) {
    const QString wanted = searchKey(name);
    // Keys shorter than four characters are not matched, which keeps very short names from
    // matching many lists.
    if (characterCount(wanted) < 4) return std::nullopt;
    const QString games = joined(toolRoot, QStringLiteral("dm/games"));
    QStringList entries = listNames(games, true);
    // Sorting fixes the order, so among equally long matches the entry with the lowest name wins,
    // kept by the strict > below.
    std::sort(entries.begin(), entries.end());

    std::optional<GameListMatch> best;
    qsizetype bestLength = 0;
    for (const QString& entry : entries) {
        // Only entries 16 characters long are read as title id folders.
        if (characterCount(entry) != 16) continue;
        const std::optional<GameList> list = readGameList(joined(games, entry + QStringLiteral("/game.tsv")));
        if (!list || !list->name) continue;
        const QString key = searchKey(*list->name);
        const qsizetype length = characterCount(key);
        if (length < 4) continue;
        // An exact key match ends the search at once.
        if (key == wanted) return GameListMatch{entry, *list->name, list->fpsTarget};
        // Otherwise the longest list key contained in the wanted key is kept, so a longer
        // contained key replaces a shorter one.
        if (wanted.contains(key) && (!best || length > bestLength)) {
            best = GameListMatch{entry, *list->name, list->fpsTarget};
            bestLength = length;
        }
    }
    return best;
}

} // namespace GameScanner

} // namespace quelm
