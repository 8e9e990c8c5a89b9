#include "guide/views/GuideMenuView.h"

#include "emulators/views/GameSettingsView.h"
#include "guide/GuideOverlay.h"
#include "guide/GuideQuit.h"
#include "guide/GuideStates.h"
#include "guide/views/GuidePages.h"
#include "guide/views/GuideStat.h"
#include "input/ControllerInput.h"
#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "platform/Background.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleItemView.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/FlowLayout.h"
#include "ui/views/GuideShortcutChip.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

enum Role { SubtitleRole = Qt::UserRole + 1, EnabledRole, QuitRole, SymbolRole };

constexpr int kRowHeight = 60;
constexpr int kRowGap = 6;
constexpr int kRowsWidth = 400;
constexpr int kRowsOverhang = 20; // room for the selected row's shadow and scale
// Room for the cover's shadow in its column: it shows up to 19 points left of the cover and 5 above it
// (it falls 14 points lower).
constexpr int kCoverShadowSide = 20;
constexpr int kCoverShadowTop = 6;
constexpr int kCoverColumnWidth = 330;
constexpr double kSelectedScale = 1.02;
constexpr double kClockInterval = 30;
constexpr double kStatsInterval = 1;
constexpr double kCounterInterval = 0.5;

// `color` with its opacity multiplied by `alpha`.
QColor fadedBy(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A menu row, drawn as the guide's menu shows it; a row on its way into or out of the selection is
// drawn part of the way.
class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(const GuideItemList* list, const QColor* accent)
        : QStyledItemDelegate(const_cast<GuideItemList*>(list)),
          list_(list),
          accent_(accent) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kRowsWidth + kRowsOverhang, kRowHeight + kRowGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const double e = list_->emphasis(index.row());
        const bool enabled = index.data(EnabledRole).toBool();
        const QColor rowColor = index.data(QuitRole).toBool() ? Palette::red() : *accent_;
        QRectF row(option.rect.left(), option.rect.top() + kRowGap / 2.0, kRowsWidth, kRowHeight);
        if (e > 0) {
            // Scaled about its leading edge.
            const double scale = 1 + (kSelectedScale - 1) * e;
            painter->translate(row.left(), row.center().y());
            painter->scale(scale, scale);
            painter->translate(-row.left(), -row.center().y());
            painter->setOpacity(e);
            const QString key = QStringLiteral("guide-row-shadow-%1").arg(rowColor.rgba());
            paintBlurredShape(*painter, row, fadedBy(rowColor, 0.5), 14, key, [](QPainter& p, const QRectF& r) {
                p.fillPath(continuousRoundedRect(r, 16), Qt::black);
            });
            painter->fillPath(continuousRoundedRect(row, 16), rowColor);
            painter->setOpacity(1);
        }
        const QColor onFill = QColor::fromRgbF(0, 0, 0, 0.85f);
        const QColor plain = enabled ? Palette::nearWhite() : fadedBy(Palette::grey(), 0.6);
        const QColor foreground = mixed(plain, onFill, e);

        double x = row.left() + 14;
        const QRectF icon(x, row.center().y() - 19, 38, 38);
        painter->setPen(Qt::NoPen);
        painter->setBrush(mixed(fadedBy(rowColor, 0.18), QColor::fromRgbF(0, 0, 0, 0.15f), e));
        painter->drawEllipse(icon);
        drawSymbol(*painter, index.data(SymbolRole).toString(), icon, 16, mixed(rowColor, onFill, e));
        x += 38 + 14;

        const double right = row.right() - 14 - (selected ? 14 + 14 : 0);
        const QFont titleFont = Fonts::system(18, QFont::Bold);
        const QFont subtitleFont = Fonts::style(TextStyle::caption);
        const QFontMetricsF tm(titleFont), sm(subtitleFont);
        const QString subtitle = index.data(SubtitleRole).toString();
        const double block = tm.height() + (subtitle.isEmpty() ? 0 : 2 + sm.height());
        double y = row.center().y() - block / 2;
        painter->setFont(titleFont);
        painter->setPen(foreground);
        painter->drawText(QRectF(x, y, right - x, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          tm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - x));
        if (!subtitle.isEmpty()) {
            y += tm.height() + 2;
            painter->setFont(subtitleFont);
            painter->setPen(fadedBy(foreground, 0.75));
            painter->drawText(QRectF(x, y, right - x, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              sm.elidedText(subtitle, Qt::ElideRight, right - x));
        }
        if (e > 0) {
            painter->setOpacity(e);
            drawSymbol(*painter, QStringLiteral("chevron.right"),
                       QRectF(row.right() - 14 - 14, row.top(), 14, row.height()), 14, foreground);
        }
        painter->restore();
    }

private:
    const GuideItemList* list_;
    const QColor* accent_;
};

// The cover's outline: a 2-wide line in the accent at 0.5 inside its rounded edge.
class CoverOutline final : public QWidget {
public:
    CoverOutline(const QColor* accent, QWidget* parent)
        : QWidget(parent),
          accent_(accent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        strokeContinuousRoundedRectInside(p, QRectF(rect()), 20, QPen(fadedBy(*accent_, 0.5), 2));
    }

private:
    const QColor* accent_;
};

QFont toastFont() { return Fonts::style(TextStyle::callout, QFont::DemiBold); }
QFont guideMenuViewCounterFont() { return Fonts::rounded(14, QFont::DemiBold); }

} // namespace

// ---- rows ----

GuideItemList::GuideItemList(GuideOverlay& guide, QWidget* parent)
    : QListView(parent),
      guide_(guide) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setUniformItemSizes(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setAccessibleName(localized(QStringLiteral("Guide")));
    setFixedWidth(kRowsWidth + kRowsOverhang);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < guide_.items().size()) guide_.activate(guide_.items()[index.row()]);
    });
    // For assistive tools an item does what A does on it; the ones that cannot act now are disabled.
    ItemViewAccess access;
    access.itemRole = QAccessible::MenuItem;
    access.viewRole = QAccessible::PopupMenu;
    access.open = [this](const QModelIndex& index) {
        if (index.row() < guide_.items().size()) guide_.activate(guide_.items()[index.row()]);
    };
    setAccessibleItems(this, std::move(access));
    refresh();
}

void GuideItemList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The rows never hold the keys: the panel does, and tells assistive tools of the selected row itself
    // (followAccessibleFocus). The list view's own focus event for its current row would tell it twice.
    QAbstractItemView::currentChanged(current, previous);
}

void GuideItemList::refresh() {
    const QList<GuideItem>& items = guide_.items();
    if (model_.rowCount() != items.size()) {
        model_.clear();
        for (int i = 0; i < items.size(); ++i) model_.appendRow(new QStandardItem);
    }
    const bool reachable = guide_.hasSession() && guide_.states().canReachSaveStates();
    for (int i = 0; i < items.size(); ++i) {
        const GuideItem item = items[i];
        QStandardItem* row = model_.item(i);
        // The second press is asked for with the key where the keyboard was used last.
        const bool keys = guide_.controller() && guide_.controller()->keyboardLast();
        const QString title = item == GuideItem::quit && guide_.confirmQuit()
                                  ? localized(keys ? QStringLiteral("Press Return again to quit")
                                                   : QStringLiteral("Press A again to quit"))
                                  : guideItemTitle(item);
        const QString subtitle = guide_.hasSession() ? guide_.itemSubtitle(item) : QString();
        const bool enabled = (item != GuideItem::saveState && item != GuideItem::loadState) || reachable;
        row->setData(title, Qt::DisplayRole);
        row->setData(subtitle, SubtitleRole);
        row->setData(enabled, EnabledRole);
        row->setData(item == GuideItem::quit, QuitRole);
        row->setData(guideItemSymbol(item), SymbolRole);
        const QString said = subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle;
        const bool renamed = row->data(Qt::AccessibleTextRole).isValid() && row->data(Qt::AccessibleTextRole) != said;
        row->setData(said, Qt::AccessibleTextRole);
        // An item that now says something else ("Press Return again to quit") tells a reader so.
        if (renamed && isVisible() && QAccessible::isActive())
            if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this))
                if (QAccessibleInterface* itemFace = list->child(i)) {
                    QAccessibleEvent change(itemFace, QAccessible::NameChanged);
                    QAccessible::updateAccessibility(&change);
                }
    }
    const int step = kRowHeight + kRowGap;
    setFixedHeight(std::min(int(items.size()), std::max(3, room_ / step)) * step);
    selectionModel()->setCurrentIndex(model_.index(guide_.selection(), 0), QItemSelectionModel::ClearAndSelect);
    scrollTo(model_.index(guide_.selection(), 0));
    // The selection moves with an ease-out while the rows are on screen, and at once otherwise.
    if (emphasis_.size() != std::size_t(items.size())) {
        emphasis_.clear();
        for (int i = 0; i < items.size(); ++i)
            emphasis_.push_back(std::make_unique<EasedValue>(0, [this] { viewport()->update(); }));
    }
    for (int i = 0; i < int(emphasis_.size()); ++i) {
        const double target = i == guide_.selection() ? 1 : 0;
        if (isVisible())
            emphasis_[i]->moveTo(target, kEaseSeconds);
        else
            emphasis_[i]->jump(target);
    }
    viewport()->update();
}

bool GuideItemList::viewportEvent(QEvent* event) {
    // Only the pointer's own moves select: the list also hears of one when a row comes under a pointer
    // that rests (the list scrolled with the keys, the page showed again), and that row must not take
    // the selection from the keys.
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPointF at = move->globalPosition();
        const int row = indexAt(move->position().toPoint()).row();
        if (pointer_ && *pointer_ != at && row >= 0 && row != hovered_) guide_.setSelection(row);
        pointer_ = at;
        hovered_ = row;
    } else if (event->type() == QEvent::Leave) {
        hovered_ = -1;
    }
    return QListView::viewportEvent(event);
}

void GuideItemList::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    pointer_ = QCursor::pos(); // a pointer that rests over the rows as they show selects nothing
    hovered_ = -1;
}

void GuideItemList::setRoom(int height) {
    if (height == room_) return;
    room_ = height;
    refresh();
}

double GuideItemList::emphasis(int row) const {
    return row >= 0 && row < int(emphasis_.size()) ? emphasis_[row]->value() : 0;
}

// ---- the status row ----

GuideToastRow::GuideToastRow(GuideOverlay& guide, QWidget* parent)
    : QWidget(parent),
      guide_(guide),
      accent_(Palette::blue()),
      opacity_(0, [this] { faded(); }) {
    setAccessibleRole(this, QAccessible::StaticText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(kRowsWidth);
    spinner_ = new ProgressSpinner(16, this);
    spinner_->setColor(Palette::nearWhite());
    refresh();
}

void GuideToastRow::setAccent(const QColor& accent) {
    accent_ = accent;
    update();
}

double GuideToastRow::textWidth() const {
    double width = kRowsWidth - 28;
    if (guide_.quitting().quitStarted()) {
        // The spinner before the text, the counter after it (room for three digits).
        width -= spinner_->sizeHint().width() + 10;
        width -= QFontMetricsF(guideMenuViewCounterFont()).horizontalAdvance(QStringLiteral("000 s")) + 10;
    }
    return std::max(width, 40.0);
}

QSize GuideToastRow::sizeHint() const {
    // A long status (a refusal, why there are no save states) wraps over as many lines as it needs.
    const QFontMetricsF metrics(toastFont());
    const double text = metrics.boundingRect(QRectF(0, 0, textWidth(), 1e6), Qt::TextWordWrap, text_).height();
    return {kRowsWidth, int(std::ceil(std::max({metrics.height(), text, 18.0}) + 28))};
}

QString GuideToastRow::counterText() const {
    if (!guide_.quitting().quitStarted()) return QString();
    return QStringLiteral("%1 s").arg(hudCounterSeconds(*guide_.quitting().quitStarted(), quelm::now()));
}

void GuideToastRow::refresh() {
    const bool on = guide_.toast().has_value();
    const bool animate = parentWidget() && parentWidget()->isVisible();
    if (on) {
        text_ = guide_.toastText();
        setAccessibleName(text_);
        setVisible(true);
    }
    const int height = sizeHint().height();
    const bool grew = height != minimumHeight();
    setFixedHeight(height);
    if (grew) Q_EMIT heightChanged();
    spinner_->setVisible(guide_.quitting().quitStarted().has_value());
    spinner_->move(14, (sizeHint().height() - spinner_->sizeHint().height()) / 2);
    // It appears and goes by fading; the text stays while it fades out.
    if (animate)
        opacity_.moveTo(on ? 1 : 0, GuideItemList::kEaseSeconds);
    else
        opacity_.jump(on ? 1 : 0);
    tick(isVisible() && guide_.quitting().quitStarted().has_value());
    update();
}

void GuideToastRow::faded() {
    QColor spinner = Palette::nearWhite();
    spinner.setAlphaF(float(opacity_.value()));
    spinner_->setColor(spinner);
    if (opacity_.target() == 0 && opacity_.value() == 0 && !isHidden()) {
        hide();
        setAccessibleName(QString());
    }
    update();
}

void GuideToastRow::showEvent(QShowEvent*) { tick(guide_.quitting().quitStarted().has_value()); }
void GuideToastRow::hideEvent(QHideEvent*) { tick(false); }

void GuideToastRow::tick(bool on) {
    if (!on) {
        if (timer_) Scheduler::shared().cancel(timer_);
        timer_ = 0;
        return;
    }
    if (timer_) return;
    QPointer<GuideToastRow> self(this);
    timer_ = Scheduler::shared().every(kCounterInterval, [self] {
        if (self) self->update();
    });
}

void GuideToastRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_.value());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(rect());
    paintCardBackground(p, card, accent_);
    const QRectF inner = card.adjusted(14, 14, -14, -14);
    double x = inner.left();
    const QString counter = counterText();
    if (!counter.isEmpty()) {
        x += spinner_->sizeHint().width() + 10; // the spinner's place
        const double w = QFontMetricsF(guideMenuViewCounterFont()).horizontalAdvance(counter);
        p.setFont(guideMenuViewCounterFont());
        p.setPen(Palette::grey());
        p.drawText(QRectF(inner.right() - w - 1, inner.top(), w + 1, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
                   counter);
    }
    p.setFont(toastFont());
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(x, inner.top(), textWidth(), inner.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               text_);
}

// ---- the side panel ----

GuideMenuView::GuideMenuView(GuideOverlay& guide, QWidget* parent)
    : QWidget(parent),
      guide_(guide),
      accent_(Palette::blue()) {
    setObjectName(QStringLiteral("guideSidePanel"));
    setAccessibleName(localized(QStringLiteral("Guide")));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(44, 40, 44, 40);
    column->setSpacing(26);
    buildHeader(column);

    // The pages: one shows at a time (a hidden page takes no room).
    pages_ = new QWidget(this);
    auto* pagesLayout = new QVBoxLayout(pages_);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    beside_ = new QWidget(pages_);
    auto* row = new QHBoxLayout(beside_);
    row->setContentsMargins(0, 0, 0, 0);
    // 34 points from the rows to the cover, of which the cover column keeps the room for its shadow.
    row->setSpacing(std::max(0, 34 - kRowsOverhang - kCoverShadowSide));
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    menuColumn_ = new QWidget(beside_);
    menuColumn_->setFixedWidth(kRowsWidth + kRowsOverhang);
    auto* menuLayout = new QVBoxLayout(menuColumn_);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(8 - kRowGap / 2);
    rows_ = new GuideItemList(guide_, menuColumn_);
    rows_->setItemDelegate(new RowDelegate(rows_, &accent_));
    menuLayout->addWidget(rows_);
    toast_ = new GuideToastRow(guide_, menuColumn_);
    toast_->setObjectName(QStringLiteral("guideToast"));
    menuLayout->addWidget(toast_);
    menuLayout->addStretch(1);
    row->addWidget(menuColumn_, 0, Qt::AlignTop);
    infoColumn_ = buildInfoColumn();
    infoColumn_->setFixedWidth(kRowsWidth + kRowsOverhang);
    row->addWidget(infoColumn_, 0, Qt::AlignTop);
    row->addWidget(buildCoverColumn(), 0, Qt::AlignTop);
    row->addStretch(1);
    pagesLayout->addWidget(beside_);
    settingsPage_ = new GuideSettingsPage(guide_, pages_);
    controllerPage_ = new GuideControllerPage(guide_, pages_);
    pagesLayout->addWidget(settingsPage_);
    pagesLayout->addWidget(controllerPage_);
    column->addWidget(pages_, 1); // the pages take the height between the header and the hints

    auto* hints = new QWidget(this);
    hintsBar_ = hints;
    // The hints wrap onto a second line where a page has more of them than one line holds.
    hints_ = new FlowLayout(hints, 24, 10);
    column->addWidget(hints);

    connect(&guide_, &GuideOverlay::pageChanged, this, &GuideMenuView::refreshPage);
    connect(&guide_, &GuideOverlay::selectionChanged, rows_, &GuideItemList::refresh);
    connect(&guide_, &GuideOverlay::confirmQuitChanged, rows_, &GuideItemList::refresh);
    // The row the keys and the pad move over is the focus a reader follows while the panel has the keys.
    connect(&guide_, &GuideOverlay::selectionChanged, this, &GuideMenuView::followAccessibleFocus);
    if (ControllerInput* controller = guide_.controller())
        connect(controller, &ControllerInput::keyboardLastChanged, rows_, &GuideItemList::refresh);
    connect(&guide_, &GuideOverlay::toastChanged, toast_, &GuideToastRow::refresh);
    connect(toast_, &GuideToastRow::heightChanged, this, &GuideMenuView::fitCover); // the rows make room
    connect(&guide_.quitting(), &GuideQuit::quitStartedChanged, toast_, &GuideToastRow::refresh);
    connect(&guide_, &GuideOverlay::sessionChanged, this, &GuideMenuView::refresh);
    if (ControllerInput* controller = guide_.controller())
        connect(controller, &ControllerInput::keyboardLastChanged, this, &GuideMenuView::refreshHints);
    refresh();
}

GuideMenuView::~GuideMenuView() { stopTimers(); }

void GuideMenuView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitCover();
}

void GuideMenuView::fitCover() {
    // The room between the header and the hints: the rows, with the status row under them, and the
    // cover column share it.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int headerHeight = std::max(34, clock_->sizeHint().height());
    const int room = height() - margins.top() - margins.bottom() - headerHeight - spacing * 2 -
                     (hintsBar_ ? hintsBar_->heightForWidth(width() - margins.left() - margins.right()) : 0);
    rows_->setRoom(room - toast_->sizeHint().height() - menuColumn_->layout()->spacing());
    if (!cover_) return;
    auto* column = static_cast<QVBoxLayout*>(cover_->parentWidget()->layout());
    const int below = column->contentsMargins().top() + column->spacing() * 3 +
                      title_->heightForWidth(kCoverColumnWidth) + consoleRow_->sizeHint().height() +
                      statsGrid_->sizeHint().height();
    const int tall = std::clamp(room - below, 120, 400);
    const QSize size(int(std::lround(tall * 0.75)), tall);
    if (cover_->size() == size && cover_->minimumSize() == size) return;
    cover_->setFixedSize(size);
    if (coverOutline_) coverOutline_->setGeometry(cover_->rect());
}

void GuideMenuView::buildHeader(QVBoxLayout* column) {
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* logo = new QLabel(this);
    logo->setFixedSize(34, 34);
    logo->setPixmap(namedImage(QStringLiteral("Logo"), QSize(34, 34), devicePixelRatioF()));
    logo->setAccessibleName(QStringLiteral("Quelm"));
    header->addWidget(logo);
    header->addWidget(
        makeTextLabel(QStringLiteral("Quelm"), Fonts::rounded(22, QFont::Black), Palette::nearWhite(), false, this));
    header->addStretch(1);
    clock_ = makeTextLabel(QString(), Fonts::rounded(20, QFont::DemiBold), Palette::nearWhite(), false, this);
    header->addWidget(clock_);
    column->addLayout(header);
}

QWidget* GuideMenuView::buildCoverColumn() {
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("guideCoverColumn"));
    column->setFixedWidth(kCoverShadowSide + kCoverColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kCoverShadowSide, kCoverShadowTop, 0, 0);
    layout->setSpacing(14);
    if (ArtworkStore* artwork = guide_.artwork()) {
        cover_ = new CoverArt(*artwork, game(), 20, column);
        cover_->setFixedSize(300, 400);
        auto* outline = new CoverOutline(&accent_, cover_);
        outline->setGeometry(cover_->rect());
        coverOutline_ = outline;
        new Underlay(cover_, 60, [this](QPainter& p, const QRectF& r) {
            const QRectF shadow = r.translated(0, 14);
            paintBlurredShape(
                p, shadow, fadedBy(accent_, 0.55), 30, QStringLiteral("guide-cover-shadow"),
                [](QPainter& q, const QRectF& s) { q.fillPath(continuousRoundedRect(s, 20), Qt::black); });
        });
        layout->addWidget(cover_);
    }
    title_ = new FittingLabel(QString(), Fonts::rounded(26, QFont::Black), 2, 0.6, column);
    title_->setColor(Palette::nearWhite());
    layout->addWidget(title_);
    consoleRow_ = new QHBoxLayout;
    consoleRow_->setSpacing(8);
    appName_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), false, column);
    consoleRow_->addWidget(appName_);
    consoleRow_->addStretch(1);
    layout->addLayout(consoleRow_);
    statsGrid_ = new QGridLayout;
    statsGrid_->setSpacing(10);
    layout->addLayout(statsGrid_);
    return column;
}

QWidget* GuideMenuView::buildInfoColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, kRowsOverhang, 0);
    layout->setSpacing(10);
    infoHeading_ = makeTextLabel(QString(), Fonts::rounded(26, QFont::Black), Palette::nearWhite(), false, column);
    infoHeading_->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(infoHeading_);
    infoRows_ = new QVBoxLayout;
    infoRows_->setSpacing(10);
    layout->addLayout(infoRows_);
    layout->addStretch(1);
    return column;
}

GameEntry GuideMenuView::game() const {
    if (!guide_.session()) return GameEntry();
    const GameEntry& own = guide_.session()->game;
    if (LibraryStore* library = guide_.library()) return library->game(own.id).value_or(own);
    return own;
}

void GuideMenuView::refresh() {
    const GameEntry current = game();
    accent_ = guide_.hasSession() ? guideAccent(current, guide_.artwork()) : Palette::blue();
    sizeFor_.reset();
    rows_->refresh();
    toast_->setAccent(accent_);
    toast_->refresh();
    refreshCover();
    refreshPage();
    clock_->setText(clockText());
    update();
}

void GuideMenuView::refreshCover() {
    const GameEntry current = game();
    if (cover_) cover_->setGame(current);
    title_->setText(current.title.toString());
    title_->setAccessibleName(current.title.toString());
    delete consoleTag_;
    consoleTag_ = nullptr;
    if (const auto console = Console::find(current.consoleID)) {
        consoleTag_ = new ConsoleTag(*console, appName_->parentWidget());
        consoleRow_->insertWidget(0, consoleTag_);
        consoleTag_->show();
    }
    appName_->setText(guide_.hasSession() ? guide_.shared().sessionAppName() : QString());
    // The tiles are made anew for each game: their colour is the game's accent.
    qDeleteAll(stats_);
    stats_.clear();
    const QList<GuideFact> facts =
        guide_.session() ? guideStats(current, guide_.session()->start, quelm::now()) : QList<GuideFact>();
    for (int i = 0; i < facts.size(); ++i) {
        auto* stat = new GuideStat(facts[i].icon, facts[i].value, facts[i].label, accent_, title_->parentWidget());
        stats_ << stat;
        statsGrid_->addWidget(stat, i / 2, i % 2);
        stat->show();
    }
    fitCover();
}

void GuideMenuView::refreshStats() {
    if (!guide_.session()) return;
    const QList<GuideFact> facts = guideStats(game(), guide_.session()->start, quelm::now());
    for (int i = 0; i < facts.size() && i < stats_.size(); ++i) stats_[i]->setValue(facts[i].value);
}

QStringList GuideMenuView::statValues() const {
    QStringList values;
    for (const GuideStat* stat : stats_) values << stat->value();
    return values;
}

QString GuideMenuView::clockText() const { return shortTimeText(quelm::now()); }

void GuideMenuView::refreshInfo() {
    const GameEntry current = game();
    infoHeading_->setText(localized(QStringLiteral("Game info"))); // in today's language
    if (guide_.hasSession() && sizeFor_ != current.id) {
        // Measured once per showing, off the main thread (a bundle is walked).
        sizeFor_ = current.id;
        sizeText_ = QStringLiteral("…");
        const QString path = current.path.toString();
        const QUuid id = current.id;
        runInBackground(
            this, [path] { return guideSizeText(path); },
            [this, id](const QString& text) {
                if (sizeFor_ != id) return;
                sizeText_ = text;
                if (guide_.page() == GuidePage::info) refreshInfo();
            });
    }
    qDeleteAll(infoTiles_);
    infoTiles_.clear();
    for (const GuideFact& fact : guideInfoRows(current, guide_.shared().sessionAppName(), sizeText_)) {
        auto* tile = new InfoTile(InfoTileContent{fact.icon, fact.label, fact.value, accent_});
        infoTiles_ << tile;
        infoRows_->addWidget(tile);
        tile->show(); // a widget added to a shown one stays hidden until told
    }
}

QList<InfoTile*> GuideMenuView::infoTiles() const { return infoTiles_; }

void GuideMenuView::refreshPage() {
    const GuidePage page = guide_.page();
    beside_->setVisible(page == GuidePage::menu || page == GuidePage::info);
    menuColumn_->setVisible(page == GuidePage::menu);
    infoColumn_->setVisible(page == GuidePage::info);
    settingsPage_->setVisible(page == GuidePage::settings);
    controllerPage_->setVisible(page == GuidePage::controller);
    if (page == GuidePage::info) refreshInfo();
    // The settings view is made anew each time the page is shown (and for another game); it goes, and
    // writes, when the page is left.
    if (page == GuidePage::settings && guide_.hasSession()) {
        const GameEntry current = game();
        if (!settingsPage_->view() || settingsPage_->view()->model().game().id != current.id)
            settingsPage_->showGame(current);
    } else {
        settingsPage_->clear();
    }
    if (page == GuidePage::controller && guide_.hasSession()) controllerPage_->showGame(game(), accent_);
    refreshHints();
    update(); // the page counts as shown once it is drawn
}

bool GuideMenuView::coverShown() const { return !beside_->isHidden(); }

QWidget* GuideMenuView::pageWidget(GuidePage page) const {
    switch (page) {
    case GuidePage::settings: return settingsPage_;
    case GuidePage::controller: return controllerPage_;
    case GuidePage::info: return infoColumn_;
    case GuidePage::menu: break;
    }
    return menuColumn_;
}

void GuideMenuView::refreshHints() {
    while (QLayoutItem* item = hints_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    hintTexts_.clear();
    QWidget* bar = hints_->parentWidget();
    QPalette palette = bar->palette();
    palette.setColor(QPalette::WindowText, Palette::grey());
    bar->setPalette(palette);
    bar->setFont(Fonts::style(TextStyle::callout));
    // After a key, the keys that do the same stand beside the pad's buttons.
    const bool keys = guide_.controller() && guide_.controller()->keyboardLast();
    for (const GuideHintEntry& hint : guideHints(guide_.page())) {
        auto* entry = new Hint(keys ? hintButtonWithKeys(hint.button) : hint.button, hint.text, bar);
        hints_->addWidget(entry);
        entry->show();
        hintTexts_ << hint.text;
    }
    // The close hint: the View + Menu chord, and after a key the Control+Escape keys that do the same.
    auto* close = new QWidget(bar);
    close->setObjectName(QStringLiteral("guideCloseHint"));
    auto* closeRow = new QHBoxLayout(close);
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->setSpacing(HintMetrics::kTextSpacing);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(int(HintMetrics::kBadgeSpacing));
    buttons->addWidget(new ShareGlyph(12, close), 0, Qt::AlignVCenter);
    if (keys) {
        const QString combo = QStringLiteral("Ctrl+Esc");
        buttons->addWidget(
            makeTextLabel(QStringLiteral("/"), HintMetrics::separatorFont(), Palette::grey(), false, close), 0,
            Qt::AlignVCenter);
        buttons->addWidget(new ButtonBadge(combo, hintBadgeFill(combo), hintBadgeLabelColor(combo), close), 0,
                           Qt::AlignVCenter);
    }
    closeRow->addLayout(buttons);
    const QString closeText = localized(QStringLiteral("Close menu"));
    closeRow->addWidget(makeTextLabel(closeText, Fonts::style(TextStyle::callout), Palette::grey(), false, close), 0,
                        Qt::AlignVCenter);
    close->setAccessibleName((keys ? QStringLiteral("View + Menu / Ctrl+Esc: ") : QStringLiteral("View + Menu: ")) +
                             closeText);
    hints_->addWidget(close);
    close->show();
    hintTexts_ << closeText;
    fitCover(); // the hints may take another line
}

QStringList GuideMenuView::hintTexts() const { return hintTexts_; }

void GuideMenuView::paintEvent(QPaintEvent*) {
    drawnPage_ = guide_.page();
    // The page is on the screen once this drawing (the page's own widgets' included) has ended.
    if (!presses_.shown())
        postTo(this, [this] {
            if (drawnPage_ == guide_.page()) presses_.pageShown(quelm::now());
        });
    if (!guide_.hasSession()) return;
    QPainter p(this);
    const QRectF side(rect());
    p.fillRect(side, fadedBy(Palette::nearBlack(), 0.96));
    QLinearGradient tint(side.topLeft(), side.bottomRight());
    tint.setColorAt(0, fadedBy(accent_, 0.30));
    tint.setColorAt(1, fadedBy(accent_, 0.04));
    p.fillRect(side, tint);
    p.fillRect(QRectF(side.right() - 1, side.top(), 2, side.height()), fadedBy(accent_, 0.55));
}

void GuideMenuView::keyPressEvent(QKeyEvent* event) {
    if (ControllerInput* controller = guide_.controller()) controller->noteKeyboardInput();
    std::optional<PadEvent> pad;
    switch (event->key()) {
    case Qt::Key_Up: pad = PadEvent::up; break;
    case Qt::Key_Down: pad = PadEvent::down; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: pad = PadEvent::confirm; break;
    case Qt::Key_Escape: pad = PadEvent::back; break;
    default: event->ignore(); return; // left to the system
    }
    event->accept();
    // A press acts only on the page the player sees: one made while a new page was still being put on
    // the screen (the keys wait in the queue meanwhile, and a page's drawing can take a while) or before
    // the player could see it is dropped, and so is a held key's repeat once its press has changed the page.
    const GuidePage page = guide_.page();
    // The event's own time (the window system's); a made-up event without one counts as made now.
    const qint64 pressedAt = event->timestamp() != 0 ? qint64(event->timestamp())
                                                     : qint64(std::llround(quelm::now().secondsSinceReference * 1000));
    if (event->isAutoRepeat() && pressedOn_ != page) return;
    if (drawnPage_ != page || !presses_.acts(pressedAt)) {
        pressedOn_.reset(); // nor do its repeats act
        return;
    }
    if (!event->isAutoRepeat()) pressedOn_ = page;
    const Date handled = quelm::now();
    guide_.handlePad(*pad);
    if (guide_.page() != page) presses_.pageTurned(pressedAt, handled);
}

void GuideMenuView::showEvent(QShowEvent*) { startTimers(); }
void GuideMenuView::hideEvent(QHideEvent*) {
    stopTimers();
    if (hasAccessibleFocus(accessibleRow())) setAccessibleFocus(nullptr);
}

QAccessibleInterface* GuideMenuView::accessibleRow() const {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows_);
    return list && rows_->isVisible() ? list->child(guide_.selection()) : nullptr;
}

void GuideMenuView::followAccessibleFocus() {
    if (hasFocus()) setAccessibleFocus(accessibleRow());
}

void GuideMenuView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Qt tells assistive tools that the panel has the keys; the selected row is told after that, so a
    // reader reads "Resume" rather than the whole panel.
    followAccessibleFocusAfter(this, [this] { followAccessibleFocus(); });
}

void GuideMenuView::startTimers() {
    QPointer<GuideMenuView> self(this);
    if (!clockTimer_)
        clockTimer_ = Scheduler::shared().every(kClockInterval, [self] {
            if (self) self->clock_->setText(self->clockText());
        });
    if (!statsTimer_)
        statsTimer_ = Scheduler::shared().every(kStatsInterval, [self] {
            if (self) self->refreshStats();
        });
    clock_->setText(clockText());
}

void GuideMenuView::stopTimers() {
    if (clockTimer_) Scheduler::shared().cancel(clockTimer_);
    if (statsTimer_) Scheduler::shared().cancel(statsTimer_);
    clockTimer_ = statsTimer_ = 0;
}

} // namespace quelm
