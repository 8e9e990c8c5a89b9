#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The text rules of the 60 FPS patches: which patch texts speak of 60 FPS, RPCS3's patch list
// (patch.yml) and patch configuration (patch_config.yml), and the frame rate a patch asks for. Pure
// functions over texts, without files; any thread.

namespace quelm::FPSPatch {

// One PS3 patch chosen for a game.
struct PS3Patch {
    QString hash; // "PPU-…" or "SPU-…", the patch's top-level key
    QString name; // its name under the hash
    QString title; // one game title listed under its "Games:"
    QMap<QString, QStringList> serials; // serial -> game versions, in file order
    QString notes; // its "Notes:", empty when it has none

    friend bool operator==(const PS3Patch&, const PS3Patch&) = default;
};

// One entry of patch.yml that speaks of 60 FPS, with everything needed to choose it for a game.
struct PS3PatchEntry {
    QString hash;
    QString name;
    QMap<QString, QStringList> serials;
    QMap<QString, QString> titles; // serial -> the title it was listed under
    QStringList titleKeys; // searchKey of each distinct title
    QString notes;
};

// Whether a patch's text speaks of 60 FPS (a text about 30 FPS only does not).
bool mentions60FPS(const QString& text);

// A line of YAML without its comment: a "#" that begins the line's content or follows a blank or a
// tab, outside a quoted scalar, starts a comment, which goes with the blanks and tabs before it. Plain
// scalars end before " #" (keys, values and flow sequences alike); quoted scalars keep their "#".
QString yamlWithoutComment(const QString& line);

// Whether a PS4 patch, by its Name and Note, is a 60 FPS patch. Its Name decides: a Name that speaks
// of 60 FPS, or lifts or raises the frame rate ("FPS Uncap", "Frame Rate Limit: 60"), is one; a Name that
// speaks of a frame rate or a resolution in any other way ("Resolution Patch (MASTER CODE)", "Frame
// Pacing Fix For 30FPS Modes") is not, whatever its Note says ("use 60 FPS Patch"); the Note counts only
// for a Name that says nothing of either. Name and Note that speak of 30 FPS and never of 60 never are.
bool isSixtyFPSPatch(const QString& name, const QString& note);

// The cleaning of one YAML scalar: blanks and tabs trimmed, one trailing ":" dropped, one pair of
// enclosing double or single quotes dropped, then \" -> " and '' -> '.
QString yamlScalar(const QString& text);

// True for a game serial: four capital letters and five digits ("BLUS30443", "CUSA01234"). Only such
// texts ever become file or folder names.
bool isSerial(const QString& text);

// Reads RPCS3's patch.yml: the entries, in file order, whose hash and name are set and whose name
// speaks of 60 FPS. Anchors ("&name" / "*name") are followed for "Games:" and "Notes:".
QList<PS3PatchEntry> parsePS3PatchList(const QString& text);

// The entries that fit a game: listed for its serial, or listed under a title whose searchKey equals
// the game title's. In the list's order.
QList<PS3Patch> choosePS3Patches(const QList<PS3PatchEntry>& entries, const std::optional<QString>& serial,
                                 const QString& gameTitle);

// The Vblank rate (60, 120 or 240) a patch's notes ask RPCS3 to run at.
int requiredVblankRate(const QString& notes);

// A YAML double-quoted scalar holding `text`: backslashes and double quotes escaped, line breaks, tabs
// and other control characters written as escapes, so any text stays on one line and reads back whole.
QString yamlQuoted(const QString& text);

// The text of a YAML mapping key as written on its line ("  \"60 FPS\":" -> 60 FPS): its comment
// dropped, trimmed, the trailing ":" dropped, quotes removed and escapes read.
QString yamlKeyText(const QString& line);

// RPCS3's patch configuration with the entries this program owns for a game's chosen patches taken
// out and, when `enable` is set, written again as enabled. The owned entries are the chosen patches'
// names, as keys that open a mapping ("name:"), under their hashes, with the lines indented below them;
// every other line (other patches of the same hash, other hashes, comments, texts that are no keys, a
// hash's block laid out as no mapping) keeps its text and place, so enabling twice changes nothing.
// Empty lines at the end are removed, and the text ends with one line feed.
QString editPatchConfig(const QString& text, const QList<PS3Patch>& chosen, const std::optional<QString>& serial,
                        bool enable);

} // namespace quelm::FPSPatch
