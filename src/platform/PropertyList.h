#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelm::Plist {

// XML property lists, with their types kept as QVariant types:
//   string -> QString, integer -> qint64, real -> double, true/false -> bool, date -> QDateTime (UTC),
//   data -> QByteArray, array -> QVariantList, dict -> QVariantMap.

// Parses an XML property list. Returns nothing (and sets `error` when given) when the text is not a
// well-formed property list.
std::optional<QVariant> parse(const QByteArray& xml, QString* error = nullptr);

// Serialises a value as an XML property list. Values of other types are written as strings.
QByteArray serialize(const QVariant& value);

// Reads a property list file; nothing when it is missing or does not parse.
std::optional<QVariant> readFile(const QString& path, QString* error = nullptr);

// Normalises a QVariant to one of the property-list types above (int -> qint64, QStringList -> list, ...).
QVariant normalized(const QVariant& value);

} // namespace quelm::Plist
