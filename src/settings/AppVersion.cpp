/*
 * Builds the version strings from an Info dictionary through one lookup that accepts a value only
 * when it holds a QString, so a number stored under a key counts as absent.
 */
#include "settings/AppVersion.h"

#include <QStringList>
#include <QVariant>

namespace quelm {

namespace {
std::optional<QString> textValue(const QVariantMap& info, const char* key) {
    const QVariant value = info.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}
} // namespace

QString shortVersionText(const QVariantMap& info) {
    return textValue(info, "CFBundleShortVersionString").value_or(QStringLiteral("—"));
}

QString appVersionText(const QVariantMap& info) {
    QStringList parts;
    if (const auto version = textValue(info, "CFBundleShortVersionString")) parts << *version;
    if (const auto build = textValue(info, "CFBundleVersion"))
        parts << QStringLiteral("(") + *build + QStringLiteral(")");
    // With only the build present the result is "(812)", with no leading space.
    return parts.join(QLatin1Char(' '));
}

} // namespace quelm
