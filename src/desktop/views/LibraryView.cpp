/*
 * Lays out the Games tab: a fixed-width sidebar, a one-point divider, and a content area that
 * holds either one game's page or the library grid. Which one is shown follows AppState's detail
 * game. showContent runs once at construction and again on every detailGameChanged. When a page is
 * already open and another game is chosen, that page is reused. When no game is chosen and the
 * grid already shows, nothing changes. In every other case the old widget is dropped and a new one
 * fades in.
 */
#include "desktop/views/LibraryView.h"

#include "desktop/LibraryFilters.h"
#include "desktop/PathPresence.h"
#include "desktop/views/GameDetailView.h"
#include "desktop/views/GamesView.h"
#include "desktop/views/LibrarySidebar.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quelm {

namespace {

// A vertical hairline between the sidebar and the content, painted as white at 8% opacity.
class Divider : public QWidget {
public:
    Divider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.08f));
    }
};

constexpr int kSidebarWidth = 290;
constexpr double kFadeSeconds = 0.18;

} // namespace

LibraryView::LibraryView(const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      stores_(stores),
      queries_(std::make_unique<LibraryQueries>(*stores.library)),
      presence_(new PathPresence(*stores.library, this)) {
    setObjectName(QStringLiteral("LibraryView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new LibrarySidebar(stores, *queries_, *presence_, this);
    sidebar_->setFixedWidth(kSidebarWidth);
    row->addWidget(sidebar_);
    row->addWidget(new Divider);
    contentArea_ = new QWidget(this);
    auto* area = new QVBoxLayout(contentArea_);
    area->setContentsMargins(0, 0, 0, 0);
    // Stretch 1: the content area takes all the width left after the sidebar and the divider.
    row->addWidget(contentArea_, 1);
    connect(stores.appState, &AppState::detailGameChanged, this, &LibraryView::showContent);
    showContent();
    setTabOrder(sidebar_->searchField(), sidebar_->list());
}

LibraryView::~LibraryView() = default;

GamesView* LibraryView::games() const { return qobject_cast<GamesView*>(content_.data()); }

// Three outcomes: retarget an open page, keep a grid that is already shown, or replace whatever is
// there.
void LibraryView::showContent() {
    const std::optional<QUuid> detail = stores_.appState->detailGame();
    if (detail) {
        // Another game chosen while a page shows: the same page follows it.
        if (auto* page = qobject_cast<GameDetailView*>(content_.data())) {
            page->setGameID(*detail);
            return;
        }
    } else if (games()) {
        return;
    }
    if (content_) {
        // Hidden at once so it leaves the layout before deleteLater removes it; content_ is a
        // QPointer and becomes null once the old widget is gone.
        content_->hide();
        content_->deleteLater();
    }
    // The grid is built new each time, which is why it comes back with no earlier filter or scroll
    // position.
    QWidget* made = detail ? static_cast<QWidget*>(new GameDetailView(*detail, stores_, contentArea_))
                           : static_cast<QWidget*>(new GamesView(stores_, *queries_, *presence_, contentArea_));
    contentArea_->layout()->addWidget(made);
    content_ = made;
    made->show();
    Motion::fadeIn(made, kFadeSeconds);
}

} // namespace quelm
