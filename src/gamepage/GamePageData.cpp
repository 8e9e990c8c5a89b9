/*
 * Works out what a game's pages show from a GameEntry alone: the statistics tiles, the Info &
 * files rows, the banner's tags and play line, and the column widths of the Controller tab. The
 * Info path has three steps. infoSources runs on the main thread, picks the emulator application
 * and asks for the emulators' folders up front. readInfo then does the blocking reads on another
 * thread. InfoLookup starts these together with the size lookup and the 60 FPS patch lookup. Every
 * answer is checked against a token, so only the newest start writes into state_ and emits
 * changed. infoItems turns that InfoState into rows, and adds the rows that need the readings only
 * once they have arrived.
 */
#include "gamepage/GamePageData.h"

#include "emulators/ControllerSetup.h"
#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "emulators/InstalledVersion.h"
#include "emulators/ShadPS4AddOns.h"
#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/GameOnDisk.h"
#include "library/LibraryLaunch.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace quelm {

namespace {

// Shown in place of a value the game does not have yet, such as a last session, an average without
// sessions, or a title's version.
const QString kDash = QStringLiteral("—");

// A game counts as native either by its console's nxnative engine or by a path ending in ".app".
// Native games skip the emulator lookup and get a fixed "Runs with" text instead.
bool isNativeGame(const GameEntry& game, const Console& console) {
    return console.engine == Engine::nxnative || game.path.endsWith(QLatin1String(".app"));
}

} // namespace

// =====================================================================================================
// Statistics
// =====================================================================================================

double recentPlaySeconds(const GameEntry& game, int days) {
    // Without a daily record nothing counts as played recently, so the result is 0.
    if (!game.daily) return 0;
    double total = 0;
    // A day missing from the record adds 0 through value(). With days = 1 only today's key is
    // summed, and with 7 the last week's keys are.
    for (const Date& day : recentDays(days)) total += game.daily->value(dayKey(day));
    return total;
}

double averageSessionSeconds(const GameEntry& game) {
    // An absent or non-positive session count returns 0 rather than dividing by it. Otherwise, for
    // example, 3600 s over 4 sessions gives 900 s. A missing play time counts as 0.
    if (!game.sessionCount || *game.sessionCount < 1) return 0;
    return game.playSeconds.value_or(0) / double(*game.sessionCount);
}

QList<GameFact> statsTiles(const GameEntry& game) {
    // Decides whether the average tile shows a duration or the dash, so an unplayed game shows "—"
    // there and not a zero duration.
    const bool sessions = game.sessionCount && *game.sessionCount >= 1;
    return {
        {QStringLiteral("clock.fill"), localized("Total play time"), durationText(game.playSeconds.value_or(0))},
        {QStringLiteral("play.circle.fill"), localized("Sessions"), QString::number(game.sessionCount.value_or(0))},
        {QStringLiteral("timer"), localized("Last session"),
         game.lastSessionSeconds ? durationText(*game.lastSessionSeconds) : kDash},
        {QStringLiteral("chart.line.uptrend.xyaxis"), localized("Average session"),
         sessions ? durationText(averageSessionSeconds(game)) : kDash},
        {QStringLiteral("sun.max.fill"), localized("Today"), durationText(recentPlaySeconds(game, 1))},
        {QStringLiteral("calendar"), localized("Last 7 days"), durationText(recentPlaySeconds(game, 7))},
        {QStringLiteral("clock.arrow.circlepath"), localized("Last played"),
         game.lastPlayed ? relativeDateText(*game.lastPlayed) : localized("Never")},
        {QStringLiteral("calendar.badge.plus"), localized("Added"), abbreviatedDateText(game.addedAt)},
    };
}

// =====================================================================================================
// Info & files
// =====================================================================================================

InfoSources infoSources(const GameEntry& game) {
    // emulatorApp starts empty and stays so for an unknown console, a native game or no installed
    // emulator. readInfo then skips the version read.
    InfoSources sources{game, {}};
    const std::optional<Console> console = Console::find(game.consoleID);
    if (console && !isNativeGame(game, *console))
        if (const std::optional<FoundEmulator> installed = Emulators::lookup().installedEmulator(*console))
            sources.emulatorApp = installed->appPath;
    // The readers below find the emulators' folders through the finder: ask it here, on the main thread,
    // so that the background readers only read what it already knows.
    if (game.consoleID == QLatin1String("ps4")) (void)ShadPS4::addOnFolder();
    if (game.consoleID == QLatin1String("ps3")) (void)FPSPatch::rpcs3Folder();
    return sources;
}

// Each field stays unset or zero when its source does not apply: the version needs an emulator
// app, and the title id, update and DLC apply only to PS4 or PS3.
InfoReadings readInfo(const InfoSources& sources) {
    InfoReadings out;
    const GameEntry& game = sources.game;
    // Read as the problem report reads it: a bundle's version, a package's, a Flatpak's or an AppImage's.
    if (!sources.emulatorApp.isEmpty()) out.emulatorVersion = Emulators::installedVersionOf(sources.emulatorApp);
    // Holds the title id and its optional version from the PS4 or PS3 reader. For any other
    // console it stays empty, and titleID and version stay unset.
    std::optional<std::pair<QString, std::optional<QString>>> title;
    if (game.consoleID == QLatin1String("ps4")) {
        title = FPSPatch::ps4TitleIDAndVersion(game.path.toString());
        // The flag is set for any installed update, even one whose version could not be read.
        // infoItems shows that case as "Installed".
        if (const std::optional<ShadPS4::InstalledUpdate> update = ShadPS4::installedUpdate(game)) {
            out.update = true;
            out.updateVersion = update->version;
        }
        // Read for every PS4 game; no DLC gives 0, which is still shown as a row.
        out.dlcCount = int(ShadPS4::installedDLC(game).size());
    } else if (game.consoleID == QLatin1String("ps3")) {
        title = FPSPatch::ps3TitleIDAndVersion(game.path.toString());
    }
    if (title) {
        out.titleID = title->first;
        out.version = title->second;
    }
    return out;
}

QList<GameFact> infoItems(const GameEntry& game, const InfoState& state) {
    QList<GameFact> items;
    // Only the last component of the path is shown, such as the file name without its folders.
    items.append({QStringLiteral("doc.fill"), localized("File"), QFileInfo(game.path.toString()).fileName()});
    // The Size row is always present: "…" until lookUpGameSizeText answers.
    items.append({QStringLiteral("internaldrive.fill"), localized("Size"), state.size});
    const std::optional<Console> console = Console::find(game.consoleID);
    if (console) items.append({QStringLiteral("gamecontroller.fill"), localized("Console"), console->shownName()});
    // "Runs with" waits for the readings even for a native game, so it appears together with the
    // other read rows. If no emulator is installed, no row is added at all.
    if (console && state.readings) {
        const InfoReadings& r = *state.readings;
        if (isNativeGame(game, *console)) {
            items.append(
                {QStringLiteral("cpu.fill"), localized("Runs with"), localized("Native Mac app, no emulator")});
        } else if (const std::optional<FoundEmulator> installed = Emulators::lookup().installedEmulator(*console)) {
            QString value = installed->name;
            if (r.emulatorVersion) value += QLatin1Char(' ') + *r.emulatorVersion;
            items.append({QStringLiteral("cpu.fill"), localized("Runs with"), value});
        }
    }
    const bool ps4 = game.consoleID == QLatin1String("ps4");
    const bool ps3 = game.consoleID == QLatin1String("ps3");
    // Game ID and Version appear only for PS4 or PS3 once a title id was read; an unread version
    // shows the dash.
    if (state.readings && (ps4 || ps3) && state.readings->titleID) {
        items.append({QStringLiteral("number"), localized("Game ID"), *state.readings->titleID});
        items.append({QStringLiteral("tag.fill"), localized("Version"), state.readings->version.value_or(kDash)});
    }
    if (state.readings && ps4) {
        const InfoReadings& r = *state.readings;
        // Three cases: no update gives "None", an update with a known version gives e.g. "Version
        // 1.05", and one without a version gives "Installed".
        const QString update = !r.update         ? localized("None")
                               : r.updateVersion ? format(localized("Version %@"), *r.updateVersion)
                                                 : localized("Installed");
        items.append({QStringLiteral("arrow.down.circle.fill"), localized("Update"), update});
        items.append({QStringLiteral("puzzlepiece.extension.fill"), localized("DLC"), QString::number(r.dlcCount)});
    }
    // Present only when InfoLookup looked a patch up, that is for shadPS4 and RPCS3 games with 60
    // FPS support.
    if (state.patch) items.append({QStringLiteral("speedometer"), localized("60 FPS patch"), *state.patch});
    // The long date form here, where the statistics tile uses the abbreviated one.
    items.append({QStringLiteral("calendar.badge.plus"), localized("Added"), longDateText(game.addedAt)});
    return items;
}

QString infoPatchText(const FPSPatch::Status& status) {
    switch (status.kind) {
    case FPSPatch::Status::Kind::available: return format(localized("Found: %@"), status.text);
    case FPSPatch::Status::Kind::unavailable: return status.text.isEmpty() ? localized("None") : status.text;
    case FPSPatch::Status::Kind::checking: return QStringLiteral("…");
    }
    // Reached only when kind holds none of the three listed values.
    return {};
}

QString infoFolderText(const GameEntry& game) {
    // The path is cleaned before its parent is taken, so doubled or trailing separators do not
    // change the folder.
    const QString folder = QFileInfo(QDir::cleanPath(game.path.toString())).path();
    const QString home = QDir::cleanPath(Files::homeFolder());
    if (folder == home) return QStringLiteral("~");
    // The '/' test keeps a sibling such as /home/meta from matching the home /home/me. Example:
    // /home/me/Games/x.iso has the folder /home/me/Games and gives "~/Games".
    if (folder.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

InfoLookup::InfoLookup(QObject* parent)
    : QObject(parent) {}

// Bumping the token makes every callback still pending fail its check. Clearing game_ makes game()
// report no game.
void InfoLookup::stop() {
    ++token_;
    game_.reset();
}

void InfoLookup::start(const GameEntry& game, const QStringList& protectedFolders) {
    // This token is what each callback below compares with token_ to know it is still the latest
    // request.
    const quint64 token = ++token_;
    game_ = game.id;
    // The state is reset and changed emitted at once, so the view drops the previous game's values
    // and shows "…" before any answer.
    state_ = InfoState{};
    Q_EMIT changed();
    QPointer<InfoLookup> self(this);
    // Callbacks can outlive this object: QPointer turns null when it is destroyed, and a later
    // start or stop changes token_.
    auto current = [self, token] { return self && self->token_ == token; };

    lookUpGameSizeText(this, game, protectedFolders, [self, current](const QString& text) {
        if (!current()) return;
        self->state_.size = text;
        Q_EMIT self->changed();
    });

    // The sources are taken here on the main thread. The background lambda gets its own copy, and
    // readInfo reads only from it.
    const InfoSources sources = infoSources(game);
    runInBackground(
        this, [sources] { return readInfo(sources); },
        [self, current](InfoReadings readings) {
            if (!current()) return;
            self->state_.readings = std::move(readings);
            Q_EMIT self->changed();
        });

    const std::optional<Console> console = Console::find(game.consoleID);
    // These returns come after the size and readings requests, so those two always start; only the
    // patch lookup is skipped.
    if (!console || console->engine == Engine::nxnative) return;
    const Emulators::SettingsSupport support = Emulators::settingsSupport(*console);
    if (!support.fps) return;
    // Only shadPS4 and RPCS3 patches are looked up. For other emulators patch stays unset and no
    // "60 FPS patch" row appears.
    if (support.emulatorID != QLatin1String("shadps4") && support.emulatorID != QLatin1String("rpcs3")) return;
    FPSPatch::status(this, game, support.emulatorID, [self, current](FPSPatch::Status status) {
        if (!current()) return;
        self->state_.patch = infoPatchText(status);
        Q_EMIT self->changed();
    });
}

// =====================================================================================================
// The banner
// =====================================================================================================

QList<BannerTag> bannerStatusTags(const GameEntry& game, bool running) {
    QList<BannerTag> tags;
    const std::optional<Console> console = Console::find(game.consoleID);
    // All four conditions must hold: settings with fps60 on, a known console, the emulator engine,
    // and not an ".app" bundle.
    if (game.settings && game.settings->fps60 && console && console->engine == Engine::emulator &&
        !game.path.endsWith(QLatin1String(".app")))
        tags.append({QStringLiteral("60 FPS"), Palette::amber(), QColor(Qt::black), std::nullopt});
    if (game.isFavorite())
        tags.append({localized("FAVORITE"), QColor::fromRgbF(1.0f, 0.36f, 0.45f, 0.25f),
                     QColor::fromRgbF(1.0f, 0.7f, 0.75f), QStringLiteral("heart.fill")});
    // The fill is the same green as the text at 25% opacity. PLAYING is appended last, so the
    // banner, which drops tags from the front, keeps it longest.
    if (running) {
        QColor fill = Palette::green();
        fill.setAlphaF(0.25f);
        tags.append({localized("PLAYING"), fill, Palette::green(), QStringLiteral("waveform")});
    }
    return tags;
}

QList<GameFact> bannerPlayLine(const GameEntry& game) {
    QList<GameFact> line;
    // The labels stay empty because the banner draws only each part's symbol and value.
    line.append({QStringLiteral("clock.fill"), QString(), durationText(game.playSeconds.value_or(0))});
    line.append({QStringLiteral("calendar"), QString(),
                 game.lastPlayed ? relativeDateText(*game.lastPlayed) : localized("Never")});
    // The third part appears only when ControllerSetup has a guide for this game.
    if (const std::optional<ControllerSetup::GameGuide> guide = ControllerSetup::guide(game))
        line.append({QStringLiteral("cpu"), QString(), guide->name});
    return line;
}

GameScreenColumns gameScreenColumns(double width, double height) {
    // Example: W = 1600 and H = 900 give a cover of min(432, 520) = 432.
    const double cover = std::min(0.27 * width, 520.0);
    // Continuing the example: the side is max(220, min(1600 − 432 − 500 = 668, 675)) = 668. At W =
    // 800 the middle term is negative and the side stays 220.
    const double side = std::max(220.0, std::min(width - cover - 500, 0.75 * height));
    return {cover, side};
}

} // namespace quelm
