#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quelm {

// The display lines of an update's description (a short HTML text that may hold one list per
// interface language): the current language's list, else its two-letter language's, else English's,
// else the first list, else the whole text; one line per list item (or per text line when there are no
// items), tags removed, entities decoded, empty lines dropped.
QStringList releaseNoteLines(const std::optional<QString>& description);

// The first block after block 0 that begins with ` lang="<code>"` (case-sensitive), or none.
std::optional<QString> languageBlock(const QString& code, const QStringList& blocks);

// Removes every tag, decodes &lt; &gt; &quot; &#39; &nbsp; and (last) &amp;, and trims.
QString plainTextFromHTML(const QString& text);

} // namespace quelm
