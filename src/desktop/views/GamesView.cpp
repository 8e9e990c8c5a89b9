/*
 * Shows the library's games screen: a header with title, count, search chip, scan state, messages
 * and filter chips above a grid of covers, and keeps it in step with the stores. Library,
 * app-state and presence signals either call refresh, which rewrites the header, rebuilds the
 * chips and tab order and gives the grid model the rows for the current GridQuery, or only repaint
 * the grid. The list, console and sort choices each set a field and call refresh. Adding goes from
 * popovers and open panels to importPath, whose result handleImport turns into a glow, a console
 * chooser, a message or a build store scan. The open sheet, chooser and popovers are kept in
 * fields so closeWindowMenus and the destructor can dismiss them, and stateChanged follows each
 * change.
 */
#include "desktop/views/GamesView.h"

#include "desktop/CoverTileModel.h"
#include "desktop/PathPresence.h"
#include "desktop/views/CoverTile.h"
#include "desktop/views/EssentialsParts.h"
#include "desktop/views/GameSettingsSheet.h"
#include "desktop/views/PopoverRow.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/GameOnDisk.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/CoverBlurs.h"
#include "platform/NotificationCenter.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "switchbuild/BuildStore.h"
#include "ui/DropRules.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/KeyboardFocus.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"
#include "ui/views/WrappingRow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {

// Used as the top margin of the header's column.
constexpr int kGamesViewTopInset = 24;

// Plain text keeps game and folder names from being read as rich text, and the colour goes in
// through the palette's WindowText role.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QColor textColor() { return QColor(245, 245, 250); }

} // namespace

// =====================================================================================================
// Games view
// =====================================================================================================

GamesView::GamesView(const RootStores& stores, QWidget* parent)
    : GamesView(stores, *new LibraryQueries(*stores.library), *new PathPresence(*stores.library), parent) {
    // This constructor makes its own LibraryQueries and PathPresence: it owns the queries through
    // ownQueries_, and the presence object is parented to the view. The constructor that takes
    // both by reference owns neither.
    ownQueries_.reset(queries_);
    presence_->setParent(this);
}

GamesView::GamesView(const RootStores& stores, LibraryQueries& queries, PathPresence& presence, QWidget* parent)
    : QWidget(parent),
      stores_(stores),
      queries_(&queries),
      presence_(&presence),
      sort_(storedGameSort()) {
    setObjectName(QStringLiteral("GamesView"));
    setAccessibleName(localized(QStringLiteral("Games")));
    model_ = new GamesGridModel(*stores.library, this);
    // The header is made without a parent and handed to the cover grid, which places it.
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("GamesHeader"));
    buildHeader();
    grid_ = new CoverGridView(*this, *model_, header_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);

    LibraryStore& library = *stores.library;
    connect(&library, &LibraryStore::gamesChanged, this, &GamesView::refresh);
    // A change in what is running only repaints the covers and queues a sight refresh; the query
    // is not run again.
    connect(&library.sessions(), &PlaySessions::runningChanged, this, [this] {
        grid_->viewport()->update();
        grid_->queueSightRefresh();
    });
    // The scanning state, the scan report and the ROM folders all feed the header, so each change
    // runs refresh.
    for (auto signal :
         {&LibraryStore::scanningChanged, &LibraryStore::scanReportChanged, &LibraryStore::romFoldersChanged})
        connect(&library, signal, this, &GamesView::refresh);
    connect(stores.appState, &AppState::searchChanged, this, &GamesView::refresh);
    // Changes to covers, blurred covers and file presence alter only how tiles are painted, so
    // they repaint the grid's viewport and nothing else.
    connect(stores.artwork, &ArtworkStore::coversChanged, grid_->viewport(), qOverload<>(&QWidget::update));
    connect(stores.artwork, &ArtworkStore::squareCoversChanged, grid_->viewport(), qOverload<>(&QWidget::update));
    connect(&CoverBlurs::of(*stores.artwork), &CoverPictures::ready, grid_->viewport(), qOverload<>(&QWidget::update));
    connect(presence_, &PathPresence::changed, grid_->viewport(), qOverload<>(&QWidget::update));
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { closeWindowMenus(); });
    // The first refresh fills the header and the grid before the view is shown.
    refresh();
}

GamesView::~GamesView() {
    SheetPanel::discardIn(settingsSheet_);
    // The chooser is parented to the window rather than to this view, so it is deleted here
    // explicitly.
    if (chooser_) chooser_->deleteLater();
}

int GamesView::headerHeight(int width) const {
    QLayout* layout = header_->layout();
    // Activating first makes the sizes read below reflect any change refresh just made to the
    // header.
    layout->activate();
    // Never below what its rows need at the least (the chips), more where the lines wrap.
    const int least = layout->totalMinimumSize().height();
    // For example, with a minimum of 120 and a height of 180 for the width, the header gets 180; a
    // layout with no height-for-width gets 120.
    return std::max(least, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : least);
}

// The grid's query combines the console filter, the chosen list, the current search text and the
// sort.
GridQuery GamesView::query() const { return {consoleFilter_, list_, stores_.appState->search(), sort_}; }

QList<GameEntry> GamesView::visibleGames() { return queries_->visibleGames(query()); }

const QList<Console>& GamesView::offeredConsoles() { return queries_->offeredConsoles(); }

void GamesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Native games installed since the last look join the library.
    library().scanNativeApps();
}

void GamesView::buildHeader() {
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, kGamesViewTopInset, 0, 0);
    column->setSpacing(GridMetrics::kRegionSpacing);

    // 1. Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    auto* title = makeLabel(localized(QStringLiteral("Games")), Fonts::rounded(40, QFont::ExtraBold), textColor());
    title->setAccessibleName(title->text());
    countLabel_ = makeLabel(QString(), Fonts::style(TextStyle::body), Palette::grey());
    searchChip_ = new Pill(QString(), false, 30, [this] { appState().setSearch(QString()); });
    showKeyboardFocus(searchChip_, true);
    addButton_ = new QPushButton;
    addButton_->setObjectName(QStringLiteral("addGamesButton"));
    PillButtonStyle::apply(addButton_, true);
    setLabel(addButton_, localizedLabel(QStringLiteral("Add games"), QStringLiteral("plus.circle.fill")));
    connect(addButton_, &QPushButton::clicked, this, &GamesView::toggleAddPopover);
    showKeyboardFocus(addButton_, true);
    sortButton_ = new QPushButton;
    sortButton_->setObjectName(QStringLiteral("sortButton"));
    PillButtonStyle::apply(sortButton_, false);
    connect(sortButton_, &QPushButton::clicked, this, &GamesView::toggleSortPopover);
    showKeyboardFocus(sortButton_, true);
    // The heading with its count and the search's chip, and the two buttons: side by side while the
    // width holds them all whole, else the buttons under the heading. The chip gives way first, its
    // text cut short; the heading never.
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    searchChip_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    addButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sortButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chip can shrink, but never below 90 points, so a long search stays visible as a
    // shortened chip.
    searchChip_->setMinimumWidth(90);
    // A row of its own for each group, 14 apart, on no margins.
    const auto row = [](QWidget* group) {
        auto* box = new QHBoxLayout(group);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(14);
        return box;
    };
    auto* headingGroup = new QWidget;
    QHBoxLayout* headingRow = row(headingGroup);
    headingRow->addWidget(title, 0, Qt::AlignBottom);
    headingRow->addWidget(countLabel_, 0, Qt::AlignBottom);
    headingRow->addWidget(searchChip_, 1, Qt::AlignBottom | Qt::AlignLeft);
    auto* actions = new QWidget;
    QHBoxLayout* actionsRow = row(actions);
    actionsRow->addWidget(addButton_, 0, Qt::AlignBottom);
    actionsRow->addWidget(sortButton_, 0, Qt::AlignBottom);
    actionsRow->addStretch(1);
    auto* wrapping = new WrappingRow(14, header_);
    wrapping->setObjectName(QStringLiteral("gamesTitleRow"));
    // The heading group takes the spare width with a stretch of 1; the buttons take none.
    wrapping->box()->addWidget(headingGroup, 1);
    wrapping->box()->addWidget(actions, 0);
    titleRow->addWidget(wrapping, 1);
    column->addLayout(titleRow);

    // 2. Scan line.
    scanRow_ = new QWidget;
    auto* scan = new QHBoxLayout(scanRow_);
    scan->setContentsMargins(0, 0, 0, 0);
    scan->setSpacing(8);
    // The spinner lives in the scan row, which refresh shows only while a scan runs.
    auto* spinner = new ProgressSpinner(14, scanRow_);
    spinner->setAccessibleName(localized(QStringLiteral("Scanning your ROM folders…")));
    scan->addWidget(spinner);
    scanLabel_ = makeLabel(localized(QStringLiteral("Scanning your ROM folders…")), Fonts::style(TextStyle::body),
                           Palette::grey());
    scan->addWidget(scanLabel_);
    scan->addStretch(1);
    column->addWidget(scanRow_);
    reportLabel_ = makeLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey());
    reportLabel_->setWordWrap(true);
    // Marked as a notice so announceNotice in refresh can read its new text out.
    setAccessibleNotice(reportLabel_);
    column->addWidget(reportLabel_);
    // 3. Message line.
    messageLabel_ = makeLabel(QString(), Fonts::style(TextStyle::callout), Palette::amber());
    messageLabel_->setWordWrap(true);
    setAccessibleNotice(messageLabel_);
    column->addWidget(messageLabel_);

    // 4. List chips; 5. console chips.
    auto* listRow = new QWidget;
    // The chips go on on a second line where the window is too narrow for them on one.
    listChips_ = new FlowLayout(listRow, 8);
    column->addWidget(listRow);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("ConsoleChips"));
    // No scroll bars are shown, and the chips scroll sideways only inside this strip.
    setUpScrollArea(*scroller, Qt::ScrollBarAlwaysOff);
    scroller->setFocusPolicy(Qt::NoFocus);
    // The height is the chips' 32 points plus the chip row's 4-point top and bottom margins.
    scroller->setFixedHeight(32 + 8);
    auto* chips = new QWidget;
    consoleChips_ = new QHBoxLayout(chips);
    consoleChips_->setContentsMargins(0, 4, 0, 4);
    consoleChips_->setSpacing(8);
    scroller->setWidget(chips);
    // (Set after setWidget, which fills the content's background.)
    chips->setAutoFillBackground(false);
    consoleChipsArea_ = scroller;
    column->addWidget(scroller);

    // 6. Empty states.
    nothingHere_ =
        makeLabel(localized(QStringLiteral("Nothing here yet.")), Fonts::style(TextStyle::body), Palette::grey());
    nothingHere_->setObjectName(QStringLiteral("nothingHere"));
    // The region spacing is taken off the margin so the gap above this label, spacing included,
    // comes to 30 points; the empty-library block below does the same for 70.
    nothingHere_->setContentsMargins(0, 30 - GridMetrics::kRegionSpacing, 0, 0);
    column->addWidget(nothingHere_);
    emptyLibrary_ = new QWidget;
    emptyLibrary_->setObjectName(QStringLiteral("EmptyLibrary"));
    auto* empty = new QVBoxLayout(emptyLibrary_);
    empty->setContentsMargins(0, 70 - GridMetrics::kRegionSpacing, 0, 0);
    empty->setSpacing(14);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolPixmap(QStringLiteral("gamecontroller"), 52, Palette::grey(), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    empty->addWidget(symbol);
    auto* heading =
        makeLabel(localized(QStringLiteral("No games yet")), Fonts::rounded(24, QFont::ExtraBold), textColor());
    heading->setAlignment(Qt::AlignCenter);
    empty->addWidget(heading);
    auto* line =
        makeLabel(localized(QStringLiteral("Pick a console and drop a game, or add your ROM folder: everything "
                                           "inside gets sorted by console.")),
                  Fonts::style(TextStyle::body), Palette::grey());
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    empty->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* addFolder = new QPushButton(localized(QStringLiteral("Add a ROM folder…")));
    PillButtonStyle::apply(addFolder, true);
    addFolder->setAccessibleName(addFolder->text());
    connect(addFolder, &QPushButton::clicked, this, &GamesView::runFolderPanel);
    showKeyboardFocus(addFolder, true);
    auto* seeConsoles = new QPushButton(localized(QStringLiteral("See consoles")));
    PillButtonStyle::apply(seeConsoles, false);
    seeConsoles->setAccessibleName(seeConsoles->text());
    connect(seeConsoles, &QPushButton::clicked, this, [this] { appState().setTab(AppTab::consoles); });
    showKeyboardFocus(seeConsoles, true);
    buttons->addWidget(addFolder);
    buttons->addWidget(seeConsoles);
    buttons->addStretch(1);
    empty->addLayout(buttons);
    column->addWidget(emptyLibrary_);
}

void GamesView::rebuildChips() {
    const ChipCounts& counts = queries_->chipCounts();
    const QString dot = QStringLiteral(" · ");
    // The list chips are made once and relabelled, so a chip keeps the keyboard focus it has.
    if (listPills_.isEmpty()) {
        QList<ListFilter> filters{ListFilter::all(), ListFilter::favorites()};
        // The list chips run All, Favorites, then one chip per game status in allGameStatuses
        // order.
        for (GameStatus status : allGameStatuses()) filters << ListFilter::withStatus(status);
        for (const ListFilter& filter : filters) {
            // Each chip captures its filter by value, so it keeps choosing the same list however
            // often it is relabelled.
            auto* chip = new Pill(QString(), false, 38, [this, filter] { chooseList(filter); });
            showKeyboardFocus(chip, true);
            listChips_->addWidget(chip);
            listPills_.append({filter, chip});
        }
    }
    for (const auto& [filter, chip] : std::as_const(listPills_)) {
        QString text;
        switch (filter.kind) {
        // Only the All chip has no count after its name.
        case ListFilter::Kind::all: text = localized(QStringLiteral("All")); break;
        case ListFilter::Kind::favorites:
            text =
                QStringLiteral("♥ ") + localized(QStringLiteral("Favorites")) + dot + QString::number(counts.favorites);
            break;
        case ListFilter::Kind::status:
            text = localized(rawValue(filter.status)) + dot + QString::number(counts.of(filter.status));
            break;
        }
        // Text and geometry change only when the label differs, to avoid needless relayout; the
        // accessible name and selection are set on every pass.
        if (chip->text() != text) {
            chip->setText(text);
            chip->updateGeometry();
        }
        chip->setAccessibleName(text);
        chip->setSelected(list_ == filter);
    }

    const QList<Console>& offered = queries_->offeredConsoles();
    // The console strip shows only when at least two consoles are offered.
    consoleChipsArea_->setVisible(offered.size() >= 2);
    QStringList ids;
    for (const Console& console : offered) ids << console.id;
    // The chips are rebuilt only when the offered ids change, order included. With fewer than two
    // consoles the old chips are not rebuilt and simply stay hidden with their strip.
    if (offered.size() >= 2 && ids != consolePillIDs_) {
        // Taking item 0 until none is left empties the row, including the old trailing stretch;
        // chip widgets are deleted later and their layout items at once.
        while (QLayoutItem* item = consoleChips_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        consolePills_.clear();
        const auto consoleChip = [this](const QString& text, const std::optional<QString>& id) {
            auto* chip = new Pill(text, false, 32, [this, id] { clickConsoleChip(id); });
            chip->setAccessibleName(text);
            showKeyboardFocus(chip, true);
            consoleChips_->addWidget(chip);
            consolePills_.append({id, chip});
        };
        // The All consoles chip has no id, and clicking it clears the console filter.
        consoleChip(localized(QStringLiteral("All consoles")), std::nullopt);
        for (const Console& console : offered) consoleChip(console.shownName(), console.id);
        consoleChips_->addStretch(1);
        consolePillIDs_ = ids;
    }
    // The All consoles chip is selected exactly when there is no console filter, and any other
    // chip when the filter equals its id.
    for (const auto& [id, chip] : std::as_const(consolePills_)) chip->setSelected(consoleFilter_ == id);
}

void GamesView::refresh() {
    LibraryStore& lib = library();
    const QString search = appState().search();
    // The count is of every game in the library, not of the ones the filters show.
    countLabel_->setText(
        format(localizedCount(QStringLiteral("%ld playable"), lib.games().size()), lib.games().size()));
    searchChip_->setVisible(!search.isEmpty());
    // The chip shows the search in curly quotes followed by a cross, and it stays hidden while the
    // search is empty.
    searchChip_->setText(QStringLiteral("\u201C") + search + QStringLiteral("\u201D \u2715"));
    searchChip_->setAccessibleName(searchChip_->text());
    searchChip_->updateGeometry();
    setLabel(sortButton_, LocalizedLabel{format(localized(QStringLiteral("Sort: %@")), label(sort_)),
                                         QStringLiteral("arrow.up.arrow.down")});
    scanRow_->setVisible(lib.scanning());
    // The previous text counts only while the label is visible. For example, a report hidden
    // during a scan and shown again with the same text compares against an empty string and is
    // announced again.
    const QString reportBefore = reportLabel_->isVisible() ? reportLabel_->text() : QString();
    reportLabel_->setVisible(!lib.scanning() && lib.scanReport().has_value());
    reportLabel_->setText(lib.scanReport().value_or(QString()));
    const QString messageBefore = messageLabel_->isVisible() ? messageLabel_->text() : QString();
    messageLabel_->setVisible(addMessage_.has_value());
    messageLabel_->setText(addMessage_.value_or(QString()));
    // A new report of a scan or of an addition reaches a reader as a notification.
    if (reportLabel_->isVisible() && reportLabel_->text() != reportBefore) announceNotice(reportLabel_);
    if (messageLabel_->isVisible() && messageLabel_->text() != messageBefore) announceNotice(messageLabel_);
    rebuildChips();
    // The header's controls (its chips made anew) come before the grid for Tab, in the order they are read.
    QList<QWidget*> controls = controlsAsRead(header_);
    controls << grid_;
    chainTabOrder(controls);
    model_->setRows(queries_->visible(query()));
    // While the library is read at start, its games are not known to be none.
    emptyLibrary_->setVisible(lib.games().isEmpty() && !lib.loading());
    nothingHere_->setVisible(!lib.games().isEmpty() && model_->rows().isEmpty());
    // A search that finds nothing says so as the sidebar does; an empty list is simply empty.
    nothingHere_->setText(search.isEmpty() ? localized(QStringLiteral("Nothing here yet."))
                                           : localized(QStringLiteral("No game found")));
    // The header is laid out before the grid relays out, so the grid uses the header's current
    // height.
    header_->layout()->activate();
    grid_->relayout();
    grid_->viewport()->update();
    Q_EMIT stateChanged();
}

void GamesView::chooseList(const ListFilter& list) {
    list_ = list;
    refresh();
}

void GamesView::clickConsoleChip(const std::optional<QString>& consoleID) {
    if (!consoleID) {
        consoleFilter_.reset();
    } else {
        // Clicking the selected console's chip again clears the filter. For example, with filter
        // a, clicking a gives no filter and clicking b gives b. For a console Console::find knows,
        // either click also sets the glow to its maker's colour.
        consoleFilter_ = consoleFilter_ == consoleID ? std::nullopt : consoleID;
        if (const std::optional<Console> console = Console::find(*consoleID)) appState().setGlow(color(console->maker));
    }
    refresh();
}

void GamesView::setSort(GameSort sort) {
    sort_ = sort;
    // The choice is stored so a later view starts with it.
    storeGameSort(sort);
    refresh();
}

void GamesView::toggleAddPopover() {
    // A second click on the button closes the open popover, and its close callback then clears
    // addPopover_.
    if (addPopover_) {
        addPopover_->close();
        return;
    }
    auto* popover = new Popover(addButton_, 320, 6, [this] {
        addPopover_ = nullptr;
        Q_EMIT stateChanged();
    });
    popover->setObjectName(QStringLiteral("AddGamesPopover"));
    // The rows close the popover through this guard, so a popover that has already been deleted is
    // not touched.
    QPointer<Popover> guard(popover);
    const auto row = [this, popover, guard](const QString& icon, const QString& title,
                                            const std::optional<QString>& detail, void (GamesView::*action)()) {
        popover->addRow(new PopoverRow(icon, title, detail, false, [this, guard, action] {
            // The popover is closed before the action runs, so any panel the action opens appears
            // after the popover is gone.
            if (guard) guard->close();
            (this->*action)();
        }));
    };
    row(QStringLiteral("doc.badge.plus"), localized(QStringLiteral("Add a game…")),
        localized(QStringLiteral("One game file (or its folder)")), &GamesView::runFilePanel);
    row(QStringLiteral("folder.badge.plus"), localized(QStringLiteral("Add a ROM folder…")),
        localized(QStringLiteral("Everything inside, sorted by console")), &GamesView::runFolderPanel);
    // The rescan row is offered only when at least one ROM folder is known.
    if (!library().romFolders().isEmpty())
        row(QStringLiteral("arrow.clockwise"), localized(QStringLiteral("Rescan ROM folders")), std::nullopt,
            &GamesView::rescan);
    addPopover_ = popover;
    popover->popUp();
    Q_EMIT stateChanged();
}

void GamesView::toggleSortPopover() {
    if (sortPopover_) {
        sortPopover_->close();
        return;
    }
    auto* popover = new Popover(sortButton_, 300, 4, [this] {
        sortPopover_ = nullptr;
        Q_EMIT stateChanged();
    });
    popover->setObjectName(QStringLiteral("SortPopover"));
    QPointer<Popover> guard(popover);
    // Each sort gets a row, the current one shown checked; choosing a row applies the sort first
    // and then closes the popover.
    for (GameSort sort : allGameSorts())
        popover->addRow(new PopoverRow(icon(sort), label(sort), std::nullopt, sort == sort_, [this, guard, sort] {
            setSort(sort);
            if (guard) guard->close();
        }));
    sortPopover_ = popover;
    popover->popUp();
    Q_EMIT stateChanged();
}

void GamesView::runFilePanel() {
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose a game file or a native game app"));
    request.canChooseFiles = true;
    request.canChooseFolders = false;
    // Packages can be chosen as single items, so a native game app can be picked like a file.
    request.packagesAsItems = true;
    QPointer<GamesView> self(this);
    OpenPanel::shared().run(request, [self](const std::optional<QString>& path) {
        // The panel may answer after the view is gone, so the guarded pointer is checked; a
        // cancelled or empty choice does nothing.
        if (self && path && !path->isEmpty()) self->importPath(*path);
    });
}

void GamesView::runFolderPanel() {
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose a folder holding your games: Quelm sorts them by console"));
    request.canChooseFiles = false;
    request.canChooseFolders = true;
    QPointer<GamesView> self(this);
    OpenPanel::shared().run(request, [self](const std::optional<QString>& path) {
        if (self && path && !path->isEmpty()) self->importPath(*path);
    });
}

void GamesView::rescan() { library().rescan(false); }

void GamesView::importPath(const QString& path) {
    // The previous message is cleared and shown as cleared before the new import starts.
    addMessage_.reset();
    refresh();
    importItem(library(), this, path, [this](const ImportResult& result) { handleImport(result); });
}

void GamesView::handleImport(const ImportResult& result) {
    switch (result.kind) {
    case ImportResult::Kind::added: {
        const std::optional<Console> console = Console::find(result.game.consoleID);
        // The glow takes the console maker's colour, or blue when the console is unknown; only
        // games for emulator consoles are marked as just added.
        appState().setGlow(console ? color(console->maker) : Palette::blue());
        if (console && console->engine == Engine::emulator) library().setJustAdded(result.game);
        break;
    }
    case ImportResult::Kind::choose: {
        // The candidates and the file are kept for chooseConsole, which the dialog's handler
        // calls.
        candidates_ = result.consoles;
        pendingFile_ = result.path;
        if (chooser_) {
            // A second question replaces the first: its file is not added.
            chooser_->disconnect(this);
            chooser_->close();
            chooser_->deleteLater();
        }
        auto* box = new QMessageBox(window());
        box->setObjectName(QStringLiteral("ConsoleChooser"));
        box->setIcon(QMessageBox::NoIcon);
        const QString title = localized(QStringLiteral("Which console is this game for?"));
        box->setWindowTitle(title);
        box->setText(title);
        box->setInformativeText(QFileInfo(result.path).fileName());
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::WindowModal);
        QHash<QAbstractButton*, Console> consoleOf;
        for (const Console& console : candidates_) {
            // Ampersands are doubled so Qt shows them rather than taking them as shortcut markers;
            // the accessible name keeps the name as it is.
            QPushButton* button = box->addButton(
                QString(console.shownName()).replace(QLatin1Char('&'), QStringLiteral("&&")), QMessageBox::AcceptRole);
            button->setAccessibleName(console.shownName());
            consoleOf.insert(button, console);
        }
        QPushButton* cancel = box->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
        box->setEscapeButton(cancel);
        // The dialog's end decides: a console button adds the file, anything else leaves it.
        connect(box, &QMessageBox::finished, this, [this, box, consoleOf] {
            // Only the current chooser acts on its answer. A box that closeWindowMenus has already
            // dropped from chooser_ is just deleted, and its file is not added.
            if (chooser_ == box) {
                chooser_ = nullptr;
                const auto chosen = consoleOf.constFind(box->clickedButton());
                if (chosen != consoleOf.constEnd())
                    chooseConsole(*chosen);
                else
                    pendingFile_.reset();
                Q_EMIT stateChanged();
            }
            box->deleteLater();
        });
        chooser_ = box;
        // open() shows the box as window-modal and returns at once; the answer comes through
        // finished.
        box->open();
        break;
    }
    case ImportResult::Kind::unknown:
        // The text of the result is shown after a dot as the unrecognised extension.
        addMessage_ = format(localized(QStringLiteral("“.%@” isn't a game format Quelm knows.")), result.text);
        break;
    case ImportResult::Kind::switchGame: {
        stores_.buildStore->scanGame(result.path);
        const std::optional<GameInfo>& game = stores_.buildStore->game();
        // After the scan, a title ID starting with 04, compared in upper case, picks the switch2
        // console and anything else picks switch; if Console::find knows neither, nothing opens.
        const bool two = game && game->titleID && game->titleID->toUpper().startsWith(QLatin1String("04"));
        if (const std::optional<Console> console = Console::find(two ? u"switch2" : u"switch"))
            appState().openConsole(*console);
        break;
    }
    // A folder needs nothing here beyond the refresh below.
    case ImportResult::Kind::folder: break;
    }
    // Every kind of result ends in a refresh, which shows any new message and the changed library.
    refresh();
}

void GamesView::chooseConsole(const Console& console) {
    // A file is added only while one is pending; the pending file is cleared either way.
    if (pendingFile_) {
        const GameEntry game = addGameFile(library(), *pendingFile_, console);
        appState().setGlow(color(console.maker));
        library().setJustAdded(game);
    }
    pendingFile_.reset();
    Q_EMIT stateChanged();
}

void GamesView::openSettings(const GameEntry& game) {
    settingsFor_ = game;
    // The close callback clears the field, so settingsSheet_ stays set only while the sheet is
    // open.
    SheetPanel::showIn(
        this, settingsSheet_, gameSettingsSheetContent(game, stores_), [this] { closeSettings(); }, window());
    Q_EMIT stateChanged();
}

void GamesView::closeSettings() {
    settingsFor_.reset();
    // The sheet has closed itself by now, so only the pointer is cleared here.
    settingsSheet_ = nullptr;
    Q_EMIT stateChanged();
}

void GamesView::closeWindowMenus() {
    settingsFor_.reset();
    SheetPanel::discardIn(settingsSheet_);
    pendingFile_.reset();
    if (QMessageBox* box = chooser_) {
        // chooser_ is cleared before close, so the box's finished handler finds it stale, adds
        // nothing and only deletes the box.
        chooser_ = nullptr;
        box->close();
    }
    if (addPopover_) addPopover_->close();
    if (sortPopover_) sortPopover_->close();
    Q_EMIT stateChanged();
}

// Opening a game is left to the app state.
void GamesView::openGame(const QUuid& id) { appState().openGame(id); }

} // namespace quelm
