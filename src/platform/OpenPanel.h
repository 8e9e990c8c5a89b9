#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelm {

// The panel in which the user picks one file or folder.
class OpenPanel {
public:
    struct Request {
        QString message; // the question above the list
        QString prompt; // the label of the confirming button
        QString startFolder; // the folder shown first
        bool canChooseFiles = true;
        bool canChooseFolders = false;
        bool packagesAsItems = true; // application bundles are chosen as items, not entered
        bool canCreateFolders = false; // the user may make a new folder from the panel
        QStringList allowedExtensions; // lower-case, without the dot; files of any type when empty
    };
    // Gets the chosen path, or nothing when the user cancelled.
    using Completion = std::function<void(std::optional<QString>)>;

    virtual ~OpenPanel();
    // Shows the panel; `completion` runs on the main thread once the user answered.
    virtual void run(const Request& request, Completion completion) = 0;

    // Gets the chosen paths in the panel's order; empty when the user cancelled.
    using ManyCompletion = std::function<void(QStringList)>;
    // Shows the panel for several items at once. A panel that can pick only one item answers with
    // that one.
    virtual void runMany(const Request& request, ManyCompletion completion);

    // The process-wide panel: the one the window root installed; until then every request is answered
    // as cancelled (there is no window to show a panel in).
    static OpenPanel& shared();
    // The window root's panel. The caller keeps ownership and withdraws it before it goes (withdrawing
    // a panel that another window has replaced since changes nothing).
    static void installWindowPanel(OpenPanel* panel);
    static void withdrawWindowPanel(OpenPanel* panel);
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<OpenPanel> replacement;
};

} // namespace quelm
