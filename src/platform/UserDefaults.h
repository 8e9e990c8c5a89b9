#pragma once

#include "platform/ServiceReplacement.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quelm {

// The settings store ("the user defaults"): one domain per bundle identifier, kept as an XML property
// list at "Library/Preferences/<identifier>.plist" under the home folder. Values keep their
// property-list types (QString, qint64, double, bool, QDateTime, QByteArray, QVariantList, QVariantMap),
// so "a value that is not a Bool" can be told from false. Every change is written to disk atomically at
// once. A file that exists but does not parse is moved aside under a dated name (and logged), never
// overwritten. Safe to use from any thread. The program's own domain is a service: tests put a store over
// their temporary home in its place for a scope (see ServiceReplacement).
class UserDefaults : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "com.olvan.Quelm";
    static constexpr const char* kLegacyIdentifier = "com.olvan.VuzedEza";

    explicit UserDefaults(QString identifier, QObject* parent = nullptr);

    // The program's own domain ("com.olvan.Quelm"), made on first use for the home folder at that
    // moment, unless a test put another store in place.
    static UserDefaults& standard();
    // What tests put in place of the program's own domain.
    static inline ServiceReplacement<UserDefaults> replacement;
    // Reads another domain's values without keeping an instance (empty when absent or unreadable).
    static QVariantMap readDomain(const QString& identifier);
    // The file of a domain under the current home folder.
    static QString domainPath(const QString& identifier);

    QString identifier() const { return identifier_; }
    QString filePath() const { return path_; }
    // A number no other store of this process had: a value made from the standard store's values and
    // kept is made again once the standard store's number differs.
    quint64 instanceNumber() const { return instanceNumber_; }

    bool contains(const QString& key) const;
    // The stored value, or an invalid QVariant when absent.
    QVariant object(const QString& key) const;
    // Text value: a stored string (numbers are given as text); empty optional otherwise.
    std::optional<QString> string(const QString& key) const;
    // Flag reading like the platform's: a bool as is, a number non-zero, a string "YES"/"true"/"1" (any
    // case) or a non-zero integer text; false for anything else or absent.
    bool boolValue(const QString& key) const;
    // True when a value is stored under `key` and it is a property-list boolean.
    bool isBool(const QString& key) const;
    // Integer reading: integers, reals (truncated), bools and numeric strings; 0 otherwise.
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    // A stored date, or nothing.
    std::optional<QDateTime> date(const QString& key) const;
    // A stored array whose elements are all strings, or nothing.
    std::optional<QStringList> stringList(const QString& key) const;
    QVariantMap dictionaryRepresentation() const;

    // Stores a value (normalised to a property-list type); an invalid QVariant removes the key.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Stores several values with one write.
    void setValues(const QVariantMap& values);

    // True when the last write failed (the in-memory value is kept; the next change tries again).
    bool lastWriteFailed() const;

Q_SIGNALS:
    // Emitted after a key changed (from the thread that changed it).
    void changed(const QString& key);

private:
    void loadLocked() const;
    void writeLocked();

    QString identifier_;
    QString path_;
    quint64 instanceNumber_;
    mutable QMutex mutex_;
    mutable bool loaded_ = false;
    mutable bool readable_ = true;
    mutable QVariantMap values_;
    bool writeFailed_ = false;
};

} // namespace quelm
