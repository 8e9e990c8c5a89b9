#pragma once

#include "l10n/Localization.h"

namespace quelm {

// The toolkit's own texts (its file dialog's labels and columns, its standard buttons) in the program's
// language, from the toolkit's translations installed with the system ("qtbase_<language>.qm"; Debian's
// qt6-translations-l10n). English takes the toolkit's own texts. Runs on the main thread once the
// application object exists: at start and after each change of language. Answers whether the texts of
// `language` are in use (false where the system has none for it: the toolkit's English then shows).
bool useToolkitTranslation(AppLanguage language);

} // namespace quelm
