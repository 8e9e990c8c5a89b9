/*
 * Reads and writes XML property lists as QVariant trees. parse finds the plist root and hands its
 * single child to readValue. readValue recurses through arrays and dicts, turning each element
 * into a string, qint64, double, bool, UTC QDateTime, QByteArray, QVariantList or QVariantMap, and
 * stops at the first error it raises on the reader. serialize writes the reverse through
 * writeValue. normalized brings any value to the types readValue produces.
 */
#include "platform/PropertyList.h"

#include <QFile>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace quelm::Plist {

namespace {

std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth);

// Reads the text of the current element up to its end element.
QString readText(QXmlStreamReader& xml) { return xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement); }

// Expects the reader on the value's start element and leaves it on that element's end element.
// Every failure is raised on the reader, so callers only test for nothing. Depth is 0 at the top
// value, so more than 512 nested arrays or dicts are refused.
std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth) {
    if (depth > 512) {
        xml.raiseError(QStringLiteral("nesting too deep"));
        return std::nullopt;
    }
    const auto name = xml.name();
    if (name == u"string") return QVariant(readText(xml));
    if (name == u"integer") {
        bool ok = false;
        const QString t = readText(xml).trimmed();
        // Parsed as signed first so negatives are read; a text above qint64's range but within
        // quint64 is read unsigned and converted to qint64, so it comes back as a signed value.
        const qint64 v = t.toLongLong(&ok);
        if (!ok) {
            const quint64 u = t.toULongLong(&ok);
            if (!ok) {
                xml.raiseError(QStringLiteral("bad integer"));
                return std::nullopt;
            }
            return QVariant(qint64(u));
        }
        return QVariant(v);
    }
    if (name == u"real") {
        bool ok = false;
        const QString t = readText(xml).trimmed();
        double v = t.toDouble(&ok);
        if (!ok) {
            if (t == u"nan")
                v = std::nan(""), ok = true;
            else if (t == u"+infinity" || t == u"inf")
                v = INFINITY, ok = true;
            else if (t == u"-infinity" || t == u"-inf")
                v = -INFINITY, ok = true;
        }
        if (!ok) {
            xml.raiseError(QStringLiteral("bad real"));
            return std::nullopt;
        }
        return QVariant(v);
    }
    if (name == u"true" || name == u"false") {
        const bool v = name == u"true";
        // <true/> and <false/> carry no text; skipping moves the reader to their end element,
        // where the other cases leave it too.
        xml.skipCurrentElement();
        return QVariant(v);
    }
    if (name == u"date") {
        QDateTime dt = QDateTime::fromString(readText(xml).trimmed(), Qt::ISODate);
        if (!dt.isValid()) {
            xml.raiseError(QStringLiteral("bad date"));
            return std::nullopt;
        }
        return QVariant(dt.toUTC());
    }
    if (name == u"data") {
        QByteArray raw = readText(xml).toLatin1();
        // Line breaks and indentation that the XML text carries inside <data> are removed before
        // the base64 decoding.
        raw.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        auto res = QByteArray::fromBase64Encoding(raw);
        if (!res) {
            xml.raiseError(QStringLiteral("bad data"));
            return std::nullopt;
        }
        return QVariant(*res);
    }
    if (name == u"array") {
        QVariantList list;
        while (xml.readNextStartElement()) {
            auto v = readValue(xml, depth + 1);
            if (!v) return std::nullopt;
            list.append(*v);
        }
        if (xml.hasError()) return std::nullopt;
        return QVariant(list);
    }
    if (name == u"dict") {
        QVariantMap map;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"key") {
                xml.raiseError(QStringLiteral("expected key"));
                return std::nullopt;
            }
            const QString key = readText(xml);
            // A key followed directly by the dict's end has no value and is refused; a key seen
            // twice keeps the later value, since insert replaces.
            if (!xml.readNextStartElement()) {
                xml.raiseError(QStringLiteral("key without value"));
                return std::nullopt;
            }
            auto v = readValue(xml, depth + 1);
            if (!v) return std::nullopt;
            map.insert(key, *v);
        }
        if (xml.hasError()) return std::nullopt;
        return QVariant(map);
    }
    xml.raiseError(QStringLiteral("unknown element %1").arg(name.toString()));
    return std::nullopt;
}

void writeValue(QXmlStreamWriter& w, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        w.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: w.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong())); return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        QString t;
        // NaN and infinities are written as the words readValue accepts for them; finite values
        // use 17 significant digits, enough for a double to read back unchanged.
        if (std::isnan(d))
            t = QStringLiteral("nan");
        else if (std::isinf(d))
            t = d > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
        else
            t = QString::number(d, 'g', 17);
        w.writeTextElement(QStringLiteral("real"), t);
        return;
    }
    case QMetaType::QDateTime:
        // Written in UTC in ISO form, the same form readValue reads, and readValue also turns
        // dates to UTC.
        w.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        return;
    case QMetaType::QByteArray:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        w.writeStartElement(QStringLiteral("array"));
        for (const QVariant& v : value.toList()) writeValue(w, v);
        w.writeEndElement();
        return;
    }
    case QMetaType::QVariantMap:
    // A QVariantHash is converted to a QVariantMap first, so its keys are written in sorted order.
    case QMetaType::QVariantHash: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            w.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(w, it.value());
        }
        w.writeEndElement();
        return;
    }
    // Any other type, QString among them, is written as its toString text; a type with no text
    // form gives an empty string.
    default: w.writeTextElement(QStringLiteral("string"), value.toString()); return;
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& data, QString* error) {
    QXmlStreamReader xml(data);
    std::optional<QVariant> result;
    // Skips the XML declaration, the DTD and anything else up to the first start element, which
    // must be plist.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() != u"plist") {
                xml.raiseError(QStringLiteral("not a property list"));
                break;
            }
            if (!xml.readNextStartElement()) {
                if (!xml.hasError()) xml.raiseError(QStringLiteral("empty property list"));
                break;
            }
            // readValue leaves the reader on the value's end element, so the check below finds
            // either </plist> or a second value.
            result = readValue(xml, 0);
            if (!result) break;
            // Anything else but the closing plist tag is an error.
            if (xml.readNextStartElement()) {
                xml.raiseError(QStringLiteral("more than one top-level value"));
                result.reset();
            }
            break;
        }
    }
    if (xml.hasError() || !result) {
        // When the reader raised nothing but no value was read, the message says no property list
        // was found.
        if (error) *error = xml.hasError() ? xml.errorString() : QStringLiteral("no property list");
        return std::nullopt;
    }
    return result;
}

QByteArray serialize(const QVariant& value) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1); // tabs
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(w, value);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

std::optional<QVariant> readFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reports the file's own error text; errors in its content
        // come from parse.
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    return parse(f.readAll(), error);
}

// Integers of every width become qint64 and floats become double, as readValue reads them. Lists
// and maps are rebuilt with each element normalized, a QStringList turning into a list of strings
// and a QVariantHash into a QVariantMap. qint64, bool, strings and byte arrays pass through
// unchanged.
QVariant normalized(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong: return QVariant(value.toLongLong());
    case QMetaType::Float: return QVariant(value.toDouble());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList()) list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& v : value.toList()) list.append(normalized(v));
        return list;
    }
    case QMetaType::QVariantHash:
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap src = value.toMap();
        for (auto it = src.begin(); it != src.end(); ++it) map.insert(it.key(), normalized(it.value()));
        return map;
    }
    case QMetaType::QDateTime: return QVariant(value.toDateTime().toUTC());
    default: return value;
    }
}

} // namespace quelm::Plist
