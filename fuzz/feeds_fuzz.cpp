// Feeds one input to the readers of downloaded answers that decide what is downloaded next: the update
// feed (appcast), an emulator's latest-release record (the general road and shadPS4's installer) and the
// version comparisons. Whatever the answer says, a download is only ever an address they accept, with a
// well-formed digest, and two versions compare the same way both ways round.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_feeds
//   ./build-fuzz/fuzz/fuzz_feeds -max_total_time=300 fuzz/corpus/feeds

#include "emulators/Emulators.h"
#include "emulators/ReleaseAssets.h"
#include "emulators/ReleaseLookup.h"
#include "emulators/ShadPS4Install.h"
#include "platform/Appcast.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quelm;

namespace {

void fail(const char* what, const QByteArray& input) {
    std::fprintf(stderr, "property broken: %s\ninput: %s\n", what, input.constData());
    std::abort();
}

bool isDigest(const std::optional<QString>& digest) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return !digest || hex.match(*digest).hasMatch();
}

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const QUrl feedUrl(QStringLiteral("https://quelm.example/appcast.xml"));
    if (const std::optional<QList<AppcastItem>> items = parseAppcast(input, feedUrl)) {
        for (const AppcastItem& item : *items) {
            if (item.version.isEmpty()) fail("an appcast item without a version", input);
            if (item.url.scheme() != QLatin1String("http") && item.url.scheme() != QLatin1String("https"))
                fail("an appcast item whose archive is not http(s)", input);
        }
    }

    for (const char* id : {"mgba", "shadps4"}) {
        const EmulatorDescriptor* def = Emulators::find(QString::fromLatin1(id));
        if (!def) fail("an emulator of the table is missing", input);
        const UpdateLookup lookup = readRelease(*def, QStringLiteral("/opt/emulator"), QStringLiteral("1.0"), input);
        if (lookup.failed && lookup.update) fail("a failed lookup holds an update", input);
        if (lookup.update && lookup.update->download) {
            if (!isAcceptedDownloadURL(*lookup.update->download, releaseRepositories().value(def->id)))
                fail("an update downloads from an address that is not accepted", input);
            if (!isDigest(lookup.update->sha256)) fail("an update carries a damaged digest", input);
        }
    }
    if (const std::optional<ShadPS4::Release> release = ShadPS4::parseLatestRelease(input)) {
        if (!ShadPS4::isAcceptedArchiveURL(release->archiveURL))
            fail("shadPS4's installer downloads from an address that is not accepted", input);
        if (!isDigest(release->sha256)) fail("shadPS4's build carries a damaged digest", input);
    }

    // Two version texts, as the first line and the rest.
    const qsizetype newline = input.indexOf('\n');
    const QString a = QString::fromUtf8(input.left(newline < 0 ? input.size() : newline));
    const QString b = newline < 0 ? QString() : QString::fromUtf8(input.mid(newline + 1));
    if (compareVersions(a, a) != 0) fail("a version differs from itself", input);
    if (sign(compareVersions(a, b)) != -sign(compareVersions(b, a))) fail("versions compare two ways", input);
    if (isNewerVersion(a, b) && isNewerVersion(b, a)) fail("two versions are each newer than the other", input);
    (void)versionText(a);
    return 0;
}
