/*
 * Builds and paints the parts of the game page: the cover area with its banner, drop highlight and
 * cover button; the header card with Play and Quit, the emulator and last-played lines, favourite,
 * list and More buttons and the rename row; and the strip of tab buttons. Each part reaches the
 * page only through the GamePageActions reference it is given, calling its actions on clicks,
 * drops and edits. The page pushes state back through setGame, setEditing and setCurrent. Those
 * setters compare with what is already shown and return early, so refreshing often repaints
 * little. Menus pop up below their buttons, delete themselves when closed and close on the
 * window-wide notification.
 */
#include "desktop/views/GamePageParts.h"

#include "gamepage/views/GamePageViews.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "platform/NotificationCenter.h"
#include "ui/DropRules.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FocusRing.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

namespace quelm {

namespace {

// White at the given alpha, used for the translucent fills and edges below.
QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

constexpr double kCapsuleHeight = 44;
constexpr double kCapsulePadding = 18;
constexpr double kMenuSymbolGap = 6;

// The drop highlight: a dark rounded card with a blue edge and "Drop to set the cover".
class DropHighlight final : public QWidget {
public:
    // A child of the cover area laid over the banner; it takes no clicks and is shown only while a
    // file drag is over the cover.
    explicit DropHighlight(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("GameDetailView.dropHighlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(localized("Drop to set the cover"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(continuousRoundedRect(r, 28), QColor::fromRgbF(0, 0, 0, 0.6f));
        strokeContinuousRoundedRectInside(p, r, 28, QPen(Palette::blue(), 3));
        const QFont font = Fonts::system(22, QFont::Bold);
        const QString text = localized("Drop to set the cover");
        // Symbol (26), gap (8) and text are centred as one group: with text 200 px wide the total
        // is 234 and the group starts 117 px left of centre.
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
        const double symbol = 26;
        const double total = symbol + 8 + textWidth;
        const double x = r.center().x() - total / 2;
        drawSymbol(p, QStringLiteral("arrow.down.circle.fill"), QRectF(x, r.center().y() - symbol / 2, symbol, symbol),
                   22, Qt::white);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(x + symbol + 8, r.top(), textWidth + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

// Puts a menu under its button; it goes when it closes, and closes on "quelm.closeWindowMenus".
QMenu* popUpBelow(QMenu* menu, QWidget* button) {
    // A null menu passes through, so a button with no menu does nothing. The menu opens 4 px below
    // the button's bottom edge and is deleted when it closes.
    if (!menu) return nullptr;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), menu, [menu] { menu->close(); });
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
    return menu;
}

} // namespace

QColor HeaderCard::quitColor() { return QColor::fromRgbF(1.0f, 0.42f, 0.40f); }
QColor HeaderCard::favoriteColor() { return QColor::fromRgbF(1.0f, 0.36f, 0.45f); }

// ---- SymbolGlyph ----------------------------------------------------------------------------------------

SymbolGlyph::SymbolGlyph(const QString& symbol, double points, const QColor& color, QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      points_(points),
      color_(color) {
    // The glyph's square is 1.3 times its point size, rounded up: 15 pt gives 19.5, so 20 × 20.
    const int side = int(std::ceil(points * 1.3));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolGlyph::setColor(const QColor& color) {
    // An unchanged colour returns early, so no repaint happens.
    if (color == color_) return;
    color_ = color;
    update();
}

void SymbolGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawSymbol(p, symbol_, QRectF(rect()), points_, color_);
}

// ---- PageButton ----------------------------------------------------------------------------------------

PageButton::PageButton(QWidget* parent)
    : HoverButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PageButton::focusInEvent(QFocusEvent* event) {
    // Only keyboard focus (Tab or Backtab) earns the ring; focus from a click or from code leaves
    // the button unmarked.
    keyFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    HoverButton::focusInEvent(event);
    update();
}

void PageButton::focusOutEvent(QFocusEvent* event) {
    keyFocus_ = false;
    HoverButton::focusOutEvent(event);
    update();
}

void PageButton::paintKeyFocus(QPainter& painter, const QRectF& frame, bool capsule) const {
    // Both checks are needed: the flag is cleared on focus-out, and hasFocus guards a paint that
    // comes before that event.
    if (keyFocus_ && hasFocus()) paintFocusRing(painter, frame, true, capsule);
}

// ---- MenuButton ----------------------------------------------------------------------------------------

MenuButton::MenuButton(Look look, MakeMenu make, QWidget* parent)
    : PageButton(parent),
      look_(look),
      make_(std::move(make)) {
    setAccessibleRole(this, QAccessible::ButtonMenu);
    // A capsule may give up its title (keeping its symbol) when the row is too narrow for it.
    if (look_ == Look::capsule) setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    connect(this, &QAbstractButton::clicked, this, &MenuButton::popUp);
}

void MenuButton::setLabel(const TitledSymbol& label) {
    // An unchanged label returns early, so refreshes do not relayout the row.
    if (label == label_) return;
    label_ = label;
    // A circle shows only its symbol: the title is still its name.
    setAccessibleName(label.title);
    // Only a capsule sets its own tooltip; a circle's tooltip is set by whoever makes it.
    if (look_ == Look::capsule) setPlainToolTip(this, label.title);
    updateGeometry();
    update();
}

QMenu* MenuButton::popUp() {
    // The previous menu closes before a new one is made, so a button shows at most one menu; with
    // no maker the result is null.
    if (menu_) menu_->close();
    menu_ = make_ ? popUpBelow(make_(this), this) : nullptr;
    return menu_;
}

QSize MenuButton::sizeHint() const {
    // A circle is always 44 × 44. A capsule is padding, 16 px symbol, gap and title: a 60 px title
    // gives 18·2 + 16 + 6 + 60 = 118.
    if (look_ == Look::circle) return {int(kCapsuleHeight), int(kCapsuleHeight)};
    const QFont font = Fonts::system(15, QFont::Bold);
    const double width =
        kCapsulePadding * 2 + 16 + kMenuSymbolGap + QFontMetricsF(font).horizontalAdvance(label_.title);
    return {int(std::ceil(width)), int(kCapsuleHeight)};
}

QSize MenuButton::minimumSizeHint() const {
    if (look_ == Look::circle) return sizeHint();
    // The narrowest capsule fits only padding and symbol: 18·2 + 16 = 52 px.
    return {int(std::ceil(kCapsulePadding * 2 + 16)), int(kCapsuleHeight)};
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // A pressed button is 4 % whiter.
    const double pressed = isDown() ? 0.04 : 0;
    if (look_ == Look::circle) {
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.08 + pressed));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.22), 1));
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        drawSymbol(p, label_.symbol, r, 16, Palette::nearWhite());
    } else {
        fillCapsule(p, r, white(0.08 + pressed));
        strokeCapsuleInside(p, r, white(0.22), 1);
        // Narrower than its size hint, a capsule centres its 16 px symbol alone.
        if (width() < sizeHint().width()) {
            // Too narrow for the title: the symbol alone (the title stays the name and the tooltip).
            drawSymbol(p, label_.symbol, QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), 15,
                       Palette::nearWhite());
            paintKeyFocus(p, r, true);
            return;
        }
        const QFont font = Fonts::system(15, QFont::Bold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(label_.title);
        const double x = r.left() + kCapsulePadding;
        drawSymbol(p, label_.symbol, QRectF(x, r.center().y() - 8, 16, 16), 15, Palette::nearWhite());
        p.setFont(font);
        p.setPen(Palette::nearWhite());
        p.drawText(QRectF(x + 16 + kMenuSymbolGap, r.top(), textWidth + 2, r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label_.title);
    }
    paintKeyFocus(p, r, true);
}

// ---- CoverButton ---------------------------------------------------------------------------------------

CoverButton::CoverButton(GamePageActions& page, QWidget* parent)
    : PageButton(parent),
      page_(page) {
    setObjectName(QStringLiteral("GameDetailView.coverButton"));
    setAccessibleRole(this, QAccessible::Button);
    // The size is fixed once, from the two labels measured in the language in use at construction.
    setFixedSize(sizeHint());
    setPlainToolTip(this, localized("Choose an image from your Mac for this game's cover"));
    setAccessibleName(text());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Without a user cover a click opens the image chooser straight away; with one it opens
        // the cover menu, closing any previous menu first.
        if (!hasUserCover_) {
            page_.chooseCover();
            return;
        }
        if (menu_) menu_->close();
        menu_ = popUpBelow(page_.makeCoverMenu(this), this);
    });
}

QSize CoverButton::sizeHint() const {
    // Wide enough for the longer of its two labels in this language, so that neither is cut.
    const QFontMetricsF metrics(Fonts::system(12, QFont::Bold));
    // Sized for the longer of the two labels, so switching label never changes the width. Padding
    // 10 + symbol 13 + gap 6 + label + 1 + padding 10 gives a 90 px label 130 px, or kWidth when
    // that is wider.
    const double label = std::max(metrics.horizontalAdvance(localized("Change cover")),
                                  metrics.horizontalAdvance(localized("Choose my cover")));
    return {int(std::ceil(std::max(kWidth, 10 + 13 + 6 + label + 1 + 10))), int(kHeight)};
}

void CoverButton::setHasUserCover(bool has) {
    if (has == hasUserCover_) return;
    hasUserCover_ = has;
    // With a user cover a click opens a menu, so the accessible role changes to match.
    setAccessibleRole(this, has ? QAccessible::ButtonMenu : QAccessible::Button);
    setAccessibleName(text());
    update();
}

QString CoverButton::text() const { return hasUserCover_ ? localized("Change cover") : localized("Choose my cover"); }

QString CoverButton::symbol() const {
    return hasUserCover_ ? QStringLiteral("photo.fill") : QStringLiteral("photo.badge.plus");
}

void CoverButton::enterEvent(QEnterEvent* event) {
    PageButton::enterEvent(event);
    ease(1);
}

void CoverButton::leaveEvent(QEvent* event) {
    PageButton::leaveEvent(event);
    ease(0);
}

void CoverButton::ease(double to) {
    // Every call takes a new token, so the callbacks of an older animation stop once a newer one
    // starts. Starting from the current amount lets a leave half-way through an enter ease back
    // from where it is.
    const int token = ++easing_;
    const double from = hoverAmount_;
    // With motion off the amount jumps to its end at once.
    if (!Motion::enabled()) {
        hoverAmount_ = to;
        update();
        return;
    }
    Motion::animate(this, kHoverSeconds, Motion::easeOut(), [this, token, from, to](double progress) {
        if (token != easing_) return;
        hoverAmount_ = from + (to - from) * progress;
        update();
    });
}

void CoverButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // When the widget is only kWidth rounded up, the capsule is trimmed back to kWidth's exact
    // width, so the fraction added by rounding is not painted.
    const QRectF r =
        width() > std::ceil(kWidth) ? QRectF(rect()) : QRectF(rect()).adjusted(0, 0, -(std::ceil(kWidth) - kWidth), 0);
    // The thin material under the dark fill, then the edge.
    fillCapsule(p, r, white(0.12));
    // Hover deepens the dark fill from 60 % to 80 % and the edge from 25 % to 50 % white.
    fillCapsule(p, r, QColor::fromRgbF(0, 0, 0, float(0.6 + 0.2 * hoverAmount_)));
    strokeCapsuleInside(p, r, white(0.25 + 0.25 * hoverAmount_), 1);
    const QRectF inner = r.adjusted(10, 0, -10, 0);
    const QString label = text();
    QFont font = Fonts::system(12, QFont::Bold);
    const double icon = 13;
    const double room = inner.width() - icon - 6;
    double width = QFontMetricsF(font).horizontalAdvance(label);
    // A label too wide for the room shrinks the font in proportion, but never below 9 pt (three
    // quarters of 12). Example: room 80, label 100 gives 9.6 pt.
    if (width > room) {
        font.setPointSizeF(std::max(12 * 0.75, 12 * room / width));
        width = std::min(room, QFontMetricsF(font).horizontalAdvance(label));
    }
    // The symbol and the (possibly shrunk) label are centred together within the inner rect.
    const double x = inner.center().x() - (icon + 6 + width) / 2;
    drawSymbol(p, symbol(), QRectF(x, r.center().y() - icon / 2, icon, icon), 11, Qt::white);
    p.setFont(font);
    p.setPen(Qt::white);
    // Whatever still does not fit at the smallest size is cut off with an ellipsis.
    const QString shown = QFontMetricsF(font).elidedText(label, Qt::ElideRight, room + 1);
    p.drawText(QRectF(x + icon + 6, r.top(), room + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    paintKeyFocus(p, r, true);
}

// ---- CoverArea -----------------------------------------------------------------------------------------

CoverArea::CoverArea(GamePageActions& page, const GameEntry& game, const QColor& accent, QWidget* parent)
    : QWidget(parent),
      page_(page) {
    setObjectName(QStringLiteral("GameDetailView.coverArea"));
    setFixedHeight(kHeight);
    setAcceptDrops(true);
    setPlainToolTip(this, localized("Drop an image here to change the cover"));
    gameID_ = game.id;
    accent_ = accent;
    // The banner gets the library and artwork stores and follows the game from them itself.
    banner_ = new BPGameBanner(game, accent, *page.stores().library, page.stores().artwork, this);
    highlight_ = new DropHighlight(this);
    highlight_->hide();
    button_ = new CoverButton(page, this);
    button_->setObjectName(QStringLiteral("GamePageCover.button"));
    // The button's label and role start from whether the game already has a user cover.
    button_->setHasUserCover(ArtworkStore::hasUserCover(game.id));
    place();
}

void CoverArea::setGame(const GameEntry& game, const QColor& accent) {
    // The banner follows the library's copy of its game itself; it is handed another game or accent only.
    if (game.id != gameID_ || accent != accent_) banner_->setGame(game, accent);
    gameID_ = game.id;
    accent_ = accent;
    button_->setHasUserCover(ArtworkStore::hasUserCover(game.id));
    // The highlight follows the page's drop state, so a rebuild during a drag keeps it.
    highlight_->setVisible(page_.dropTarget());
}

void CoverArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void CoverArea::place() {
    banner_->setGeometry(rect());
    highlight_->setGeometry(rect());
    const QSize button = button_->size();
    // The button is anchored to the bottom-trailing corner and raised above both the banner and
    // the highlight.
    button_->move(width() - kButtonTrailing - button.width(), height() - kButtonBottom - button.height());
    button_->raise();
}

QMenu* CoverArea::popUpMenu(const QPoint& at) {
    // A second right-click closes the first menu. The page's menu is used without a null check,
    // and watchMenu makes it close on the window-wide notification.
    if (menu_) menu_->close();
    QMenu* menu = page_.makeCoverMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    page_.watchMenu(menu);
    menu->popup(mapToGlobal(at));
    menu_ = menu;
    return menu;
}

void CoverArea::contextMenuEvent(QContextMenuEvent* event) {
    popUpMenu(event->pos());
    event->accept();
}

void CoverArea::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry files are accepted; entering one turns on the page's highlight.
    if (!DropRules::carriesFiles(event->mimeData())) return event->ignore();
    event->acceptProposedAction();
    page_.setDropTarget(true);
}

void CoverArea::dragMoveEvent(QDragMoveEvent* event) {
    if (!DropRules::carriesFiles(event->mimeData())) return event->ignore();
    event->acceptProposedAction();
}

void CoverArea::dragLeaveEvent(QDragLeaveEvent* event) {
    // Leaving the area turns the highlight off whether or not the drag was accepted.
    page_.setDropTarget(false);
    QWidget::dragLeaveEvent(event);
}

void CoverArea::dropEvent(QDropEvent* event) {
    // The highlight goes before the files are read. Non-local URLs are dropped, and the page
    // decides: an empty list is refused and the drop is ignored.
    page_.setDropTarget(false);
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    if (page_.dropCover(paths))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- HeaderCard ----------------------------------------------------------------------------------------

namespace {

// The rename row's background: white at 6 % in a rounded rectangle outlined by the accent at 50 %.
class RenameRow final : public AccentedWidget {
public:
    // Starts with the blue accent; HeaderCard::setGame gives it the game's accent.
    explicit RenameRow(QWidget* parent)
        : AccentedWidget(Palette::blue(), parent) {
        setObjectName(QStringLiteral("GameDetailView.renameRow"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(continuousRoundedRect(r, 16), white(0.06));
        QColor edge = accent_;
        edge.setAlphaF(0.5f);
        strokeContinuousRoundedRectInside(p, r, 16, QPen(edge, 1));
    }
};

// The rename field: Return commits the rename and goes no further (it is not the page's Play).
class RenameField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        // Accepting Return after the line edit handles it stops the key from travelling on to the
        // page, whose Return would start the game.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
    }
};

// A pill without a symbol gets plain localised text and the same accessible name; one with a
// symbol gets the localised title and symbol together.
QPushButton* gamePagePartsPill(const QString& title, const QString& symbol, bool primary, QWidget* parent) {
    auto* button = new QPushButton(parent);
    PillButtonStyle::apply(button, primary);
    if (symbol.isEmpty()) {
        button->setText(localized(title));
        button->setAccessibleName(localized(title));
    } else {
        setLabel(button, localizedLabel(title, symbol));
    }
    return button;
}

} // namespace

HeaderCard::HeaderCard(GamePageActions& page, QWidget* parent)
    : QWidget(parent),
      page_(page) {
    setObjectName(QStringLiteral("GameDetailView.headerCard"));
    setAccessibleRole(this, QAccessible::Grouping);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    play_ = gamePagePartsPill(QStringLiteral("Play"), QStringLiteral("play.fill"), true, this);
    play_->setObjectName(QStringLiteral("GameDetailView.play"));
    // The slots hold the page by reference, so the page must outlive the card, as it does for the
    // parts it makes.
    connect(play_, &QPushButton::clicked, this, [&page] { page.play(); });
    row->addWidget(play_);
    quit_ = gamePagePartsPill(QStringLiteral("Quit game"), QStringLiteral("stop.fill"), false, this);
    quit_->setObjectName(QStringLiteral("GameDetailView.quit"));
    PillButtonStyle::setForeground(quit_, quitColor());
    // Quit game stays hidden until setGame reports the game running.
    quit_->hide();
    connect(quit_, &QPushButton::clicked, this, [&page] { page.askQuit(); });
    row->addWidget(quit_);

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(6, 0, 0, 0);
    lines->setSpacing(2);
    // Each line goes on to a second one where the row leaves it too little room (a long emulator name, a
    // long language).
    emulator_ = new FittingLabel(QString(), Fonts::style(TextStyle::callout, QFont::DemiBold), 2, 1.0, this);
    emulator_->setColor(Palette::nearWhite());
    emulator_->setObjectName(QStringLiteral("GameDetailView.emulatorLine"));
    lastPlayed_ = new FittingLabel(QString(), Fonts::style(TextStyle::caption), 2, 1.0, this);
    lastPlayed_->setColor(Palette::grey());
    lastPlayed_->setObjectName(QStringLiteral("GameDetailView.lastPlayedLine"));
    lines->addWidget(emulator_);
    lines->addWidget(lastPlayed_);
    // The two lines take all the width the buttons leave, with a 10 px gap before the favourite
    // button.
    row->addLayout(lines, 1);
    row->addSpacing(10);

    favorite_ = new QPushButton(this);
    favorite_->setObjectName(QStringLiteral("GameDetailView.favorite"));
    PillButtonStyle::apply(favorite_, false);
    connect(favorite_, &QPushButton::clicked, this, [&page] { page.toggleFavorite(); });
    row->addWidget(favorite_);

    list_ = new MenuButton(
        MenuButton::Look::capsule, [&page](QWidget* parent) { return page.makeListMenu(parent); }, this);
    list_->setObjectName(QStringLiteral("GameDetailView.listMenu"));
    row->addWidget(list_);
    more_ = new MenuButton(
        MenuButton::Look::circle, [&page](QWidget* parent) { return page.makeMoreMenu(parent); }, this);
    more_->setObjectName(QStringLiteral("GameDetailView.moreMenu"));
    // A circle, so only the ellipsis shows; its name and tooltip are both "More".
    more_->setLabel({localized("More"), QStringLiteral("ellipsis")});
    more_->setAccessibleName(localized("More"));
    setPlainToolTip(more_, localized("More"));
    row->addWidget(more_);
    column->addLayout(row);

    auto* rename = new RenameRow(this);
    renameRow_ = rename;
    renameRow_->setObjectName(QStringLiteral("GamePageRename.row"));
    auto* renameLayout = new QHBoxLayout(renameRow_);
    renameLayout->setContentsMargins(16, 8, 16, 8);
    renameLayout->setSpacing(10);
    renameLayout->addWidget(new SymbolGlyph(QStringLiteral("pencil"), 15, Palette::grey(), renameRow_));
    field_ = new RenameField(renameRow_);
    field_->setObjectName(QStringLiteral("GameDetailView.renameField"));
    field_->setFrame(false);
    field_->setPlaceholderText(localized("Game name"));
    field_->setAccessibleName(localized("Game name"));
    field_->setFont(Fonts::system(18, QFont::DemiBold));
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(Palette::nearWhite().name()));
    // textEdited fires only on user edits, so the setText in setEditing never writes back into the
    // page's draft.
    connect(field_, &QLineEdit::textEdited, this, [&page](const QString& draft) { page.setTitleDraft(draft); });
    connect(field_, &QLineEdit::returnPressed, this, [&page] { page.commitRename(); });
    renameLayout->addWidget(field_, 1);
    cancel_ = gamePagePartsPill(QStringLiteral("Cancel"), QString(), false, renameRow_);
    cancel_->setObjectName(QStringLiteral("GameDetailView.renameCancel"));
    connect(cancel_, &QPushButton::clicked, this, [&page] { page.cancelRename(); });
    renameLayout->addWidget(cancel_);
    rename_ = gamePagePartsPill(QStringLiteral("Rename"), QString(), true, renameRow_);
    rename_->setObjectName(QStringLiteral("GameDetailView.renameCommit"));
    connect(rename_, &QPushButton::clicked, this, [&page] { page.commitRename(); });
    renameLayout->addWidget(rename_);
    // The rename row stays hidden until setEditing(true).
    renameRow_->hide();
    column->addWidget(renameRow_);
}

void HeaderCard::setGame(const GameEntry& game, bool running, const QColor& accent) {
    // The rename row's outline follows the accent on every call.
    static_cast<RenameRow*>(renameRow_)->setAccent(accent);
    // The Play label and Quit visibility change only when the running state changes.
    if (running_ != running) {
        running_ = running;
        setLabel(play_, running ? localizedLabel(QStringLiteral("Playing…"), QStringLiteral("waveform"))
                                : localizedLabel(QStringLiteral("Play"), QStringLiteral("play.fill")));
        quit_->setVisible(running);
    }
    const QString emulator = emulatorLine(game);
    if (emulator_->text() != emulator) emulator_->setText(emulator);
    // An empty emulator line is hidden; the last-played line stays visible even when empty.
    emulator_->setVisible(!emulator.isEmpty());
    const QString played = lastPlayedLine(game);
    if (lastPlayed_->text() != played) lastPlayed_->setText(played);
    const bool favorite = game.isFavorite();
    // The heart, its colour, tooltip and accessible name change together, only when the favourite
    // state differs from the one last shown.
    if (favoriteShown_ != favorite) {
        favoriteShown_ = favorite;
        setLabel(favorite_, {QString(), favorite ? QStringLiteral("heart.fill") : QStringLiteral("heart")});
        PillButtonStyle::setForeground(favorite_, favorite ? favoriteColor() : Palette::nearWhite());
        const QString tip = favorite ? localized("Remove from favorites") : localized("Add to favorites");
        setPlainToolTip(favorite_, tip);
        favorite_->setAccessibleName(tip);
    }
    // The list button is told every time; it returns early when its label is unchanged.
    list_->setLabel(listMenuLabel(game.status));
}

void HeaderCard::setEditing(bool editing, const QString& draft) {
    // Only a hidden row is filled and shown, so a repeated call keeps what the user typed. The
    // focus goes to the field with all its text selected, so typing replaces the old title.
    if (editing && !renameRow_->isVisible()) {
        field_->setText(draft);
        renameRow_->show();
        field_->setFocus(Qt::OtherFocusReason);
        field_->selectAll();
    } else if (!editing && renameRow_->isVisible()) {
        renameRow_->hide();
    }
}

void HeaderCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(continuousRoundedRect(r, kRadius), QColor::fromRgbF(0, 0, 0, 0.28f));
    strokeContinuousRoundedRectInside(p, r, kRadius, QPen(white(0.08), 1));
}

// ---- Tabs ----------------------------------------------------------------------------------------------

namespace {
constexpr double kTabPadding = 14;
constexpr double kTabSymbol = 16;
constexpr double kTabGap = 6;
constexpr double kUnderline = 3;
constexpr double kTabLabelHeight = 24;
constexpr double kTabSpacing = 8;

QFont tabFont(bool current) { return Fonts::system(15, current ? QFont::Bold : QFont::Medium); }
} // namespace

TabButton::TabButton(DetailTab tab, QWidget* parent)
    : PageButton(parent),
      tab_(tab) {
    setObjectName(QStringLiteral("GameDetailView.tab.") + rawValue(tab));
    setAccessibleRole(this, QAccessible::PageTab);
    setAccessibleName(detailTabTitle(tab));
    setAccessibleSelected(this, false);
    setCheckable(false);
}

void TabButton::setCurrent(bool current, const QColor& accent) {
    if (current == current_ && accent == accent_) return;
    // Only a change of current relayouts; an accent change alone just repaints.
    const bool resize = current != current_;
    current_ = current;
    accent_ = accent;
    setAccessibleSelected(this, current);
    if (resize) updateGeometry();
    update();
}

QSize TabButton::sizeHint() const {
    // Always measured in the bold font of the current tab, so a tab's width stays the same whether
    // it is current or not.
    const double text = QFontMetricsF(tabFont(true)).horizontalAdvance(detailTabTitle(tab_));
    return {int(std::ceil(kTabPadding * 2 + kTabSymbol + kTabGap + text)),
            int(kTabLabelHeight + kTabSpacing + kUnderline)};
}

void TabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor color =
        current_ ? Palette::nearWhite() : (hover() ? Palette::nearWhite().darker(115) : Palette::grey());
    const QFont font = tabFont(current_);
    const QString title = detailTabTitle(tab_);
    const double text = QFontMetricsF(font).horizontalAdvance(title);
    const double width = kTabSymbol + kTabGap + text;
    const double x = r.center().x() - width / 2;
    const QRectF label(r.left(), r.top(), r.width(), kTabLabelHeight);
    drawSymbol(p, detailTabSymbol(tab_), QRectF(x, label.center().y() - kTabSymbol / 2, kTabSymbol, kTabSymbol), 14,
               color);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(x + kTabSymbol + kTabGap, label.top(), text + 2, label.height()),
               Qt::AlignVCenter | Qt::AlignLeft, title);
    // Only the current tab draws the accent underline, across its full width at the bottom.
    if (current_) fillCapsule(p, QRectF(r.left(), r.bottom() - kUnderline, r.width(), kUnderline), accent_);
    // The focus ring surrounds the label band, not the underline.
    paintKeyFocus(p, label, true);
}

TabStrip::TabStrip(GamePageActions& page, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("GameDetailView.tabStrip"));
    setAccessibleRole(this, QAccessible::PageTabList);
    setAccessibleName(localized(QStringLiteral("Tabs")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(4);
    // One button per tab in allDetailTabs' order; the trailing stretch keeps them packed to the
    // left.
    for (DetailTab tab : allDetailTabs()) {
        auto* button = new TabButton(tab, this);
        connect(button, &QAbstractButton::clicked, this, [&page, tab] { page.setTab(tab); });
        row->addWidget(button);
        buttons_.append(button);
    }
    row->addStretch(1);
}

void TabStrip::setCurrent(DetailTab tab, const QColor& accent) {
    // Every button is told, so the old tab loses its underline in the same pass as the new one
    // gains it.
    for (TabButton* button : buttons_) button->setCurrent(button->tab() == tab, accent);
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A 1 px hairline along the bottom; the row's 1 px bottom margin keeps the buttons from
    // covering it.
    p.fillRect(QRectF(0, height() - 1, width(), 1), white(0.08));
}

} // namespace quelm
