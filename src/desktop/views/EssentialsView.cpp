/*
 * A scrollable Essentials page: build assembles the header, the warning banner, the updates card,
 * a grid of emulator cards, and the permissions and controllers cards, plus the add-games and
 * Switch sections when their stores are given. The Refresh's refreshed signal leads to
 * restartCards. There, each part is asked to restart and is kept if it can, and otherwise is made
 * anew in the same place; the banner and grid are compared by counts and descriptor lists.
 * checkAgain is reached from the Check again button, from the app becoming active, and from every
 * emulator card's onChange. The Grid class places the emulator cards in columns.
 */
#include "desktop/views/EssentialsView.h"

#include "desktop/UpdatesCheck.h"
#include "desktop/views/EmulatorCard.h"
#include "desktop/views/PermissionsCard.h"
#include "desktop/views/QuickAddCard.h"
#include "desktop/views/UpdatesCard.h"
#include "emulators/ControllerSetup.h"
#include "feedback/views/ControllersCard.h"
#include "l10n/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildStore.h"
#include "switchbuild/views/DepsBanner.h"
#include "switchbuild/views/NoToolChainCard.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/SectionTitle.h"
#include "ui/views/WindowBackdrop.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quelm {

// Cards in adaptive columns, each at least 300 points wide, 14 points apart both ways; each row as tall
// as its tallest card.
class EssentialsView::Grid : public QWidget {
public:
    static constexpr int kMinColumn = 300;
    static constexpr int kSpacing = 14;

    explicit Grid(QWidget* parent)
        : QWidget(parent) {
        // The width follows the page; the height is set only through setFixedHeight from
        // heightFor.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void add(QWidget* w) {
        w->setParent(this);
        items_ << w;
    }
    // `fresh` takes `old`'s place; `old` goes.
    void replace(QWidget* old, QWidget* fresh) {
        // An `old` not in the grid changes nothing, and `fresh` is then left unparented. When the
        // total height changes, setFixedHeight leads to a resize that places the cards; otherwise
        // they are placed here. `fresh` is shown only after it has its geometry.
        const qsizetype i = items_.indexOf(old);
        if (i < 0) return;
        fresh->setParent(this);
        items_[i] = fresh;
        old->hide();
        old->deleteLater();
        const int h = heightFor(width());
        if (h != height())
            setFixedHeight(h); // placed again by the resize
        else
            place();
        fresh->show();
    }
    const QList<QWidget*>& items() const { return items_; }
    // Before the grid has a width, its height is worked out for one 300-point column.
    QSize sizeHint() const override { return {kMinColumn, heightFor(width() > 0 ? width() : kMinColumn)}; }
    QSize minimumSizeHint() const override { return {kMinColumn, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        place();
        const int h = heightFor(width());
        if (h != height()) setFixedHeight(h);
    }
    void showEvent(QShowEvent*) override {
        // The height is set for the width the grid has when first shown, then the cards are
        // placed.
        setFixedHeight(heightFor(width()));
        place();
    }

private:
    // Each column takes 300 points plus 14 of spacing, with the last column's spacing added back.
    // At width 628, (628 + 14) / 314 gives 2 columns, each (628 − 14) / 2 = 307 wide; at 600 it
    // gives 1. There is never less than one column.
    int columns(int width) const { return std::max(1, (width + kSpacing) / (kMinColumn + kSpacing)); }
    int columnWidth(int width) const {
        const int n = columns(width);
        return std::max(1, (width - kSpacing * (n - 1)) / n);
    }
    static int cardHeight(QWidget* w, int width) {
        // A card is never given less than its minimum height or its size hint's height, even when
        // its heightForWidth answers less.
        const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        return std::max({h, w->minimumHeight(), w->sizeHint().height()});
    }
    // A new row starts at every multiple of the column count, and each row takes its tallest
    // card's height. Every card in a row is then stretched to that height.
    QList<int> rowHeights(int width) const {
        QList<int> rows;
        const int n = columns(width);
        const int cw = columnWidth(width);
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (i % n == 0) rows << 0;
            rows.last() = std::max(rows.last(), cardHeight(items_[i], cw));
        }
        return rows;
    }
    int heightFor(int width) const {
        const QList<int> rows = rowHeights(width);
        int h = 0;
        for (int r : rows) h += r;
        // The rows' heights plus 14 points between each pair of rows; an empty grid has height 0.
        return h + kSpacing * std::max<qsizetype>(0, rows.size() - 1);
    }
    void place() {
        const int n = columns(width());
        const int cw = columnWidth(width());
        const QList<int> rows = rowHeights(width());
        int y = 0;
        for (qsizetype i = 0; i < items_.size(); ++i) {
            const int row = int(i / n);
            // At the first card of each new row, y moves down by the row above plus spacing. With
            // 2 columns, card 2 lands at rows[0] + 14.
            if (i % n == 0 && i > 0) y += rows[row - 1] + kSpacing;
            items_[i]->setGeometry(int(i % n) * (cw + kSpacing), y, cw, rows[row]);
        }
    }
    QList<QWidget*> items_;
};

namespace {

QString websitesTitle(qsizetype missing) {
    // localizedCount picks the wording by the count before the count is put into it.
    return format(localizedCount(QStringLiteral("Open the %ld missing websites"), missing), missing);
}

QString flatpakTitle(qsizetype flatpaks) {
    return format(localized(QStringLiteral("Try Homebrew for %ld of them")), flatpaks);
}

QPushButton* pillButton(const QString& title, const QString& symbol, bool primary, QWidget* parent) {
    auto* b = new QPushButton(parent);
    PillButtonStyle::apply(b, primary);
    setLabel(b, LocalizedLabel{title, symbol});
    return b;
}

} // namespace

EssentialsView::EssentialsView(const RootStores& stores, QWidget* parent)
    : QScrollArea(parent),
      stores_(stores) {
    setObjectName(QStringLiteral("EssentialsView"));
    setAccessibleName(localized(QStringLiteral("Essentials")));
    setUpScrollArea(*this);
    // The page paints the window's background behind its cards itself. (A style sheet here would restyle
    // every card made on a refresh.)
    WindowBackdrop::paintBehind(*this, stores.backdrop);
    // Each refresh restarts the cards rather than rebuilding the whole page.
    connect(&refresh_, &Essentials::Refresh::refreshed, this, [this] { restartCards(); });
    NotificationCenter::defaultCenter().observe(appDidBecomeActiveName(), this, [this] { checkAgain(); });
    build();
}

// The cast holds because every item this file adds to the grid comes from makeCard; with no grid
// yet, the list is empty.
QList<EmulatorCard*> EssentialsView::emulatorCards() const {
    QList<EmulatorCard*> cards;
    if (grid_)
        for (QWidget* item : grid_->items()) cards << static_cast<EmulatorCard*>(item);
    return cards;
}

QWidget* EssentialsView::makeBanner() {
    // Parented to content_, so build must set content_ before the banner is made.
    auto* banner = new RoundedCard(20, withAlpha(Palette::amber(), 0.08), withAlpha(Palette::amber(), 0.35), content_);
    banner->setObjectName(QStringLiteral("banner"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 22, Palette::amber(), 28, banner), 0,
                   Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    column->addWidget(plainLabel(localized(QStringLiteral("Install emulators from their official websites first")),
                                 Fonts::system(15, QFont::Bold), Palette::nearWhite(), true, banner));
    column->addWidget(plainLabel(
        localized(QStringLiteral(
            "Download each one from its Website button, move it to Applications, open it once and finish its setup "
            "(BIOS, firmware, controller). Quelm finds it by itself; if it doesn't, use Locate… on its card. The "
            "Homebrew install is only a shortcut and doesn't work for every emulator.")),
        Fonts::style(TextStyle::callout), Palette::grey(), true, banner));
    const qsizetype missing = Essentials::missingEmulators().size();
    const qsizetype flatpaks = Essentials::missingFlatpaks().size();
    // The counts and button pointers are recorded each time a banner is made; restartCards
    // compares against them to decide between relabelling and making a new banner.
    bannerCounts_ = {missing, flatpaks};
    websites_ = nullptr;
    flatpak_ = nullptr;
    if (missing > 0 || flatpaks > 0) {
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 2, 0, 0);
        buttons->setSpacing(10);
        if (missing > 0) {
            websites_ = pillButton(websitesTitle(missing), QStringLiteral("safari"), true, banner);
            connect(websites_, &QPushButton::clicked, this, [] { Essentials::openMissingWebsites(); });
            buttons->addWidget(websites_);
        }
        if (flatpaks > 0) {
            flatpak_ = pillButton(flatpakTitle(flatpaks), QStringLiteral("terminal"), false, banner);
            buttons->addWidget(flatpak_);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        // The problem line exists only when the Homebrew button does. It is found again by its
        // object name on refresh and cleared there.
        if (flatpak_) {
            // Why no terminal runs the install, under the buttons, until the next refresh.
            QLabel* problem = problemLine(banner);
            column->addWidget(problem);
            connect(flatpak_, &QPushButton::clicked, this,
                    [problem] { showProblem(problem, Essentials::installMissingWithFlatpak()); });
        }
    }
    row->addLayout(column, 1);
    return banner;
}

EmulatorCard* EssentialsView::makeCard(const EmulatorDescriptor& def) {
    // The card's callback may outlive the view (a Locate… panel can answer after a rebuild), so it
    // goes through a guarded pointer and does nothing once the view is gone.
    QPointer<EssentialsView> self(this);
    return new EmulatorCard(def, stores_.updates->shadPS4, icons_, [self] {
        if (self) self->checkAgain();
    });
}

void EssentialsView::build() {
    // The cards' icons are looked for together.
    const AppIcons::Batch icons(icons_);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("EssentialsView.content"));
    content_ = content;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(56, 24, 56, 48);
    column_->setSpacing(22);

    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(6);
    titles->addWidget(plainLabel(localized(QStringLiteral("Essentials")), Fonts::rounded(40, QFont::Black),
                                 Palette::nearWhite(), false, content));
    titles->addWidget(plainLabel(localized(QStringLiteral("Install all of this and every console runs.")),
                                 Fonts::style(TextStyle::body), Palette::grey(), false, content));
    header->addLayout(titles);
    header->addStretch(1);
    auto* again =
        pillButton(localized(QStringLiteral("Check again")), QStringLiteral("arrow.clockwise"), false, content);
    again->setObjectName(QStringLiteral("checkAgain"));
    connect(again, &QPushButton::clicked, this, [this] { checkAgain(); });
    header->addWidget(again, 0, Qt::AlignTop);
    column_->addLayout(header);

    banner_ = makeBanner();
    column_->addWidget(banner_);

    column_->addWidget(new SectionTitle(localized(QStringLiteral("Updates")), content));
    updates_ = new UpdatesCard(*stores_.updates, icons_, content);
    column_->addWidget(updates_);

    column_->addWidget(new SectionTitle(localized(QStringLiteral("Emulators")), content));
    grid_ = new Grid(content);
    for (const EmulatorDescriptor* def : Essentials::essentialsEmulators()) grid_->add(makeCard(*def));
    column_->addWidget(grid_);

    column_->addWidget(new SectionTitle(localized(QStringLiteral("macOS permissions")), content));
    permissions_ = new PermissionsCard(content);
    column_->addWidget(permissions_);

    column_->addWidget(new SectionTitle(localized(QStringLiteral("Controllers")), content));
    controllers_ = new ControllersCard(ControllerSetup::autoXboxSetup(), content);
    column_->addWidget(controllers_);

    // The add-games and Switch sections need all three stores. Without them, quickAdd_ and deps_
    // stay null, which restartCards checks; without a tool chain, deps_ also stays null.
    if (stores_.library && stores_.appState && stores_.buildStore) {
        column_->addWidget(new SectionTitle(localized(QStringLiteral("Add games")), content));
        quickAdd_ = new QuickAddCard(*stores_.library, *stores_.appState, *stores_.buildStore, content);
        column_->addWidget(quickAdd_);

        column_->addWidget(new SectionTitle(localized(QStringLiteral("Nintendo Switch (native)")), content));
        if (!stores_.buildStore->toolChainAvailable()) {
            column_->addWidget(new NoToolChainCard(content));
        } else {
            auto* switchColumn = new QVBoxLayout();
            switchColumn->setSpacing(10);
            switchColumn->addWidget(
                plainLabel(localized(QStringLiteral("Switch games aren't emulated: nxnative rebuilds them into native "
                                                    "Mac apps. It needs these tools:")),
                           Fonts::style(TextStyle::body), Palette::grey(), true, content));
            deps_ = new DepsBanner(*stores_.buildStore, content);
            switchColumn->addWidget(deps_);
            auto* open = pillButton(localized(QStringLiteral("Open the Switch page")),
                                    QStringLiteral("arrow.right.circle"), false, content);
            connect(open, &QPushButton::clicked, this, [this] {
                if (stores_.appState) Essentials::openSwitchPage(*stores_.appState);
            });
            switchColumn->addWidget(open, 0, Qt::AlignLeft);
            column_->addLayout(switchColumn);
        }
    }

    column_->addWidget(plainLabel(
        localized(QStringLiteral("Emulators need your own games and BIOS files, dumped from consoles you own.")),
        Fonts::style(TextStyle::caption), Palette::grey(), true, content));
    column_->addStretch(1);

    WindowBackdrop::setContent(*this, content);
    // The column grows and shrinks from the top: a card that changes height repaints what moved below
    // it, not the cards above.
    content->setAttribute(Qt::WA_StaticContents);
}

void EssentialsView::replace(QWidget* old, QWidget* fresh) {
    // replaceWidget hands back the layout item that held `old`, which the caller must delete. It
    // only finds widgets placed directly in column_, as the banner, updates card, grid,
    // controllers card and add-games card are.
    delete column_->replaceWidget(old, fresh);
    old->hide();
    old->deleteLater();
    fresh->show();
}

void EssentialsView::restartCard(EmulatorCard* card) {
    if (card->restart()) return;
    // The keyboard stays on the card made anew: on the button of the same action, else its first.
    QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && card->isAncestorOf(focus);
    const QVariant action = focused ? focus->property("cardAction") : QVariant();
    EmulatorCard* fresh = makeCard(card->descriptor());
    grid_->replace(card, fresh);
    if (!focused) return;
    const QList<QPushButton*> buttons = fresh->buttons();
    QPushButton* same = buttons.isEmpty() ? nullptr : buttons.first();
    for (QPushButton* b : buttons)
        if (b->property("cardAction") == action) same = b;
    if (same) same->setFocus(Qt::TabFocusReason);
}

void EssentialsView::restartCards() {
    // Every card looks up what it shows again; its icons are looked for together.
    const AppIcons::Batch icons(icons_);
    const std::pair counts{Essentials::missingEmulators().size(), Essentials::missingFlatpaks().size()};
    // When a button should appear or disappear, for example if missing goes from 2 to 0 while the
    // Website button exists, a new banner is made. Otherwise only changed counts relabel the
    // buttons, and any problem line from the last Homebrew try is cleared.
    if ((counts.first > 0) != bool(websites_) || (counts.second > 0) != bool(flatpak_)) {
        // Other buttons: a new banner.
        QWidget* old = banner_;
        banner_ = makeBanner();
        replace(old, banner_);
    } else {
        if (counts != bannerCounts_) {
            bannerCounts_ = counts;
            if (websites_) setLabel(websites_, LocalizedLabel{websitesTitle(counts.first), QStringLiteral("safari")});
            if (flatpak_) setLabel(flatpak_, LocalizedLabel{flatpakTitle(counts.second), QStringLiteral("terminal")});
        }
        if (auto* problem = banner_->findChild<QLabel*>(QStringLiteral("problemLine")))
            showProblem(problem, std::nullopt);
    }
    if (!updates_->restart()) {
        UpdatesCard* old = updates_;
        updates_ = new UpdatesCard(*stores_.updates, icons_, content_);
        replace(old, updates_);
    }
    // The emulators shown can change too (one that cannot be installed here shows once it is found): the
    // cards are then all made anew, in their order.
    const QList<const EmulatorDescriptor*> shown = Essentials::essentialsEmulators();
    QList<const EmulatorDescriptor*> showing;
    for (const EmulatorCard* card : emulatorCards()) showing << &card->descriptor();
    if (shown != showing) {
        Grid* old = grid_;
        grid_ = new Grid(content_);
        for (const EmulatorDescriptor* def : shown) grid_->add(makeCard(*def));
        replace(old, grid_);
    } else {
        for (EmulatorCard* card : emulatorCards()) restartCard(card);
    }
    permissions_->restart();
    if (!controllers_->restart(ControllerSetup::autoXboxSetup())) {
        ControllersCard* old = controllers_;
        controllers_ = new ControllersCard(ControllerSetup::autoXboxSetup(), content_);
        replace(old, controllers_);
    }
    // quickAdd_ exists only when build had all three stores, so the stores it dereferences here
    // are present.
    if (quickAdd_ && !quickAdd_->restart()) {
        QuickAddCard* old = quickAdd_;
        quickAdd_ = new QuickAddCard(*stores_.library, *stores_.appState, *stores_.buildStore, content_);
        replace(old, quickAdd_);
    }
    if (deps_) deps_->restart();
}

} // namespace quelm
