#include "guide/views/GuidePages.h"

#include "emulators/views/ControllerGuideCard.h"
#include "emulators/views/GameSettingsView.h"
#include "guide/GuideOverlay.h"
#include "guide/GuideQuit.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/BuildStoreUnlocker.h"
#include "ui/Palette.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace quelm {

namespace {

// A page's scroll area: clear, so the side panel shows through, with its bar only when needed.
QScrollArea* makePageScrollArea(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("guidePageScroll"));
    setUpScrollArea(*scroll);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return scroll;
}

} // namespace

// ---- settings ----

GuideSettingsPage::GuideSettingsPage(GuideOverlay& guide, QWidget* parent)
    : QWidget(parent),
      guide_(guide) {
    setObjectName(QStringLiteral("guideSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    note_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    column->addWidget(note_);
    scroll_ = makePageScrollArea(this);
    column->addWidget(scroll_, 1);
    // Every pad event but B and Menu reaches the view as a new pulse.
    connect(&guide_, &GuideOverlay::settingsPadChanged, this, [this] {
        if (view_) view_->setPad(guide_.settingsPad());
    });
}

GuideSettingsPage::~GuideSettingsPage() {
    if (view_) view_->hide(); // written while the stores are still there
    delete scroll_->takeWidget();
}

void GuideSettingsPage::showGame(const GameEntry& game) {
    clear();
    note_->setText(
        localized(QStringLiteral("Changes apply the next time you launch the game."))); // in today's language
    LibraryStore* library = guide_.library();
    AppState* appState = guide_.appState();
    if (!library || !appState) return;
    QPointer<GuideOverlay> guide(&guide_);
    auto backToMenu = [guide] {
        if (guide) guide->setPage(GuidePage::menu);
    };
    GameSettingsModel::Host host;
    host.inGame = true;
    host.onClose = backToMenu;
    // The menu's status row then shows the game closing, with its counter, until it starts again.
    host.onRestart = [guide] {
        if (!guide) return;
        guide->setPage(GuidePage::menu);
        guide->quitting().restartGame();
    };
    host.dismiss = backToMenu; // after a successful 60 FPS unlock
    host.pad = guide_.settingsPad(); // the pulse already there is not acted on
    BuildStore* store = guide_.buildStore();
    auto* unlocker = store ? new BuildStoreUnlocker(*store) : nullptr;
    auto* view = new GameSettingsView(game, std::move(host), *library, *appState, guide_.artwork(), unlocker);
    if (unlocker) unlocker->setParent(view);
    // The keys stay with the guide, which hands them to the view as the pad's events.
    view->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : view->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    connect(&view->model(), &GameSettingsModel::changed, this, &GuideSettingsPage::scrollToFocus);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    view_ = view;
    scroll_->setWidget(holder);
    holder->setAutoFillBackground(false);
}

void GuideSettingsPage::clear() {
    QWidget* holder = scroll_->takeWidget();
    if (!holder) return;
    // The view writes the game's settings as it is hidden. It may be the one asking (its close button,
    // Restart), so it goes once that call has returned.
    if (view_) view_->hide();
    view_ = nullptr;
    holder->hide();
    holder->deleteLater();
}

void GuideSettingsPage::scrollToFocus() {
    if (!view_) return;
    const GameSettingsModel& model = view_->model();
    for (const GameSettingsModel::Control control : model.controls()) {
        if (!model.isFocused(control)) continue;
        if (FocusRing* ring = view_->ring(control); ring && ring->element())
            scroll_->ensureWidgetVisible(ring->element(), 0, 24);
        return;
    }
}

// ---- controller ----

GuideControllerPage::GuideControllerPage(GuideOverlay& guide, QWidget* parent)
    : QWidget(parent),
      guide_(guide) {
    setObjectName(QStringLiteral("guideControllerPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    heading_ = makeTextLabel(QString(), Fonts::rounded(26, QFont::Black), Palette::nearWhite(), true, this);
    column->addWidget(heading_);
    line_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    column->addWidget(line_);
    scroll_ = makePageScrollArea(this);
    column->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    works_ = new QPushButton(this);
    works_->setObjectName(QStringLiteral("guideControllerWorks"));
    PillButtonStyle::apply(works_, true);
    settings_ = new QPushButton(this);
    PillButtonStyle::apply(settings_, false);
    for (QPushButton* button : {works_, settings_}) {
        button->setFocusPolicy(Qt::NoFocus); // the keys go to the guide, as the pad's do
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(works_, &QPushButton::clicked, this, [this] { guide_.confirmControllerSetup(); });
    connect(settings_, &QPushButton::clicked, this, [this] { guide_.resumeToEmulatorSettings(); });
}

void GuideControllerPage::showGame(const GameEntry& game, const QColor& accent) {
    // The texts in today's language.
    heading_->setText(localized(QStringLiteral("Your controller doesn't respond in the game?")));
    line_->setText(localized(QStringLiteral("This emulator has to be told about the controller once. Follow these "
                                            "steps, then come back to the game.")));
    setLabel(works_, localizedLabel(QStringLiteral("It works now"), QStringLiteral("checkmark.circle.fill")));
    setLabel(settings_,
             localizedLabel(QStringLiteral("Open the emulator's settings"), QStringLiteral("gearshape.fill")));
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new ControllerGuideCard(game, accent, true, holder);
    card_->setObjectName(QStringLiteral("guideControllerCard"));
    layout->addWidget(card_);
    layout->addStretch(1);
    scroll_->setWidget(holder); // the earlier card goes with its holder
    holder->setAutoFillBackground(false); // the scroll area fills its widget; the side panel shows through
    holder->show(); // a widget given to a shown scroll area stays hidden until told
}

} // namespace quelm
