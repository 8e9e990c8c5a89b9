// The guide as its parts see it: the panel's defaults and what follows from the session and the panel.

#include "guide/GuideContext.h"

#include <QImage>

namespace quelm {

GuidePanel::~GuidePanel() = default;

QImage GuidePanel::screenAtOpening(QRectF* area) const {
    if (area) *area = QRectF();
    return QImage();
}

QString GuideContext::sessionAppName() const {
    const std::optional<GuideSession>& current = session();
    if (!current || !current->app || current->app->localizedName().isEmpty()) return QStringLiteral("?");
    return current->app->localizedName();
}

bool GuideContext::panelVisible() const {
    const GuidePanel* shown = panel();
    return shown && shown->isVisible();
}

} // namespace quelm
