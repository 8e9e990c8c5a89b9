/*
 * Finds the other files that a ".cue", ".gdi" or ".m3u" list names, and follows named lists into
 * the files they name in turn. companionFiles standardises the starting path and hands it to
 * follow. follow reads the list with readListText and pulls out candidate names with namesInList
 * for that list's kind. It keeps only the names resolveEntry accepts as regular files inside the
 * list's folder, and recurses into each kept entry. The answer list, the set of paths already in
 * it and the set of lists already read are shared by the whole recursion, so repeats are dropped
 * and lists that name each other end.
 */
#include "library/CompanionFiles.h"

#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace quelm {

namespace {

enum class ListKind { none, cue, gdi, m3u };

// The kind comes from the lowercased text after the last dot of the file name. A result of dot <=
// 0 rejects names with no dot, and names whose only dot comes first, such as ".cue". Example:
// "Disc 1.CUE" gives "cue".
ListKind listKind(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return ListKind::none;
    const QString ext = name.mid(dot + 1).toLower();
    if (ext == QLatin1String("cue")) return ListKind::cue;
    if (ext == QLatin1String("gdi")) return ListKind::gdi;
    if (ext == QLatin1String("m3u")) return ListKind::m3u;
    return ListKind::none;
}

// Line breaks are not counted as horizontal space, because namesInList has already split lines on
// them.
bool isHorizontalSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QStringView trimmedHorizontal(QStringView line) {
    qsizetype a = 0, b = line.size();
    while (a < b && isHorizontalSpace(line[a])) ++a;
    while (b > a && isHorizontalSpace(line[b - 1])) --b;
    // The result is a view into `line`, so no characters are copied. An all-space line gives an
    // empty view, which namesInList skips.
    return line.mid(a, b - a);
}

// The text of a list file: UTF-8 when it is valid UTF-8, else ISO Latin-1. Nothing when the file
// cannot be read or is too large to be a list.
std::optional<QString> readListText(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxCompanionListSize) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads one byte past the limit, so a file that grew after the size check is still rejected.
    const QByteArray bytes = file.read(maxCompanionListSize + 1);
    if (bytes.size() > maxCompanionListSize) return std::nullopt;
    // A stateless decoder over the whole buffer sets hasError on any invalid sequence. The Latin-1
    // fallback maps each byte to one character and cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

QStringList namesInList(const QString& text, ListKind kind) {
    QStringList names;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // `start <= n` makes sure the text after the last break is visited too. Each break character
    // ends a line, so "a\r\nb" yields "a", an empty line and "b", and the empty line is skipped.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r') &&
               text[end] != QChar(0x2028) && text[end] != QChar(0x2029) && text[end] != QChar(0x85) &&
               text[end] != QChar(0x0B) && text[end] != QChar(0x0C))
            ++end;
        const QStringView line = trimmedHorizontal(QStringView(text).mid(start, end - start));
        start = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        switch (kind) {
        case ListKind::cue: {
            // A cue name is everything between the first and the last double quote, so quotes
            // inside the name are kept. A FILE line with fewer than two quotes yields nothing.
            if (!line.toString().toUpper().startsWith(QLatin1String("FILE"))) break;
            const qsizetype first = line.indexOf(QLatin1Char('"'));
            const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
            if (first < 0 || last <= first) break;
            names.append(line.mid(first + 1, last - first - 1).toString());
            break;
        }
        case ListKind::gdi: {
            // A gdi track line needs at least six space-separated pieces. A quoted name runs to
            // the next quote; otherwise the fifth piece is taken. Example: "1 0 4 2352 track01.bin
            // 0" gives "track01.bin".
            const QList<QStringView> pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (pieces.size() < 6) break;
            const qsizetype q1 = line.indexOf(QLatin1Char('"'));
            if (q1 >= 0) {
                const qsizetype q2 = line.indexOf(QLatin1Char('"'), q1 + 1);
                if (q2 < 0) break;
                names.append(line.mid(q1 + 1, q2 - q1 - 1).toString());
            } else {
                names.append(pieces[4].toString());
            }
            break;
        }
        case ListKind::m3u: names.append(line.toString()); break;
        case ListKind::none: break;
        }
    }
    return names;
}

// The file that `name` of a list in `folder` names, or nothing when the name does not count.
std::optional<QString> resolveEntry(const QString& folder, const QString& canonicalFolder, const QString& name) {
    // Cheap text checks come first, so a rejected name never touches the file system.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))) return std::nullopt;
    const QStringList segments = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        // Any ".." segment rejects the name, even one like "a/../b" that would end up inside the
        // folder.
        if (segment == QLatin1String("..")) return std::nullopt;
    }
    const QString path = Files::standardized(folder + QLatin1Char('/') + name);
    if (!Files::isInside(path, folder)) return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt; // missing, a folder, or something that is not a file
    // A link may still lead elsewhere: what it points at must lie inside the folder too.
    const QString canonical = info.canonicalFilePath();
    // An empty canonical path means the file or the folder could not be resolved, and the entry is
    // then refused.
    if (canonical.isEmpty() || canonicalFolder.isEmpty() || !Files::isInside(canonical, canonicalFolder))
        return std::nullopt;
    return path;
}

constexpr int maxListDepth = 16;

void follow(const QString& listPath, QStringList& answer, QSet<QString>& inAnswer, QSet<QString>& followed, int depth) {
    const ListKind kind = listKind(listPath);
    // The depth counts lists followed from the first one, so a chain of lists stops being read
    // once it is more than maxListDepth deep.
    if (kind == ListKind::none || depth > maxListDepth) return;
    const QString canonicalList = QFileInfo(listPath).canonicalFilePath();
    // Keying by canonical path means two spellings of one list are read only once.
    const QString key = canonicalList.isEmpty() ? listPath : canonicalList;
    if (followed.contains(key)) return;
    followed.insert(key);

    const std::optional<QString> text = readListText(listPath);
    if (!text) return;
    const QString folder = QFileInfo(listPath).absolutePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();

    for (const QString& name : namesInList(*text, kind)) {
        // Once the cap is reached, this level returns, and every caller up the chain stops at its
        // own next name.
        if (answer.size() >= maxCompanionFiles) return;
        const std::optional<QString> entry = resolveEntry(folder, canonicalFolder, name);
        if (!entry || *entry == listPath || inAnswer.contains(*entry)) continue;
        const QString entryCanonical = QFileInfo(*entry).canonicalFilePath();
        if (entryCanonical == canonicalList) continue; // the list itself under another name
        answer.append(*entry);
        inAnswer.insert(*entry);
        // The recursion runs right after the append, so a nested list's entries come straight
        // after that list in the answer, depth first.
        follow(*entry, answer, inAnswer, followed, depth + 1);
    }
}

} // namespace

QStringList companionFiles(const QString& file) {
    if (listKind(file) == ListKind::none) return {};
    const QString listPath = Files::standardized(QFileInfo(file).absoluteFilePath());
    QStringList answer;
    QSet<QString> inAnswer;
    QSet<QString> followed;
    // The start list goes into inAnswer but never into answer, so a name pointing back at it is
    // skipped.
    inAnswer.insert(listPath);
    follow(listPath, answer, inAnswer, followed, 0);
    return answer;
}

} // namespace quelm
