#include "library/TitleText.h"

#include <QChar>
#include <QRegularExpression>

namespace quelm {

namespace {

bool isMark(char32_t cp) {
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

bool isKept(char32_t cp) {
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other: return true;
    default: return false;
    }
}

bool isHangulSyllable(char32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }

// True for characters made of a base and separable marks (or a canonical singleton such as the
// Kelvin sign). Hangul syllables are whole letters and stay as they are.
bool decomposesCanonically(char32_t cp) {
    return cp >= 0xC0 && !isHangulSyllable(cp) && QChar::decompositionTag(cp) == QChar::Canonical;
}

void append(QString& out, char32_t cp) {
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// Calls `emit` with the code points of the full canonical decomposition of `cp` that are not marks.
template <typename Emit>
void forEachBase(char32_t cp, Emit&& emit) {
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D);
    const qsizetype n = decomposed.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t part = decomposed.at(i).unicode();
        if (QChar::isHighSurrogate(part) && i + 1 < n && decomposed.at(i + 1).isLowSurrogate()) {
            part = QChar::surrogateToUcs4(char16_t(part), decomposed.at(i + 1).unicode());
            ++i;
        }
        if (!isMark(part)) emit(part);
    }
}

void appendFolded(QString& out, char32_t cp) {
    const char32_t folded = QChar::toCaseFolded(cp);
    if (folded != cp && decomposesCanonically(folded)) {
        forEachBase(folded, [&](char32_t base) {
            const char32_t again = QChar::toCaseFolded(base);
            if (isKept(again)) append(out, again);
        });
        return;
    }
    if (isKept(folded)) append(out, folded);
}

void appendKeyOf(QString& out, char32_t cp) {
    if (decomposesCanonically(cp))
        forEachBase(cp, [&](char32_t base) { appendFolded(out, base); });
    else
        appendFolded(out, cp);
}

QString generalSearchKey(const QString& text) {
    // Composing first lets a letter typed as base + combining mark lose the mark like its precomposed
    // form; marks that compose with nothing stay.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    const QChar* data = composed.constData();
    const qsizetype n = composed.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = data[i].unicode();
        if (cp < 0x80) {
            if (cp >= 'A' && cp <= 'Z')
                out.append(QChar(char16_t(cp + 32)));
            else if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9'))
                out.append(data[i]);
            continue;
        }
        if (QChar::isHighSurrogate(cp) && i + 1 < n && data[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(char16_t(cp), data[i + 1].unicode());
            ++i;
        }
        appendKeyOf(out, cp);
    }
    return out;
}

} // namespace

QString searchKey(const QString& text) {
    const qsizetype n = text.size();
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    QString out(n, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c >= 0x80) return generalSearchKey(text);
        if (c >= 'A' && c <= 'Z')
            dst[length++] = char16_t(c + 32);
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            dst[length++] = c;
    }
    out.truncate(length);
    return out;
}

QString cleanTitle(const QString& name) {
    const qsizetype n = name.size();
    const QChar* data = name.constData();
    // A tag can only be closed by a bracket at or before these positions.
    const qsizetype lastSquare = name.lastIndexOf(QLatin1Char(']'));
    const qsizetype lastRound = name.lastIndexOf(QLatin1Char(')'));

    QString out;
    out.reserve(n);
    bool pendingBlank = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = data[i];
        if ((c == QLatin1Char('[') && i < lastSquare) || (c == QLatin1Char('(') && i < lastRound)) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char(')');
            const qsizetype end = name.indexOf(close, i + 1);
            // end > i always holds here: a closing bracket exists after i.
            pendingBlank = true;
            i = end + 1;
            continue;
        }
        if (c.isSpace()) {
            pendingBlank = true;
            ++i;
            continue;
        }
        if (pendingBlank && !out.isEmpty()) out.append(QLatin1Char(' '));
        pendingBlank = false;
        out.append(c);
        ++i;
    }
    return out;
}

QString discNumber(const QString& path) {
    // "CD" takes a blank before its number, or one digit alone: "CD32" is a console, not a disc.
    static const QRegularExpression disc(
        QStringLiteral("(?:^|[^\\p{L}])(?:(?:disc|disk)[ _-]*(\\d+)|cd[ _-]+(\\d+)|cd(\\d))(?!\\d)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QRegularExpressionMatch match = disc.match(name);
    if (!match.hasMatch()) return {};
    QString number;
    for (int group = 1; group <= 3 && number.isEmpty(); ++group) number = match.captured(group);
    // "Disc 02" is disc 2.
    while (number.size() > 1 && number.front() == QLatin1Char('0')) number.remove(0, 1);
    return number;
}

} // namespace quelm
