#include "emulators/PatchXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quelm::FPSPatch {

namespace {

const QString kPatch = QStringLiteral("Patch");

// Keeps only the characters XML 1.0 allows.
QString xmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed) continue;
        const char32_t ch = char32_t(c);
        out += QString::fromUcs4(&ch, 1);
    }
    return out;
}

// True when every character is one XML 1.0 allows (a lone surrogate half is not).
bool onlyXmlCharacters(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

void writeNode(QXmlStreamWriter& w, const XmlNode& node) {
    switch (node.kind) {
    case XmlNode::Kind::element: {
        w.writeStartElement(xmlSafe(node.name));
        QStringList written; // an attribute is written once, whatever the tree holds
        for (const auto& [key, value] : node.attributes) {
            const QString name = xmlSafe(key);
            if (name.isEmpty() || written.contains(name)) continue;
            written << name;
            w.writeAttribute(name, xmlSafe(value));
        }
        for (const XmlNode& child : node.children) writeNode(w, child);
        w.writeEndElement();
        break;
    }
    case XmlNode::Kind::text: w.writeCharacters(xmlSafe(node.text)); break;
    case XmlNode::Kind::cdata: {
        // "]]>" cannot stand inside a CDATA section: such a text is written as ordinary characters.
        const QString text = xmlSafe(node.text);
        if (text.contains(QLatin1String("]]>")))
            w.writeCharacters(text);
        else
            w.writeCDATA(text);
        break;
    }
    case XmlNode::Kind::comment: {
        QString text = xmlSafe(node.text);
        while (text.contains(QLatin1String("--"))) text.replace(QLatin1String("--"), QLatin1String("- -"));
        if (text.endsWith(QLatin1Char('-'))) text += QLatin1Char(' ');
        w.writeComment(text);
        break;
    }
    case XmlNode::Kind::instruction: {
        QString data = xmlSafe(node.text);
        data.replace(QLatin1String("?>"), QLatin1String("? >"));
        w.writeProcessingInstruction(xmlSafe(node.name), data);
        break;
    }
    }
}

} // namespace

std::optional<QString> XmlNode::attribute(const QString& key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return v;
    return std::nullopt;
}

void XmlNode::removeAttribute(const QString& key) {
    attributes.removeIf([&](const std::pair<QString, QString>& a) { return a.first == key; });
}

void XmlNode::setAttribute(const QString& key, const QString& value) {
    for (auto& [k, v] : attributes)
        if (k == key) {
            v = value;
            return;
        }
    attributes.append({key, value});
}

QString XmlNode::textContent() const {
    if (kind == Kind::text || kind == Kind::cdata) return text;
    if (kind != Kind::element) return {};
    QString out;
    for (const XmlNode& child : children) out += child.textContent();
    return out;
}

XmlNode* XmlDocument::root() {
    for (XmlNode& node : nodes)
        if (node.kind == XmlNode::Kind::element) return &node;
    return nullptr;
}

const XmlNode* XmlDocument::root() const {
    for (const XmlNode& node : nodes)
        if (node.kind == XmlNode::Kind::element) return &node;
    return nullptr;
}

QList<XmlNode*> XmlDocument::metadata() {
    QList<XmlNode*> out;
    XmlNode* r = root();
    if (!r || r->name != kPatch) return out;
    for (XmlNode& child : r->children)
        if (child.kind == XmlNode::Kind::element && child.name == QLatin1String("Metadata")) out << &child;
    return out;
}

QList<const XmlNode*> XmlDocument::metadata() const {
    QList<const XmlNode*> out;
    const XmlNode* r = root();
    if (!r || r->name != kPatch) return out;
    for (const XmlNode& child : r->children)
        if (child.kind == XmlNode::Kind::element && child.name == QLatin1String("Metadata")) out << &child;
    return out;
}

std::optional<XmlDocument> parseXml(const QByteArray& bytes) {
    if (bytes.size() > maxPatchFileSize) return std::nullopt;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    XmlDocument document;
    QList<XmlNode> stack; // open elements
    auto append = [&](XmlNode node) {
        if (stack.isEmpty())
            document.nodes.append(std::move(node));
        else
            stack.last().children.append(std::move(node));
    };
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: return std::nullopt;
        case QXmlStreamReader::StartElement: {
            if (stack.isEmpty() && sawRoot) return std::nullopt;
            sawRoot = true;
            XmlNode node;
            node.name = reader.qualifiedName().toString();
            if (!onlyXmlCharacters(node.name)) return std::nullopt;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                const QString name = a.qualifiedName().toString();
                // Characters XML does not allow could not be written back as they are: such a document
                // counts as damaged.
                if (!onlyXmlCharacters(name) || !onlyXmlCharacters(a.value())) return std::nullopt;
                node.attributes.append({name, a.value().toString()});
            }
            stack.append(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (stack.isEmpty()) return std::nullopt;
            XmlNode done = stack.takeLast();
            append(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters: {
            if (stack.isEmpty() || reader.isWhitespace()) break; // layout is written anew
            XmlNode node;
            node.kind = reader.isCDATA() ? XmlNode::Kind::cdata : XmlNode::Kind::text;
            node.text = reader.text().toString();
            if (!onlyXmlCharacters(node.text)) return std::nullopt;
            append(std::move(node));
            break;
        }
        case QXmlStreamReader::Comment: {
            XmlNode node;
            node.kind = XmlNode::Kind::comment;
            node.text = reader.text().toString();
            if (!onlyXmlCharacters(node.text)) return std::nullopt;
            append(std::move(node));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            XmlNode node;
            node.kind = XmlNode::Kind::instruction;
            node.name = reader.processingInstructionTarget().toString();
            node.text = reader.processingInstructionData().toString();
            if (!onlyXmlCharacters(node.name) || !onlyXmlCharacters(node.text)) return std::nullopt;
            append(std::move(node));
            break;
        }
        default: break;
        }
    }
    if (reader.hasError() || !stack.isEmpty() || !sawRoot) return std::nullopt;
    return document;
}

QByteArray serializeXml(const XmlDocument& document) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    for (const XmlNode& node : document.nodes) writeNode(writer, node);
    writer.writeEndDocument();
    return out;
}

std::optional<QStringList> patchTitleIDs(const QByteArray& bytes) {
    if (bytes.size() > maxPatchFileSize) return std::nullopt;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QStringList ids;
    QStringList path; // names of the open elements
    QString current; // text of the open ID element
    bool rootIsPatch = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference: return std::nullopt;
        case QXmlStreamReader::StartElement:
            if (path.isEmpty()) rootIsPatch = reader.qualifiedName() == kPatch;
            path << reader.qualifiedName().toString();
            if (path.size() == 3) current.clear();
            break;
        case QXmlStreamReader::Characters:
            if (path.size() >= 3) current += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (rootIsPatch && path.size() == 3 && path[1] == QLatin1String("TitleID") &&
                path[2] == QLatin1String("ID")) {
                const QString id = current.trimmed();
                if (!id.isEmpty()) ids << id;
            }
            if (!path.isEmpty()) path.removeLast();
            break;
        default: break;
        }
    }
    if (reader.hasError()) return std::nullopt;
    return ids;
}

} // namespace quelm::FPSPatch
