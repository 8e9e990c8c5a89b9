/*
 * Turns an update description into display lines. The text is split at each list opening, and one
 * block is chosen by language. That block is split into items at each list-item tag, or into lines
 * when it has none, and each item loses its tags and entities.
 */
#include "app/ReleaseNotes.h"

#include "l10n/Localization.h"

#include <QRegularExpression>

namespace quelm {

std::optional<QString> languageBlock(const QString& code, const QStringList& blocks) {
    // After the split at "<ul", a list written as `<ul lang="de">` leaves a block that starts with
    // ` lang="de"`. The search starts at 1 because block 0 is the text before the first list.
    const QString opening = QStringLiteral(" lang=\"") + code + QLatin1Char('"');
    for (qsizetype i = 1; i < blocks.size(); ++i)
        if (blocks[i].startsWith(opening)) return blocks[i];
    return std::nullopt;
}

QString plainTextFromHTML(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString s = text;
    // Tags go before entities are decoded, so an encoded "&lt;b&gt;" ends up as the visible text
    // "<b>" and is not stripped.
    s.remove(tag);
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Decoding "&amp;" last keeps "&amp;lt;" as the text "&lt;" instead of turning it into "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s.trimmed();
}

namespace {

bool isNewline(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// Every break character ends a line, so a "\r\n" pair yields an empty line between them. The text
// after the last break is always appended. Empty lines are dropped by the caller.
QStringList splitLines(const QString& text) {
    QStringList lines;
    QString current;
    for (const QChar c : text) {
        if (isNewline(c)) {
            lines << current;
            current.clear();
        } else {
            current += c;
        }
    }
    lines << current;
    return lines;
}

} // namespace

QStringList releaseNoteLines(const std::optional<QString>& description) {
    if (!description || description->isEmpty()) return {};
    const QStringList blocks = description->split(QStringLiteral("<ul"));
    const QString code = rawValue(currentLanguage());

    std::optional<QString> chosen = languageBlock(code, blocks);
    // A code such as "pt-BR" falls back to the "pt" list.
    if (!chosen) chosen = languageBlock(code.left(2), blocks);
    if (!chosen) chosen = languageBlock(QStringLiteral("en"), blocks);
    // Otherwise the first list is used, whatever its language.
    if (!chosen && blocks.size() >= 2) chosen = blocks[1];
    if (!chosen) chosen = *description;

    QStringList items;
    const QStringList parts = chosen->split(QStringLiteral("<li>"));
    // Part 0 is the text before the first item and is skipped. An item without "</li>" runs to the
    // next "<li>".
    if (parts.size() >= 2) {
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const qsizetype end = parts[i].indexOf(QStringLiteral("</li>"));
            items << (end < 0 ? parts[i] : parts[i].left(end));
        }
    } else {
        items = splitLines(*chosen);
    }

    QStringList lines;
    for (const QString& item : items) {
        const QString line = plainTextFromHTML(item);
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

} // namespace quelm
