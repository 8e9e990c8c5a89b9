/*
 * Builds the About settings page. The page has a header with the logo, name and version, then the
 * support, report and community rows, an own-copies notice, the supporters wall and a grid of
 * emulator cards. aboutEmulatorLinks turns the emulators installable here into name-sorted links.
 * EmulatorLinksModel takes that list once, when it is built, and serves the name, tooltip and URL
 * roles. EmulatorLinksView shows the list through EmulatorCardDelegate, which paints each card.
 * The view sends Return, clicks and assistive open actions through `activated` to open the URL in
 * the browser.
 */
#include "settings/views/SettingsAbout.h"
#include "library/LibraryOrder.h"
#include "ui/views/AccessibleItemView.h"

#include "emulators/Emulators.h"
#include "feedback/views/ReportProblemRow.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "platform/Browser.h"
#include "platform/TextFormat.h"
#include "settings/AppVersion.h"
#include "settings/views/CommunityRows.h"
#include "ui/Palette.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace quelm {

namespace {
// Grid geometry handed to AdaptiveGridView: each column is at least 200 wide, cells are 10 apart
// and cards are 42 high.
constexpr int kMinColumn = 200;
constexpr int kGap = 10;
constexpr int kCardHeight = 42;

class EmulatorCardDelegate : public AdaptiveGridDelegate {
public:
    using AdaptiveGridDelegate::AdaptiveGridDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A link with no usable website paints nothing, so its cell stays empty. This is the "no
        // card" case of EmulatorLink::website.
        if (!index.data(EmulatorLinksModel::URLRole).toUrl().isValid()) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The card fills the rect the grid gives for the cell, not the raw option rect, so gaps
        // between cards stay unpainted.
        const QRectF r = QRectF(grid()->itemRect(option.rect));
        const bool hover = option.state & QStyle::State_MouseOver;
        p->fillPath(continuousRoundedRect(r, 12), QColor::fromRgbF(1, 1, 1, hover ? 0.09f : 0.05f));
        if (option.state & QStyle::State_HasFocus) paintKeyboardFocus(*p, r, 12);
        // The name is inset 14 on the left and 14 + 18 on the right. This keeps it clear of the
        // 16-wide arrow and leaves 2 points between them.
        drawPreparedText(*p, r.adjusted(14, 0, -14 - 18, 0), Qt::AlignLeft, Fonts::system(14, QFont::DemiBold),
                         Palette::nearWhite(), index.data().toString());
        // The arrow box starts 30 from the card's right edge (14 margin + 16 width) and spans the
        // card's full height.
        drawSymbol(*p, QStringLiteral("arrow.up.right.square"), QRectF(r.right() - 14 - 16, r.top(), 16, r.height()),
                   14, Palette::grey());
        p->restore();
    }
};
} // namespace

QList<EmulatorLink> aboutEmulatorLinks() {
    QList<EmulatorLink> links;
    for (const EmulatorDescriptor& emulator : Emulators::all()) {
        // Credited are the emulators the program uses on this system (OpenEmu does not run here).
        if (!Emulators::installableHere(emulator)) continue;
        // A website without a scheme, or one that fails the strict parse, is stored as an empty
        // QUrl, so its card is skipped.
        const QUrl url(emulator.website, QUrl::StrictMode);
        links.append({emulator.id, emulator.name, url.isValid() && !url.scheme().isEmpty() ? url : QUrl()});
    }
    // The order comes from plainTextCompare on the names, not from the order of Emulators::all().
    std::sort(links.begin(), links.end(),
              [](const EmulatorLink& a, const EmulatorLink& b) { return plainTextCompare(a.name, b.name) < 0; });
    return links;
}

EmulatorLinksModel::EmulatorLinksModel(QObject* parent)
    : QAbstractListModel(parent),
      links_(aboutEmulatorLinks()) {}

// As a flat list, only the invisible root has rows; any valid parent has none.
int EmulatorLinksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(links_.size()); }

QVariant EmulatorLinksModel::data(const QModelIndex& index, int role) const {
    // An index past the end yields an empty variant rather than reading outside links_.
    if (!index.isValid() || index.row() >= links_.size()) return {};
    const EmulatorLink& link = links_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // Assistive tools read the same name that is displayed.
    case Qt::AccessibleTextRole: return link.name;
    case Qt::ToolTipRole: return link.website.toString();
    case URLRole: return link.website;
    default: return {};
    }
}

EmulatorLinksView::EmulatorLinksView(QWidget* parent)
    : AdaptiveGridView(kMinColumn, kGap, kCardHeight, parent) {
    setObjectName(QStringLiteral("emulatorLinks"));
    setAccessibleName(localized(QStringLiteral("Made possible by these emulators")));
    setModel(new EmulatorLinksModel(this));
    setItemDelegate(new EmulatorCardDelegate(this));
    viewport()->setCursor(Qt::PointingHandCursor);
    // Only a valid URL is opened, so activating a link without a website does nothing.
    connect(this, &QAbstractItemView::activated, this, [](const QModelIndex& index) {
        const QUrl url = index.data(EmulatorLinksModel::URLRole).toUrl();
        if (url.isValid()) Browser::shared().openURL(url);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A single click opens the link whatever the platform's activation rule.
        if (style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this)) return;
        Q_EMIT activated(index);
    });
    // For assistive tools an emulator opens its website, as a click does.
    ItemViewAccess access;
    // Routing through `activated` gives assistive opens the same URL check as clicks.
    access.open = [this](const QModelIndex& index) { Q_EMIT activated(index); };
    setAccessibleItems(this, std::move(access));
}

SettingsAbout::SettingsAbout(const SettingsContext& context, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* logo = new QLabel;
    // The logo is rendered at the screen's pixel ratio so it stays sharp in its fixed 72 by 72
    // box.
    logo->setPixmap(namedImage(QStringLiteral("Logo"), QSize(72, 72), devicePixelRatioF()));
    logo->setFixedSize(72, 72);
    logo->setAccessibleName(QStringLiteral("Quelm"));
    header->addWidget(logo);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    // The stretches above and below centre the name and version vertically beside the 72-point
    // logo.
    names->addStretch(1);
    auto* name = new QLabel(QStringLiteral("Quelm"));
    name->setFont(Fonts::rounded(30, QFont::Black));
    names->addWidget(name);
    // The `%@` in the localized text is replaced by the version read from bundleInfo.
    auto* version = new QLabel(format(localized(QStringLiteral("Version %@")), appVersionText(context.bundleInfo)));
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setFont(Fonts::style(TextStyle::callout));
    // The grey is set on the WindowText role, which is the role QLabel draws its text with.
    QPalette grey = version->palette();
    grey.setColor(QPalette::WindowText, Palette::grey());
    version->setPalette(grey);
    names->addWidget(version);
    names->addStretch(1);
    // Stretch factor 1 gives the name column all the width left after the logo.
    header->addLayout(names, 1);
    column->addLayout(header);

    column->addWidget(new SupportQuelmRow);
    column->addWidget(new ReportProblemRow(context.appState));
    column->addWidget(new DiscordRow);
    auto* shield = new QLabel;
    shield->setPixmap(symbolPixmap(QStringLiteral("checkmark.shield.fill"), 22, Palette::green(), devicePixelRatioF()));
    shield->setFixedSize(24, 24);
    column->addWidget(new SettingsRow(
        localized(QStringLiteral("Your games, your copies")),
        localized(QStringLiteral(
            "Quelm doesn't come with any game, BIOS, firmware or key. Only use copies of games you own.")),
        shield));
    column->addSpacing(6);
    column->addWidget(new SupportersWall(false, context.supporters));
    column->addWidget(new SettingsHeading(localized(QStringLiteral("Made possible by these emulators")), this, 6));
    column->addWidget(
        new SettingsNote(localized(QStringLiteral("All the hard work is theirs: Quelm only starts them for you."))));
    // Kept in emulators_ so that emulators() can hand the grid out.
    emulators_ = new EmulatorLinksView;
    column->addWidget(emulators_);
}

} // namespace quelm
