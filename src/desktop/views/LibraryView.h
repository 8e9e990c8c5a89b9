#pragma once

#include "ui/RootStores.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace quelm {

class GamesView;
class LibraryQueries;
class LibrarySidebar;
class PathPresence;

// The Games tab: the library sidebar (290 points) at the left, a 1-point divider, and beside them the
// page of the game AppState names, or else the grid of the library. The two come and go with a
// cross-fade; the grid starts afresh (All, all consoles, no message) each time it comes back.
class LibraryView : public QWidget {
    Q_OBJECT
public:
    explicit LibraryView(const RootStores& stores, QWidget* parent = nullptr);
    ~LibraryView() override;

    LibrarySidebar* sidebar() const { return sidebar_; }
    // The grid while no game page is open; nullptr otherwise.
    GamesView* games() const;
    QWidget* content() const { return content_; }

private:
    void showContent();

    RootStores stores_;
    std::unique_ptr<LibraryQueries> queries_;
    PathPresence* presence_;
    LibrarySidebar* sidebar_;
    QWidget* contentArea_;
    QPointer<QWidget> content_;
};

} // namespace quelm
