#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace quelm {

// "CFBundleShortVersionString" of an Info dictionary when it is text, else "—".
QString shortVersionText(const QVariantMap& info);
// The version on the About page: the short version and the build in parentheses ("1.4 (812)"), the
// parts present joined by a space; empty when neither is text.
QString appVersionText(const QVariantMap& info);

} // namespace quelm
