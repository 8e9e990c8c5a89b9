#pragma once

// Stand-in: the getting-started checklist card of the Home tab. A named card that takes no room while
// the setting "hideGettingStarted" is set; the checklist itself comes with the help and getting-started
// work.

#include "platform/UserDefaults.h"
#include "ui/views/StandIn.h"

namespace quelm {

class AppState;
class LibraryStore;

class GettingStartedCard : public StandInPanel {
public:
    static constexpr const char* kHideKey = "hideGettingStarted";

    GettingStartedCard(LibraryStore* library, AppState* appState, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("GettingStartedCard"),
                       QStringLiteral("The getting-started checklist: emulators, games, controller, Big Picture."),
                       parent),
          library(library),
          appState(appState) {
        setFixedHeight(96);
        setVisible(!UserDefaults::standard().boolValue(QString::fromLatin1(kHideKey)));
    }
    LibraryStore* library;
    AppState* appState;
};

} // namespace quelm
