// What the guide's parts share: the panel's defaults, and what follows from the session and the panel.

#include "guide/GuideShared.h"

#include "input/ControllerInput.h"
#include "library/LibraryStore.h"

#include <QImage>
#include <utility>

namespace quelm {

GuidePanel::~GuidePanel() = default;

// The base panel takes no picture: it clears the caller's area, when one is given, and returns a
// null image, so a panel that does not override this reports no snapshot.
QImage GuidePanel::screenAtOpening(QRectF* area) const {
    if (area) *area = QRectF();
    return QImage();
}

GuideShared::GuideShared(GuideMoves& moves)
    : moves_(moves) {}

GuideShared::~GuideShared() = default;

LibraryStore* GuideShared::library() const { return library_; }
ControllerInput* GuideShared::controller() const { return controller_; }

void GuideShared::setStores(LibraryStore* library, ControllerInput* controller) {
    library_ = library;
    controller_ = controller;
}

void GuideShared::setSession(std::optional<GuideSession> session) {
    session_ = std::move(session);
    Q_EMIT sessionChanged();
}

QString GuideShared::sessionAppName() const {
    // Falls back to "?" when there is no session, no running application, or the application's
    // name is empty.
    if (!session_ || !session_->app || session_->app->localizedName().isEmpty()) return QStringLiteral("?");
    return session_->app->localizedName();
}

void GuideShared::setToast(std::optional<QString> text) {
    // Setting the same text again emits nothing, so listeners hear only real changes, including a
    // change to or from no text.
    if (toast_ == text) return;
    toast_ = std::move(text);
    Q_EMIT toastChanged();
}

void GuideShared::setPanel(std::unique_ptr<GuidePanel> panel) { panel_ = std::move(panel); }

bool GuideShared::panelVisible() const { return panel_ && panel_->isVisible(); }

std::optional<QUuid> GuideShared::launchedGame(qint64 pid) const {
    const auto found = launched_.constFind(pid);
    if (found == launched_.constEnd()) return std::nullopt;
    return *found;
}

// Finds and erases in one lookup and returns the game so the caller learns which launch it was
// following; an unknown pid leaves the hash unchanged.
std::optional<QUuid> GuideShared::forgetLaunch(qint64 pid) {
    const auto found = launched_.constFind(pid);
    if (found == launched_.constEnd()) return std::nullopt;
    const QUuid game = *found;
    launched_.erase(found);
    return game;
}

} // namespace quelm
