#pragma once

#include <QString>

namespace quelm {

// The matching key of a title or name: case folded and diacritics removed the same way in every
// locale, keeping only letters, marks and numbers (in their order). Possibly empty. Pure; any thread.
QString searchKey(const QString& text);

// The display title of a file name given without its extension: every "[...]" and "(...)" tag becomes
// a blank, runs of white space become one blank, and blanks are trimmed from both ends. Nothing else
// changes. Possibly empty (the caller chooses a fallback). Pure; any thread.
QString cleanTitle(const QString& name);

} // namespace quelm
