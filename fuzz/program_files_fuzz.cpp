// Feeds one input to the readers of other programs' files: a desktop entry and the program its "Exec"
// starts, a Flatpak's AppStream metadata, a retroarch.cfg (whose "#include" lines may name the input
// itself, written beside it) and xemu.toml. Each reads what it can and passes over the rest.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUELM_BUILD_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_program_files
//   ./build-fuzz/fuzz/fuzz_program_files -max_total_time=300 fuzz/corpus/program_files

#include "emulators/Emulators.h"
#include "emulators/InstalledVersion.h"
#include "emulators/RetroArch.h"
#include "platform/DesktopIcons.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace quelm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir scratch;
    if (!scratch.isValid()) std::abort();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const std::optional<DesktopEntry> entry = parseDesktopEntry(input, QStringLiteral("/x/app.desktop"))) {
        (void)desktopExecProgram(entry->exec);
        (void)desktopExecProgram(entry->tryExec);
    }
    (void)desktopExecProgram(QString::fromUtf8(input));
    (void)Emulators::versionInAppStream(input);

    // The configuration as a file of its own folder, so that it can include itself or its neighbour.
    const QString folder = scratch.path();
    QFile file(folder + QStringLiteral("/retroarch.cfg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size()) std::abort();
    file.close();
    (void)Emulators::RetroArch::parseConfig(QString::fromUtf8(input), folder, folder);
    (void)Emulators::RetroArch::readConfig(file.fileName(), folder);

    const QString text = QString::fromUtf8(input);
    for (const char* key : {"bootrom_path", "flashrom_path", "hdd_path", "surface_scale"})
        (void)Emulators::tomlValue(QString::fromLatin1(key), text);
    return 0;
}
