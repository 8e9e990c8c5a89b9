/*
 * Shows a folder plan before it is carried out. FolderTreeView draws FolderTreeModel rows through
 * TreeDelegate, and group headers fold open or shut on click or activation. FolderPreview stacks
 * the title, the framed tree, the emulators switch, the summary lines, a disclosure over the list
 * of items that stay, and the Cancel and go buttons. setPlan pushes the plan into the model, looks
 * up free space again only when the root changes or no value is held, rebuilds the stay list and
 * then calls refreshSummary. The switch and setWithEmulators keep withEmulators_, the model and
 * the summary in step. The constructor calls setPlan last, because setPlan needs every child
 * widget to exist.
 */
#include "settings/views/FolderPreview.h"

#include "l10n/Localization.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Pill.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The font is monospace, with fallbacks in the listed order; bold rows use Bold and all other rows
// use Medium.
QFont treeFont(bool bold) {
    QFont font = Fonts::system(13, bold ? QFont::Bold : QFont::Medium);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Both text roles are set, so the colour holds whichever role the widget draws its text with.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// Lays out each row from its Row value: an indent, a 16-point icon, the name elided to the space
// left over, and the detail right-aligned.
class TreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every row reports kRowHeight, which fits setUniformItemSizes and the height FolderTreeView
    // computes from the row count.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, FolderTreeView::kRowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto row = index.data(FolderTreeModel::RowRole).value<FolderTreeModel::Row>();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The bottom 6 points are left blank as the gap before the next row, and the indent moves
        // all of the row's content right.
        QRectF r = QRectF(option.rect).adjusted(row.indent, 0, 0, -6);
        // Only group rows get the hover or focus highlight, because only groups toggle. The
        // highlight starts 4 points left of the indent and 2 points above the row.
        if (row.kind == FolderTreeModel::RowKind::group &&
            (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))) {
            p->fillPath(continuousRoundedRect(QRectF(option.rect).adjusted(row.indent - 4, -2, 0, -4), 6),
                        QColor::fromRgbF(1, 1, 1, 0.06f));
        }
        if (row.kind == FolderTreeModel::RowKind::group && (option.state & QStyle::State_HasFocus))
            paintKeyboardFocus(*p, QRectF(option.rect).adjusted(row.indent - 4, -2, 0, -4), 6);
        drawSymbol(*p, row.icon, QRectF(r.left(), r.top(), 16, r.height()), 12, row.color);
        const QFont font = treeFont(row.bold);
        const QFont detailFont = Fonts::style(TextStyle::caption);
        const double detailWidth = QFontMetricsF(detailFont).horizontalAdvance(row.detail);
        const double nameLeft = r.left() + 16 + 8;
        // Example: a row from 0 to 400 with no indent and a 50-wide detail gives 400 - 4 - 50 - 10
        // - 24 = 312 for the name. A very wide detail clamps the room to 0.
        const double nameRoom = std::max(0.0, r.right() - 4 - detailWidth - 10 - nameLeft);
        const QString name = QFontMetrics(font).elidedText(row.name, Qt::ElideRight, int(nameRoom));
        drawPreparedText(*p, QRectF(nameLeft, r.top(), nameRoom, r.height()), Qt::AlignLeft, font, Palette::nearWhite(),
                         name);
        // The detail ends 4 points before the right edge, which is the same margin nameRoom
        // leaves.
        drawPreparedText(*p, QRectF(r.right() - 4 - detailWidth, r.top(), detailWidth, r.height()), Qt::AlignRight,
                         detailFont, Palette::grey(), row.detail);
        p->restore();
    }
};

// Draws a stay row with its title on the left and its reason, read from Qt::UserRole + 1 where
// setPlan stores it, on the right in grey.
class StayDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, 22}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The bottom 4 points of each 22-point row are the gap between rows.
        const QRectF r = QRectF(option.rect).adjusted(0, 0, 0, -4);
        const QString reason = index.data(Qt::UserRole + 1).toString();
        const QFont reasonFont = Fonts::style(TextStyle::caption);
        const double reasonWidth = QFontMetricsF(reasonFont).horizontalAdvance(reason);
        drawPreparedText(*p, QRectF(r.left(), r.top(), r.width() - reasonWidth - 10, r.height()), Qt::AlignLeft,
                         Fonts::style(TextStyle::callout, QFont::DemiBold), Palette::nearWhite(),
                         index.data().toString());
        drawPreparedText(*p, QRectF(r.right() - reasonWidth, r.top(), reasonWidth, r.height()), Qt::AlignRight,
                         reasonFont, Palette::grey(), reason);
        if (option.state & QStyle::State_HasFocus) paintKeyboardFocus(*p, r, 4);
    }
};

} // namespace

DisclosureButton::DisclosureButton(QWidget* parent)
    : HoverButton(parent) {
    // Checked means open, and the toggled signal is what FolderPreview uses to show or hide the
    // stay list.
    setCheckable(true);
    // Read as a fold that opens and closes, not as a check box.
    setAccessibleExpanded(this, false);
    // The accessible expanded state follows every toggle, whether it comes from a click or from
    // setChecked.
    connect(this, &QAbstractButton::toggled, this, [this](bool open) { setAccessibleExpanded(this, open); });
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DisclosureButton::sizeHint() const {
    // The width is the 18-point chevron column, plus the text in the callout font, plus 4.
    // Example: text 100 wide gives 122 by 22.
    return {18 + QFontMetrics(Fonts::style(TextStyle::callout)).horizontalAdvance(text()) + 4, 22};
}

void DisclosureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chevron points down while checked and right while not, and the label turns white under
    // hover.
    drawSymbol(p, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
               QRectF(0, 0, 14, height()), 12, Palette::grey());
    drawPreparedText(p, QRectF(18, 0, width() - 18, height()), Qt::AlignLeft, Fonts::style(TextStyle::callout),
                     hover() ? QColor(Qt::white) : Palette::nearWhite(), text());
    if (hasFocus()) paintKeyboardFocus(p, rect(), 6);
}

namespace {

// These are shared settings for the stay list: no frame, no selection, no horizontal scroll, a
// transparent viewport, and mouse tracking so the delegate receives hover state.
QListView* plainList(QWidget* parent) {
    auto* list = new QListView(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// The tree's backdrop: black at 0.25 on a rounded rectangle, 16 points of margin.
class TreeFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The fill covers the whole widget, while the tree sits inside it with the margins that
    // FolderPreview's frameLayout sets.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 14), QColor::fromRgbF(0, 0, 0, 0.25f));
    }
};

} // namespace

// A plain list view where each model row is one tree line, with indentation drawn by TreeDelegate
// rather than by a tree widget.
FolderTreeView::FolderTreeView(FolderTreeModel* model, QWidget* parent)
    : QListView(parent),
      model_(model) {
    setObjectName(QStringLiteral("folderTree"));
    setAccessibleName(QStringLiteral("Preview"));
    setModel(model_);
    setItemDelegate(new TreeDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // The vertical size is fixed because fitHeight sets the height from the row count, not from
    // the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks on rows that are not groups are ignored. The row number is read before toggle changes
    // the model, and the current index is rebuilt from that number so focus stays on the same
    // header.
    const auto toggleAt = [this](const QModelIndex& index) {
        const auto row = index.data(FolderTreeModel::RowRole).value<FolderTreeModel::Row>();
        if (row.kind != FolderTreeModel::RowKind::group) return;
        const int at = index.row();
        model_->toggle(row.group);
        setCurrentIndex(model_->index(at));
    };
    connect(this, &QAbstractItemView::clicked, this, toggleAt);
    // Activation toggles only when the style does not treat a single click as activation, or when
    // no mouse button is held, as with keyboard activation.
    connect(this, &QAbstractItemView::activated, this, [this, toggleAt](const QModelIndex& index) {
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this) ||
            QApplication::mouseButtons() == Qt::NoButton)
            toggleAt(index);
    });
    // After each model reset the view's fixed height is recomputed, so it grows and shrinks as
    // groups open and close.
    connect(model_, &QAbstractItemModel::modelReset, this, &FolderTreeView::fitHeight);
    fitHeight();
}

// Example: 10 rows × 22 = 220. 30 rows would be 660, so the view caps at 420 and scrolls, as the
// vertical scroll bar policy allows.
QSize FolderTreeView::sizeHint() const { return {400, std::min(kMaxHeight, int(model_->rows().size()) * kRowHeight)}; }

void FolderTreeView::fitHeight() {
    // updateGeometry makes the parent layout read the new fixed height.
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

// The model is created with this widget as its parent, so it lives as long as the preview.
FolderPreview::FolderPreview(const FolderPlan& plan, bool withEmulators, QWidget* parent)
    : QWidget(parent),
      plan_(plan),
      withEmulators_(withEmulators),
      model_(new FolderTreeModel(this)) {
    setObjectName(QStringLiteral("FolderPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* title = new QLabel(localized(QStringLiteral("Preview")));
    title->setFont(Fonts::style(TextStyle::headline));
    column->addWidget(title);

    auto* frame = new TreeFrame;
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(16, 16, 16, 10);
    // The model is given withEmulators before the plan, so its first build from the plan already
    // knows the switch state.
    model_->setWithEmulators(withEmulators_);
    model_->setPlan(plan_);
    tree_ = new FolderTreeView(model_);
    frameLayout->addWidget(tree_);
    column->addWidget(frame);

    switchRow_ = new QWidget;
    auto* switchLayout = new QHBoxLayout(switchRow_);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(10);
    const QString switchTitle = localized(QStringLiteral("Move the emulators too"));
    auto* switchLabel = new QLabel(switchTitle);
    switchLabel->setFont(Fonts::style(TextStyle::body));
    switch_ = new SwitchToggle(withEmulators_, switchTitle);
    switch_->setObjectName(QStringLiteral("moveEmulators"));
    switchLayout->addWidget(switchLabel);
    switchLayout->addStretch(1);
    switchLayout->addWidget(switch_);
    // A call to setWithEmulators from outside also reaches this lambda through setChecked, so
    // withEmulatorsChanged fires for it too. The inner call returns at once because withEmulators_
    // was already set.
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        setWithEmulators(on);
        Q_EMIT withEmulatorsChanged(on);
    });
    column->addWidget(switchRow_);

    // Holds one row widget per summary line, and refreshSummary rebuilds it from scratch each
    // time.
    summary_ = new QVBoxLayout;
    summary_->setSpacing(6);
    column->addLayout(summary_);

    stayToggle_ = new DisclosureButton;
    stayToggle_->setObjectName(QStringLiteral("stayToggle"));
    column->addWidget(stayToggle_, 0, Qt::AlignLeft);
    stayList_ = plainList(this);
    stayList_->setObjectName(QStringLiteral("stayList"));
    stayList_->setItemDelegate(new StayDelegate(stayList_));
    // The item model is parented to the list, and setPlan fills it with one item per stay.
    stayList_->setModel(new QStandardItemModel(stayList_));
    stayList_->setVisible(false);
    column->addWidget(stayList_);
    // The list starts hidden and is shown only while the disclosure is open.
    connect(stayToggle_, &QAbstractButton::toggled, stayList_, &QWidget::setVisible);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(localized(QStringLiteral("Cancel")));
    cancel_->setObjectName(QStringLiteral("cancelPlan"));
    PillButtonStyle::apply(cancel_, false);
    go_ = new QPushButton(localized(QStringLiteral("Put everything in the folder")));
    go_->setObjectName(QStringLiteral("applyPlan"));
    PillButtonStyle::apply(go_, true);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(go_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &FolderPreview::cancelled);
    connect(go_, &QPushButton::clicked, this, &FolderPreview::go);

    // free_ is still empty at this point, so this first call always looks up the free space for
    // the plan's root.
    setPlan(plan_);
}

void FolderPreview::setPlan(const FolderPlan& plan) {
    // A held free-space value is reused only for the same root; an empty free_ forces a new lookup
    // even when the root is unchanged.
    const bool sameRoot = plan.root == plan_.root && free_;
    plan_ = plan;
    model_->setPlan(plan_);
    if (!sameRoot) free_ = freeSpace(plan_.root);
    // The emulators switch is hidden when the plan has no emulators to move.
    switchRow_->setVisible(!plan_.emulators.isEmpty());

    // The constructor installed a QStandardItemModel on this list, which this cast relies on.
    auto* stays = static_cast<QStandardItemModel*>(stayList_->model());
    stays->clear();
    for (const FolderPlan::Stay& stay : plan_.stay) {
        auto* item = new QStandardItem(stay.title);
        item->setData(stay.reason, Qt::UserRole + 1);
        // Screen readers get the title and reason joined into one phrase, such as "title: reason".
        item->setData(stay.title + QStringLiteral(": ") + stay.reason, Qt::AccessibleTextRole);
        item->setEditable(false);
        stays->appendRow(item);
    }
    // Each stay takes 22 points, plus 6, capped at 300. Example: 5 stays give 116, and 14 stays
    // give 314, capped to 300.
    stayList_->setFixedHeight(std::min(300, int(plan_.stay.size()) * 22 + 6));
    // The leading space separates the text from the icon, and localizedCount picks the plural form
    // for the number of stays.
    stayToggle_->setText(QStringLiteral(" ") +
                         format(localizedCount(QStringLiteral("%ld stay where they are"), plan_.stay.size()),
                                qint64(plan_.stay.size())));
    // The icon's chevron is chosen from the button's checked state at the moment setPlan runs.
    stayToggle_->setIcon(
        QIcon(symbolPixmap(stayToggle_->isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                           12, Palette::grey(), devicePixelRatioF())));
    stayToggle_->setVisible(!plan_.stay.isEmpty());
    // With nothing staying, both the disclosure and its list are hidden.
    if (plan_.stay.isEmpty()) stayList_->setVisible(false);
    refreshSummary();
}

void FolderPreview::setWithEmulators(bool on) {
    // The early return stops the loop with the switch: setChecked below fires toggled, which calls
    // back into this method.
    if (withEmulators_ == on) return;
    withEmulators_ = on;
    if (switch_->isChecked() != on) switch_->setChecked(on);
    model_->setWithEmulators(on);
    refreshSummary();
}

// Recomputes the totals and summary lines from the plan, the switch state and the free space, then
// replaces the summary rows and updates the go button.
void FolderPreview::refreshSummary() {
    const FolderPreviewTotals totals = previewTotals(plan_, withEmulators_);
    lines_ = previewSummary(totals, free_);
    // Each taken item's row widget is deleted along with the item, leaving the layout empty before
    // it is refilled.
    while (QLayoutItem* item = summary_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const FolderSummaryLine& line : std::as_const(lines_)) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        // The icon is added only when the line has one, and is top-aligned so it stays beside the
        // first line of wrapped text.
        if (!line.icon.isEmpty()) {
            auto* icon = new QLabel;
            icon->setPixmap(symbolPixmap(line.icon, 12, line.color, devicePixelRatioF()));
            icon->setFixedSize(14, 14);
            layout->addWidget(icon, 0, Qt::AlignTop);
        }
        auto* text = new QLabel(line.text);
        text->setObjectName(QStringLiteral("summaryLine"));
        text->setWordWrap(true);
        text->setFont(Fonts::style(TextStyle::callout));
        setTextColor(text, line.color);
        layout->addWidget(text, 1);
        summary_->addWidget(row);
    }
    // Go is enabled from the same totals and free space that produced the lines shown.
    go_->setEnabled(previewCanMove(totals, free_));
}

// The texts come from lines_, in the same order as the rows on screen.
QStringList FolderPreview::summaryTexts() const {
    QStringList texts;
    for (const FolderSummaryLine& line : lines_) texts << line.text;
    return texts;
}

// The colours come from lines_, in the same order as summaryTexts.
QList<QColor> FolderPreview::summaryColors() const {
    QList<QColor> colors;
    for (const FolderSummaryLine& line : lines_) colors << line.color;
    return colors;
}

void FolderPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect(), 16), Palette::white05());
    QColor edge = Palette::blue();
    edge.setAlphaF(0.5f);
    // The half-transparent blue edge is stroked inside the rect, so none of it is clipped at the
    // widget's border.
    strokeContinuousRoundedRectInside(p, rect(), 16, QPen(edge, 1));
}

} // namespace quelm
