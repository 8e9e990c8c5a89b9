/*
 * Records each open in opens, then answer() makes the application and delivers it to the
 * completion, either posted to the shared RunningApplications object or held in pending_ until
 * finishPending(). The bundle identifier comes from the registry entry whose paths contain the app
 * path, falling back to the configuration's identifier. Process ids count up from
 * nextProcessIdentifier.
 */
#include "support/fakes/FakeWorkspace.h"

#include "platform/Background.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace quelm {

namespace {

// The file name without ".app" ("/Applications/Dolphin.app" -> "Dolphin").
QString bundleFileStem(const QString& path) {
    QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    // Only an exact lowercase ".app" ending is removed.
    if (name.endsWith(QLatin1String(".app"))) name.chop(4);
    return name;
}

} // namespace

void FakeWorkspace::answer(const QString& appPath, const OpenConfiguration& configuration, OpenCompletion completion) {
    RunningApp app;
    // With failOpens the completion still runs, with a null app, and started is left unchanged.
    if (!failOpens) {
        std::optional<QString> identifier;
        // When several identifiers list the path, the last key in the map's sorted order wins.
        for (auto it = registry.constBegin(); it != registry.constEnd(); ++it)
            if (it->contains(appPath)) identifier = it.key();
        if (!identifier) identifier = configuration.identifier; // a program started under an identifier
        const QString name = configuration.name.isEmpty() ? bundleFileStem(appPath) : configuration.name;
        app = std::make_shared<RunningApplication>(nextProcessIdentifier++, identifier, appPath, name);
        started.append(app);
    }
    auto run = [completion = std::move(completion), app]() {
        // A null completion is skipped.
        if (completion) completion(app);
    };
    if (holdCompletions)
        pending_.append(std::move(run));
    else
        postTo(&RunningApplications::shared(), std::move(run));
}

void FakeWorkspace::openApplication(const QString& appPath, const OpenConfiguration& configuration,
                                    OpenCompletion completion) {
    opens.append({appPath, std::nullopt, configuration});
    answer(appPath, configuration, std::move(completion));
}

void FakeWorkspace::openDocument(const QString& documentPath, const QString& appPath,
                                 const OpenConfiguration& configuration, OpenCompletion completion) {
    opens.append({appPath, documentPath, configuration});
    answer(appPath, configuration, std::move(completion));
}

int FakeWorkspace::finishPending() {
    // pending_ is swapped out before anything runs, so a completion that opens again while
    // holdCompletions is set adds to the new list and waits for the next call. The count covers
    // only the ones run now.
    const auto pending = std::exchange(pending_, {});
    for (const auto& run : pending) run();
    return static_cast<int>(pending.size());
}

} // namespace quelm
