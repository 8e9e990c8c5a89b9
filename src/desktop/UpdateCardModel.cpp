/*
 * Turns an update offer's release and phase into what the update card shows and allows. follow
 * copies the offered release into shown_ on every change of the offer and keeps it through a
 * failed phase. The checks build on each other: laterShown needs the buttons area, installShown
 * needs laterShown, and installEnabled needs installShown and no running game. The offer and the
 * library may both be null; the card then reads a default phase and is never busy.
 */
#include "desktop/UpdateCardModel.h"

#include "l10n/Localization.h"
#include "library/GameScanner.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "platform/TextFormat.h"

#include <cmath>

namespace quelm {

UpdateCardModel::UpdateCardModel(UpdateOffer* offer, LibraryStore* library, QObject* parent)
    : QObject(parent),
      offer_(offer),
      library_(library) {
    if (offer) connect(offer, &UpdateOffer::changed, this, &UpdateCardModel::follow);
    if (library) connect(&library->sessions(), &PlaySessions::runningChanged, this, &UpdateCardModel::changed);
    follow();
}

void UpdateCardModel::follow() {
    const std::optional<UpdateRelease> offered = offer_ ? offer_->release() : std::nullopt;
    if (offered)
        shown_ = offered;
    else if (phase().kind != UpdatePhase::Kind::failed)
        shown_.reset();
    // A failed phase keeps the release shown last (none when the card showed none).
    if (!shown_) showAll_ = false;
    Q_EMIT changed();
}

UpdatePhase UpdateCardModel::phase() const { return offer_ ? offer_->phase() : UpdatePhase{}; }

// Any running play session makes the card busy, which disables Install and, while a release is
// available, shows the quit-your-game notice.
bool UpdateCardModel::busy() const { return library_ && !library_->sessions().running().isEmpty(); }

QString UpdateCardModel::title() const {
    return format(localized(QStringLiteral("Quelm %@ is available")), shown_ ? shown_->version : QString());
}

QString UpdateCardModel::versionLine() const {
    QStringList parts{format(localized(QStringLiteral("You have version %@")),
                             offer_ ? offer_->installedVersion() : QStringLiteral("—"))};
    if (shown_ && shown_->size) parts << byteCountText(*shown_->size);
    return parts.join(QStringLiteral(" · "));
}

UpdateCardModel::PhaseArea UpdateCardModel::phaseArea() const {
    const UpdatePhase p = phase();
    switch (p.kind) {
    // Without a known fraction the download shows the plain downloading area instead of a progress
    // bar.
    case UpdatePhase::Kind::downloading: return p.fraction ? PhaseArea::progress : PhaseArea::downloading;
    case UpdatePhase::Kind::installing: return PhaseArea::installing;
    default: return PhaseArea::buttons;
    }
}

// A missing fraction reads as 0, and values outside 0 to 1 are clamped.
double UpdateCardModel::progress() const { return std::clamp(phase().fraction.value_or(0.0), 0.0, 1.0); }

QString UpdateCardModel::progressText() const { return progressTextFor(progress()); }

QString UpdateCardModel::progressTextFor(double fraction) {
    // Truncation rather than rounding: 0.999 shows 99, so 100 appears only for a full fraction;
    // 1.5 clamps to 100 and -0.2 to 0.
    const qint64 percent = qint64(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100));
    return format(localized(QStringLiteral("Downloading… %ld%%")), percent);
}

QString UpdateCardModel::phaseText() const {
    if (phase().kind == UpdatePhase::Kind::installing)
        return localized(QStringLiteral("Installing… Quelm is about to restart."));
    return localized(QStringLiteral("Downloading…"));
}

bool UpdateCardModel::laterShown() const { return visible() && phaseArea() == PhaseArea::buttons; }

// A failed update cannot be installed again from the card (the updater acts only on an offer that
// waits), so the card offers Later alone then.
bool UpdateCardModel::installShown() const {
    // A block reason from the offer hides Install; notice shows that reason instead.
    return laterShown() && !failed() && !(offer_ && offer_->installBlocked());
}

bool UpdateCardModel::installEnabled() const { return installShown() && !busy(); }

bool UpdateCardModel::skipShown() const { return visible() && phase().kind == UpdatePhase::Kind::available; }

std::optional<QString> UpdateCardModel::notice() const {
    if (!visible()) return std::nullopt;
    const UpdatePhase p = phase();
    // Only one notice shows: a failure first, then a block reason, then the running-game warning.
    if (p.kind == UpdatePhase::Kind::failed)
        return p.message.isEmpty() ? localized(QStringLiteral("Update failed")) : p.message;
    if (p.kind == UpdatePhase::Kind::available && offer_)
        if (const std::optional<QString> why = offer_->installBlocked()) return why;
    if (busy() && p.kind == UpdatePhase::Kind::available)
        return localized(QStringLiteral("Quit your game to install: Quelm restarts during the update."));
    return std::nullopt;
}

QStringList UpdateCardModel::shownNotes() const {
    if (!shown_) return {};
    // A list no longer than kNotesShown always shows whole and gets no toggle.
    if (showAll_ || shown_->notes.size() <= kNotesShown) return shown_->notes;
    return shown_->notes.mid(0, kNotesShown);
}

std::optional<QString> UpdateCardModel::toggleText() const {
    if (!shown_ || shown_->notes.size() <= kNotesShown) return std::nullopt;
    if (showAll_) return localized(QStringLiteral("Show less"));
    // The count is of all the notes, including the folded ones.
    return format(localized(QStringLiteral("See all changes (%ld)")), qint64(shown_->notes.size()));
}

void UpdateCardModel::install() {
    if (installEnabled() && offer_) offer_->installNow();
}

void UpdateCardModel::later() {
    if (!laterShown()) return;
    // The failed state is read before later, since later may change the offer's phase.
    const bool wasFailed = failed();
    if (offer_) offer_->later();
    if (wasFailed && shown_) {
        // The updater had already dropped the release: Later clears what the card kept.
        shown_.reset();
        showAll_ = false;
        Q_EMIT changed();
    }
}

void UpdateCardModel::skip() {
    if (skipShown() && offer_) offer_->skipVersion();
}

void UpdateCardModel::toggleNotes() {
    // The toggle does nothing when there are too few notes to fold.
    if (!toggleText()) return;
    showAll_ = !showAll_;
    Q_EMIT changed();
}

} // namespace quelm
