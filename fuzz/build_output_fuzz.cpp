// Feeds one input to the native build's readers of outside text: the build tool's output (cut into lines
// and read as progress events, in chunks as a pipe delivers them, and as standard error) and the requirement
// readers (the tool's README install line, shell words, the "pip install" hints of a build log).
// Seeds: fuzz/corpus/build_output.

#include "shell/DependencyChecker.h"
#include "switchbuild/BuildOutput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quelm;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    BuildOutput output;
    // The first byte picks the chunk size, so lines and events are split at every place across reads.
    const qsizetype chunk = size > 0 ? qsizetype(data[0] % 17) + 1 : 1;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) output.addStandardOutput(bytes.mid(at, chunk));
    output.addStandardError(text);
    if (output.log().size() > BuildLog::kCapacity) __builtin_trap();
    const double progress = output.overallProgress(false);
    if (!(progress >= 0 && progress <= 0.999)) __builtin_trap();
    if (output.currentN() < 1) __builtin_trap();
    for (const QString& line : output.redLines())
        if (line.contains(QLatin1String("[RED] "))) __builtin_trap();
    if (const std::optional<QString> path = output.resultPath())
        if (!path->endsWith(QLatin1String(".app")) && !path->endsWith(QLatin1String(".ipa"))) __builtin_trap();

    const QStringList lines = text.split(u'\n');
    if (DependencyChecker::requirementsFromReadme(text).isEmpty()) __builtin_trap();
    for (const QString& word : DependencyChecker::splitShellWords(text))
        if (word.isEmpty()) __builtin_trap();
    QStringList modules = DependencyChecker::modulesFromLog(lines);
    if (modules.removeDuplicates() != 0) __builtin_trap();
    (void)DependencyChecker::requirementNames(lines);
    (void)DependencyChecker::outputTail(text);
    return 0;
}
