#pragma once

#include <QVariantMap>

namespace quelm {

// The program's own information dictionary: "CFBundleIdentifier", "CFBundleName",
// "CFBundleShortVersionString" (the version) and "CFBundleVersion" (the build number), both given by
// the build.
QVariantMap mainBundleInfo();

} // namespace quelm
