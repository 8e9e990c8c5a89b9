/*
 * Keeps one settings domain in memory, loaded lazily from its property-list file on first access
 * and written back in full after every change. All reads and writes go through the mutex: each
 * public accessor calls loadLocked under it, and the typed readers build on object() and convert
 * the stored value. Writes call writeLocked while still locked, and the changed signal is emitted
 * only after the lock is released.
 */
#include "platform/UserDefaults.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QFileInfo>
#include <atomic>

namespace quelm {

namespace {
// Atomic so that stores made on different threads get distinct numbers; the pre-increment means
// the first number is 1.
std::atomic<quint64> g_instancesMade{0};
} // namespace

UserDefaults::UserDefaults(QString identifier, QObject* parent)
    : QObject(parent),
      identifier_(std::move(identifier)),
      path_(domainPath(identifier_)),
      instanceNumber_(++g_instancesMade) {}

UserDefaults& UserDefaults::standard() {
    if (UserDefaults* standIn = replacement.get()) return *standIn;
    // Made on the first call, so its path follows the home folder of that moment.
    static UserDefaults own(QString::fromLatin1(kIdentifier));
    return own;
}

QString UserDefaults::domainPath(const QString& identifier) {
    return Files::underHome(QStringLiteral("Library/Preferences/") + identifier + QStringLiteral(".plist"));
}

// Unlike loadLocked, this neither logs an unreadable file nor moves it aside.
QVariantMap UserDefaults::readDomain(const QString& identifier) {
    const QString path = domainPath(identifier);
    if (!QFileInfo::exists(path)) return {};
    auto value = Plist::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantMap) return {};
    return value->toMap();
}

void UserDefaults::loadLocked() const {
    if (loaded_) return;
    // Set before reading, so a failed read is not retried on later accesses.
    loaded_ = true;
    if (!QFileInfo::exists(path_)) return;
    QString error;
    auto value = Plist::readFile(path_, &error);
    if (value && value->typeId() == QMetaType::QVariantMap) {
        values_ = value->toMap();
        return;
    }
    // Keep the unreadable file: move it aside so the next write cannot replace it.
    if (auto moved = Files::moveAsideDated(path_)) {
        Log::system(QStringLiteral("Quelm: the settings file %1 could not be read (%2); it was moved to %3")
                        .arg(path_, error.isEmpty() ? QStringLiteral("not a dictionary") : error, *moved));
    } else {
        // With the file neither read nor moved, writing is refused so that the unreadable file
        // survives.
        readable_ = false;
        Log::system(QStringLiteral("Quelm: the settings file %1 could not be read (%2) and could not be moved "
                                   "aside; settings will not be saved")
                        .arg(path_, error));
    }
}

void UserDefaults::writeLocked() {
    // Reported as a failed write, and the change stays in memory only.
    if (!readable_) {
        writeFailed_ = true;
        return;
    }
    Files::makeFolder(QFileInfo(path_).absolutePath());
    QString error;
    writeFailed_ = !Files::atomicWrite(path_, Plist::serialize(values_), &error);
    if (writeFailed_) Log::system(QStringLiteral("Quelm: could not write the settings file %1: %2").arg(path_, error));
}

bool UserDefaults::contains(const QString& key) const {
    QMutexLocker lock(&mutex_);
    loadLocked();
    return values_.contains(key);
}

QVariant UserDefaults::object(const QString& key) const {
    QMutexLocker lock(&mutex_);
    loadLocked();
    return values_.value(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::LongLong:
    case QMetaType::Double: return v.toString();
    default: return std::nullopt;
    }
}

bool UserDefaults::boolValue(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::LongLong: return v.toLongLong() != 0;
    case QMetaType::Double: return v.toDouble() != 0.0;
    case QMetaType::QString: {
        // Example: " Yes " becomes "yes" and is true; "2" is true; "0.5" does not parse as an
        // integer and is false.
        const QString s = v.toString().trimmed().toLower();
        if (s == u"yes" || s == u"true") return true;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        return ok && n != 0;
    }
    default: return false;
    }
}

bool UserDefaults::isBool(const QString& key) const { return object(key).typeId() == QMetaType::Bool; }

qint64 UserDefaults::integer(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Double: return qint64(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        // A numeric string is parsed as a real and then truncated toward zero, so " 3.9 " gives 3.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? qint64(d) : 0;
    }
    default: return 0;
    }
}

double UserDefaults::doubleValue(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

std::optional<QDateTime> UserDefaults::date(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QDateTime) return std::nullopt;
    return v.toDateTime();
}

std::optional<QStringList> UserDefaults::stringList(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : v.toList()) {
        // One non-string element makes the whole answer empty.
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
    QMutexLocker lock(&mutex_);
    loadLocked();
    return values_;
}

void UserDefaults::set(const QString& key, const QVariant& value) {
    {
        QMutexLocker lock(&mutex_);
        loadLocked();
        if (!value.isValid()) {
            // Removing an absent key writes nothing and emits no signal.
            if (!values_.contains(key)) return;
            values_.remove(key);
        } else {
            values_.insert(key, Plist::normalized(value));
        }
        writeLocked();
    }
    // Emitted outside the lock, so a slot may call back into the store without blocking on the
    // mutex.
    Q_EMIT changed(key);
}

void UserDefaults::remove(const QString& key) { set(key, QVariant()); }

void UserDefaults::setValues(const QVariantMap& values) {
    {
        QMutexLocker lock(&mutex_);
        loadLocked();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // An invalid value removes its key, as in set.
            if (it.value().isValid())
                values_.insert(it.key(), Plist::normalized(it.value()));
            else
                values_.remove(it.key());
        }
        writeLocked();
    }
    // Every given key is announced, even one whose value did not change or that was absent.
    for (auto it = values.begin(); it != values.end(); ++it) Q_EMIT changed(it.key());
}

bool UserDefaults::lastWriteFailed() const {
    QMutexLocker lock(&mutex_);
    // Reflects only the most recent write attempt.
    return writeFailed_;
}

} // namespace quelm
