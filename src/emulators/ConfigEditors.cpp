/*
 * Reads emulator configuration files as strict UTF-8, edits their text line by line or as XML, and
 * writes them back only when the text changed. ConfigFiles::read yields a TextFile holding the
 * bytes read, the decoded text and whether a byte-order mark led it. The text editors (mergeINI,
 * setYAMLValueInText, addCemuGamePathInText) are pure functions over that text. writeIfChanged
 * compares the result with the text read and encodes it with the same mark before an atomic write.
 * Line-based edits go through Lines, which splits at line feeds and rejoins so that untouched
 * lines keep their endings, and every failure path goes through report, which logs the path and
 * the reason.
 */
#include "emulators/ConfigEditors.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace quelm {

namespace {

// The UTF-8 byte-order mark: read strips it before decoding, and TextFile::encode puts it back
// when the file began with it.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// One line of a text split at line feeds. A carriage return that ends the line is kept aside, so the
// line's own text can be compared while its ending is written back as it was.
struct Line {
    QString text;
    bool carriageReturn = false; // the line ended with "\r"
    bool terminated = false; // a line feed followed it in the text read
};

// A whole text held as a list of lines, so a key line can be replaced or inserted by index. split
// followed by join on unedited lines gives back the same text: "a\r\nb" splits into "a"
// (carriageReturn, terminated) and "b" (neither), and joins as "a" + "\r" + "\n" + "b".
struct Lines {
    QList<Line> lines;
    bool crlf = false; // the text's first line break is "\r\n": new line breaks are written the same way

    // A text that ends in a line feed gives a last empty, unterminated line, and an empty text
    // gives one empty line, so there is always at least one line.
    static Lines split(const QString& text) {
        Lines out;
        const qsizetype firstLF = text.indexOf(QLatin1Char('\n'));
        // firstLF > 0 guards the look one character back; a text whose first character is a line
        // feed counts as LF-ended.
        out.crlf = firstLF > 0 && text.at(firstLF - 1) == QLatin1Char('\r');
        qsizetype start = 0;
        for (;;) {
            const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
            // A length of -1 takes the rest of the text when no line feed follows.
            QStringView piece = QStringView(text).mid(start, lf < 0 ? -1 : lf - start);
            Line line;
            if (piece.endsWith(QLatin1Char('\r'))) {
                line.carriageReturn = true;
                piece.chop(1);
            }
            line.text = piece.toString();
            line.terminated = lf >= 0;
            out.lines.append(std::move(line));
            if (lf < 0) break;
            start = lf + 1;
        }
        return out;
    }

    // The last line from split never has a line feed after it, so the text's final line break, if
    // any, survives as the empty last line. Example: in a CRLF text a line added by insert has
    // neither flag, and gets "\r\n" here only because a line follows it.
    QString join() const {
        QString out;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            out += line.text;
            const bool last = i == lines.size() - 1;
            // A line that had no line break of its own (a new line, or the old last line) gets the text's
            // kind of line break when another line follows it.
            if (line.carriageReturn || (!last && !line.terminated && crlf)) out += QLatin1Char('\r');
            if (!last) out += QLatin1Char('\n');
        }
        return out;
    }

    // A new line starts with no ending of its own; join gives it one from crlf once another line
    // follows it.
    void insert(qsizetype at, const QString& text) { lines.insert(at, Line{text, false, false}); }
};

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Without leading and trailing spaces and tabs (line breaks and carriage returns stay).
QStringView trimmed(QStringView s) {
    while (!s.isEmpty() && isBlank(s.front())) s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back())) s.chop(1);
    return s;
}

// A lone carriage return counts too: at the end of a written line, split would take it as part of
// the line ending, so the value would not read back as written.
bool hasLineBreak(QStringView s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

// The key part of an INI line: its first non-empty stretch without "=", trimmed; none for an empty line
// (or one made only of "=").
std::optional<QStringView> keyPart(QStringView line) {
    // Example: "=a=b" skips the empty stretch before the first "=" and gives "a"; " key = v" gives
    // "key"; "===" gives none.
    qsizetype from = 0;
    while (from < line.size()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='), from);
        const qsizetype end = eq < 0 ? line.size() : eq;
        // A stretch of only blanks is not empty here, so "  =x" gives an empty key part rather
        // than "x".
        if (end > from) return trimmed(line.mid(from, end - from));
        from = end + 1;
    }
    return std::nullopt;
}

// A key that, written as key + separator + value, is found again as that line's key part and stays in
// its section.
bool isWritableINIKey(const QString& key) {
    // Each check keeps the written line readable as this key: "=" would split the key, surrounding
    // blanks would be trimmed away when read back, and a leading "[" would make mergeINI's header
    // scan end the section at that line.
    return !key.isEmpty() && !key.contains(QLatin1Char('=')) && !hasLineBreak(key) && trimmed(key) == key &&
           !key.startsWith(QLatin1Char('['));
}

// The separator must reach "=" after only spaces or tabs, so the written line's key part is
// exactly the key: " = " and "=" pass, ": " does not.
bool isWritableINISeparator(const QString& separator) {
    if (hasLineBreak(separator)) return false;
    QStringView s = separator;
    while (!s.isEmpty() && isBlank(s.front())) s = s.mid(1);
    return s.startsWith(QLatin1Char('='));
}

// QXmlStreamReader reads the whole text only to find an error; on one, `why` gets its line number
// and message.
bool isWellFormedXML(const QString& text, QString* why) {
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) reader.readNext();
    if (!reader.hasError()) return true;
    if (why)
        *why = QStringLiteral("not a well-formed XML document (line %1: %2)")
                   .arg(reader.lineNumber())
                   .arg(reader.errorString());
    return false;
}

// "&" is replaced first so the ampersands of the entities added after it are not escaped again;
// quotes stay as they are.
QString escapeXMLText(QString s) {
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return s;
}

// Only the first occurrence is replaced; false when `what` is absent, which lets a caller try the
// next form.
bool replaceFirst(QString& text, const QString& what, const QString& with) {
    const qsizetype at = text.indexOf(what);
    if (at < 0) return false;
    text.replace(at, what.size(), with);
    return true;
}

// Every problem output in this file is optional, so each is written through this null check.
void setProblem(QString* problem, const QString& why) {
    if (problem) *problem = why;
}

// Why a YAML section cannot take a new "  key: value" line: its entries are not a mapping indented by
// two spaces (other indentation, tabs, a list), so the file would not be valid YAML with it.
std::optional<QString> yamlSectionProblem(const QList<Line>& l, qsizetype header, qsizetype end) {
    // Only the first entry must sit at exactly two spaces; later deeper lines are nested values.
    // Example under "core:": "  a: 1", "    - x", "  b: 2" passes, while a first entry at three
    // spaces, one at one space, or "  - x" fails.
    bool firstEntry = true;
    for (qsizetype i = header + 1; i < end; ++i) {
        const QStringView line = l[i].text;
        const QStringView content = trimmed(line);
        // Blank and comment lines may sit at any indentation.
        if (content.isEmpty() || content.startsWith(QLatin1Char('#'))) continue;
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
        // content is non-empty, so a non-space character exists and line[indent] is within the
        // line.
        const bool tab = line[indent] == QLatin1Char('\t');
        const bool listItem = content == u"-" || content.startsWith(u"- ");
        if (tab || indent < 2 || (firstEntry && indent != 2) || (indent == 2 && listItem))
            return QStringLiteral("the entries of \"") + l[header].text +
                   QStringLiteral("\" are not a mapping indented by two spaces (line %1)").arg(i + 1);
        firstEntry = false;
    }
    return std::nullopt;
}

// The edited text, when the edited section still reads as a two-space mapping (a key that would not,
// such as one starting with a space or "- ", is refused).
std::optional<QString> checkedYAML(const Lines& lines, qsizetype header, qsizetype end, QString* problem) {
    if (yamlSectionProblem(lines.lines, header, end)) {
        setProblem(problem, QStringLiteral("the key cannot be written as a two-space entry of the section"));
        return std::nullopt;
    }
    return lines.join();
}

} // namespace

// Only the mark seen when reading is put back, so a file that had none gets none.
QByteArray TextFile::encode(const QString& newText) const {
    return byteOrderMark ? kByteOrderMark + newText.toUtf8() : newText.toUtf8();
}

namespace ConfigFiles {

std::optional<TextFile> read(const QString& path, bool* missing, QString* problem) {
    // missing is cleared first, so callers can test it on every return path.
    if (missing) *missing = false;
    const QFileInfo info(path);
    if (!info.exists()) {
        if (missing) *missing = true;
        return std::nullopt;
    }
    if (info.isDir()) {
        setProblem(problem, QStringLiteral("it is a folder"));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(problem, QStringLiteral("could not read it: ") + file.errorString());
        return std::nullopt;
    }
    TextFile out;
    out.bytes = file.readAll();
    // readAll gives bytes even when reading fails, so the device's error is checked after it.
    if (file.error() != QFileDevice::NoError) {
        setProblem(problem, QStringLiteral("could not read it: ") + file.errorString());
        return std::nullopt;
    }
    QByteArrayView body = out.bytes;
    if (body.startsWith(kByteOrderMark)) {
        out.byteOrderMark = true;
        body = body.sliced(kByteOrderMark.size());
    }
    // Strict decoding; a later byte-order mark stays a character. The text must give back the very bytes
    // read, or writing it would change lines the editor does not own.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    out.text = decoder.decode(body);
    if (decoder.hasError() || out.text.toUtf8() != body) {
        setProblem(problem, QStringLiteral("it is not valid UTF-8 text"));
        return std::nullopt;
    }
    return out;
}

// Every path that leaves a file untouched goes through here, so each gets one log line as well as
// the problem result.
EditResult report(const QString& path, const QString& why) {
    Log::system(QStringLiteral("left ") + path + QStringLiteral(" untouched: ") + why);
    return EditResult::failed(why);
}

// Comparing texts is enough: read refuses any file whose text does not encode back to its bytes,
// so equal texts mean equal file contents and nothing is written.
EditResult writeIfChanged(const QString& path, const TextFile& file, const QString& newText) {
    if (newText == file.text) return EditResult::unchanged();
    QString error;
    if (!Files::atomicWrite(path, file.encode(newText), &error))
        return report(path, QStringLiteral("could not write it: ") + error);
    return EditResult::written();
}

QString backupPath(const QString& path) { return path + QStringLiteral(".vuzedeza-backup"); }

// An existing backup is never replaced, so it keeps the bytes from before the first edit rather
// than the already-edited bytes of a later run.
bool writeBackupOnce(const QString& path, const QByteArray& bytes) {
    const QString backup = backupPath(path);
    if (Files::exists(backup)) return true;
    QString error;
    if (Files::atomicWrite(backup, bytes, &error)) return true;
    Log::system(QStringLiteral("could not write the backup ") + backup + QStringLiteral(": ") + error);
    return false;
}

EditResult mergeINIFile(const QString& path, const QString& section, const INIPairs& pairs, const QString& separator) {
    bool missing = false;
    QString problem;
    const auto file = read(path, &missing, &problem);
    // missing is tested before the optional, so a missing file gives the missing result, not a
    // problem.
    if (missing) return EditResult::missing();
    if (!file) return report(path, problem);
    return writeIfChanged(path, *file, ControllerSetup::mergeINI(file->text, section, pairs, separator));
}

} // namespace ConfigFiles

namespace ControllerSetup {

QString mergeINI(const QString& text, const QString& section, const INIPairs& pairs, const QString& separator) {
    // These arguments would spoil every line written, so the whole text comes back as it was;
    // pairs that cannot be written are only skipped below.
    if (hasLineBreak(section) || !isWritableINISeparator(separator)) return text;

    Lines lines = Lines::split(text);
    QList<Line>& l = lines.lines;
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');

    // The first matching header wins; a later section with the same name is never edited.
    qsizetype start = -1;
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (trimmed(l[i].text) == header) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        // A trailing empty line is dropped before the empty line, the header and another empty
        // line are appended: "a=1\n" becomes the lines "a=1", "", "[S]", "" and joins as
        // "a=1\n\n[S]\n".
        if (!l.isEmpty() && l.back().text.isEmpty() && !l.back().carriageReturn) l.removeLast();
        lines.insert(l.size(), QString());
        lines.insert(l.size(), header);
        lines.insert(l.size(), QString());
        // start is the index of the header among the three lines just appended.
        start = l.size() - 2;
    }

    // The body runs to the next line that starts with "[" once trimmed, or to the end of the text.
    qsizetype end = l.size();
    for (qsizetype i = start + 1; i < l.size(); ++i) {
        if (trimmed(l[i].text).startsWith(QLatin1Char('['))) {
            end = i;
            break;
        }
    }

    for (const auto& [key, value] : pairs) {
        if (!isWritableINIKey(key) || hasLineBreak(value)) continue;
        const QString newLine = key + separator + value;
        bool replaced = false;
        // Only the body is searched, and only the first line whose key part matches is replaced; a
        // duplicate key further down keeps its old value.
        for (qsizetype i = start + 1; i < end; ++i) {
            const auto part = keyPart(l[i].text);
            if (part && *part == key) {
                l[i].text = newLine; // the line keeps its own line ending
                replaced = true;
                break;
            }
        }
        // end grows with each insertion, so later pairs are searched in, and appended after, the
        // lines added here, and the new lines keep the order of the pairs.
        if (!replaced) lines.insert(end++, newLine);
    }
    return lines.join();
}

} // namespace ControllerSetup

namespace Emulators {

std::optional<QString> setYAMLValueInText(const QString& text, const QString& section, const QString& key,
                                          const QString& value, QString* problem) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || key.isEmpty()) {
        setProblem(problem, QStringLiteral("the key or value is not a single line"));
        return std::nullopt;
    }
    Lines lines = Lines::split(text);
    QList<Line>& l = lines.lines;
    const QString sectionLine = section + QLatin1Char(':');

    qsizetype header = -1;
    for (qsizetype i = 0; i < l.size(); ++i) {
        // Top-level means no leading space; a tab before the line or blanks after "section:" still
        // match, since the comparison uses the trimmed text.
        if (!l[i].text.startsWith(QLatin1Char(' ')) && trimmed(l[i].text) == sectionLine) {
            header = i;
            break;
        }
    }
    if (header < 0) {
        setProblem(problem, QStringLiteral("it has no top-level \"") + sectionLine + QStringLiteral("\" line"));
        return std::nullopt;
    }
    qsizetype end = l.size();
    for (qsizetype i = header + 1; i < l.size(); ++i) {
        // Empty and space-indented lines belong to the section; any other non-empty line ends it,
        // including a comment at column zero.
        if (!l[i].text.isEmpty() && !l[i].text.startsWith(QLatin1Char(' '))) {
            end = i;
            break;
        }
    }

    // The layout is checked before editing, so a section that was already not a two-space mapping
    // is reported and not touched.
    if (const auto why = yamlSectionProblem(l, header, end)) {
        setProblem(problem, *why);
        return std::nullopt;
    }

    const QString newLine = QStringLiteral("  ") + key + QStringLiteral(": ") + value;
    // Only these three spellings at exactly two spaces match. Because ":" follows the key, the key
    // "a" does not match "  ab: 1".
    const QStringList keyForms{QStringLiteral("  ") + key + QLatin1Char(':'),
                               QStringLiteral("  \"") + key + QStringLiteral("\":"),
                               QStringLiteral("  '") + key + QStringLiteral("':")};
    for (qsizetype i = header + 1; i < end; ++i) {
        for (const QString& form : keyForms) {
            if (l[i].text.startsWith(form)) {
                // The whole line is replaced, so anything after the value on it, such as a
                // comment, is dropped.
                l[i].text = newLine;
                return checkedYAML(lines, header, end, problem);
            }
        }
    }
    // Inserting under the header shifts the section's end by one line.
    lines.insert(header + 1, newLine);
    return checkedYAML(lines, header, end + 1, problem);
}

EditResult setYAMLValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    bool missing = false;
    QString problem;
    const auto file = ConfigFiles::read(path, &missing, &problem);
    if (missing) return EditResult::missing();
    if (!file) return ConfigFiles::report(path, problem);
    const auto edited = setYAMLValueInText(file->text, section, key, value, &problem);
    if (!edited) return ConfigFiles::report(path, problem);
    return ConfigFiles::writeIfChanged(path, *file, *edited);
}

std::optional<QString> addCemuGamePathInText(const QString& text, const QString& gamePath, QString* problem) {
    // This literal check comes before parsing because the fallback insertion below needs a
    // "</content>" to replace.
    if (!text.contains(QStringLiteral("</content>"))) {
        setProblem(problem, QStringLiteral("it has no </content> end"));
        return std::nullopt;
    }
    if (!isWellFormedXML(text, problem)) return std::nullopt;

    // The game's containing folder is listed: "/g/x/game.wud" gives "/g/x".
    const QString folder = QFileInfo(gamePath).absolutePath();
    const QString entry = QStringLiteral("<Entry>") + escapeXMLText(folder) + QStringLiteral("</Entry>");
    QString out = text;
    // An entry already present with the same escaping leaves the list alone, so adding a game from
    // the same folder twice changes nothing here.
    if (!out.contains(entry)) {
        const QString list = QStringLiteral("<GamePaths>\n        ") + entry + QStringLiteral("\n    </GamePaths>");
        // Tried in order: an empty self-closed list, its spaced form, then the end of an existing
        // list; only when none is found is a new list put before the last "</content>".
        if (!replaceFirst(out, QStringLiteral("<GamePaths/>"), list) &&
            !replaceFirst(out, QStringLiteral("<GamePaths />"), list) &&
            !replaceFirst(out, QStringLiteral("</GamePaths>"),
                          QStringLiteral("    ") + entry + QStringLiteral("\n    </GamePaths>"))) {
            const qsizetype at = out.lastIndexOf(QStringLiteral("</content>"));
            // sizeof counts the terminating zero, so subtracting one gives the 10 characters of
            // "</content>".
            out.replace(at, qsizetype(sizeof("</content>") - 1),
                        QStringLiteral("    ") + list + QStringLiteral("\n</content>"));
        }
    }
    // Each of the three empty spellings of the TV device element is filled with "default".
    const QString tvDefault = QStringLiteral("<TVDevice>default</TVDevice>");
    out.replace(QStringLiteral("<TVDevice></TVDevice>"), tvDefault);
    out.replace(QStringLiteral("<TVDevice/>"), tvDefault);
    out.replace(QStringLiteral("<TVDevice />"), tvDefault);

    // A folder name with characters XML cannot hold would leave a file Cemu cannot read.
    QString why;
    if (!isWellFormedXML(out, &why)) {
        setProblem(problem, QStringLiteral("the game folder cannot be written into it: ") + why);
        return std::nullopt;
    }
    return out;
}

QString cemuSettingsPath() { return find(EmulatorID::cemu)->pathInFolder(QStringLiteral("settings.xml")); }

EditResult addCemuGamePath(const QString& gamePath) {
    if (lookup().isRunning(EmulatorID::cemu)) return EditResult::skipped();
    static const QStringList extensions{QStringLiteral("wud"), QStringLiteral("wux"), QStringLiteral("wua"),
                                        QStringLiteral("rpx"), QStringLiteral("iso")};
    // Only the last suffix counts, compared in lower case, so "Game.WUX" is accepted.
    if (!extensions.contains(QFileInfo(gamePath).suffix().toLower())) return EditResult::skipped();
    const QString path = cemuSettingsPath();
    bool missing = false;
    QString problem;
    const auto file = ConfigFiles::read(path, &missing, &problem);
    if (missing) return EditResult::missing();
    if (!file) return ConfigFiles::report(path, problem);
    const auto edited = addCemuGamePathInText(file->text, gamePath, &problem);
    if (!edited) return ConfigFiles::report(path, problem);
    return ConfigFiles::writeIfChanged(path, *file, *edited);
}

} // namespace Emulators

} // namespace quelm
