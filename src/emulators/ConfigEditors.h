#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Editors of the emulators' own configuration files. Each changes or adds only the lines it owns and
// keeps every other line of the file byte for byte (comments, order, unknown keys, line endings, a
// leading byte-order mark). A file is written back (atomically) only when its text changed, a missing
// file is never created, and a file that cannot be read as UTF-8, or whose part to change cannot be
// understood, is left untouched and the problem is reported (log line and result), never rewritten.

namespace quelm {

// What happened to a file an editor was asked to change.
struct EditResult {
    enum class Outcome {
        written, // the text changed and the new text is on disk
        unchanged, // the file already held the values; nothing was written
        missing, // there is no file (nothing is created)
        skipped, // nothing to do here (the editor's own rule says so: wrong file type, emulator running)
        problem, // the file was left untouched: unreadable, not UTF-8, not understood, or the write failed
    };
    Outcome outcome = Outcome::unchanged;
    QString problem; // what went wrong, for the log (never shown to the user); empty unless `problem`

    bool isWritten() const { return outcome == Outcome::written; }
    // True when the file now holds what was asked (written or already right).
    bool holdsValues() const { return outcome == Outcome::written || outcome == Outcome::unchanged; }

    static EditResult written() { return {Outcome::written, {}}; }
    static EditResult unchanged() { return {Outcome::unchanged, {}}; }
    static EditResult missing() { return {Outcome::missing, {}}; }
    static EditResult skipped() { return {Outcome::skipped, {}}; }
    static EditResult failed(const QString& why) { return {Outcome::problem, why}; }
};

// An ordered list of key and value texts.
using INIPairs = QList<std::pair<QString, QString>>;

// A text file read for editing: its text (decoded strictly as UTF-8, without a leading byte-order
// mark) and whether it had that mark, so writing it back keeps every byte of the lines not changed.
struct TextFile {
    QString text;
    bool byteOrderMark = false;
    QByteArray bytes; // the file as read
    QByteArray encode(const QString& newText) const;
};

namespace ConfigFiles {

// Reads a whole file. `missing` is set when there is no file; otherwise nothing is returned and
// `problem` describes why when the file cannot be read or is not valid UTF-8.
std::optional<TextFile> read(const QString& path, bool* missing, QString* problem);

// Writes `newText` over the file read as `file` when it differs from what was read. Reports a failed
// write as a problem (and logs it).
EditResult writeIfChanged(const QString& path, const TextFile& file, const QString& newText);

// Logs a file left untouched ("could not edit <path>: <why>") and returns the problem result.
EditResult report(const QString& path, const QString& why);

// The name of a file's one-time backup: the full file name followed by ".vuzedeza-backup".
QString backupPath(const QString& path);
// Writes `bytes` to the backup of `path` unless a backup already exists; false when it could not be
// written (a failure the caller may ignore).
bool writeBackupOnce(const QString& path, const QByteArray& bytes);

// Reads an INI-style file, merges one section with ControllerSetup::mergeINI and writes it back when
// it changed. A missing file is left missing.
EditResult mergeINIFile(const QString& path, const QString& section, const INIPairs& pairs, const QString& separator);

} // namespace ConfigFiles

namespace ControllerSetup {

// Sets key/value pairs inside one section of an INI-style text (also xemu's TOML and Flycast's cfg).
// Pure: returns the merged text. Lines are split at line feeds only; a carriage return before a line
// feed counts as part of the line ending, so CRLF files keep their line endings (new lines get a CRLF
// ending in a CRLF text). The section starts at the first line that, trimmed of spaces and tabs,
// equals "[section]" (letter case matters); a missing section is appended. For each pair in order, the
// first body line whose key part equals the key is replaced whole by key + separator + value; without
// such a line the new line goes at the end of the body (before the next header, or at the very end of
// the text). Every other line keeps its text and place.
//
// Arguments that could not be written back as one line of that key are ignored so the edit stays a
// single-line change that merging again recognises: a section or separator holding a line break, or a
// separator that is not "=" with optional spaces and tabs around it, leaves the text as it is; a pair
// whose key is empty, holds "=" or a line break, starts with "[" or has spaces around it, or whose value
// holds a line break, is skipped.
QString mergeINI(const QString& text, const QString& section, const INIPairs& pairs, const QString& separator);

} // namespace ControllerSetup

namespace Emulators {

// Sets `key` to `value` under a top-level `section` of a YAML text, as the line "  key: value".
// Returns nothing when the text has no top-level "section:" line (the section is never created) or
// when the change cannot be made safely (see setYAMLValue); otherwise the new text, which may equal
// the old one. `problem` (optional) receives why nothing can be done.
std::optional<QString> setYAMLValueInText(const QString& text, const QString& section, const QString& key,
                                          const QString& value, QString* problem = nullptr);

// Reads a YAML file, sets one key under one top-level section and writes it back when it changed.
// Only keys at exactly two spaces of indentation are recognised ("  key:", also with the key in
// single or double quotes); a missing key is inserted as the first line under the section line. A
// missing file or section leaves the file as it is. A section whose entries are not a plain mapping
// indented by two spaces, or a key or value holding a line break, leaves the file untouched and is
// reported.
EditResult setYAMLValue(const QString& path, const QString& section, const QString& key, const QString& value);

// The text of Cemu's settings.xml with the folder of `gamePath` among its game paths and an empty TV
// device set to "default"; nothing (with `problem`) when the text is not a well-formed XML document
// with a "</content>" end, or when the edit would not leave one.
std::optional<QString> addCemuGamePathInText(const QString& text, const QString& gamePath, QString* problem = nullptr);

// The path of Cemu's settings: "settings.xml" in Cemu's folder ("Library/Application Support/Cemu" under
// the home folder).
QString cemuSettingsPath();

// Adds the folder of a Wii U game being launched to Cemu's game paths. Does nothing while Cemu runs,
// for files that are not "wud", "wux", "wua", "rpx" or "iso", and when the settings file is missing.
EditResult addCemuGamePath(const QString& gamePath);

} // namespace Emulators

} // namespace quelm
