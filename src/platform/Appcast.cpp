/*
 * Turns an RSS update feed into a list of releases and orders version texts. parseAppcast requires
 * the first element to be rss, then hands each item element to readItem. readItem reads that
 * item's children and returns nothing for an item lacking a version or an http(s) archive, so such
 * items drop out silently. compareVersions splits both texts into digit and letter runs through
 * segments and compares them pair by pair.
 */
#include "platform/Appcast.h"

#include <QXmlStreamReader>

namespace quelm {

namespace {

QString attribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name) return a.value().toString().trimmed();
    return {};
}

std::optional<AppcastItem> readItem(QXmlStreamReader& xml, const QUrl& feedUrl) {
    AppcastItem item;
    QString enclosureVersion, enclosureShort, shortVersion, url;
    // This returns false at the item's end tag, so the reader is left past the item; unknown
    // children are skipped whole, nested content included.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("title")) {
            item.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("description")) {
            item.description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("version")) {
            item.version = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("shortVersionString")) {
            shortVersion = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("enclosure")) {
            const QXmlStreamAttributes a = xml.attributes();
            url = attribute(a, QLatin1String("url"));
            // A length that does not parse gives 0 from toLongLong, and a negative one is clamped
            // to 0.
            item.length = std::max<qint64>(0, attribute(a, QLatin1String("length")).toLongLong());
            enclosureVersion = attribute(a, QLatin1String("version"));
            enclosureShort = attribute(a, QLatin1String("shortVersionString"));
            const QByteArray sig = attribute(a, QLatin1String("edSignature")).toLatin1();
            if (!sig.isEmpty()) {
                const auto decoded = QByteArray::fromBase64Encoding(sig, QByteArray::AbortOnBase64DecodingErrors);
                // A signature that does not decode is kept as a wrong one (never as "unsigned").
                item.signature = decoded ? *decoded : QByteArray(1, '\0');
            }
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Child elements win over the enclosure's attributes. With <version>412</version> and no
    // shortVersionString, displayVersion is "412"; adding
    // <shortVersionString>2.1</shortVersionString> makes it "2.1".
    if (item.version.isEmpty()) item.version = enclosureVersion;
    if (shortVersion.isEmpty()) shortVersion = enclosureShort;
    item.displayVersion = shortVersion.isEmpty() ? item.version : shortVersion;
    item.url = feedUrl.resolved(QUrl(url));
    const QString scheme = item.url.scheme().toLower();
    // The raw text is checked because an empty reference would resolve to the feed's own address
    // and pass the scheme test.
    if (item.version.isEmpty() || url.isEmpty() || !item.url.isValid() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return item;
}

} // namespace

std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& data, const QUrl& feedUrl, QString* error) {
    QXmlStreamReader xml(data);
    QList<AppcastItem> items;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (!sawRoot) {
            sawRoot = true;
            if (xml.name() != QLatin1String("rss")) {
                if (error) *error = QStringLiteral("The update feed is not an RSS document.");
                return std::nullopt;
            }
            continue;
        }
        if (xml.name() == QLatin1String("item")) {
            if (auto item = readItem(xml, feedUrl)) items << *item;
        }
    }
    // A read error after some items still discards them all; a document with no start element at
    // all is reported as empty.
    if (xml.hasError() || !sawRoot) {
        if (error)
            *error = QStringLiteral("The update feed couldn't be read: %1")
                         .arg(sawRoot ? xml.errorString() : QStringLiteral("it is empty"));
        return std::nullopt;
    }
    return items;
}

namespace {

struct Segment {
    bool number;
    QString text;
};

// Characters that are neither digits nor letters only end a run: "1.2b3" gives 1, 2, b, 3, and
// "1..2" equals "1.2".
QList<Segment> segments(const QString& v) {
    QList<Segment> out;
    for (qsizetype i = 0; i < v.size();) {
        const QChar c = v[i];
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < v.size() && v[j].isDigit()) ++j;
            out.push_back({true, v.mid(i, j - i)});
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < v.size() && v[j].isLetter()) ++j;
            out.push_back({false, v.mid(i, j - i)});
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// Leading zeros go, keeping one digit ("007" -> "7", "000" -> "0"). Then more digits means larger,
// and equal lengths compare by text, which matches numeric order for runs of any length.
int compareNumbers(QString a, QString b) {
    while (a.size() > 1 && a.startsWith(QLatin1Char('0'))) a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0'))) b.remove(0, 1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString& a, const QString& b) {
    const QList<Segment> x = segments(a), y = segments(b);
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        int c;
        if (x[i].number && y[i].number)
            c = compareNumbers(x[i].text, y[i].text);
        else if (x[i].number != y[i].number)
            c = x[i].number ? 1 : -1; // 1.2.0 > 1.2b
        else
            c = x[i].text.compare(y[i].text, Qt::CaseInsensitive);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    if (x.size() == y.size()) return 0;
    const bool aLonger = x.size() > y.size();
    // With "1.2.1" against "1.2", n is 2 and the next part 1 is a number, so 1 is returned; with
    // "1.2b1" against "1.2" the next part is the letter b, giving -1.
    const Segment& next = aLonger ? x[n] : y[n];
    const int longerIsNewer = next.number ? 1 : -1;
    return aLonger ? longerIsNewer : -longerIsNewer;
}

} // namespace quelm
