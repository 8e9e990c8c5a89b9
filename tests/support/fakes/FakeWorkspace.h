#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// For tests: records every open and answers from a registry set by hand. Each open "starts" an
// application with a made-up process id (or fails, with `failOpens`); its completion runs at the next
// turn of the event loop, or, with `holdCompletions`, only when `finishPending` is called.
class FakeWorkspace final : public Workspace {
public:
    struct Open {
        QString appPath;
        std::optional<QString> documentPath; // set for openDocument
        OpenConfiguration configuration;
    };

    QList<Open> opens;
    QMap<QString, QStringList> registry; // bundle identifier -> bundle paths
    // When set, opens fail (the completion gets nothing).
    bool failOpens = false;
    // When true, completions wait for `finishPending`.
    bool holdCompletions = false;
    qint64 nextProcessIdentifier = 4000;
    QList<RunningApp> started; // every application the fake "started", in order

    void openApplication(const QString& appPath, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openDocument(const QString& documentPath, const QString& appPath, const OpenConfiguration& configuration,
                      OpenCompletion completion) override;
    QStringList applicationPaths(const QString& bundleIdentifier) override { return registry.value(bundleIdentifier); }
    bool canOpen(const QString&) override { return !failOpens; }
    using Workspace::openApplication;

    // Runs the held completions in order; returns how many ran.
    int finishPending();

private:
    void answer(const QString& appPath, const OpenConfiguration& configuration, OpenCompletion completion);
    QList<std::function<void()>> pending_;
};

} // namespace quelm
