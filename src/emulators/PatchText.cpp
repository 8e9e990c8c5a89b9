#include "emulators/PatchText.h"

#include "library/TitleText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace quelm::FPSPatch {

namespace {

bool isBlankOrTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool isFlowIndicator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char(']') || c == QLatin1Char('}'); }

QString trimBlanksAndTabs(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrTab(text[start])) ++start;
    while (end > start && isBlankOrTab(text[end - 1])) --end;
    return text.mid(start, end - start).toString();
}

// The number of blanks (U+0020) a line starts with; tabs do not count.
int indentation(QStringView line) {
    int n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' ')) ++n;
    return n;
}

struct SerialLine {
    QString serial;
    QStringList versions;
};

// "BLES00932: [ 01.00, 01.02 ]" -> BLES00932 with 01.00 and 01.02.
std::optional<SerialLine> readSerialLine(const QString& content) {
    const qsizetype colon = content.indexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    SerialLine line;
    line.serial = yamlScalar(content.left(colon));
    if (line.serial.isEmpty()) return std::nullopt;
    QString rest = content.mid(colon + 1);
    rest.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString& piece : rest.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString version = yamlScalar(piece);
        if (!version.isEmpty()) line.versions << version;
    }
    return line;
}

struct Anchor {
    QStringList lines; // raw lines, untrimmed
};

// The state of the second pass while it walks one patch.
struct PatchState {
    QString hash;
    QString name;
    QMap<QString, QStringList> serials;
    QMap<QString, QString> titles;
    QString notes;

    void clearPatch() {
        serials.clear();
        titles.clear();
        notes.clear();
    }

    void close(QList<PS3PatchEntry>& out) const {
        if (hash.isEmpty() || name.isEmpty() || !mentions60FPS(name)) return;
        PS3PatchEntry entry{hash, name, serials, titles, {}, notes};
        QSet<QString> seen;
        for (const QString& title : titles) {
            const QString key = searchKey(title);
            if (!seen.contains(key)) {
                seen.insert(key);
                entry.titleKeys << key;
            }
        }
        out.append(std::move(entry));
    }
};

bool isPrintableForYAML(char32_t c) {
    if (c == 0x09) return false; // written as \t for a stable single line
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80 && c <= 0x9F) return false; // C1 controls, NEL among them
    if (c == 0x2028 || c == 0x2029) return false;
    if (c == 0xFEFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false; // lone surrogate halves
    return true;
}

int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

// Reads the escapes of a YAML double-quoted scalar's inner text.
QString unescapeDoubleQuoted(QStringView inner) {
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c != QLatin1Char('\\') || i + 1 >= inner.size()) {
            out += c;
            continue;
        }
        const QChar e = inner[++i];
        int digits = 0;
        switch (e.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case '0': out += QChar(0); break;
        case 'x': digits = 2; break;
        case 'u': digits = 4; break;
        case 'U': digits = 8; break;
        default: out += e; break; // \\ \" \/ and anything else: the character itself
        }
        if (digits > 0) {
            char32_t value = 0;
            bool ok = i + digits < inner.size(); // the digits follow the escape letter at i
            for (int k = 1; ok && k <= digits; ++k) {
                const int h = hexValue(inner[i + k]);
                if (h < 0)
                    ok = false;
                else
                    value = value * 16 + char32_t(h);
            }
            if (ok && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                out += QString::fromUcs4(&value, 1);
                i += digits;
            } else {
                out += e;
            }
        }
    }
    return out;
}

} // namespace

bool mentions60FPS(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("60\\s*-?\\s*(fps|hz)|fps\\s*unlock|unlock(ed)?\\s*(fps|frame)|frame\\s*-?\\s*rate\\s*unlock|"
                       "uncapped\\s*fps|high\\s*fps"));
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("30")) && !lower.contains(QLatin1String("60"))) return false;
    return pattern.match(lower).hasMatch();
}

namespace {

// A frame rate or a resolution named in a patch's name.
bool speaksOfFrameRateOrResolution(const QString& lower) {
    static const QRegularExpression pattern(
        QStringLiteral("fps|\\d\\s*hz|frame\\s*-?\\s*rate|frames|frame\\s*pacing|refresh|v-?sync|resolution|\\bres\\b|"
                       "\\d{3,4}\\s*[pi]\\b|"
                       "\\d{3,4}\\s*x\\s*\\d{3,4}|\\b\\d\\s*k\\b|upscal|downscal|render\\s*scal"));
    return pattern.match(lower).hasMatch();
}

// A name that lifts or raises the frame rate in words mentions60FPS does not know.
bool raisesFrameRate(const QString& lower) {
    static const QRegularExpression pattern(
        QStringLiteral("(uncap|unlock|unlimit|remov|disabl|no)\\w*\\s+(the\\s+)?(fps|frame\\s*-?\\s*rate)|"
                       "(fps|frame\\s*-?\\s*rate)\\s*-?\\s*(uncap|unlock|unlimit)|"
                       "high\\s*(fps|frame\\s*-?\\s*rate)"));
    static const QRegularExpression rate(QStringLiteral("fps|frame\\s*-?\\s*rate|frames|\\d\\s*hz"));
    if (pattern.match(lower).hasMatch()) return true;
    return lower.contains(QLatin1String("60")) && rate.match(lower).hasMatch();
}

} // namespace

bool isSixtyFPSPatch(const QString& name, const QString& note) {
    if (!mentions60FPS(name + QLatin1Char(' ') + note)) return false;
    const QString lower = name.toLower();
    if (mentions60FPS(name) || raisesFrameRate(lower)) return true;
    return !speaksOfFrameRateOrResolution(lower);
}

QString yamlWithoutComment(const QString& line) {
    enum class Mode { plain, doubleQuoted, singleQuoted };
    Mode mode = Mode::plain;
    bool scalarStart = true; // a quote here opens a quoted scalar; elsewhere it is part of a plain one
    int flow = 0; // depth of [ ] and { }
    const qsizetype n = line.size();
    auto blankAt = [&](qsizetype i) { return i >= n || isBlankOrTab(line[i]); };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (mode == Mode::doubleQuoted) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                mode = Mode::plain;
            continue;
        }
        if (mode == Mode::singleQuoted) {
            if (c == QLatin1Char('\'') && i + 1 < n && line[i + 1] == QLatin1Char('\''))
                ++i;
            else if (c == QLatin1Char('\''))
                mode = Mode::plain;
            continue;
        }
        if (isBlankOrTab(c)) continue;
        if (c == QLatin1Char('#') && (i == 0 || isBlankOrTab(line[i - 1]))) {
            qsizetype end = i;
            while (end > 0 && isBlankOrTab(line[end - 1])) --end;
            return line.left(end);
        }
        if (scalarStart && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            mode = c == QLatin1Char('"') ? Mode::doubleQuoted : Mode::singleQuoted;
            scalarStart = false;
        } else if ((c == QLatin1Char('[') || c == QLatin1Char('{')) && (scalarStart || flow > 0)) {
            ++flow;
            scalarStart = true;
        } else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && flow > 0) {
            flow = std::max(0, flow - 1);
            scalarStart = false;
        } else if (c == QLatin1Char(',') && flow > 0) {
            scalarStart = true;
        } else if (c == QLatin1Char(':') && (blankAt(i + 1) || (flow > 0 && isFlowIndicator(line[i + 1])))) {
            scalarStart = true;
        } else if (scalarStart && (c == QLatin1Char('-') || c == QLatin1Char('?')) && blankAt(i + 1)) {
            // a sequence entry or an explicit key: a scalar may still open after it
        } else if (scalarStart && (c == QLatin1Char('&') || c == QLatin1Char('*') || c == QLatin1Char('!'))) {
            while (i + 1 < n && !isBlankOrTab(line[i + 1])) ++i; // an anchor, alias or tag
        } else {
            scalarStart = false;
        }
    }
    return line;
}

QString yamlScalar(const QString& text) {
    QString s = trimBlanksAndTabs(text);
    if (s.endsWith(QLatin1Char(':'))) s.chop(1);
    if (s.size() >= 2 && ((s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) ||
                          (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))))) {
        s = s.mid(1, s.size() - 2);
    }
    s.replace(QLatin1String("\\\""), QLatin1String("\""));
    s.replace(QLatin1String("''"), QLatin1String("'"));
    return s;
}

bool isSerial(const QString& text) {
    if (text.size() != 9) return false;
    for (int i = 0; i < 4; ++i)
        if (text[i] < QLatin1Char('A') || text[i] > QLatin1Char('Z')) return false;
    for (int i = 4; i < 9; ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return false;
    return true;
}

QList<PS3PatchEntry> parsePS3PatchList(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    struct Prepared {
        int indent;
        int level; // how many lines above it hold it: 0 a hash, 1 a patch name, 2 "Games:", 3 a title, 4 a serial
        QString content;
        qsizetype line;
    };
    QList<Prepared> meaningful;
    meaningful.reserve(lines.size());
    QStringList bare; // the lines without their comments
    bare.reserve(lines.size());
    QList<int> open; // the indentations of the lines that hold the current one
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bare << yamlWithoutComment(lines[i]);
        QString content = trimBlanksAndTabs(bare.last());
        if (content.isEmpty()) continue;
        // Levels follow the indentation steps a block really uses (most use two blanks, a few one or three).
        const int indent = indentation(lines[i]);
        while (!open.isEmpty() && open.last() >= indent) open.removeLast();
        meaningful.append({indent, int(open.size()), std::move(content), i});
        open.append(indent);
    }

    // First pass: anchors.
    QHash<QString, Anchor> anchors;
    Anchor* current = nullptr;
    int currentIndent = 0;
    for (const Prepared& p : meaningful) {
        if (current && p.indent > currentIndent) {
            current->lines << bare[p.line];
            continue;
        }
        const qsizetype at = p.content.indexOf(QLatin1String(": &"));
        if (at < 0) {
            current = nullptr;
            continue;
        }
        const QString name = p.content.mid(at + 3).trimmed();
        anchors[name] = Anchor{};
        current = &anchors[name];
        currentIndent = p.indent;
    }

    // Second pass: patches.
    QList<PS3PatchEntry> out;
    PatchState state;
    QString currentTitle;
    bool inGames = false;
    bool inTitle = false;

    auto mergeAnchorGames = [&](const QString& name) {
        const auto it = anchors.constFind(name);
        if (it == anchors.constEnd() || it->lines.isEmpty()) return;
        int least = std::numeric_limits<int>::max();
        for (const QString& line : it->lines) least = std::min(least, indentation(line));
        static const QRegularExpression titleWithAlias(QStringLiteral("^(.*):[ \\t]+\\*(\\S+)$"));
        QString title;
        auto addSerial = [&](const QString& content) {
            const auto serialLine = readSerialLine(content);
            if (!serialLine || state.serials.contains(serialLine->serial)) return;
            state.serials.insert(serialLine->serial, serialLine->versions);
            state.titles.insert(serialLine->serial, title);
        };
        for (const QString& line : it->lines) {
            const QString content = trimBlanksAndTabs(line);
            if (indentation(line) != least) {
                addSerial(content);
                continue;
            }
            // A title whose serials are another anchor: "Shadow of the Colossus": *sotc_serials.
            const auto alias = titleWithAlias.match(content);
            title = yamlScalar(alias.hasMatch() ? alias.captured(1) : content);
            if (!alias.hasMatch()) continue;
            const auto serials = anchors.constFind(alias.captured(2));
            if (serials != anchors.constEnd())
                for (const QString& serialLine : serials->lines) addSerial(trimBlanksAndTabs(serialLine));
        }
    };

    for (const Prepared& p : meaningful) {
        const QString& content = p.content;
        switch (p.level) {
        case 0:
            state.close(out);
            state.clearPatch();
            state.hash = (content.startsWith(QLatin1String("PPU-")) || content.startsWith(QLatin1String("SPU-")))
                             ? yamlScalar(content)
                             : QString();
            state.name.clear();
            inGames = inTitle = false;
            break;
        case 1:
            if (state.hash.isEmpty()) break;
            state.close(out);
            state.clearPatch();
            inGames = inTitle = false;
            state.name = yamlScalar(content);
            break;
        case 2:
            if (state.hash.isEmpty()) break;
            if (content.startsWith(QLatin1String("Games:"))) {
                const QString rest = content.mid(6).trimmed();
                if (rest.startsWith(QLatin1Char('*'))) {
                    mergeAnchorGames(rest.mid(1).trimmed());
                    inGames = inTitle = false;
                } else {
                    inGames = inTitle = true;
                }
            } else if (content.startsWith(QLatin1String("Notes:"))) {
                const QString rest = content.mid(6).trimmed();
                if (rest.startsWith(QLatin1Char('*'))) {
                    QStringList parts;
                    const auto it = anchors.constFind(rest.mid(1).trimmed());
                    if (it != anchors.constEnd())
                        for (const QString& line : it->lines) parts << yamlScalar(line.trimmed());
                    state.notes = parts.join(QLatin1Char(' '));
                } else {
                    state.notes = yamlScalar(rest);
                }
                inGames = inTitle = false;
            } else {
                inGames = inTitle = false;
            }
            break;
        case 3:
            inTitle = inGames;
            if (inGames) currentTitle = yamlScalar(content);
            break;
        case 4:
            if (!inTitle) break;
            if (const auto serialLine = readSerialLine(content)) {
                state.serials.insert(serialLine->serial, serialLine->versions);
                state.titles.insert(serialLine->serial, currentTitle);
            }
            break;
        default: break;
        }
    }
    state.close(out);
    return out;
}

QList<PS3Patch> choosePS3Patches(const QList<PS3PatchEntry>& entries, const std::optional<QString>& serial,
                                 const QString& gameTitle) {
    QList<PS3Patch> out;
    const QString gameKey = searchKey(gameTitle);
    for (const PS3PatchEntry& entry : entries) {
        QString title;
        bool fits = false;
        if (serial && entry.serials.contains(*serial)) {
            fits = true;
            title = entry.titles.value(*serial);
        } else if (entry.titleKeys.contains(gameKey)) {
            fits = true;
            for (const QString& t : entry.titles)
                if (searchKey(t) == gameKey) {
                    title = t;
                    break;
                }
        }
        if (!fits) continue;
        if (title.isEmpty())
            for (const QString& t : entry.titles)
                if (!t.isEmpty()) {
                    title = t;
                    break;
                }
        if (title.isEmpty()) title = gameTitle;
        out.append(PS3Patch{entry.hash, entry.name, title, entry.serials, entry.notes});
    }
    return out;
}

int requiredVblankRate(const QString& notes) {
    static const QRegularExpression pattern(QStringLiteral("vblank[^.]{0,40}?(120|240)"));
    const QString lower = notes.toLower();
    if (!lower.contains(QLatin1String("vblank"))) return 60;
    if (lower.contains(QLatin1String("half the vblank"))) return 120;
    if (lower.contains(QLatin1String("must be set to the default"))) return 60;
    if (lower.contains(QLatin1String("vblank rate 60"))) return 60;
    const auto match = pattern.match(lower);
    if (match.hasMatch()) return match.captured(0).contains(QLatin1String("240")) ? 240 : 120;
    return 60;
}

QString yamlQuoted(const QString& text) {
    QString out = QStringLiteral("\"");
    const QList<uint> codes = text.toUcs4();
    for (const uint code : codes) {
        const char32_t c = char32_t(code);
        if (c == U'\\')
            out += QLatin1String("\\\\");
        else if (c == U'"')
            out += QLatin1String("\\\"");
        else if (c == U'\n')
            out += QLatin1String("\\n");
        else if (c == U'\r')
            out += QLatin1String("\\r");
        else if (c == U'\t')
            out += QLatin1String("\\t");
        else if (!isPrintableForYAML(c)) {
            if (c <= 0xFF)
                out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString yamlKeyText(const QString& line) {
    QString s = trimBlanksAndTabs(yamlWithoutComment(line));
    if (s.endsWith(QLatin1Char(':'))) s.chop(1);
    s = trimBlanksAndTabs(s);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        return unescapeDoubleQuoted(QStringView(s).mid(1, s.size() - 2));
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
        return s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return s;
}

namespace {

// A key written bare when it is a plain word, quoted otherwise.
QString yamlKey(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.\\-]*$"));
    return plain.match(text).hasMatch() ? text : yamlQuoted(text);
}

// The hash a top-level key stands for. A key that holds a hash and a comment ("PPU-…: # kingdom.self",
// quoted) is the form earlier versions wrote for a hash line with a comment in RPCS3's patch list, a key
// RPCS3 matches to no game; it stands for its hash, so its entries are taken out and written anew.
QString hashOfKey(const QString& key) {
    const QString bare = yamlWithoutComment(key);
    return bare == key ? key : yamlScalar(bare);
}

bool isTopLevel(const QString& line) { return !line.isEmpty() && !line.startsWith(QLatin1Char(' ')); }

bool isEmptyLine(const QString& line) { return trimBlanksAndTabs(line).isEmpty(); }

bool isComment(const QString& content) { return content.startsWith(QLatin1Char('#')); }

// The key of a line that opens a mapping ("key:", "key: # note"); nothing for any other line, such as
// a key with its value on the line, a plain text or a list item.
std::optional<QString> openedKey(const QString& line) {
    if (!trimBlanksAndTabs(yamlWithoutComment(line)).endsWith(QLatin1Char(':'))) return std::nullopt;
    return yamlKeyText(line);
}

// Whether the block below the top-level line at `header` is laid out as a mapping: none of its lines
// (comments aside) is indented less than its first. Any other layout is not this editor's to change.
bool isMappingBlock(const QStringList& lines, qsizetype header) {
    int entryIndent = -1;
    for (qsizetype i = header + 1; i < lines.size() && !isTopLevel(lines[i]); ++i) {
        const QString content = trimBlanksAndTabs(lines[i]);
        if (content.isEmpty() || isComment(content)) continue;
        const int indent = indentation(lines[i]);
        if (entryIndent < 0)
            entryIndent = indent;
        else if (indent < entryIndent)
            return false;
    }
    return true;
}

// The lines of one chosen patch, its name at `base` blanks.
QStringList patchLines(const PS3Patch& patch, const std::optional<QString>& serial, int base) {
    const QString pad0(base, QLatin1Char(' '));
    const QString pad1(base + 2, QLatin1Char(' '));
    const QString pad2(base + 4, QLatin1Char(' '));
    const QString pad3(base + 6, QLatin1Char(' '));
    QStringList out;
    out << pad0 + yamlQuoted(patch.name) + QLatin1Char(':');
    out << pad1 + yamlQuoted(patch.title) + QLatin1Char(':');
    QMap<QString, QStringList> serials = patch.serials;
    if (serial && serials.contains(*serial)) serials = {{*serial, patch.serials.value(*serial)}};
    for (auto it = serials.cbegin(); it != serials.cend(); ++it) {
        out << pad2 + yamlKey(it.key()) + QLatin1Char(':');
        const QStringList versions = it.value().isEmpty() ? QStringList{QStringLiteral("All")} : it.value();
        for (const QString& version : versions) out << pad3 + yamlQuoted(version) + QLatin1String(": true");
    }
    return out;
}

// The indentation of the first entry below the top-level line at `header`, or -1 when it has none.
int childIndent(const QStringList& lines, qsizetype header) {
    for (qsizetype i = header + 1; i < lines.size() && !isTopLevel(lines[i]); ++i) {
        const QString content = trimBlanksAndTabs(lines[i]);
        if (content.isEmpty() || isComment(content)) continue;
        return indentation(lines[i]);
    }
    return -1;
}

} // namespace

QString editPatchConfig(const QString& text, const QList<PS3Patch>& chosen, const std::optional<QString>& serial,
                        bool enable) {
    QSet<QString> hashes;
    QSet<QPair<QString, QString>> owned;
    for (const PS3Patch& patch : chosen) {
        hashes.insert(patch.hash);
        owned.insert({patch.hash, patch.name});
    }
    // The chosen hash a top-level line opens the block of, empty for any other line.
    auto chosenHash = [&](const QString& line) {
        const std::optional<QString> key = openedKey(line);
        if (!key) return QString();
        if (hashes.contains(*key)) return *key;
        const QString hash = hashOfKey(*key);
        return hashes.contains(hash) ? hash : QString();
    };

    const QStringList lines = text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    QStringList out;
    out.reserve(lines.size());

    // Take out the owned entries: under a chosen hash, the entries named as the chosen patches, with
    // everything indented below them. A chosen hash left with nothing of the user's goes too.
    QString hash; // the chosen hash whose block is being walked, empty otherwise
    qsizetype header = -1; // its line in `out`
    bool keptLine = false; // a line of the user's stayed in the block
    int entryIndent = -1; // the indentation of the block's entries
    bool dropping = false;
    QStringList pendingEmpty; // empty lines met while dropping: kept when what follows is kept
    auto flushEmpty = [&] {
        out << pendingEmpty;
        pendingEmpty.clear();
    };
    auto finishBlock = [&] {
        if (!hash.isEmpty() && !keptLine && header >= 0) out.erase(out.begin() + header, out.end());
        hash.clear();
        header = -1;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (isTopLevel(line)) {
            flushEmpty();
            dropping = false;
            finishBlock();
            if (const QString key = chosenHash(line); !key.isEmpty() && isMappingBlock(lines, i)) {
                hash = key;
                header = out.size();
                keptLine = false;
                entryIndent = -1;
            }
            out << line;
            continue;
        }
        if (hash.isEmpty()) {
            out << line;
            continue;
        }
        const QString content = trimBlanksAndTabs(line);
        if (content.isEmpty()) {
            if (dropping)
                pendingEmpty << line;
            else
                out << line;
            continue;
        }
        const int indent = indentation(line);
        if (isComment(content)) {
            // A comment inside a dropped entry goes with it; one beside the entries stays.
            if (dropping && indent > entryIndent) {
                pendingEmpty.clear();
                continue;
            }
            flushEmpty();
            out << line;
            keptLine = true;
            continue;
        }
        if (entryIndent < 0) entryIndent = indent;
        if (indent == entryIndent) {
            flushEmpty();
            const std::optional<QString> key = openedKey(line);
            dropping = key && owned.contains({hash, *key});
            if (dropping) continue;
            out << line;
            keptLine = true;
            continue;
        }
        if (dropping)
            pendingEmpty.clear(); // they lay inside the dropped entry
        else
            out << line;
    }
    flushEmpty();
    finishBlock();
    while (!out.isEmpty() && isEmptyLine(out.last())) out.removeLast();

    if (enable) {
        // Group the chosen patches by hash, in the order of the choice, so a hash is never written twice.
        QStringList order;
        QHash<QString, QList<const PS3Patch*>> byHash;
        for (const PS3Patch& patch : chosen) {
            if (!byHash.contains(patch.hash)) order << patch.hash;
            byHash[patch.hash].append(&patch);
        }
        for (const QString& h : order) {
            qsizetype existing = -1;
            for (qsizetype i = 0; i < out.size(); ++i)
                if (isTopLevel(out[i]) && openedKey(out[i]) == h && isMappingBlock(out, i)) existing = i;
            if (existing < 0) {
                out << yamlKey(h) + QLatin1Char(':');
                for (const PS3Patch* patch : byHash[h]) out << patchLines(*patch, serial, 2);
                continue;
            }
            // A block the user keeps other lines in: ours go after its last line, beside its entries.
            const int indent = childIndent(out, existing);
            const int base = indent < 0 ? 2 : indent;
            qsizetype at = existing + 1;
            for (qsizetype i = existing + 1; i < out.size() && !isTopLevel(out[i]); ++i)
                if (!isEmptyLine(out[i])) at = i + 1;
            QStringList block;
            for (const PS3Patch* patch : byHash[h]) block << patchLines(*patch, serial, base);
            for (qsizetype k = 0; k < block.size(); ++k) out.insert(at + k, block[k]);
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace quelm::FPSPatch
