#pragma once

#include "l10n/Localization.h"

#include <QString>

namespace quelm {

// The language in its own name ("Français"), never translated.
QString languageOwnName(AppLanguage language);

} // namespace quelm
