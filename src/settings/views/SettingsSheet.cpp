/*
 * Builds the settings sheet: a fixed-width sidebar listing the sections, and a content pane with
 * the section title, a Close button and one scroll area holding the shown page. A change of the
 * sidebar's current row calls showSection. showSection leaves the old section, marking notices
 * read when leaving them. It then sets the title and has placePage and makePage build the page
 * anew. No page keeps state between visits. A language change re-texts the sheet and rebuilds the
 * shown page at the same scroll position.
 */
#include "settings/views/SettingsSheet.h"
#include "ui/views/AccessibleItemView.h"

#include "feedback/Notices.h"
#include "feedback/views/NoticesList.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsSidebarModel.h"
#include "settings/views/SettingsAbout.h"
#include "settings/views/SettingsController.h"
#include "settings/views/SettingsFolder.h"
#include "settings/views/SettingsGames.h"
#include "settings/views/SettingsGeneral.h"
#include "settings/views/SettingsStorage.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quelm {

namespace {

// Also sets the row width hint: 230 less the sidebar's 16-point margins on both sides gives 198.
constexpr int kSidebarWidth = 230;
// Includes the 4-point gap that paint trims off, so a drawn row is 34 points high.
constexpr int kRowHeight = 38;

// A sidebar row: the tile with the section's symbol on a soft gradient of its colour, the title, and
// for the notices the yellow warning while one is unread; the shown section on white at 0.12.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kSidebarWidth - 32, kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Every shape below is laid out in this trimmed rect.
        const QRectF r = QRectF(option.rect).adjusted(0, 0, 0, -4); // 4 points between rows
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            p->fillPath(continuousRoundedRect(r, 10), QColor::fromRgbF(1, 1, 1, 0.12f));
        } else if (option.state & QStyle::State_MouseOver) {
            p->fillPath(continuousRoundedRect(r, 10), QColor::fromRgbF(1, 1, 1, 0.05f));
        }
        if (option.state & QStyle::State_HasFocus) paintKeyboardFocus(*p, r, 10);
        // The tile's colour, the symbol name, the title and the warning flag all come from model
        // roles.
        const QColor color = index.data(SettingsSidebarModel::ColorRole).value<QColor>();
        // A 26-point tile, 10 points in from the left and centred vertically. In a 34-high row
        // with its top at 0, the centre is 17, so the tile's top is at 4.
        const QRectF tile(r.left() + 10, r.center().y() - 13, 26, 26);
        QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
        gradient.setColorAt(0, color.lighter(118));
        gradient.setColorAt(1, color.darker(112));
        p->fillPath(continuousRoundedRect(tile, 7), gradient);
        drawSymbol(*p, index.data(SettingsSidebarModel::IconRole).toString(), tile, 12, Qt::white);
        // The text stops 30 points before the right edge, leaving room for the warning symbol. For
        // a 198-wide row, the tile ends at 36. The text starts at 46, is 198 - 10 - 36 - 10 - 20 =
        // 122 wide and ends at 168. The triangle spans 174 to 188.
        const QRectF text(tile.right() + 10, r.top(), r.right() - 10 - tile.right() - 10 - 20, r.height());
        drawPreparedText(*p, text, Qt::AlignLeft, Fonts::system(14, QFont::DemiBold), Palette::nearWhite(),
                         index.data(Qt::DisplayRole).toString());
        if (index.data(SettingsSidebarModel::WarningRole).toBool()) {
            drawSymbol(*p, QStringLiteral("exclamationmark.triangle.fill"),
                       QRectF(r.right() - 10 - 14, r.top(), 14, r.height()), 10, Palette::systemYellow());
        }
        // The saved painter state is restored, so the antialiasing hint set here does not carry
        // over to other rows.
        p->restore();
    }
};

class SidebarPane : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.03f));
        // A 1-point line on the right edge; 0.1 × 0.4 × 2.5 gives an alpha of 0.1.
        p.fillRect(QRectF(width() - 1, 0, 1, height()), QColor::fromRgbF(1, 1, 1, 0.1f * 0.4f * 2.5f));
    }
};

QWidget* permissionsPage(const SettingsContext& context) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        new SettingsNote(localized(QStringLiteral("What the in-game menu needs from macOS. Also in Essentials."))));
    // Without a permissionsCard factory the page holds only the note.
    if (context.permissionsCard) column->addWidget(context.permissionsCard());
    return page;
}

QWidget* remindersPage(const SettingsContext& context) {
    // The empty widget keeps makePage from ever receiving a null page here.
    if (context.remindersPage) return context.remindersPage();
    return new QWidget;
}

} // namespace

// sidebar_, title_ and content_ are made without parents; the layouts below reparent them.
SettingsSheet::SettingsSheet(SettingsSection section, SettingsContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      section_(section),
      model_(new SettingsSidebarModel(this)),
      sidebar_(new QListView),
      title_(new QLabel),
      content_(new QWidget) {
    setObjectName(QStringLiteral("SettingsSheet"));
    setAccessibleName(localized(QStringLiteral("Settings")));
    // Sets the text colours once on the sheet; child widgets inherit them unless they set their
    // own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::nearWhite());
    palette.setColor(QPalette::Text, Palette::nearWhite());
    palette.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(palette);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The sidebar: header, then the rows.
    auto* side = new SidebarPane;
    side->setFixedWidth(kSidebarWidth);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(16, 16, 16, 16);
    sideColumn->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 0, 10, 14);
    header->setSpacing(10);
    auto* logo = new QLabel;
    logo->setPixmap(namedImage(QStringLiteral("Logo"), QSize(30, 30), devicePixelRatioF()));
    logo->setFixedSize(30, 30);
    logo->setAccessibleName(QStringLiteral("Quelm"));
    header->addWidget(logo);
    // A long translation shrinks a little, then is cut, rather than running past the sidebar.
    heading_ = new FittingLabel(localized(QStringLiteral("Settings")), Fonts::rounded(22, QFont::Black), 1, 0.7);
    heading_->setObjectName(QStringLiteral("settingsHeading"));
    heading_->setColor(Palette::nearWhite());
    header->addWidget(heading_, 1);
    sideColumn->addLayout(header);

    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setAccessibleName(localized(QStringLiteral("Settings")));
    sidebar_->setModel(model_);
    sidebar_->setItemDelegate(new SidebarDelegate(sidebar_));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setMouseTracking(true);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setUniformItemSizes(true);
    sidebar_->viewport()->setAutoFillBackground(false);
    // The selection is set before currentChanged is connected, so it does not call showSection.
    // The first page is built by the explicit call below.
    sidebar_->setCurrentIndex(model_->indexOf(section_));
    connect(sidebar_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // The row is used as an index into allSettingsSections, so the model's rows must be in
        // that order.
        if (current.isValid()) showSection(allSettingsSections()[current.row()]);
    });
    // For assistive tools a section opens as a click opens it.
    ItemViewAccess access;
    access.open = [this](const QModelIndex& index) { sidebar_->setCurrentIndex(index); };
    setAccessibleItems(sidebar_, std::move(access));
    sideColumn->addWidget(sidebar_, 1);
    outer->addWidget(side);

    // The content pane: the header row, then the page's scroll area.
    auto* pane = new QVBoxLayout(content_);
    pane->setContentsMargins(26, 26, 26, 26);
    pane->setSpacing(18);
    auto* top = new QHBoxLayout;
    title_->setObjectName(QStringLiteral("sectionTitle"));
    title_->setFont(Fonts::rounded(28, QFont::Black));
    title_->setAccessibleName(QString());
    top->addWidget(title_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    close_ = new QPushButton(localized(QStringLiteral("Close")));
    close_->setObjectName(QStringLiteral("closeSettings"));
    PillButtonStyle::apply(close_, false);
    QPointer<AppState> state = context_.appState;
    // Closing clears the settings state in AppState; nothing happens if that state is gone.
    connect(close_, &QPushButton::clicked, this, [state] {
        if (state) state->setSettings(std::nullopt);
    });
    top->addWidget(close_, 0, Qt::AlignVCenter);
    pane->addLayout(top);
    outer->addWidget(content_, 1);

    // page_ is still null here, so showSection's early return is skipped and the first page is
    // built.
    showSection(section_);
    // The first thing Tab reaches is the sidebar.
    setFocusProxy(sidebar_);
    // A new interface language reaches the sheet at once: its own texts and the shown page.
    if (AppState* appState = context_.appState)
        connect(appState, &AppState::languageChanged, this, &SettingsSheet::retranslate);
}

void SettingsSheet::retranslate() {
    const QString settings = localized(QStringLiteral("Settings"));
    setAccessibleName(settings);
    heading_->setText(settings);
    sidebar_->setAccessibleName(settings);
    close_->setText(localized(QStringLiteral("Close")));
    title_->setText(sectionTitle(section_));
    // Signals a change over every row, so the delegate repaints the titles in the new language. It
    // is skipped when there are no rows, since the last index would be invalid.
    if (model_->rowCount() > 0)
        Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, 0));
    // The page is made again in the new language, where it was scrolled to.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // placePage replaces scroll_, so the position must be read before this call. adjustSize then
    // sizes the new holder, so the scroll bar's range can hold the old value.
    placePage(section_);
    scroll_->widget()->adjustSize();
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// A sheet destroyed while showing the notices marks them read too.
SettingsSheet::~SettingsSheet() { leaveSection(); }

void SettingsSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect(), 16), Palette::nearBlack());
}

void SettingsSheet::leaveSection() {
    // There is nothing to mark before a page has been shown. The viewport repaint clears the
    // sidebar's warning triangle.
    if (section_ == SettingsSection::notices && page_) {
        markNoticesRead();
        sidebar_->viewport()->update();
    }
}

void SettingsSheet::showSection(SettingsSection section) {
    // Choosing the shown section again does nothing; the page_ check lets the very first call
    // through.
    if (page_ && section == section_) return;
    leaveSection();
    section_ = section;
    title_->setText(sectionTitle(section));
    // The selection is only moved when it differs. This happens when showSection is called
    // directly; a click has already moved it.
    if (sidebar_->currentIndex() != model_->indexOf(section)) sidebar_->setCurrentIndex(model_->indexOf(section));
    sidebar_->viewport()->update();

    placePage(section);
}

void SettingsSheet::placePage(SettingsSection section) {
    // A new scroll area for each section: every page starts at its top.
    if (scroll_) {
        // The old page goes at once; it is deleted once its own events are done (a page may be left from
        // inside one of its handlers).
        content_->layout()->removeWidget(scroll_);
        // Hidden at once so the old page leaves the screen before its deferred deletion.
        scroll_->hide();
        scroll_->deleteLater();
    }
    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setAccessibleName(sectionTitle(section));
    setUpScrollArea(*scroll_, Qt::ScrollBarAlwaysOn);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 12, 10);
    column->setSpacing(0);
    // page_ now points at the new page. The old one lives on inside the old scroll area until
    // deleteLater runs.
    page_ = makePage(section);
    column->addWidget(page_);
    column->addStretch(1);
    scroll_->setWidget(holder);
    holder->setAutoFillBackground(false); // the scroll area turns it on
    // Added after the header row; the stretch of 1 gives it all the remaining height.
    static_cast<QVBoxLayout*>(content_->layout())->addWidget(scroll_, 1);
}

QWidget* SettingsSheet::makePage(SettingsSection section) {
    QWidget* page = nullptr;
    switch (section) {
    case SettingsSection::general: page = new SettingsGeneral(context_); break;
    case SettingsSection::games: page = new SettingsGames(); break;
    case SettingsSection::folder: page = new SettingsFolder(context_); break;
    case SettingsSection::controller: page = new SettingsController(context_.controller); break;
    case SettingsSection::permissions: page = permissionsPage(context_); break;
    case SettingsSection::reminders: page = remindersPage(context_); break;
    case SettingsSection::notices: page = new NoticesList(true); break;
    case SettingsSection::appearance: page = new SettingsAppearance(); break;
    case SettingsSection::storage: page = new SettingsStorage(); break;
    case SettingsSection::about: page = new SettingsAbout(context_); break;
    }
    // The name is "page." followed by the section's raw value, one per section.
    page->setObjectName(QStringLiteral("page.") + rawValue(section));
    return page;
}

} // namespace quelm
