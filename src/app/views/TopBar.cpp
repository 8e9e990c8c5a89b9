/*
 * Builds the desktop window's top bar: the logo and product name, one pill per tab, a flexible
 * gap, the controller badge and its help button, the search field, the Big Picture button, the
 * in-game menu chip, and the settings and quit buttons. Tab pills, search edits and the Big
 * Picture button write into AppState through TopBarActions, and AppState's signals flow back to
 * refresh the tab highlights and the search text. On each resize, TopBarMetrics::forWidth picks
 * sizes for the bar's width and applyMetrics applies them. fitRow then compacts or hides the badge
 * and chip until rowWidth fits. Presses on the bar's own free space drag the window, a
 * double-click toggles maximising, and a right-click opens the command menu.
 */
#include "app/views/TopBar.h"

#include "app/views/AppMenu.h"
#include "app/views/QuitAppButton.h"
#include "desktop/views/PopoverRow.h"
#include "guide/GuideOverlay.h"
#include "l10n/Localization.h"
#include "launch/views/XboxBadge.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "settings/views/SettingsButton.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/GuideShortcutChip.h"
#include "ui/views/Pill.h"
#include "ui/views/Theme.h"

#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace quelm {

// The logo image, scaled to fill its square.
class LogoImage : public QWidget {
public:
    explicit LogoImage(QWidget* parent)
        : QWidget(parent) {
        // The side is never chosen by the layout; applyMetrics sets it through setSide from the
        // metrics' logoSide.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setSide(int side) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Smooth scaling, because the image is drawn into a square whose side changes with the
        // bar's width.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        drawNamedImage(p, QStringLiteral("Logo"), QRectF(rect()));
    }
};

// The search field: a magnifying glass and a borderless text field in a faint capsule, 38 points high,
// between 120 points and its maximum width; the first item of the row to give up width.
class SearchField : public QWidget {
public:
    explicit SearchField(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("SearchField"));
        setFixedHeight(TopBarMetrics::kControlHeight);
        setMinimumWidth(TopBarMetrics::kSearchMinimumWidth);
        // Horizontally Preferred, so the layout may shrink the field from its size hint (the
        // maximum) down to its minimum size hint.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        // The 14-point margins on each side and the 8-point gap after the 15-point glass are the
        // part of the width the edit never gets.
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(8);
        auto* glass = new QLabel(this);
        glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 15, Palette::grey(), devicePixelRatioF()));
        glass->setFixedSize(15, 15);
        row->addWidget(glass);
        edit_ = new QLineEdit(this);
        edit_->setObjectName(QStringLiteral("searchEdit"));
        edit_->setFrame(false);
        edit_->setAccessibleName(localized(QStringLiteral("Search games")));
        edit_->setFont(Fonts::system(13));
        // The edit may be squeezed to 20 points, so the field can still reach its 120-point
        // minimum with the glass and margins.
        edit_->setMinimumWidth(20);
        edit_->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; border: none; color: rgb(245,245,250); }"));
        // The field watches the edit's resizes so it can choose the placeholder again whenever the
        // edit's width changes.
        edit_->installEventFilter(this);
        row->addWidget(edit_, 1);
        // This first choice uses the edit's width before any layout; the resize events that follow
        // choose again.
        choosePlaceholder();
    }
    QLineEdit* edit() const { return edit_; }
    // maximum_ also feeds sizeHint, so updateGeometry makes the layout read the new hint along
    // with the new maximum.
    void setMaximum(int width) {
        maximum_ = width;
        setMaximumWidth(width);
        updateGeometry();
    }
    // The hint asks for the full maximum, so the field takes all of it when the row has room and
    // gives way first when the row is short.
    QSize sizeHint() const override { return {maximum_, TopBarMetrics::kControlHeight}; }
    QSize minimumSizeHint() const override {
        return {TopBarMetrics::kSearchMinimumWidth, TopBarMetrics::kControlHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fillCapsule(p, QRectF(rect()), QColor::fromRgbF(1, 1, 1, 0.07));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::Resize) choosePlaceholder();
        // The filter only observes, so the resize still reaches the edit.
        return QWidget::eventFilter(watched, event);
    }

private:
    // "Search games" where the field holds it whole, else "Search", else only the magnifying glass:
    // never a placeholder cut short.
    void choosePlaceholder() {
        // The field draws its placeholder 2 points in from each side.
        const int room = edit_->width() - 2 * 2;
        // For example, an edit 100 wide gives a room of 96. If "Search games" measures 110 and
        // "Search" 50, the loop settles on "Search".
        const QFontMetrics metrics(edit_->font());
        QString shown;
        // The longer text is tried first. If neither fits, `shown` stays empty and only the
        // magnifying glass remains.
        for (const QString& text : {localized(QStringLiteral("Search games")), localized(QStringLiteral("Search"))})
            if (metrics.horizontalAdvance(text) <= room) {
                shown = text;
                break;
            }
        // The placeholder is set only when the choice changes, so a resize that keeps the same
        // text leaves the edit alone.
        if (edit_->placeholderText() != shown) edit_->setPlaceholderText(shown);
    }

    QLineEdit* edit_;
    // This default holds only until the constructor's applyMetrics calls setMaximum.
    int maximum_ = 190;
};

// The Big Picture button: the "tv" symbol, the text when wide, and the Menu button's symbol, in a faint
// capsule 38 points high.
class BigPictureButton : public QAbstractButton {
public:
    explicit BigPictureButton(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("bigPictureButton"));
        setText(localized(QStringLiteral("Big Picture")));
        setCursor(Qt::PointingHandCursor);
        // The TopBar constructor later turns every NoFocus button among its children to TabFocus,
        // so Tab still reaches this button.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(TopBarMetrics::kControlHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setToolTip(
            localized(QStringLiteral("TV mode, played with a controller (⌘⇧B, or the controller's Menu button)")));
    }
    bool showsText() const { return showText_; }
    void setShowText(bool on) {
        // An unchanged setting returns early, which spares a relayout and repaint.
        if (showText_ == on) return;
        showText_ = on;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        // The hint must match paintEvent's layout. Without text it is 12 + 16 + 8 + 16 + 12 = 64
        // points; with text, the text's advance plus its 8-point gap is added.
        int w = 12 + kTv + 8 + kMenu + 12;
        if (showText_) w += QFontMetrics(Fonts::system(14, QFont::DemiBold)).horizontalAdvance(text()) + 8;
        return {w, TopBarMetrics::kControlHeight};
    }
    // The minimum equals the hint, so the layout cannot squeeze the button; only
    // setShowText(false) makes it narrower.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The capsule brightens from 0.07 to 0.12 alpha while the button is held down.
        fillCapsule(p, QRectF(rect()), QColor::fromRgbF(1, 1, 1, isDown() ? 0.12 : 0.07));
        const QColor fg = Palette::nearWhite();
        double x = 12;
        drawSymbol(p, QStringLiteral("tv"), QRectF(x, 0, kTv, height()), kTv, fg);
        x += kTv + 8;
        if (showText_) {
            p.setFont(Fonts::system(14, QFont::DemiBold));
            p.setPen(fg);
            const int tw = QFontMetrics(p.font()).horizontalAdvance(text());
            p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
            x += tw + 8;
        }
        drawSymbol(p, QStringLiteral("line.3.horizontal.circle.fill"), QRectF(x, 0, kMenu, height()), kMenu,
                   Palette::grey());
    }

private:
    static constexpr int kTv = 16;
    static constexpr int kMenu = 16;
    bool showText_ = false;
};

TopBar::TopBar(const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      stores_(stores) {
    setObjectName(QStringLiteral("TopBar"));
    setFixedHeight(TopBarMetrics::kHeight);
    // Every lambda below captures this guarded pointer by value and checks it before use, so a
    // destroyed AppState turns the actions into no-ops.
    QPointer<AppState> state = stores_.appState;

    // The row is centred where 14 points above and 10 below would centre it, with room for the logo.
    row_ = new QHBoxLayout(this);
    row_->setSizeConstraint(QLayout::SetNoConstraint); // the bar takes the width it is given and fits the row into it
    row_->setContentsMargins(TopBarMetrics::kLeadingPadding, TopBarMetrics::kTopPadding - TopBarMetrics::kBottomPadding,
                             TopBarMetrics::kTrailingPadding, 0);

    // Logo group.
    logoGroup_ = new QWidget(this);
    logoGroup_->setObjectName(QStringLiteral("logoGroup"));
    logoRow_ = new QHBoxLayout(logoGroup_);
    // The 4-point trailing padding is replaced by the metrics' logoTrailingPadding in
    // applyMetrics.
    logoRow_->setContentsMargins(0, 0, 4, 0);
    logoRow_->setSpacing(12);
    auto* logo = new LogoImage(logoGroup_);
    logo->setObjectName(QStringLiteral("logo"));
    // The shadow effect is parented to the logo, so it goes with the logo.
    auto* shadow = new QGraphicsDropShadowEffect(logo);
    shadow->setColor(QColor::fromRgbF(0.2f, 0.55f, 1.0f, 0.45f));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 3);
    logo->setGraphicsEffect(shadow);
    logo_ = logo;
    logoRow_->addWidget(logo_);
    name_ = new QLabel(QStringLiteral("Quelm"), logoGroup_); // the product name is not translated
    name_->setObjectName(QStringLiteral("productName"));
    name_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logoRow_->addWidget(name_);
    row_->addWidget(logoGroup_);

    // Tab buttons.
    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(TopBarMetrics::kTabSpacing);
    // The social tab gets a SocialPill kept in social_, and every other tab gets a Pill recorded
    // in pills_. That is why tabButtons, refreshTabs and rowWidth handle social_ on its own.
    for (AppTab tab : allAppTabs()) {
        auto action = [state, tab] {
            if (state) TopBarActions::selectTab(*state, tab);
        };
        if (tab == AppTab::social) {
            social_ = new SocialPill(false, action, this);
            social_->setObjectName(QStringLiteral("tab.Social"));
            tabs->addWidget(social_);
        } else {
            auto* pill = new Pill(localized(rawValue(tab)), false, TopBarMetrics::kControlHeight, action, this);
            // Each pill is named "tab." followed by its tab's raw value.
            pill->setObjectName(QStringLiteral("tab.") + rawValue(tab));
            pill->setAccessibleChoice(QAccessible::PageTab);
            pills_.append({tab, pill});
            tabs->addWidget(pill);
        }
    }
    row_->addLayout(tabs);

    // Gap.
    row_->addSpacerItem(new QSpacerItem(TopBarMetrics::kGapMinimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // 4, 5. Controller badge and its explanation.
    badge_ = new XboxBadge(true, this);
    row_->addWidget(badge_);
    whyXbox_ = new WhyXboxButton(state, this);
    row_->addWidget(whyXbox_);

    // Search field.
    search_ = new SearchField(this);
    row_->addWidget(search_);
    if (state) {
        QLineEdit* edit = search_->edit();
        // The edit starts with whatever search AppState already holds.
        edit->setText(state->search());
        // textEdited fires only for the user's typing, not for setText, so the echo from
        // searchChanged below never feeds back into setSearch.
        connect(edit, &QLineEdit::textEdited, this, [state](const QString& text) {
            if (state) state->setSearch(text);
        });
        connect(edit, &QLineEdit::returnPressed, this, [state] {
            if (state) TopBarActions::showGames(*state);
        });
        // The comparison skips setText when the change came from this edit, so typing keeps its
        // cursor in place.
        connect(state, &AppState::searchChanged, edit, [edit](const QString& text) {
            if (edit->text() != text) edit->setText(text);
        });
        // The reaction is parented to the bar and lives as long as it does.
        new TopBarSearchReaction(*state, this);
    }

    // Big Picture.
    bigPicture_ = new BigPictureButton(this);
    connect(bigPicture_, &QAbstractButton::clicked, this, [state] {
        if (state) TopBarActions::enterBigPicture(*state);
    });
    row_->addWidget(bigPicture_);

    // In-game menu chip.
    chip_ = new GuideShortcutChip(true, this);
    row_->addWidget(chip_);

    // Settings and quit.
    auto* end = new QHBoxLayout();
    end->setSpacing(6);
    // The settings and quit buttons are not kept as members; focusOrder finds them again by type
    // among the children.
    end->addWidget(new SettingsButton(stores_.appState, this));
    end->addWidget(new QuitAppButton(stores_.quit, this));
    row_->addLayout(end);

    if (state) {
        // Both signals rerun refreshTabs: pills ask TopBarActions::isHighlighted, and the social
        // pill compares AppState's tab.
        connect(state, &AppState::tabChanged, this, &TopBar::refreshTabs);
        connect(state, &AppState::detailGameChanged, this, &TopBar::refreshTabs);
    }
    refreshTabs();

    // For assistive tools: the bar is a tool bar whose menu (its context menu) offers the menu commands;
    // while a game runs, the in-game menu chip's menu action opens the in-game menu over it, as the
    // chord or Ctrl+Escape does.
    setAccessibleRole(this, QAccessible::ToolBar);
    setAccessibleName(QStringLiteral("Quelm"));
    setAccessibleMenu(this, [this] {
        // Without both AppState and the updater, the accessible menu action does nothing.
        if (stores_.appState && stores_.updater)
            showCommandMenu(this, *stores_.appState, *stores_.updater, stores_.quit,
                            mapToGlobal(QPoint(width() / 2, height())));
    });
    if (LibraryStore* library = stores_.library) {
        QPointer<GuideOverlay> guide = stores_.guide;
        // The chip offers its accessible menu action only while a play session is running. The
        // lambda runs again on every runningChanged and once now for the present state.
        const auto offerGuide = [this, library, guide] {
            if (library->sessions().running().isEmpty()) {
                setAccessibleMenu(chip_, nullptr);
            } else {
                setAccessibleMenu(chip_, [guide] {
                    if (guide) guide->hotKeyPressed();
                });
            }
        };
        connect(&library->sessions(), &PlaySessions::runningChanged, this, offerGuide);
        offerGuide();
    }
    // Tab reaches every control of the bar, left to right as it reads (the order they were made in),
    // before the page under it.
    for (QAbstractButton* control : findChildren<QAbstractButton*>())
        if (control->focusPolicy() == Qt::NoFocus) control->setFocusPolicy(Qt::TabFocus);
    // This goes over focusOrder (the visual order), not over the children, and skips the two
    // controls that draw their own ring.
    for (QWidget* control : focusOrder())
        // The ring shows where the keys are; the search field and the guide's button draw their own.
        if (control != search_->edit() && control != whyXbox_) showKeyboardFocus(control, true);
    // The metrics for a zero width are applied so every size-driven setting is in place before the
    // first resize; resizeEvent then picks the metrics for the real width.
    metrics_ = TopBarMetrics::forWidth(0);
    applyMetrics(metrics_);
}

QList<QWidget*> TopBar::focusOrder() const {
    QList<QWidget*> order;
    for (const auto& [tab, pill] : pills_) order << pill;
    // The order follows the bar left to right. removeAll drops any of these pointers that is null.
    order << social_ << badge_ << whyXbox_ << search_->edit() << bigPicture_ << chip_;
    for (QWidget* control : findChildren<QWidget*>())
        if (qobject_cast<SettingsButton*>(control) || qobject_cast<QuitAppButton*>(control)) order << control;
    order.removeAll(nullptr);
    return order;
}

QLineEdit* TopBar::searchEdit() const { return search_->edit(); }
QWidget* TopBar::searchField() const { return search_; }

QList<QAbstractButton*> TopBar::tabButtons() const {
    QList<QAbstractButton*> buttons;
    for (const auto& [tab, pill] : pills_) buttons.append(pill);
    buttons.append(social_);
    return buttons;
}

bool TopBar::isTabHighlighted(AppTab tab) const {
    // The social tab is not in pills_, so it is answered apart; a tab found in neither place reads
    // as not highlighted.
    if (tab == AppTab::social) return social_->selected();
    for (const auto& [t, pill] : pills_) {
        if (t == tab) return pill->selected();
    }
    return false;
}

void TopBar::refreshTabs() {
    // Without AppState, the highlights stay as they were.
    if (!stores_.appState) return;
    for (const auto& [tab, pill] : pills_) pill->setSelected(TopBarActions::isHighlighted(*stores_.appState, tab));
    social_->setSelected(stores_.appState->tab() == AppTab::social);
}

void TopBar::applyMetrics(const TopBarMetrics& m) {
    row_->setSpacing(m.spacing);
    // logo_ is held as a plain widget but was made as a LogoImage in the constructor.
    static_cast<LogoImage*>(logo_)->setSide(m.logoSide);
    name_->setVisible(m.showName);
    name_->setFont(Fonts::rounded(m.nameSize, QFont::ExtraBold));
    QPalette pal = name_->palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    name_->setPalette(pal);
    // The name is fixed to the hint for its new font, so the row neither stretches nor squeezes
    // it, and rowWidth's use of sizeHint matches what is shown.
    name_->setFixedSize(name_->sizeHint());
    logoRow_->setContentsMargins(0, 0, m.logoTrailingPadding, 0);
    bigPicture_->setShowText(m.bigPictureText);
    badge_->setCompact(m.compactBadge);
    search_->setMaximum(m.searchMaximumWidth);
    chip_->setCompact(m.compactChip);
    // fitRow comes last because rowWidth reads the hints just changed above.
    fitRow();
}

bool TopBar::showsControllerBadge() const { return !badge_->isHidden(); }
bool TopBar::showsGuideChip() const { return !chip_->isHidden(); }

int TopBar::rowWidth() const {
    // Adds up the least width the row can take: the paddings, one spacing between each pair of
    // items, and each item's width. The search field is counted at its minimum because the layout
    // shrinks it, and a hidden badge or chip is left out. With both shown there are nine items and
    // eight spacings.
    const TopBarMetrics& m = metrics_;
    int logo = m.logoSide + m.logoTrailingPadding;
    if (m.showName) logo += logoRow_->spacing() + name_->sizeHint().width();
    // There are N spacings for N pills plus the social pill, that is, one between each pair of the
    // N+1 tab buttons.
    int tabs = TopBarMetrics::kTabSpacing * int(pills_.size());
    for (const auto& [tab, pill] : pills_) tabs += pill->sizeHint().width();
    tabs += social_->sizeHint().width();
    QList<int> items{logo, tabs, TopBarMetrics::kGapMinimum};
    if (!badge_->isHidden()) items << badge_->sizeHint().width();
    items << whyXbox_->sizeHint().width();
    items << TopBarMetrics::kSearchMinimumWidth << bigPicture_->sizeHint().width();
    if (!chip_->isHidden()) items << chip_->sizeHint().width();
    // The settings button is counted as 34 wide, then the end layout's 6-point spacing, then the
    // quit button's side.
    items << 34 + 6 + QuitAppButton::kSide; // settings and quit
    int total = TopBarMetrics::kLeadingPadding + TopBarMetrics::kTrailingPadding + m.spacing * int(items.size() - 1);
    for (int w : items) total += w;
    return total;
}

// Where the row is too narrow for its items, they give way in this order: the search field shrinks to its
// least width (the layout does that), the controller badge goes compact, then the in-game menu chip goes
// compact and then away, then the badge goes. The "?" button that opens the help stays at every width.
void TopBar::fitRow() {
    // Starting from the metrics' own choice with both items visible means a bar that has widened
    // again gets back what fitRow took away earlier.
    badge_->setCompact(metrics_.compactBadge);
    badge_->setVisible(true);
    chip_->setCompact(metrics_.compactChip);
    chip_->setVisible(true);
    // The check uses the bar's present width and the hints as set just above.
    auto fits = [this] { return rowWidth() <= width(); };
    if (fits()) return;
    badge_->setCompact(true);
    if (fits()) return;
    chip_->setCompact(true);
    if (fits()) return;
    chip_->setVisible(false);
    if (fits()) return;
    // Hiding the badge is the last step; nothing else is removed after it.
    badge_->setVisible(false);
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const TopBarMetrics m = TopBarMetrics::forWidth(width());
    // With the same metrics, only the width changed, so fitting again is enough; applyMetrics fits
    // as well.
    if (m == metrics_) {
        fitRow();
        return;
    }
    metrics_ = m;
    applyMetrics(m);
}

void TopBar::mousePressEvent(QMouseEvent* event) {
    // Dragging the bar's free space moves the window; a click or a tap moves nothing.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        drag_.press(*event);
        return;
    }
    QWidget::mousePressEvent(event);
}

void TopBar::mouseMoveEvent(QMouseEvent* event) {
    // The drag is pending from a left press until its release; moves at other times go to the base
    // class.
    if (drag_.pending()) {
        drag_.move(*event, window()->windowHandle());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TopBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drag_.pending()) {
        drag_.release();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TopBar::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget* top = window();
    // Full screen is left alone. Otherwise a double-click toggles between maximised and normal.
    if (event->button() == Qt::LeftButton && !top->isFullScreen()) {
        top->isMaximized() ? top->showNormal() : top->showMaximized();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TopBar::contextMenuEvent(QContextMenuEvent* event) {
    // Without both stores no menu opens, and the event is not passed on.
    if (!stores_.appState || !stores_.updater) return;
    // The guarded pointer lets the menu's help entry do nothing if the button is gone, and toggle
    // only opens the help, never closes it.
    QPointer<WhyXboxButton> why = whyXbox_;
    showCommandMenu(this, *stores_.appState, *stores_.updater, stores_.quit, event->globalPos(), [why] {
        if (why && !why->isOpen()) why->toggle();
    });
}

} // namespace quelm
