/*
 * Fills a printf-style format with typed arguments in one left-to-right scan. Each argument holds
 * a text, an integer or a real and converts itself to whatever a specifier asks for. formatText
 * copies plain characters, parses each specifier's flags, width, precision and length letters,
 * takes the next argument and pads the piece; inserted text is never scanned again.
 */
#include "platform/TextFormat.h"

#include <cmath>
#include <cstdio>

namespace quelm {

// Integers print in decimal, and reals with up to 15 significant digits, so 0.1 gives "0.1" rather
// than its binary tail.
QString FormatArg::text() const {
    if (auto s = std::get_if<QString>(&v_)) return *s;
    if (auto n = std::get_if<qint64>(&v_)) return QString::number(*n);
    return QString::number(std::get<double>(v_), 'g', 15);
}

qint64 FormatArg::integer() const {
    if (auto n = std::get_if<qint64>(&v_)) return *n;
    // Reals truncate toward zero (2.9 gives 2, -2.9 gives -2), and NaN and infinities give 0. A
    // string must be a whole integer for toLongLong, so "3.5" gives 0.
    if (auto d = std::get_if<double>(&v_)) return std::isfinite(*d) ? qint64(*d) : 0;
    return std::get<QString>(v_).toLongLong();
}

double FormatArg::real() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto n = std::get_if<qint64>(&v_)) return double(*n);
    return std::get<QString>(v_).toDouble();
}

QString formatText(const QString& format, const QList<FormatArg>& args) {
    QString out;
    out.reserve(format.size() + 16 * args.size());
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out.append(c);
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && format[j] == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i = j;
            continue;
        }
        bool leftAlign = false, zeroPad = false, plus = false;
        for (; j < n; ++j) {
            const QChar f = format[j];
            if (f == QLatin1Char('-'))
                leftAlign = true;
            else if (f == QLatin1Char('0'))
                zeroPad = true;
            else if (f == QLatin1Char('+'))
                plus = true;
            else if (f == QLatin1Char(' '))
                continue;
            else
                break;
        }
        int width = 0;
        for (; j < n && format[j].isDigit(); ++j) width = width * 10 + format[j].digitValue();
        int precision = -1;
        if (j < n && format[j] == QLatin1Char('.')) {
            precision = 0;
            for (++j; j < n && format[j].isDigit(); ++j) precision = precision * 10 + format[j].digitValue();
        }
        // Length letters are skipped, so "%lld" and "%d" behave alike.
        while (j < n && (format[j] == QLatin1Char('l') || format[j] == QLatin1Char('h') ||
                         format[j] == QLatin1Char('q') || format[j] == QLatin1Char('z')))
            ++j;
        // A specifier cut off by the end of the format is copied as written, so "50%" stays "50%".
        if (j >= n) {
            out.append(format.mid(i));
            break;
        }
        const QChar conv = format[j];
        QString piece;
        bool known = true;
        // With no argument left the piece stays empty, yet a width still pads it: "%3d" with no
        // argument gives three spaces.
        const bool haveArg = next < args.size();
        switch (conv.unicode()) {
        case '@':
        case 's':
            if (haveArg) piece = args[next++].text();
            break;
        case 'd':
        case 'i':
        case 'u':
            if (haveArg) {
                const qint64 v = args[next++].integer();
                piece = QString::number(v < 0 ? -v : v);
                if (v < 0)
                    piece.prepend(QLatin1Char('-'));
                else if (plus)
                    piece.prepend(QLatin1Char('+'));
            }
            break;
        case 'x':
        case 'X':
            if (haveArg) {
                // Negative values appear as their 64-bit two's complement, so -1 gives sixteen f
                // digits; '+' is ignored here.
                piece = QString::number(quint64(args[next++].integer()), 16);
                if (conv == QLatin1Char('X')) piece = piece.toUpper();
            }
            break;
        case 'f':
        case 'g':
        case 'e':
            if (haveArg) {
                char buf[64];
                // Builds "%.*f", "%.*g" or "%.*e" so that snprintf gets the precision (6 when none
                // was given); width and flags are applied afterward, below.
                const char pattern[] = {'%', '.', '*', char(conv.unicode()), 0};
                std::snprintf(buf, sizeof buf, pattern, precision < 0 ? 6 : precision, args[next++].real());
                piece = QString::fromLatin1(buf);
                if (plus && !piece.startsWith(QLatin1Char('-'))) piece.prepend(QLatin1Char('+'));
            }
            break;
        default: known = false;
        }
        // An unknown conversion such as "%y" is copied with its flags and consumes no argument.
        if (!known) {
            out.append(format.mid(i, j - i + 1));
            i = j;
            continue;
        }
        if (piece.size() < width) {
            const qsizetype pad = width - piece.size();
            const bool numeric = conv != QLatin1Char('@') && conv != QLatin1Char('s');
            // '-' wins over '0'. Zero padding goes after any sign, so "%05d" with -42 gives
            // "-0042", while texts are always padded with spaces.
            if (leftAlign)
                piece.append(QString(pad, QLatin1Char(' ')));
            else if (zeroPad && numeric) {
                const qsizetype signLen =
                    (piece.startsWith(QLatin1Char('-')) || piece.startsWith(QLatin1Char('+'))) ? 1 : 0;
                piece.insert(signLen, QString(pad, QLatin1Char('0')));
            } else
                piece.prepend(QString(pad, QLatin1Char(' ')));
        }
        out.append(piece);
        i = j;
    }
    return out;
}

} // namespace quelm
