#pragma once

// What a game's pages show, worked out without widgets: the statistics tiles, the Info & files items
// (their slow readers run once per shown game off the main thread), the banner's tags and play line,
// and the frame of the Controller tab. Big Picture's game page and the desktop game page share them.

#include "emulators/FPSPatch.h"
#include "library/GameEntry.h"
#include "platform/Date.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

class LibraryStore;

// One tile or item: a symbol, its label (translated) and the value.
struct GameFact {
    QString icon;
    QString label;
    QString value;
    friend bool operator==(const GameFact&, const GameFact&) = default;
};

// ---- Statistics -------------------------------------------------------------------------------------

// The seconds played over the last `days` days, today included, from the game's daily record.
double recentPlaySeconds(const GameEntry& game, int days);
// The average session: play time over sessions; 0 without a session.
double averageSessionSeconds(const GameEntry& game);
// The eight tiles: total play time, sessions, last session, average session, today, last 7 days, last
// played, added.
QList<GameFact> statsTiles(const GameEntry& game);

// ---- Info & files ---------------------------------------------------------------------------------

// What the slow readers found for one game: the emulator's bundle version, the PlayStation title id
// and version, the PS4 update and DLC. Read once per shown game.
struct InfoReadings {
    std::optional<QString> emulatorVersion; // the installed emulator's version (Emulators::installedVersionOf)
    std::optional<QString> titleID;
    std::optional<QString> version;
    bool update = false; // PS4: an update is installed
    std::optional<QString> updateVersion;
    int dlcCount = 0;
    friend bool operator==(const InfoReadings&, const InfoReadings&) = default;
};
// Where the readers look, taken on the main thread: the emulator's application ("" for none, or a
// native game).
struct InfoSources {
    GameEntry game;
    QString emulatorApp;
};
InfoSources infoSources(const GameEntry& game);
// Blocking: reads the bundle, the PARAM.SFO files and the add-on folders. Any thread.
InfoReadings readInfo(const InfoSources& sources);

// What the Info page holds beside the game: its size text ("…" until measured), its readings (none
// until read) and its 60 FPS patch text (none unless looked up).
struct InfoState {
    QString size = QStringLiteral("…");
    std::optional<InfoReadings> readings;
    std::optional<QString> patch;
};
// The items in order: File, Size, Console, Runs with, Game ID, Version, Update, DLC, 60 FPS patch,
// Added; each where its condition holds (rows 4 to 8 once the readings are there).
QList<GameFact> infoItems(const GameEntry& game, const InfoState& state);
// The text of a patch lookup's answer on the Info page: "Found: %@", the reason ("None" when it has
// none), "…" while checking.
QString infoPatchText(const FPSPatch::Status& status);
// The folder that holds the game's file, the home folder written "~".
QString infoFolderText(const GameEntry& game);

// Looks everything up for one game off the main thread: its size, its readings, then (for the
// consoles whose emulator has 60 FPS patches) its patch. Each result reaches `changed` on the main
// thread only while it is for the game asked last: a new `start` or `stop` drops every older answer.
class InfoLookup : public QObject {
    Q_OBJECT
public:
    explicit InfoLookup(QObject* parent = nullptr);
    // Resets the state to "…" and no readings, no patch, then looks `game` up.
    void start(const GameEntry& game, const QStringList& protectedFolders);
    void stop();
    const InfoState& state() const { return state_; }
    const std::optional<QUuid>& game() const { return game_; }

Q_SIGNALS:
    void changed();

private:
    InfoState state_;
    std::optional<QUuid> game_;
    quint64 token_ = 0;
};

// ---- The banner -------------------------------------------------------------------------------------

struct BannerTag {
    QString text;
    QColor fill;
    QColor fg;
    std::optional<QString> icon;
    friend bool operator==(const BannerTag&, const BannerTag&) = default;
};
// The status tags, in order: "60 FPS" (60 FPS on, an emulator console, not an ".app"), "FAVORITE",
// "PLAYING".
QList<BannerTag> bannerStatusTags(const GameEntry& game, bool running);
// The play line: the play time, when it was last played ("Never"), and the emulator's name when the
// game has a set-up guide.
QList<GameFact> bannerPlayLine(const GameEntry& game);

// ---- The Controller tab's frame ---------------------------------------------------------------------

// The cover column's width min(0.27 W, 520) and the side card's max(220, min(W - C - 500, 0.75 H)).
struct GameScreenColumns {
    double cover = 0;
    double side = 0;
    friend bool operator==(const GameScreenColumns&, const GameScreenColumns&) = default;
};
GameScreenColumns gameScreenColumns(double width, double height);

} // namespace quelm
