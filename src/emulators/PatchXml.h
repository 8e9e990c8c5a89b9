#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The PS4 patch files: XML documents whose root element is "Patch", with one "TitleID/ID" element per
// serial served and one "Metadata" element per patch. A small document tree that keeps elements,
// attributes (in order), text, comments and processing instructions, enough to switch patches on and
// off and write the file again. Pure; any thread.

namespace quelm::FPSPatch {

struct XmlNode {
    enum class Kind { element, text, cdata, comment, instruction };
    Kind kind = Kind::element;
    QString name; // element name, or the instruction's target
    QList<std::pair<QString, QString>> attributes; // elements only
    QString text; // text, cdata, comment, instruction data
    QList<XmlNode> children; // elements only

    std::optional<QString> attribute(const QString& key) const;
    void removeAttribute(const QString& key);
    void setAttribute(const QString& key, const QString& value); // replaces or appends
    // The text of the node and everything below it.
    QString textContent() const;
};

struct XmlDocument {
    QList<XmlNode> nodes; // top level: the root element with the comments and instructions around it

    XmlNode* root();
    const XmlNode* root() const;
    // The "Metadata" children of a "Patch" root (none when the root is anything else).
    QList<XmlNode*> metadata();
    QList<const XmlNode*> metadata() const;
};

// Files larger than this are not patch files.
inline constexpr qint64 maxPatchFileSize = 8 * 1024 * 1024;

// Parses a whole document. Nothing when it is not well-formed, holds a document type declaration or an
// undeclared entity, or is larger than maxPatchFileSize.
std::optional<XmlDocument> parseXml(const QByteArray& bytes);

// The document written again, pretty-printed (four blanks per level) with an XML declaration. Characters
// XML cannot hold are left out, and attribute values keep their line breaks as character references.
QByteArray serializeXml(const XmlDocument& document);

// The serials a patch file serves: the trimmed, non-empty texts of its /Patch/TitleID/ID elements, in
// document order. Reads the bytes as a stream, without building a tree. Nothing when the document is not
// well-formed (its serials are then not trusted).
std::optional<QStringList> patchTitleIDs(const QByteArray& bytes);

} // namespace quelm::FPSPatch
