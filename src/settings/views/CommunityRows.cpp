/*
 * Builds the supporters' wall and the About page's support and community rows. SupportersModel
 * copies the store's names and resets on namesChanged. SupportersWall shows that model in an
 * AdaptiveGridView painted by ChipDelegate, switches between the grid and the invitation on each
 * namesChanged, and tells the store whenever it is shown, which starts the run's single fetch.
 * wallMetrics chooses between the two size sets by the large flag.
 */
#include "settings/views/CommunityRows.h"

#include "l10n/Localization.h"
#include "settings/CommunityLinks.h"
#include "settings/SupportersStore.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/GoldButtonStyle.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The grid spacing passed to AdaptiveGridView, the same in both forms.
constexpr int kCommunityRowsGap = 10;

// Filled positionally by wallMetrics, so a new field must be added in the same place in both value
// lists.
struct WallMetrics {
    double starPoints, titlePoints, heartPoints, namePoints;
    int minColumn, chipHeight, spacing;
    TextStyle invitationStyle;
};

WallMetrics wallMetrics(bool large) {
    // The large form; for example, chips 44 high in columns at least 190 wide, against 36 and 150
    // in the small form.
    if (large) return {24, 30, 12, 17, 190, 44, 16, TextStyle::title3};
    return {18, 22, 10, 14, 150, 36, 12, TextStyle::callout};
}

// One chip: a gold heart and the name on one line, cut at its end, on a faint gold capsule.
class ChipDelegate : public AdaptiveGridDelegate {
public:
    ChipDelegate(bool large, AdaptiveGridView* grid)
        : AdaptiveGridDelegate(grid),
          large_(large) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const WallMetrics m = wallMetrics(large_);
        const QRectF r = QRectF(grid()->itemRect(option.rect));
        p->save();
        // The capsule drawing uses no item data, so every chip can share one cache key.
        paintCachedShape(*p, r, QStringLiteral("supporterChip"), [](QPainter& painter, const QRectF& shape) {
            painter.setRenderHint(QPainter::Antialiasing);
            fillCapsule(painter, shape, translucent(Palette::gold(), 0.1));
            strokeCapsuleInside(painter, shape, translucent(Palette::gold(), 0.35));
        });
        // The heart sits 14 points in from the chip's left edge, as wide as its point size and
        // spanning the chip's full height.
        const QRectF heart(r.left() + 14, r.top(), m.heartPoints, r.height());
        drawSymbol(*p, QStringLiteral("heart.fill"), heart, m.heartPoints, Palette::gold());
        const QFont font = Fonts::system(m.namePoints, QFont::DemiBold);
        // The name gets what is left after the heart, an 8-point gap and a 14-point right margin,
        // clamped at 0 for very narrow chips. For example, a small chip 150 wide gives 150 - 14 -
        // 24 - 8 = 104 points.
        const QRectF text(heart.right() + 8, r.top(), std::max(0.0, r.right() - 14 - heart.right() - 8), r.height());
        // A name longer than the room is cut with an ellipsis at its end; the tooltip still
        // carries the whole name.
        const QString shown = QFontMetricsF(font).elidedText(index.data().toString(), Qt::ElideRight, text.width());
        p->setFont(font);
        p->setPen(Palette::nearWhite());
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // Pairs with save above, so the font and pen set here do not carry over to the next item.
        p->restore();
    }

private:
    bool large_;
};

} // namespace

SupportersModel::SupportersModel(SupportersStore* store, QObject* parent)
    : QAbstractListModel(parent),
      store_(store),
      names_(store ? store->names() : QStringList()) {
    // Without a store the model stays empty and nothing is connected.
    if (!store) return;
    connect(store, &SupportersStore::namesChanged, this, [this] {
        beginResetModel();
        // The copy is swapped inside a model reset, so views drop their old rows. Because store_
        // is a QPointer, a destroyed store reads as an empty list.
        names_ = store_ ? store_->names() : QStringList();
        endResetModel();
    });
}

// A flat list: only the invisible root has rows.
int SupportersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names_.size()); }

QVariant SupportersModel::data(const QModelIndex& index, int role) const {
    // Rejects indices that no longer fit the current copy of the names.
    if (!index.isValid() || index.row() >= names_.size()) return {};
    const QString& name = names_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return name;
    case Qt::ToolTipRole: return plainToolTipText(name);
    default: return {};
    }
}

SupportersWall::SupportersWall(bool large, SupportersStore* store, QWidget* parent)
    : QWidget(parent),
      large_(large),
      store_(store) {
    setObjectName(QStringLiteral("SupportersWall"));
    const WallMetrics m = wallMetrics(large);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* stars = new QLabel(this);
    // The pixmap is made at the window's pixel ratio at construction time.
    stars->setPixmap(symbolPixmap(QStringLiteral("sparkles"), m.starPoints, Palette::gold(), devicePixelRatioF()));
    heading->addWidget(stars);
    auto* title = makeTextLabel(localized(QStringLiteral("Thanks to them")),
                                Fonts::rounded(m.titlePoints, QFont::ExtraBold), Palette::nearWhite(), false, this);
    title->setObjectName(QStringLiteral("wallTitle"));
    heading->addWidget(title);
    heading->addStretch(1);
    column->addLayout(heading);

    invitation_ =
        makeTextLabel(localized(QStringLiteral("Donors who leave a nickname appear here. Yours could be the first.")),
                      Fonts::style(m.invitationStyle), Palette::grey(), true, this);
    invitation_->setObjectName(QStringLiteral("wallInvitation"));
    column->addWidget(invitation_);

    grid_ = new AdaptiveGridView(m.minColumn, kCommunityRowsGap, m.chipHeight, this);
    grid_->setObjectName(QStringLiteral("supporters"));
    grid_->setAccessibleName(localized(QStringLiteral("Thanks to them")));
    // The model is parented to the grid, so it is deleted along with it.
    grid_->setModel(new SupportersModel(store, grid_));
    grid_->setItemDelegate(new ChipDelegate(large, grid_));
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(grid_);

    // Connected once the grid and the invitation exist, since refresh touches both; the direct
    // call then matches the first view to the cached names.
    if (store) connect(store, &SupportersStore::namesChanged, this, &SupportersWall::refresh);
    refresh();
}

void SupportersWall::refresh() {
    // Reads the store rather than the model; a missing store counts as having no names, so the
    // invitation shows.
    const bool empty = !store_ || store_->names().isEmpty();
    invitation_->setVisible(empty);
    grid_->setVisible(!empty);
    // The grid is laid out again after its visibility may have changed.
    grid_->layoutGrid();
}

void SupportersWall::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every showing calls wallAppeared; the store ignores every call after the first of the run.
    if (store_) store_->wallAppeared();
}

SupportQuelmRow::SupportQuelmRow(QWidget* parent)
    : SettingsRow(localized(QStringLiteral("Support Quelm")),
                  localized(QStringLiteral("Quelm is free and made by one student. Donations fund its development and "
                                           "the Social tab's servers.")),
                  nullptr, parent) {
    setObjectName(QStringLiteral("SupportQuelmRow"));
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("supportQuelm"));
    setLabel(button, localizedLabel(QStringLiteral("Make a donation"), QStringLiteral("heart.fill")));
    GoldButtonStyle::apply(button, false);
    // The button is the connection's context, so the connection ends when the button is destroyed.
    connect(button, &QPushButton::clicked, button, [] { openDonationPageForwarder(); });
    setControl(button);
}

DiscordRow::DiscordRow(QWidget* parent)
    : SettingsRow(localized(QStringLiteral("Quelm's Discord")),
                  localized(QStringLiteral(
                      "Ask for help, share your screenshots and suggest what comes next, with the other players.")),
                  nullptr, parent) {
    setObjectName(QStringLiteral("DiscordRow"));
    QPushButton* button =
        makeLabelledButton(QStringLiteral("Join"), QStringLiteral("bubble.left.and.bubble.right.fill"), false, nullptr);
    button->setObjectName(QStringLiteral("joinDiscord"));
    // Same pattern as the donation row: the lambda only calls the opener, and the connection ends
    // with the button.
    connect(button, &QPushButton::clicked, button, [] { openCommunityInvite(); });
    setControl(button);
}

} // namespace quelm
