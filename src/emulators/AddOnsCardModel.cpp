/*
 * Backs a game's Updates & DLC card. The constructor settles the emulator once, and the mode,
 * subtitle, steps and openable app are all derived from it. Items arrive through handle, handleAll
 * or choose. RPCS3 .rap files are copied at once, while other folders go to the installer either
 * directly or after answerKind settles the askKind_ question. Changes to the on-screen state are
 * followed by changed().
 */
#include "emulators/AddOnsCardModel.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"

#include <QFileInfo>
#include <QPointer>

namespace quelm {

AddOnsCardModel::AddOnsCardModel(const GameEntry& game, QObject* parent)
    : QObject(parent),
      game_(game) {
    // An unknown console leaves emulatorID_ empty and drawn_ false.
    if (const std::optional<Console> console = Console::find(game.consoleID)) {
        // Order of choice: the nxnative engine, then the console's installed emulator, then its
        // first listed one.
        if (console->engine == Engine::nxnative)
            emulatorID_ = QString(EmulatorID::nxnative);
        else if (const auto installed = Emulators::lookup().installedEmulator(*console))
            emulatorID_ = installed->id;
        else if (!console->emulators.isEmpty())
            emulatorID_ = console->emulators.first();
        // A console of native applications gets no card, even with an emulator id.
        drawn_ = emulatorID_.has_value() && console->engine != Engine::nativeApp;
    }
    // The question closes before the window switches to Big Picture.
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] {
        // Only an open question causes a change notification; otherwise closing the menus is
        // ignored.
        if (!askKind_) return;
        askKind_.reset();
        Q_EMIT changed();
    });
}

AddOnsCardModel::~AddOnsCardModel() = default;

QString AddOnsCardModel::emulatorName() const {
    if (!emulatorID_) return {};
    if (const EmulatorDescriptor* emulator = Emulators::find(*emulatorID_)) return emulator->name;
    return *emulatorID_;
}

// With no emulator an empty id is passed, which AddOns::mode answers as included.
AddOns::Mode AddOnsCardModel::mode() const { return AddOns::mode(emulatorID_.value_or(QString())); }

bool AddOnsCardModel::acceptsItems() const {
    // Automatic mode or RPCS3; every other case only shows help.
    return emulatorID_ && (mode() == AddOns::Mode::automatic || *emulatorID_ == EmulatorID::rpcs3);
}

bool AddOnsCardModel::choosesFolders() const { return emulatorID_ && *emulatorID_ == EmulatorID::shadps4; }

QString AddOnsCardModel::subtitle() const {
    switch (mode()) {
    case AddOns::Mode::automatic: return localized(QStringLiteral("Drop them here: Quelm installs them"));
    case AddOns::Mode::inEmulator:
        return format(localized(QStringLiteral("Installed from %@'s own menu")), emulatorName());
    case AddOns::Mode::included: break;
    }
    return localized(QStringLiteral("Nothing to add for this game"));
}

QStringList AddOnsCardModel::steps() const { return AddOns::steps(emulatorID_.value_or(QString())); }

std::optional<QString> AddOnsCardModel::openableApp() const {
    // Only in-emulator mode offers the app, and appPath may still find nothing.
    if (!emulatorID_ || mode() != AddOns::Mode::inEmulator) return std::nullopt;
    return Emulators::lookup().appPath(*emulatorID_);
}

void AddOnsCardModel::openEmulator() const {
    if (const std::optional<QString> app = openableApp()) Emulators::lookup().openApplication(*app);
}

AddOnsCardModel::Installed AddOnsCardModel::installed() const {
    // Read from disk on each call; empty unless the emulator is shadPS4.
    if (!choosesFolders()) return {};
    return {ShadPS4::installedUpdate(game_), ShadPS4::installedDLC(game_)};
}

QString AddOnsCardModel::updateTagText(const Installed& installed) {
    if (!installed.update) return localized(QStringLiteral("NO UPDATE"));
    QString text = localized(QStringLiteral("UPDATE"));
    // Example: version "1.05" gives "UPDATE 1.05"; an update without a version shows just
    // "UPDATE".
    if (installed.update->version) text += QLatin1Char(' ') + *installed.update->version;
    return text;
}

QString AddOnsCardModel::dlcTagText(const Installed& installed) {
    if (installed.dlc.isEmpty()) return localized(QStringLiteral("NO DLC"));
    // localizedCount picks the form for the count, which then fills %ld: 2 gives "2 DLC".
    return format(localizedCount(QStringLiteral("%ld DLC"), installed.dlc.size()), qint64(installed.dlc.size()));
}

// ---- items ------------------------------------------------------------------------------------------

void AddOnsCardModel::handle(const QString& path) {
    // Each item clears the result line first, so after handleAll only the last result made here
    // remains.
    if (!acceptsItems()) return;
    message_.reset();
    error_ = false;
    // Any accepting emulator other than RPCS3 takes folders. A recognised kind installs at once;
    // otherwise the folder waits for answerKind, replacing a folder already asked about.
    if (*emulatorID_ != EmulatorID::rpcs3) {
        if (const std::optional<ShadPS4::AddOnKind> kind = ShadPS4::addOnKind(path)) return install(path, *kind);
        // Only the last undecided folder is asked about.
        askKind_ = path;
        Q_EMIT changed();
        return;
    }
    // The extension check ignores case, so "KEY.RAP" is accepted.
    if (QFileInfo(path).suffix().toLower() != QStringLiteral("rap")) {
        message_ = localized(QStringLiteral(
            "Install .pkg files from RPCS3's menu (File → Install Packages). Only .rap files are dropped here."));
        error_ = true;
    } else if (const std::optional<QString> failure = AddOns::copyRAP(path)) {
        message_ = *failure;
        error_ = true;
    } else {
        message_ = format(localized(QStringLiteral("%@ added to RPCS3's licenses.")), QFileInfo(path).fileName());
    }
    Q_EMIT changed();
}

void AddOnsCardModel::handleAll(const QStringList& paths) {
    for (const QString& path : paths) handle(path);
}

void AddOnsCardModel::choose() {
    // No panel while an install is busy.
    if (!acceptsItems() || busy_) return;
    OpenPanel::Request request;
    if (choosesFolders()) {
        request.message = localized(QStringLiteral("Choose the update's or the DLC's folder"));
        request.canChooseFiles = false;
        request.canChooseFolders = true;
    } else {
        request.message = localized(QStringLiteral("Choose the .rap license files"));
        request.canChooseFiles = true;
        request.canChooseFolders = false;
        // Only RPCS3 limits the panel to .rap files.
        if (*emulatorID_ == EmulatorID::rpcs3) request.allowedExtensions = {QStringLiteral("rap")};
    }
    // The panel answers later; the QPointer drops the answer if the model is gone by then.
    QPointer<AddOnsCardModel> self(this);
    OpenPanel::shared().runMany(request, [self](const QStringList& paths) {
        if (self) self->handleAll(paths);
    });
}

void AddOnsCardModel::answerKind(std::optional<ShadPS4::AddOnKind> kind) {
    // The question is copied and closed before installing, so install's changed() already sees it
    // closed. A null kind closes it without installing.
    const std::optional<QString> folder = askKind_;
    askKind_.reset();
    Q_EMIT changed();
    if (folder && kind) install(*folder, *kind);
}

void AddOnsCardModel::install(const QString& folder, ShadPS4::AddOnKind kind) {
    const bool dlc = kind == ShadPS4::AddOnKind::dlc;
    busy_ = dlc ? localized(QStringLiteral("Copying the DLC…"))
                : localized(QStringLiteral("Copying the update… (big ones take a few minutes)"));
    // running_ counts installs in flight. busy_ shows the text of the latest one and clears only
    // when the count reaches zero.
    ++running_;
    Q_EMIT changed();
    // The installer copies one item after another; the card stays busy until the last one it started
    // has ended, and each ending writes its own result line.
    installer_.install(folder, game_, kind, [this, dlc](std::optional<QString> failure) {
        if (--running_ == 0) busy_.reset();
        if (failure) {
            message_ = *failure;
            error_ = true;
        } else {
            message_ = dlc ? localized(QStringLiteral("DLC installed: it shows up in the game."))
                           : localized(QStringLiteral("Update installed: it's used the next time you play."));
            error_ = false;
        }
        // tick_ grows with every result, so two results with the same text still differ.
        ++tick_;
        Q_EMIT changed();
    });
}

} // namespace quelm
