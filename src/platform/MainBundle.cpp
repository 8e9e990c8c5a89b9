#include "platform/MainBundle.h"

#include "platform/UserDefaults.h"

#ifndef QUELM_VERSION
#define QUELM_VERSION "0.0.0"
#endif
#ifndef QUELM_BUILD_NUMBER
#define QUELM_BUILD_NUMBER "0"
#endif

namespace quelm {

QVariantMap mainBundleInfo() {
    return {
        {QStringLiteral("CFBundleIdentifier"), QString::fromLatin1(UserDefaults::kIdentifier)},
        {QStringLiteral("CFBundleName"), QStringLiteral("Quelm")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(QUELM_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(QUELM_BUILD_NUMBER)},
    };
}

} // namespace quelm
