#include "app/views/RootView.h"

#include "app/HomeUpdateOffer.h"
#include "app/MenuCommands.h"
#include "app/QuelmApp.h"
#include "app/QuelmUpdater.h"
#include "app/UpdaterControls.h"
#include "app/views/TopBar.h"
#include "app/views/WindowBanner.h"
#include "bigpicture/views/BPControllerTest.h"
#include "bigpicture/views/BigPictureView.h"
#include "desktop/views/ConsolesView.h"
#include "desktop/views/CoverCropSheet.h"
#include "desktop/views/EssentialsView.h"
#include "desktop/views/HomeView.h"
#include "desktop/views/LibraryView.h"
#include "desktop/views/PermissionsCard.h"
#include "desktop/views/ProfileView.h"
#include "feedback/views/OnboardingView.h"
#include "feedback/views/ReportProblemSheet.h"
#include "feedback/views/SetupReminderSheet.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/views/ControllerNoticeView.h"
#include "launch/views/LaunchChoiceView.h"
#include "launch/views/LaunchingView.h"
#include "launch/views/LogoSplash.h"
#include "launch/views/NoticeView.h"
#include "launch/views/QuitOverlay.h"
#include "launch/views/ReadyToPlaySheet.h"
#include "launch/views/RemindersSheet.h"
#include "launch/views/XboxBanner.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/AppWindows.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/Memory.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "settings/DonationNudge.h"
#include "settings/views/DonationThanksBanner.h"
#include "settings/views/SettingsSheet.h"
#include "settings/views/SocialView.h"
#include "switchbuild/BuildStore.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"
#include "ui/views/WindowBackdrop.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>
#include <type_traits>

namespace quelm {

// Everything that takes the interface language as its identity.
class RootView::IdentityLayer : public QWidget {
public:
    using QWidget::QWidget;
};

// The desktop interface: the window background with its glow, the top bar and the tab area.
class RootView::DesktopLayer : public QWidget {
public:
    static constexpr double kGlowDuration = 0.6;

    DesktopLayer(const RootStores& stores, QWidget* parent)
        : QWidget(parent),
          backdrop_(*stores.backdrop) {
        setObjectName(QStringLiteral("DesktopLayer"));
        backdrop_.setSurface(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        topBar_ = new TopBar(stores, this);
        column->addWidget(topBar_);
        tabArea_ = new QWidget(this);
        tabArea_->setObjectName(QStringLiteral("tabArea"));
        auto* area = new QVBoxLayout(tabArea_);
        area->setContentsMargins(0, 0, 0, 0);
        column->addWidget(tabArea_, 1);
        backdrop_.setGlow(WindowBackdrop::firstGlow());
        if (AppState* state = stores.appState) {
            if (state->glow().isValid()) backdrop_.setGlow(state->glow());
            connect(state, &AppState::glowChanged, this, [this](const QColor& to) { animateGlow(to); });
        }
        // The pages that paint the background themselves repaint with it.
        connect(&backdrop_, &WindowBackdrop::glowChanged, this, qOverload<>(&QWidget::update));
    }

    QWidget* tabArea() const { return tabArea_; }
    TopBar* topBar() const { return topBar_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        WindowBackdrop::paintSurface(p, QRectF(event->rect()), QSizeF(size()), backdrop_.glow());
    }

private:
    void setGlow(const QColor& color) { backdrop_.setGlow(color); }

    void animateGlow(const QColor& to) {
        const QColor now = backdrop_.glow();
        // The same colour again (the carousel coming back to a page of the same maker) repaints nothing.
        if (to == now && !glowAnimation_) return;
        if (glowAnimation_) glowAnimation_->stop();
        if (!Motion::enabled()) {
            setGlow(to);
            return;
        }
        auto* animation = new QVariantAnimation(this);
        glowAnimation_ = animation;
        animation->setStartValue(now);
        animation->setEndValue(to);
        animation->setDuration(int(kGlowDuration * 1000));
        animation->setEasingCurve(Motion::easeInOut());
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setGlow(v.value<QColor>()); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    WindowBackdrop& backdrop_;
    QWidget* tabArea_;
    TopBar* topBar_ = nullptr;
    QPointer<QVariantAnimation> glowAnimation_;
};

namespace {
// The durations of the value-keyed animations.
constexpr double kBigPictureFade = 0.3;
constexpr double kPendingLaunchFade = 0.2;
constexpr double kNoticeFade = 0.2;
constexpr double kLaunchingFade = 0.3;
constexpr double kSplashFade = 0.4;
constexpr double kQuitFade = 0.3;
constexpr double kControllerTestFade = 0.2;
constexpr double kOnboardingFade = 0.35;
constexpr double kBannerFade = 0.3;
// Where the banners lie: below the top bar (Big Picture's is lower), one under the other.
constexpr int kBannerTop = 70;
constexpr int kBannerTopBigPicture = 110;
constexpr int kBannerGap = 12;
// How long after an overlay's fade its memory is given back (the widget is deleted after the fade).
constexpr double kMemorySettle = 0.3;

std::optional<QString> keyIf(bool on, const QString& key = QStringLiteral("on")) {
    return on ? std::optional<QString>(key) : std::nullopt;
}

// What Big Picture asks of the program: the quit path and the updater's offer.
BigPictureHooks bigPictureHooks(QuelmUpdater* updater, AppQuit* quit) {
    QPointer<QuelmUpdater> weak(updater);
    BigPictureHooks hooks;
    hooks.quitApp = [quit = QPointer<AppQuit>(quit)] {
        if (quit) quit->quit();
    };
    hooks.offeredVersion = [weak]() -> std::optional<QString> {
        if (!weak || !weak->release()) return std::nullopt;
        return weak->release()->version;
    };
    hooks.dismissedVersion = [weak] { return weak ? weak->bigPictureShown : std::nullopt; };
    hooks.setDismissedVersion = [weak](std::optional<QString> version) {
        if (weak) weak->bigPictureShown = std::move(version);
    };
    // The release on offer, or while the phase is failed the one that failed, with the phase.
    hooks.updateOffer = [weak]() -> std::optional<BPUpdateOffer> {
        if (!weak) return std::nullopt;
        using Kind = QuelmUpdater::Phase::Kind;
        const QuelmUpdater::Phase& phase = weak->phase();
        const std::optional<QuelmUpdater::Release>& release =
            weak->release() ? weak->release() : (phase.kind == Kind::failed ? weak->failedRelease() : std::nullopt);
        if (!release) return std::nullopt;
        BPUpdateOffer offer;
        offer.version = release->version;
        offer.notes = release->notes;
        offer.phase = BPUpdateOffer::Phase(int(phase.kind));
        offer.fraction = phase.fraction;
        offer.message = phase.message.isEmpty() ? QString() : updateFailureText(phase.message);
        offer.installedVersion = appShortVersion();
        offer.installBlocked = weak->installBlocked();
        return offer;
    };
    hooks.installUpdate = [weak] {
        if (weak) weak->installNow();
    };
    hooks.skipUpdate = [weak] {
        if (weak) weak->skipVersion();
    };
    return hooks;
}
} // namespace

RootView::RootView(QWidget* parent)
    : QWidget(parent),
      backdrop_(new WindowBackdrop(this)),
      sequence_(new StartupSequence(this)) {
    setObjectName(QStringLiteral("RootView"));
    setMinimumSize(1000, 700);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::nearBlack());
    pal.setColor(QPalette::WindowText, Palette::nearWhite()); // the default foreground of the content
    pal.setColor(QPalette::Text, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);
    setAutoFillBackground(true);
    // It takes the keys when nothing inside does, but is no stop of Tab's: it has nothing to read.
    setFocusPolicy(Qt::ClickFocus);
}

RootView::~RootView() = default;

void RootView::attach(const RootStores& stores) {
    stores_ = stores;
    stores_.backdrop = backdrop_;
    sequence_->attach(stores_);
    reactions_ = new WindowReactions(stores_, sequence_, this);

    connect(sequence_, &StartupSequence::showSplashChanged, this, &RootView::refreshOverlays);
    connect(sequence_, &StartupSequence::showXboxBannerChanged, this, &RootView::refreshOverlays);
    connect(sequence_, &StartupSequence::showSetupReminderChanged, this, &RootView::refreshSheets);
    if (AppState* state = stores_.appState) {
        connect(state, &AppState::bigPictureChanged, this, [this] {
            refreshMain();
            refreshOverlays();
        });
        connect(state, &AppState::tabChanged, this, &RootView::refreshTabArea);
        connect(state, &AppState::detailGameChanged, this, &RootView::refreshTabArea);
        // A new screen (a tab, a game's or a console's page) gives the keys to its first control,
        // unless they are on the top bar that asked for it.
        connect(state, &AppState::tabChanged, this, [this] { settleFocusSoon(true); });
        connect(state, &AppState::detailGameChanged, this, [this, state] {
            if (state->detailGame()) pageOpened_ = true;
            settleFocusSoon(true);
        });
        connect(state, &AppState::selectedConsoleChanged, this, [this, state] {
            if (state->selectedConsole()) pageOpened_ = true;
            settleFocusSoon(true);
        });
        connect(state, &AppState::quittingChanged, this, &RootView::refreshOverlays);
        connect(state, &AppState::controllerTestChanged, this, &RootView::refreshOverlays);
        connect(state, &AppState::onboardingChanged, this, &RootView::refreshOverlays);
        connect(state, &AppState::settingsChanged, this, &RootView::refreshSheets);
        connect(state, &AppState::reportChanged, this, &RootView::refreshSheets);
        connect(state, &AppState::languageChanged, this, [this] {
            // Big Picture comes back on the same section and rows in the new language.
            QPointer<BigPictureView> before = qobject_cast<BigPictureView*>(main_.data());
            buildContent();
            if (auto* after = qobject_cast<BigPictureView*>(main_.data()); after && before) after->carryOver(*before);
            contentAppeared();
        });
    }
    if (LibraryStore* library = stores_.library) {
        connect(&library->launches(), &LibraryLaunch::controllerNoticeChanged, this, &RootView::refreshOverlays);
        connect(&library->launches(), &LibraryLaunch::pendingLaunchChanged, this, &RootView::refreshOverlays);
        connect(&library->launches(), &LibraryLaunch::launchingChanged, this, &RootView::refreshOverlays);
        connect(library, &LibraryStore::gamesChanged, this, &RootView::refreshOverlays);
        connect(library, &LibraryStore::justAddedChanged, this, &RootView::refreshSheets);
        connect(&library->launches(), &LibraryLaunch::setupIssueChanged, this, &RootView::refreshAlerts);
        connect(&library->launches(), &LibraryLaunch::missingFileChanged, this, &RootView::refreshAlerts);
        connect(library, &LibraryStore::lastErrorChanged, this, &RootView::refreshAlerts);
        connect(library, &LibraryStore::saveFailureChanged, this, &RootView::refreshBanners);
        connect(library, &LibraryStore::loadingChanged, this, &RootView::refreshBanners);
    }
    if (ArtworkStore* artwork = stores_.artwork)
        connect(artwork, &ArtworkStore::cropRequestChanged, this, &RootView::refreshSheets);
    if (DonationNudge* nudge = stores_.nudge)
        connect(nudge, &DonationNudge::thanksChanged, this, &RootView::refreshOverlays);
    if (QuelmUpdater* updater = stores_.updater) {
        connect(updater, &QuelmUpdater::releaseChanged, this, [this, updater] {
            if (auto* bigPicture = qobject_cast<BigPictureView*>(main_.data()))
                bigPicture->model().releaseChanged(updater->release() ? std::optional(updater->release()->version)
                                                                      : std::nullopt);
        });
        // The update overlay follows the phase (the download's progress, a failure).
        connect(updater, &QuelmUpdater::phaseChanged, this, [this] {
            if (auto* bigPicture = qobject_cast<BigPictureView*>(main_.data())) bigPicture->model().notify();
        });
    }

    buildContent();
    refreshAlerts();
    if (isVisible()) contentAppeared();
    // Whenever the keys land on something a reader cannot name (a container, after a dialog of the
    // system or a game went), they go on to a named control of the screen.
    // Tab is left where it goes (every stop it makes has a name of its own).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && !tabbing_ && window()->isAncestorOf(now) && !holdsNamedFocus(now)) settleFocusSoon(false);
    });
    qApp->installEventFilter(this);
    installMenuKeys(qApp);
}

bool RootView::eventFilter(QObject* watched, QEvent* event) {
    // A dialog of the window's (an alert, the folder dialog) that had the keys and closes gives them back
    // to the window: it is made active again (a window manager may leave no window active) and the keys
    // go on to a named control, so that a reader follows them again.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->isActiveWindow() && dialog->parentWidget() &&
            dialog->parentWidget()->window() == window())
            postTo(this, [this] { regainKeysAfterDialog(); });
    }
    if (event->type() == QEvent::KeyPress && !tabbing_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            tabbing_ = true;
            postTo(this, [this] { tabbing_ = false; });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RootView::regainKeysAfterDialog() {
    QWidget* win = window();
    if (!win->isVisible() || win->isMinimized() || QApplication::activeModalWidget()) return;
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible()) return;
    if (!win->isActiveWindow()) {
        win->raise();
        win->activateWindow();
    }
    settleFocusSoon(false);
}

void RootView::settleFocusSoon(bool screenChanged) {
    settleScreenChanged_ = settleScreenChanged_ || screenChanged;
    if (settlePending_) return;
    settlePending_ = true;
    postTo(this, [this] {
        settlePending_ = false;
        const bool changed = settleScreenChanged_;
        settleScreenChanged_ = false;
        settleFocus(changed);
        pageOpened_ = false;
    });
}

void RootView::markLeaving(QWidget* layer) {
    layer->setProperty(kLeavingProperty, true);
    setAccessibleCovering(layer, false);
    setHoldsKeys(layer, false);
}

bool RootView::isLeaving(const QWidget* widget) const {
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (w->property(kLeavingProperty).toBool()) return true;
    return false;
}

void RootView::settleFocus(bool screenChanged) {
    auto* desktop = dynamic_cast<DesktopLayer*>(main_.data());
    if (!desktop || !isVisible()) return;
    QWidget* focus = window()->focusWidget();
    // Keys on a screen on its way out are on nothing.
    if (isLeaving(focus)) focus = nullptr;
    // An open sheet or an overlay that holds the keys: its own first named control, else itself (named
    // as the dialog it is).
    if (QWidget* holder = keyHolder()) {
        if (focus && (focus == holder || holder->isAncestorOf(focus)) && (focus == holder || holdsNamedFocus(focus)))
            return;
        if (!focusScreen(holder)) holder->setFocus(Qt::OtherFocusReason);
        return;
    }
    TopBar* bar = desktop->topBar();
    // A tab asked for from the bar keeps the keys there; a game's or a console's page takes them.
    if (holdsNamedFocus(focus) && (!screenChanged || (bar && bar->isAncestorOf(focus) && !pageOpened_))) return;
    // The page shown: a game's or a console's page over its tab, else the tab's screen.
    QWidget* screen = tabScreen_;
    if (screen)
        for (QWidget* w : screen->findChildren<QWidget*>(QStringLiteral("GameDetailView")))
            if (w->isVisible()) screen = w;
    if (screen)
        for (QWidget* w : screen->findChildren<QWidget*>(QStringLiteral("ConsoleDetail")))
            if (w->isVisible()) screen = w->parentWidget(); // the console's page, its way back first
    QWidget* currentTab = nullptr;
    if (bar && stores_.appState)
        for (QAbstractButton* tab : bar->tabButtons())
            if (tab->objectName() == QStringLiteral("tab.") + rawValue(stores_.appState->tab())) currentTab = tab;
    focusScreen(screen, currentTab);
}

QWidget* RootView::keyHolder() const {
    QWidget* holder = nullptr;
    for (SheetPanel* panel : findChildren<SheetPanel*>())
        if (panel->isVisible() && !isAccessiblyCovered(panel)) holder = panel;
    if (holder) return holder;
    const QStringList names = overlayNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const Overlay& o = overlays_[*it];
        QWidget* w = o.widget;
        if (w && w->isVisible() && ((o.covering && w->focusPolicy() != Qt::NoFocus) || holdsKeys(w))) return w;
    }
    return nullptr;
}

bool RootView::focusNextPrevChild(bool next) {
    if (QWidget* holder = keyHolder()) {
        moveFocusWithin(holder, next);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void RootView::buildContent() {
    ++builds_;
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        // The inside sheets go with the old content and are built again below.
        if (it.value() && it.value()->parentWidget() == identity_) {
            it.value()->discard();
            it = sheets_.erase(it);
        } else {
            ++it;
        }
    }
    if (identity_) {
        identity_->hide();
        identity_->deleteLater();
    }
    overlays_.clear();
    main_ = nullptr;
    tabScreen_ = nullptr;
    tabScreenName_.clear();
    identity_ = new IdentityLayer(this);
    identity_->setObjectName(QStringLiteral("content"));
    identity_->setGeometry(rect());
    identity_->show();
    refreshMain();
    refreshOverlays();
    refreshSheets();
    restack();
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appearedOnce_ && identity_) {
        appearedOnce_ = true;
        contentAppeared();
    }
}

void RootView::contentAppeared() {
    appearedOnce_ = true;
    sequence_->windowAppeared();
}

QWidget* RootView::mainView() const { return main_; }
QWidget* RootView::contentLayer() const { return identity_; }

void RootView::refreshMain() {
    if (!identity_) return;
    const bool bigPicture = stores_.appState && stores_.appState->bigPicture();
    const QString want = bigPicture ? QStringLiteral("BigPictureView") : QStringLiteral("DesktopLayer");
    if (main_ && main_->objectName() == want) return;
    const bool replacing = main_ != nullptr;
    if (main_ && !bigPicture) {
        // Big Picture asked the library for its sorted lists (a copy of every game in title order at
        // the least): once its screen is gone, the library lets them go and the memory goes back.
        QPointer<LibraryStore> library = stores_.library;
        connect(main_, &QObject::destroyed, [library] {
            if (library) library->releaseLists();
            returnFreeMemorySoon(kMemorySettle);
        });
    }
    // The old screen fades out once the new one stands and, leaving Big Picture, has the keys: a
    // reader's last word is never of a screen on its way out.
    QPointer<QWidget> old = main_;
    if (old) markLeaving(old);
    tabScreen_ = nullptr;
    tabScreenName_.clear();
    QWidget* made = nullptr;
    if (bigPicture) {
        auto* view = new BigPictureView(stores_, identity_);
        view->setHooks(bigPictureHooks(stores_.updater, stores_.quit));
        made = view;
    } else {
        made = new DesktopLayer(stores_, identity_);
    }
    made->setGeometry(identity_->rect());
    made->show();
    main_ = made;
    if (replacing) Motion::fadeIn(made, kBigPictureFade);
    if (!bigPicture) {
        refreshTabArea();
        if (replacing) {
            settleFocus(true);
            settleFocusSoon(true);
        }
    } else {
        made->setFocus();
    }
    if (old) Motion::fadeOutAndDelete(old, kBigPictureFade);
    restack();
}

namespace {

// The screen each tab shows: its object name and how it is made.
struct TabScreen {
    AppTab tab;
    const char* name;
    QWidget* (*make)(const RootStores& stores, QWidget* parent);
};

template <typename Screen>
QWidget* makeScreen(const RootStores& stores, QWidget* parent) {
    if constexpr (std::is_constructible_v<Screen, const RootStores&, QWidget*>)
        return new Screen(stores, parent);
    else
        return new Screen(parent);
}

// The Home tab drives the app object's updater through an offer it owns.
QWidget* makeHome(const RootStores& stores, QWidget* parent) {
    auto* offer = new HomeUpdateOffer(stores.updater);
    auto* home = new HomeView(stores, offer, parent);
    offer->setParent(home);
    return home;
}

constexpr TabScreen kTabScreens[] = {
    {AppTab::home, "HomeView", &makeHome},
    {AppTab::games, "LibraryView", &makeScreen<LibraryView>},
    {AppTab::consoles, "ConsolesView", &makeScreen<ConsolesView>},
    {AppTab::essentials, "EssentialsView", &makeScreen<EssentialsView>},
    {AppTab::profile, "ProfileView", &makeScreen<ProfileView>},
    {AppTab::social, "SocialView", &makeScreen<SocialView>},
};

const TabScreen& tabScreenFor(AppTab tab) {
    for (const TabScreen& screen : kTabScreens)
        if (screen.tab == tab) return screen;
    return kTabScreens[1];
}

} // namespace

void RootView::refreshTabArea() {
    auto* desktop = dynamic_cast<DesktopLayer*>(main_.data());
    if (!desktop || !stores_.appState) return;
    const AppState& state = *stores_.appState;
    // A game's page opens over the library, whatever the tab.
    const TabScreen& screen = tabScreenFor(state.detailGame() ? AppTab::games : state.tab());
    const QString name = QString::fromLatin1(screen.name);
    if (tabScreen_ && tabScreenName_ == name) return;
    if (tabScreen_) tabScreen_->deleteLater();
    QWidget* area = desktop->tabArea();
    QWidget* made = screen.make(stores_, area);
    area->layout()->addWidget(made);
    tabScreen_ = made;
    tabScreenName_ = name;
}

void RootView::placeOverlay(QWidget* widget) const {
    if (!identity_ || !widget) return;
    const QString name = widget->objectName();
    const QRect r = identity_->rect();
    if (auto* thanks = qobject_cast<DonationThanksBanner*>(widget)) {
        widget->setGeometry(thanks->placement(r.size()));
    } else if (auto* banner = qobject_cast<XboxBanner*>(widget)) {
        banner->place(r);
    } else if (auto* banner = qobject_cast<WindowBanner*>(widget)) {
        const bool bigPicture = main_ && main_->objectName() == QLatin1String("BigPictureView");
        int top = bigPicture ? kBannerTopBigPicture : kBannerTop;
        // One under the other, in this order, when several show.
        for (const char* each : {"LibraryUnreadableBanner", "LibrarySaveBanner", "ResumedGamesBanner"}) {
            if (name == QLatin1String(each)) break;
            if (const auto* above = qobject_cast<const WindowBanner*>(overlay(QLatin1String(each))))
                top += above->placement(r.size(), top).height() + kBannerGap;
        }
        widget->setGeometry(banner->placement(r.size(), top));
    } else {
        widget->setGeometry(r);
    }
}

namespace {
// The thanks banner enters sliding down from the window's top edge (ease-out) and leaves the same way
// (ease-in), while it fades.
bool slidesFromTop(const QWidget* widget) { return qobject_cast<const DonationThanksBanner*>(widget); }

void slideFromTop(QWidget* widget, bool in) {
    if (!Motion::enabled()) return;
    const QPoint placed = widget->pos();
    const QPoint above(placed.x(), -widget->height());
    const double seconds = in ? DonationNudge::kBannerShowSeconds : DonationNudge::kBannerHideSeconds;
    QPointer<QWidget> guarded = widget;
    if (in) widget->move(above);
    Motion::animate(widget, seconds, in ? Motion::easeOut() : Motion::easeIn(), [guarded, placed, above, in](double t) {
        if (!guarded) return;
        const double k = in ? t : 1 - t;
        guarded->move(above.x(), int(std::lround(above.y() + (placed.y() - above.y()) * k)));
    });
}
} // namespace

void RootView::setOverlay(const QString& name, int z, const std::optional<QString>& key,
                          const std::function<QWidget*()>& make, double fadeSeconds, bool covering) {
    auto it = overlays_.find(name);
    const bool shown = it != overlays_.end() && it->widget;
    if (shown && key && it->key == *key) return;
    // Once the fades are over, the overlay that went (its pictures) and the images the fades were drawn
    // through are given back to the system instead of staying with the allocator: when the fade's
    // effect or the faded widget is gone (a busy machine draws a fade's frames later than its time),
    // and at the fade's time in any case.
    const auto returnMemoryWhenGone = [](QObject* gone) {
        if (gone) QObject::connect(gone, &QObject::destroyed, [] { returnFreeMemorySoon(kMemorySettle); });
    };
    if (shown) {
        // On its way out it holds nothing: what it covered shows again, and keys inside it move on at once
        // to what is in front now (a reader's last word is never of a control about to go).
        QWidget* focus = QApplication::focusWidget();
        const bool hadKeys = focus && (focus == it->widget || it->widget->isAncestorOf(focus));
        markLeaving(it->widget);
        if (hadKeys) postTo(this, [this] { settleFocus(false); });
        if (slidesFromTop(it->widget)) slideFromTop(it->widget, false);
        returnMemoryWhenGone(it->widget);
        if (fadeSeconds > 0)
            Motion::fadeOutAndDelete(it->widget, fadeSeconds);
        else
            it->widget->deleteLater(), it->widget->hide();
        overlays_.erase(it);
    }
    if (shown || key) returnFreeMemorySoon(fadeSeconds + kMemorySettle);
    if (!key) return;
    QWidget* widget = make();
    widget->setParent(identity_);
    widget->setObjectName(name);
    // What a covering overlay hides stops showing to assistive tools too.
    if (covering) setAccessibleCovering(widget);
    placeOverlay(widget);
    widget->show();
    if (fadeSeconds > 0) {
        Motion::fadeIn(widget, fadeSeconds);
        returnMemoryWhenGone(widget->graphicsEffect());
    }
    if (slidesFromTop(widget)) slideFromTop(widget, true);
    overlays_.insert(name, Overlay{widget, z, covering, *key});
    restack();
}

void RootView::refreshOverlays() {
    if (!identity_) return;
    const AppState* state = stores_.appState;
    const LibraryStore* library = stores_.library;
    const bool bigPicture = state && state->bigPicture();

    std::optional<QString> noticeKey;
    if (library && library->launches().controllerNotice())
        noticeKey = library->launches().controllerNotice()->game.id.toString();
    setOverlay(
        QStringLiteral("ControllerNoticeView"), 9, noticeKey,
        [this, library] {
            return new ControllerNoticeView(*library->launches().controllerNotice(), stores_.library, stores_.artwork,
                                            stores_.controller);
        },
        kNoticeFade);

    std::optional<QString> pendingKey;
    if (library && library->launches().pendingLaunch()) pendingKey = library->launches().pendingLaunch()->id.toString();
    setOverlay(
        QStringLiteral("LaunchChoiceView"), 10, pendingKey,
        [this, library] {
            return new LaunchChoiceView(*library->launches().pendingLaunch(), stores_.library, stores_.artwork,
                                        stores_.controller);
        },
        kPendingLaunchFade);

    std::optional<QString> launchingKey;
    std::optional<GameEntry> launchingGame;
    if (library && library->launches().launching()) {
        launchingGame = library->game(library->launches().launching()->gameID);
        // The view follows the launch state itself; a new game makes a new one.
        if (launchingGame) launchingKey = library->launches().launching()->gameID.toString();
    }
    setOverlay(
        QStringLiteral("LaunchingView"), 11, launchingKey,
        [this, launchingGame] {
            return new LaunchingView(*launchingGame, stores_.library, stores_.artwork, stores_.controller,
                                     stores_.guide);
        },
        kLaunchingFade);

    DonationNudge* nudge = stores_.nudge;
    const std::optional<DonationNudge::Thanks> thanks = nudge ? nudge->thanks() : std::nullopt;
    setOverlay(
        QStringLiteral("DonationThanksBanner"), 18,
        (!bigPicture && thanks)
            ? std::optional<QString>(thanks->title + QLatin1Char('|') + QString::number(thanks->seconds))
            : std::nullopt,
        [nudge, &thanks] { return new DonationThanksBanner(*thanks, *nudge); }, DonationNudge::kBannerShowSeconds,
        false);

    StartupSequence* sequence = sequence_;
    refreshBanners();

    setOverlay(
        QStringLiteral("XboxBanner"), 19, keyIf(sequence_->showXboxBanner()),
        [this, sequence] { return new XboxBanner(stores_.controller, [sequence] { sequence->closeXboxBanner(); }); }, 0,
        false);

    {
        // The splash has no transition of its own in; its removal fades with the window's 0.4 s.
        auto it = overlays_.find(QStringLiteral("LogoSplash"));
        const bool shown = it != overlays_.end() && it->widget;
        if (sequence_->showSplash() && !shown) {
            setOverlay(
                QStringLiteral("LogoSplash"), 20, QStringLiteral("on"),
                [this, sequence] { return new LogoSplash(stores_.controller, [sequence] { sequence->splashDone(); }); },
                0);
            if (QWidget* splash = overlay(QStringLiteral("LogoSplash"))) splash->setFocus();
        } else if (!sequence_->showSplash() && shown) {
            QObject::connect(it->widget, &QObject::destroyed, [] { returnFreeMemorySoon(kMemorySettle); });
            Motion::fadeOutAndDelete(it->widget, kSplashFade);
            overlays_.erase(it);
            returnFreeMemorySoon(kSplashFade + kMemorySettle);
        }
    }

    setOverlay(
        QStringLiteral("OnboardingView"), 25, keyIf(state && state->onboarding() && !bigPicture),
        [this, sequence] {
            return new OnboardingView([sequence] { sequence->tourFinished(); }, stores_.appState, stores_.controller);
        },
        kOnboardingFade);

    const bool testShown = overlay(QStringLiteral("BPControllerTest")) != nullptr;
    setOverlay(
        QStringLiteral("BPControllerTest"), 30, keyIf(state && state->controllerTest() && !bigPicture),
        [this] { return new BPControllerTest([this] { leaveControllerTest(); }, nullptr, stores_.controller); },
        kControllerTestFade);
    if (!testShown && overlay(QStringLiteral("BPControllerTest"))) controllerTestAppeared();

    setOverlay(
        QStringLiteral("QuitOverlay"), 40, keyIf(state && state->quitting()), [] { return new QuitOverlay(); },
        kQuitFade);
    returnFocus();
}

void RootView::refreshBanners() {
    if (!identity_) return;
    LibraryStore* library = stores_.library;
    // The library file found at start could not be read: it was kept under another name, and the library
    // started empty. Told until closed, with where the file is and how to get the games back.
    const std::optional<QString> keptAs =
        library && !library->loading() && library->loadResult().status == LibraryFile::LoadStatus::movedAside
            ? library->loadResult().movedAsideTo
            : std::nullopt;
    QPointer<RootView> self(this);
    setOverlay(
        QStringLiteral("LibraryUnreadableBanner"), 15, keyIf(keptAs && !unreadableLibraryClosed_),
        [self, kept = keptAs.value_or(QString())] {
            return new WindowBanner(QStringLiteral("exclamationmark.triangle.fill"), Palette::amber(),
                                    {{localized(QStringLiteral("Show in Finder")), QStringLiteral("showUnreadable"),
                                      [kept] { FileReveal::shared().reveal(kept); }},
                                     {localized(QStringLiteral("Close")), QStringLiteral("closeUnreadable"), [self] {
                                          if (!self) return;
                                          self->unreadableLibraryClosed_ = true;
                                          self->refreshBanners();
                                      }}});
        },
        kBannerFade, false);
    if (auto* banner = qobject_cast<WindowBanner*>(overlay(QStringLiteral("LibraryUnreadableBanner")))) {
        banner->setTexts(localized(QStringLiteral("Your library couldn't be read")),
                         format(localized(QStringLiteral(
                                    "Quelm kept it as “%@” in the same folder and started with an empty library. To "
                                    "get your games and their play time back, quit Quelm, repair that file or take a "
                                    "backup of your library, and put it in place of “library.json”. What was wrong: "
                                    "%@.")),
                                QFileInfo(*keptAs).fileName(), library->loadResult().problem));
        placeOverlay(banner);
    }

    const bool saveFailed = library && library->saveFailure();
    QPointer<LibraryStore> guardedLibrary = library;
    setOverlay(
        QStringLiteral("LibrarySaveBanner"), 17, keyIf(saveFailed),
        [guardedLibrary] {
            return new WindowBanner(
                QStringLiteral("exclamationmark.triangle.fill"), Palette::amber(),
                {{localized(QStringLiteral("Try again")), QStringLiteral("retrySave"), [guardedLibrary] {
                      if (guardedLibrary) guardedLibrary->retrySave();
                  }}});
        },
        kBannerFade, false);
    if (auto* banner = qobject_cast<WindowBanner*>(overlay(QStringLiteral("LibrarySaveBanner")))) {
        // The reason may change while the banner shows (the disk is full, then gone).
        banner->setTexts(localized(QStringLiteral("Your library couldn't be saved")),
                         format(localized(QStringLiteral("%@ Your changes are kept, and Quelm keeps trying to save "
                                                         "them.")),
                                library->saveFailureReason()));
        placeOverlay(banner);
    }

    setOverlay(
        QStringLiteral("ResumedGamesBanner"), 16, keyIf(resumedAtStart_ > 0),
        [self] {
            return new WindowBanner(QStringLiteral("play.fill"), Palette::blue(),
                                    {{localized(QStringLiteral("Close")), QStringLiteral("closeResumed"), [self] {
                                          if (self) self->showResumedAtStart(0);
                                      }}});
        },
        kBannerFade, false);
    if (auto* banner = qobject_cast<WindowBanner*>(overlay(QStringLiteral("ResumedGamesBanner")))) {
        banner->setTexts(
            resumedAtStart_ == 1
                ? localized(QStringLiteral("Quelm last ended while a game was paused. That game runs again now."))
                : format(localizedCount(
                             QStringLiteral("Quelm last ended while %ld games were paused. They run again now."),
                             resumedAtStart_),
                         resumedAtStart_),
            QString());
        placeOverlay(banner);
    }
}

void RootView::showResumedAtStart(int count) {
    resumedAtStart_ = std::max(0, count);
    if (resumedAtStart_ > 0) {
        QPointer<RootView> self(this);
        Scheduler::shared().after(kResumedBannerSeconds, [self, count] {
            if (self && self->resumedAtStart_ == count) self->showResumedAtStart(0);
        });
    }
    refreshBanners();
    restack();
}

void RootView::returnFocus() {
    if (main_ && main_->objectName() == QLatin1String("DesktopLayer")) settleFocusSoon(false);
    if (!main_ || main_->objectName() != QLatin1String("BigPictureView")) return;
    // The window's focus widget is where the keys go once the window is active again (it is not while a
    // game is in front): it must be one that is still there.
    QWidget* focus = window()->focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (w == main_) {
            if (focus != main_) break; // a filler inside Big Picture: the view itself handles the keys
            return;
        }
        for (const auto& o : overlays_)
            if (o.widget == w) return; // an overlay that is still up keeps the keys
        for (const auto& panel : sheets_)
            if (panel == w) return;
        if (w == this) break;
    }
    // What held the keys has gone (or is on its way out): the topmost overlay that takes keys, else Big
    // Picture's pad and keyboard handler.
    const QStringList names = overlayNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        QWidget* w = overlays_[*it].widget;
        if (w && w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    main_->setFocus(Qt::OtherFocusReason);
}

void RootView::controllerTestAppeared() {
    if (stores_.controller) stores_.controller->overlayHandler = [](PadEvent) {};
}

void RootView::leaveControllerTest() {
    if (stores_.controller) stores_.controller->overlayHandler = nullptr;
    if (stores_.appState) stores_.appState->setControllerTest(false);
}

void RootView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && overlay(QStringLiteral("BPControllerTest"))) {
        leaveControllerTest();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* RootView::overlay(const QString& name) const {
    const auto it = overlays_.find(name);
    return it == overlays_.end() ? nullptr : it->widget.data();
}

QStringList RootView::overlayNames() const {
    QList<std::pair<int, QString>> order;
    for (auto it = overlays_.cbegin(); it != overlays_.cend(); ++it) {
        if (it->widget) order.append({it->z, it.key()});
    }
    std::sort(order.begin(), order.end());
    QStringList names;
    for (const auto& [z, name] : order) names << name;
    return names;
}

SheetPanel* RootView::sheet(const QString& name) const {
    const auto it = sheets_.find(name);
    return it == sheets_.end() ? nullptr : it->data();
}

void RootView::setSheet(const QString& name, bool inside, const std::optional<QString>& key,
                        const std::function<QWidget*()>& make, std::function<void()> onClosed) {
    auto it = sheets_.find(name);
    const bool shown = it != sheets_.end() && *it;
    if (shown && key && (*it)->property("sheetKey").toString() == *key) return;
    if (shown) {
        (*it)->discard();
        sheets_.erase(it);
    } else if (it != sheets_.end()) {
        sheets_.erase(it);
    }
    if (key) {
        auto* panel = new SheetPanel(make(), std::move(onClosed), inside ? static_cast<QWidget*>(identity_) : this);
        panel->setObjectName(name);
        panel->setProperty("sheetKey", *key);
        sheets_.insert(name, panel);
        connect(panel, &QObject::destroyed, this, [this] { postTo(this, [this] { markSheetOpen(); }); });
    }
    restack();
    markSheetOpen();
}

namespace {
// The settings sheet over the window's stores, with the pages and actions of the layers above settings.
QWidget* makeSettingsSheet(SettingsSection section, const RootStores& stores) {
    SettingsContext context;
    context.appState = stores.appState;
    context.library = stores.library;
    context.controller = stores.controller;
    context.organizer = stores.organizer;
    auto* updates = new UpdaterControls(stores.updater);
    context.updates = updates;
    context.bundleInfo = mainBundleInfo();
    context.permissionsCard = [] { return new PermissionsCard(); };
    context.remindersPage = [] { return new RemindersSheet(); };
    context.supporters = stores.supporters;
    auto* sheet = new SettingsSheet(section, context);
    updates->setParent(sheet);
    return sheet;
}
} // namespace

void RootView::refreshSheets() {
    if (!identity_ || !reactions_) return;
    StartupSequence* sequence = sequence_;
    setSheet(
        QStringLiteral("SetupReminderSheet"), true, keyIf(sequence_->showSetupReminder()),
        [state = QPointer<AppState>(stores_.appState)] { return new SetupReminderSheet(state); },
        [sequence] { sequence->setShowSetupReminder(false); });

    const std::optional<GameEntry> ready = reactions_->readyToPlayGame();
    QPointer<LibraryStore> library = stores_.library;
    setSheet(
        QStringLiteral("ReadyToPlaySheet"), true, ready ? std::optional<QString>(ready->id.toString()) : std::nullopt,
        [this, ready] { return new ReadyToPlaySheet(*ready, stores_.library, stores_.artwork); },
        [library] {
            if (library) library->setJustAdded(std::nullopt);
        });

    QPointer<ArtworkStore> artwork = stores_.artwork;
    std::optional<CropRequest> crop = artwork ? artwork->cropRequest() : std::nullopt;
    setSheet(
        QStringLiteral("CoverCropSheet"), true, crop ? std::optional<QString>(crop->id.toString()) : std::nullopt,
        [crop, artwork] { return new CoverCropSheet(*crop, artwork); },
        [artwork] {
            if (artwork) artwork->setCropRequest(std::nullopt);
        });

    QPointer<AppState> state = stores_.appState;
    const std::optional<SettingsSection> section = state ? state->settings() : std::nullopt;
    setSheet(
        QStringLiteral("SettingsSheet"), false, section ? std::optional<QString>(rawValue(*section)) : std::nullopt,
        [stores = stores_, section] { return makeSettingsSheet(*section, stores); },
        [state] {
            if (state) state->setSettings(std::nullopt);
        });

    const std::optional<ReportRequest> report = state ? state->report() : std::nullopt;
    setSheet(
        QStringLiteral("ReportProblemSheet"), false,
        report ? std::optional<QString>(report->id.toString()) : std::nullopt,
        [report, stores = stores_] {
            return new ReportProblemSheet(*report, stores.library, stores.appState, stores.screenshots);
        },
        [state] {
            if (state) state->setReport(std::nullopt);
        });
}

void RootView::markSheetOpen() {
    returnFocus();
    bool open = false;
    for (const auto& panel : sheets_) {
        if (panel && panel->isVisible()) open = true;
    }
    if (QWidget* top = window(); top && top->windowHandle())
        top->windowHandle()->setProperty(AppWindows::sheetOpenProperty(), open);
}

void RootView::restack() {
    if (!identity_) return;
    if (main_) main_->lower();
    for (const QString& name : overlayNames()) overlays_[name].widget->raise();
    for (const auto& panel : sheets_) {
        if (panel && panel->parentWidget() == identity_) panel->raise();
    }
    identity_->lower();
    for (const auto& panel : sheets_) {
        if (panel && panel->parentWidget() == this) panel->raise();
    }
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!identity_) return;
    identity_->setGeometry(rect());
    if (main_) main_->setGeometry(identity_->rect());
    for (const auto& o : overlays_) placeOverlay(o.widget);
    for (const auto& panel : sheets_) {
        if (panel) panel->setGeometry(panel->parentWidget()->rect());
    }
}

// ---- Alerts -----------------------------------------------------------------------------------------

void RootView::refreshAlerts() {
    if (!reactions_) return;
    const std::optional<AlertSpec> want = reactions_->currentAlert();
    if ((alertBox_ || overlay(QStringLiteral("NoticeView"))) && alertSpec_) {
        if (want && want->kind == alertSpec_->kind && want->message == alertSpec_->message)
            return; // the same alert is up
        closeAlert();
    }
    if (want) showAlert(*want);
}

void RootView::showAlert(const AlertSpec& shown) {
    if (main_ && main_->objectName() == QLatin1String("BigPictureView")) {
        showNotice(shown);
        return;
    }
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("alert"));
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(shown.kind == AlertSpec::Kind::lastError ? QMessageBox::Warning : QMessageBox::Information);
    box->setText(shown.title);
    box->setInformativeText(shown.message);
    QList<QAbstractButton*> buttons;
    for (const AlertButton& b : shown.buttons) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (b.role == AlertButton::Role::cancel)
            role = QMessageBox::RejectRole;
        else if (b.role == AlertButton::Role::destructive)
            role = QMessageBox::DestructiveRole;
        QPushButton* button = box->addButton(b.label, role);
        buttons.append(button);
        if (b.role == AlertButton::Role::cancel) box->setEscapeButton(button);
    }
    if (!buttons.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    alertBox_ = box;
    alertSpec_ = shown;
    connect(box, &QMessageBox::finished, this, [this, box, buttons] {
        if (alertBox_ != box) return; // closed because its field was cleared elsewhere
        const int index = int(buttons.indexOf(box->clickedButton()));
        const AlertSpec shown = *alertSpec_;
        alertBox_ = nullptr;
        alertSpec_.reset();
        box->deleteLater();
        reactions_->dismiss(shown, index);
        returnFocus();
        // The next alert, when another field is set, after this one has gone.
        postTo(this, [this] { refreshAlerts(); });
    });
    box->open();
}

void RootView::showNotice(const AlertSpec& shown) {
    // Big Picture's own notice, driven by the pad and the keys; the desktop's ways out that Big Picture
    // cannot follow (writing a report) stay on the desktop.
    QList<NoticeView::Answer> answers;
    QList<int> kept;
    for (int i = 0; i < shown.buttons.size(); ++i) {
        const AlertButton& b = shown.buttons[i];
        if (shown.kind == AlertSpec::Kind::lastError && b.role != AlertButton::Role::cancel) continue;
        answers.append({b.label, b.role == AlertButton::Role::cancel});
        kept.append(i);
    }
    alertSpec_ = shown;
    QPointer<RootView> self(this);
    setOverlay(
        QStringLiteral("NoticeView"), 35, shown.title + QLatin1Char('|') + shown.message,
        [this, shown, answers, kept, self] {
            return new NoticeView(shown.title, bigPictureErrorText(shown.message), answers, stores_.controller,
                                  [self, kept](int index) {
                                      if (self) self->noticeAnswered(kept.value(index, -1));
                                  });
        },
        kNoticeFade);
    returnFocus();
}

void RootView::noticeAnswered(int button) {
    if (!alertSpec_) return;
    const AlertSpec shown = *alertSpec_;
    alertSpec_.reset();
    setOverlay(QStringLiteral("NoticeView"), 35, std::nullopt, {}, kNoticeFade);
    reactions_->dismiss(shown, button);
    returnFocus();
    // The next alert, when another field is set, after this one has gone.
    postTo(this, [this] { refreshAlerts(); });
}

void RootView::closeAlert() {
    if (overlay(QStringLiteral("NoticeView")))
        setOverlay(QStringLiteral("NoticeView"), 35, std::nullopt, {}, kNoticeFade);
    QPointer<QMessageBox> box = alertBox_;
    alertBox_ = nullptr;
    alertSpec_.reset();
    if (box) {
        box->hide();
        box->deleteLater();
    }
}

} // namespace quelm
