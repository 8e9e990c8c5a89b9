#include "emulators/descriptors/Descriptors.h"

#include "emulators/Quality.h"
#include "l10n/Localization.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quelm::Emulators::Descriptors {

namespace {

// The state file, else slot 1 beside the game ("<game>.ss1").
QStringList resumeArguments(const QString& gamePath, const std::optional<QString>& state, bool* loadAfterLaunch) {
    if (state) return {QStringLiteral("-t"), *state};
    const QString suffix = QFileInfo(gamePath).suffix();
    const QString besideGame =
        (suffix.isEmpty() ? gamePath : gamePath.left(gamePath.size() - suffix.size() - 1)) + QStringLiteral(".ss1");
    if (QFileInfo::exists(besideGame)) return {QStringLiteral("-t"), besideGame};
    *loadAfterLaunch = true;
    return {};
}

// Its states beside the game: the game's name, then ".ss" and the slot ("Zelda.ss1"). Not its battery
// save ("Zelda.sav"), nor the states of another game whose name begins the same ("Zelda (Europe).ss1").
bool isStateOfGame(const QString& fileName, const QString& gamePath) {
    const QString prefix = QFileInfo(gamePath).completeBaseName() + QStringLiteral(".ss");
    if (!fileName.startsWith(prefix) || fileName.size() == prefix.size()) return false;
    for (const QChar c : QStringView(fileName).mid(prefix.size()))
        if (!c.isDigit()) return false;
    return true;
}

// Its window's title names the emulator and its version alone ("mGBA - 0.10.1") until a game is loaded;
// then it names the game too, and soon its frame rate ("mGBA - TITLE (59.7 fps) - 0.10.1").
bool titleShowsGame(const QString& title) {
    static const QRegularExpression emulatorAlone(QStringLiteral(R"(^mGBA( - v?\d[\w.+~-]*)?$)"));
    return !title.trimmed().isEmpty() && !emulatorAlone.match(title.trimmed()).hasMatch();
}

QString mappingHint() {
    return localized(QStringLiteral(
        "mGBA: Tools → Settings → Controllers → Gamepad, pick the controller, then click each button and press it."));
}

} // namespace

EmulatorDescriptor mGBA() {
    EmulatorDescriptor d =
        described(EmulatorID::mgba, QStringLiteral("mGBA"), {QStringLiteral("mGBA")},
                  QStringLiteral("com.endrift.mgba"), QStringLiteral("https://mgba.io"), QStringLiteral("mgba"));
    d.programs = {QStringLiteral("mgba-qt"), QStringLiteral("mgba")};
    d.flatpakIDs = {QStringLiteral("io.mgba.mGBA")};
    d.debianPackages = {QStringLiteral("mgba-qt")};
    d.appImageNames = {QStringLiteral("mGBA")};
    d.fullScreenArguments = {QStringLiteral("-f")};
    d.resumeArguments = resumeArguments;
    d.statesBesideGame = true;
    d.isStateOfGame = isStateOfGame;
    d.qualityNotHandled = retroConsoleQualityText;
    d.controller = ControllerSetupKind::detectedByEmulator;
    d.mappingHint = mappingHint;
    d.titleShowsGame = titleShowsGame;
    // Its box for a file it cannot load ("Could not load game. Are you sure it's in the correct format?").
    d.failureTitles = {QStringLiteral("An error occurred")};
    return d;
}

} // namespace quelm::Emulators::Descriptors
