/*
 * Derives what the Essentials page shows and does from the emulator table, the app finder and the
 * user defaults. The emulator lists are built in a chain: the fixed order is filtered into the
 * shown emulators, those into the missing ones, and those into the Flatpak-installable ones, so
 * each keeps the same order. Refresh empties the finder's cache, starts a search and counts up a
 * value that it emits to the page. A card's facts come from the finder and the stored path, and
 * its buttons come from those facts. Locating or forgetting an app writes or removes the
 * "emulatorPath.<id>" default and then empties the cache, so the next lookup sees the change.
 */
#include "desktop/Essentials.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "emulators/FlatpakInstall.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/Console.h"
#include "platform/Browser.h"
#include "platform/FileReveal.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "shell/Shell.h"

#include <QDir>
#include <QFileInfo>

namespace quelm {

namespace Essentials {

const QStringList& emulatorOrder() {
    // A function-local static is built once, on first call, and the returned reference stays valid
    // for the whole run.
    static const QStringList order{
        EmulatorID::openemu, EmulatorID::retroarch, EmulatorID::mgba,    EmulatorID::duckstation, EmulatorID::pcsx2,
        EmulatorID::rpcs3,   EmulatorID::shadps4,   EmulatorID::ppsspp,  EmulatorID::dolphin,     EmulatorID::cemu,
        EmulatorID::melonds, EmulatorID::azahar,    EmulatorID::flycast, EmulatorID::xemu};
    return order;
}

QList<const EmulatorDescriptor*> essentialsEmulators() {
    QList<const EmulatorDescriptor*> out;
    // An emulator that cannot be installed here (OpenEmu off macOS) shows only once it is found all the same.
    for (const QString& id : emulatorOrder())
        if (const EmulatorDescriptor* def = Emulators::find(id);
            def && (Emulators::installableHere(*def) || Emulators::lookup().appPath(id)))
            out << def;
    return out;
}

QList<const EmulatorDescriptor*> missingEmulators() {
    QList<const EmulatorDescriptor*> out;
    for (const EmulatorDescriptor* def : essentialsEmulators())
        if (def->id != EmulatorID::shadps4 && !Emulators::lookup().appPath(def->id)) out << def;
    return out;
}

QList<const EmulatorDescriptor*> missingFlatpaks() {
    QList<const EmulatorDescriptor*> out;
    for (const EmulatorDescriptor* def : missingEmulators())
        if (flatpakToInstall(*def)) out << def;
    return out;
}

// This walks the whole chain again on each call, so it reflects the finder as it is at that
// moment.
bool offersFlatpak() { return !missingFlatpaks().isEmpty(); }

void openMissingWebsites() {
    for (const EmulatorDescriptor* def : missingEmulators()) {
        // Strict parsing leaves a malformed website as an invalid QUrl instead of repairing it,
        // and only what isWebAddress accepts is opened.
        const QUrl url(def->website, QUrl::StrictMode);
        if (Browser::isWebAddress(url)) Browser::shared().openURL(url);
    }
}

std::optional<QString> installMissingWithFlatpak() {
    return installWithFlatpak(missingFlatpaks(), QStringLiteral("install-emulators"));
}

bool openSwitchPage(AppState& appState) {
    const std::optional<Console> console = Console::find(u"switch");
    if (!console) return false;
    appState.openConsole(*console);
    return true;
}

void Refresh::checkAgain() {
    // The cache is emptied before the search so that an app installed since the last look can be
    // found.
    Emulators::clearAppCache();
    // The search looks every emulator up anew first, so the cards made for the refresh find them in memory.
    Emulators::findMissingApps(this, [this] { bump(); });
    bump();
}

void Refresh::bump() {
    // The value only ever rises, so a receiver can tell a newer refresh from an older one.
    ++value_;
    Q_EMIT refreshed(value_);
}

} // namespace Essentials

EmulatorCardFacts emulatorCardFacts(const EmulatorDescriptor& def) {
    EmulatorCardFacts facts;
    facts.app = Emulators::lookup().appPath(def.id);
    facts.locationStored = Emulators::userAppPath(def.id).has_value();
    // A stored path without a found app still reads as notInstalled. A found app with a stored
    // path reads as locatedByYou, even if the finder found it somewhere else.
    facts.state = !facts.app             ? EmulatorCardState::notInstalled
                  : facts.locationStored ? EmulatorCardState::locatedByYou
                                         : EmulatorCardState::installed;
    QStringList names;
    // Console names follow catalogue order, for example "A · B" for an emulator that two consoles
    // list.
    for (const Console& console : Console::catalog())
        if (console.emulators.contains(def.id)) names << console.shownName();
    facts.consoles = names.join(QStringLiteral(" · "));
    switch (facts.state) {
    case EmulatorCardState::notInstalled: facts.status = localized(QStringLiteral("Not installed")); break;
    case EmulatorCardState::locatedByYou: facts.status = localized(QStringLiteral("Located by you")); break;
    case EmulatorCardState::installed: facts.status = localized(QStringLiteral("Installed")); break;
    }
    // Only the first Debian package and the first Flatpak id are named. A found app leaves
    // installRoad empty.
    if (!facts.app) {
        QStringList roads;
        if (!def.debianPackages.isEmpty())
            roads << format(localized(QStringLiteral("Debian: sudo apt install %@")), def.debianPackages.first());
        if (!def.flatpakIDs.isEmpty())
            roads << format(localized(QStringLiteral("Flathub: %@")), def.flatpakIDs.first());
        facts.installRoad = roads.join(QStringLiteral(" · "));
    }
    return facts;
}

QList<EmulatorCardButton> emulatorCardButtons(const EmulatorDescriptor& def, const EmulatorCardFacts& facts) {
    QList<EmulatorCardButton> out;
    const bool shad = def.id == EmulatorID::shadps4;
    const QString website = localized(QStringLiteral("Website"));
    // Any other emulator gets one primary button, Open or Website. shadPS4 gets its own primary
    // button plus a secondary Website button. For example, a missing shadPS4 with no stored path
    // gets Install, Website and Locate….
    if (!shad) {
        if (facts.app)
            out << EmulatorCardButton{EmulatorCardAction::open, localized(QStringLiteral("Open")), {}, {}, true, false};
        else
            out << EmulatorCardButton{EmulatorCardAction::website, website, {}, {}, true, false};
    } else {
        if (facts.app)
            out << EmulatorCardButton{
                EmulatorCardAction::openShadPS4Folder,
                localized(QStringLiteral("Open its folder")),
                QStringLiteral("folder"),
                localized(QStringLiteral("Settings, saves and the sys_modules folder (PS4 firmware modules)")),
                true,
                true};
        else
            out << EmulatorCardButton{EmulatorCardAction::installShadPS4,
                                      localized(QStringLiteral("Install")),
                                      QStringLiteral("arrow.down.circle.fill"),
                                      {},
                                      true,
                                      false};
        // This Website button uses its title as its tooltip as well.
        out << EmulatorCardButton{
            EmulatorCardAction::shadPS4Website, website, QStringLiteral("safari"), website, false, true};
    }
    out << EmulatorCardButton{EmulatorCardAction::locate,
                              localized(QStringLiteral("Locate…")),
                              QStringLiteral("magnifyingglass"),
                              localized(QStringLiteral("Point Quelm to the app if it wasn't detected")),
                              false,
                              true};
    // Forget is added only while a path is stored. For example, an app placed by Locate… gets
    // Open, Locate… and Forget.
    if (facts.locationStored)
        out << EmulatorCardButton{EmulatorCardAction::forget,
                                  {},
                                  QStringLiteral("arrow.uturn.backward"),
                                  localized(QStringLiteral("Forget the app you located and detect it again")),
                                  false,
                                  false};
    return out;
}

std::optional<QString> locateEmulator(const EmulatorDescriptor& def, const QString& path) {
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // A bundle is a directory whose absolute path ends in ".app", compared case-sensitively. A
    // program is a regular file with the executable permission. Either one must also pass canOpen.
    const bool bundle = info.isDir() && absolute.endsWith(QLatin1String(".app"));
    const bool program = info.isFile() && info.isExecutable();
    if ((!bundle && !program) || !Workspace::shared().canOpen(absolute))
        return QStringLiteral("Quelm can't start “%1”: choose the emulator's app or its program.").arg(info.fileName());
    // This is the same key that forgetEmulator removes, built from the descriptor's id.
    UserDefaults::standard().set(QStringLiteral("emulatorPath.") + def.id, absolute);
    // Without emptying the cache, the finder would keep answering with the app it found before the
    // path was stored.
    Emulators::clearAppCache();
    return std::nullopt;
}

void forgetEmulator(const EmulatorDescriptor& def) {
    UserDefaults::standard().remove(QStringLiteral("emulatorPath.") + def.id);
    Emulators::clearAppCache();
}

void openShadPS4Folder() {
    const EmulatorDescriptor* shad = Emulators::find(EmulatorID::shadps4);
    // The fallback folder under the home directory is used when the descriptor is missing or its
    // folder is empty.
    QString folder = shad ? shad->folder() : QString();
    if (folder.isEmpty()) folder = Files::underHome(QStringLiteral("Library/Application Support/shadPS4"));
    // The result of mkpath is not checked, so the folder is opened even if it could not be
    // created.
    QDir().mkpath(folder);
    FileReveal::shared().open(folder);
}

} // namespace quelm
