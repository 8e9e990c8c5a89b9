#include "feedback/views/GuideCenterView.h"

#include "feedback/views/GuideArticleView.h"
#include "feedback/views/GuideParts.h"
#include "l10n/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleItemView.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/WhyXboxSheet.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace quelm {

namespace {

QColor sheetBackground() { return sRGBColor(0.086, 0.094, 0.133); }

// The popover around the why-Xbox panel: the panel on a dark rounded card. Where the window or the screen
// is shorter than the panel, the panel scrolls inside it.
class WhyXboxPopover : public QWidget {
public:
    explicit WhyXboxPopover(QWidget* anchor)
        : QWidget(anchor, Qt::Popup) {
        setObjectName(QStringLiteral("WhyXboxPopover"));
        setAccessibleName(localized(QStringLiteral("Why an Xbox controller?")));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(this);
        // It takes the keys that scroll the text: read as the popover it is.
        scroll_->setAccessibleName(accessibleName());
        setUpScrollArea(*scroll_);
        scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        sheet_ = new WhyXboxSheet;
        scroll_->setWidget(sheet_);
        sheet_->setAutoFillBackground(false);
        column->addWidget(scroll_);
    }

    // The keys go to the text, which they scroll (a reader hears the popover's name as it opens).
    void takeKeys() { scroll_->setFocus(Qt::PopupFocusReason); }

    // Hangs below `anchor`, centred on it, within `bounds` (global): the panel's width where the bounds
    // have it, as tall as the panel, or as tall as the bounds hold with the panel scrolling inside.
    void placeBelow(const QWidget& anchor, const QRect& bounds) {
        // The scroll area gives the panel the viewport's width, so a scroll bar takes its room from the
        // panel rather than covering it, and the panel's texts wrap at the width left. The panel is as
        // tall as its texts need at that width: the minimum height its wrapping texts report is measured
        // at widths of their own guess, taller than they need at the panel's width, and would make the
        // panel scroll where it fits.
        sheet_->setMinimumWidth(0);
        sheet_->setMaximumWidth(QWIDGETSIZE_MAX);
        sheet_->setMinimumHeight(1);
        // The bar's width as its style draws it (its size hint reads 0 before it was ever shown).
        QScrollBar* vertical = scroll_->verticalScrollBar();
        vertical->ensurePolished();
        const int bar = std::max(vertical->sizeHint().width(),
                                 vertical->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vertical));
        // Narrower than the panel only where the bounds are: its texts then wrap at the width it has.
        int width = std::min(int(WhyXboxSheet::kWidth), bounds.width());
        int height = sheet_->heightForWidth(width);
        const bool scrolls = height > bounds.height();
        if (scrolls) {
            // It scrolls: the scroll bar takes its room beside the panel where the bounds have it.
            width = std::min(width + bar, bounds.width());
            height = bounds.height();
        }
        // Whether the bar shows is settled here for the popover's size. Left to show as needed, the scroll
        // area measures the panel at the width its viewport had before (narrower while a bar showed, as it
        // does while the popover is still small) and keeps a bar the panel does not need.
        scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QPoint at = anchor.mapToGlobal(QPoint(anchor.width() / 2 - width / 2, anchor.height() + 6));
        at.setX(std::clamp(at.x(), bounds.left(), bounds.left() + bounds.width() - width));
        at.setY(std::clamp(at.y(), bounds.top(), bounds.top() + bounds.height() - height));
        setGeometry(QRect(at, QSize(width, height)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14),
                   sRGBColor(0.10, 0.11, 0.15));
        strokeContinuousRoundedRectInside(p, QRectF(rect()), 14, QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    }

private:
    QScrollArea* scroll_ = nullptr;
    WhyXboxSheet* sheet_ = nullptr;
};

// What a popover of `anchor` may cover: its window and its screen, less a small margin.
QRect popoverBounds(const QWidget& anchor) {
    const QWidget* window = anchor.window();
    QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (const QScreen* screen = anchor.screen()) bounds &= screen->availableGeometry();
    return bounds.adjusted(8, 8, -8, -8);
}

// The search field: the magnifying glass and a borderless field on a faint rounded rectangle.
class SearchBox : public QWidget {
public:
    SearchBox(QLineEdit*& field, QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(32);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(8);
        auto* glass = new QLabel(this);
        glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 14, Palette::grey(), 2.0));
        glass->setFixedSize(16, 16);
        glass->setScaledContents(true);
        row->addWidget(glass);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("guideSearch"));
        field->setFrame(false);
        field->setPlaceholderText(localized(QStringLiteral("Search the guide")));
        field->setAccessibleName(localized(QStringLiteral("Search the guide")));
        field->setFont(Fonts::style(TextStyle::body));
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, Palette::nearWhite());
        pal.setColor(QPalette::PlaceholderText, Palette::grey());
        field->setPalette(pal);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
        row->addWidget(field, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()), 9), QColor::fromRgbF(1, 1, 1, 0.07f));
    }
};

// The guide's logo and title.
class GuideHeader : public QWidget {
public:
    explicit GuideHeader(QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* logo = new QLabel(this);
        logo->setPixmap(namedImage(QStringLiteral("Logo"), QSize(30, 30), 2.0));
        logo->setFixedSize(30, 30);
        logo->setScaledContents(true);
        row->addWidget(logo);
        row->addWidget(makeTextLabel(localized(QStringLiteral("Guide")), Fonts::rounded(24, QFont::Black),
                                     Palette::nearWhite(), false, this));
        row->addStretch(1);
    }
};

} // namespace

// ---- The list --------------------------------------------------------------------------------------------

void GuideArticleListModel::setArticles(const QList<GuideArticle>& articles, const QString& currentID) {
    const auto sameRows = [&] {
        if (articles.size() != articles_.size()) return false;
        for (qsizetype i = 0; i < articles.size(); ++i)
            if (articles[i].id != articles_[i].id || articles[i].title != articles_[i].title) return false;
        return true;
    };
    if (sameRows()) {
        // Only the marked row moves (a click in the list): no reset under the view's feet.
        currentID_ = currentID;
        if (!articles_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(articles_.size()) - 1), {CurrentRole});
        return;
    }
    beginResetModel();
    articles_ = articles;
    currentID_ = currentID;
    endResetModel();
}

int GuideArticleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(articles_.size());
}

QVariant GuideArticleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= articles_.size()) return {};
    const GuideArticle& article = articles_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return article.title;
    case Qt::ToolTipRole: return article.summary;
    case IconRole: return article.icon;
    case IdRole: return article.id;
    case CurrentRole: return article.id == currentID_;
    default: return {};
    }
}

void GuideArticleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -kRowSpacing);
    const bool current = index.data(GuideArticleListModel::CurrentRole).toBool();
    const bool hover = option.state & QStyle::State_MouseOver;
    if (current)
        painter->fillPath(continuousRoundedRect(row, 9), QColor::fromRgbF(1, 1, 1, 0.16f));
    else if (hover)
        painter->fillPath(continuousRoundedRect(row, 9), QColor::fromRgbF(1, 1, 1, 0.07f));
    if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus())
        strokeContinuousRoundedRectInside(*painter, row, 9, QPen(Palette::blue(), 1.5));
    const QRectF tile(row.left() + 8, row.top() + (row.height() - 26) / 2, 26, 26);
    QColor tileFill = Palette::blue();
    tileFill.setAlphaF(0.25f);
    painter->fillPath(continuousRoundedRect(tile, 7), tileFill);
    drawSymbol(*painter, index.data(GuideArticleListModel::IconRole).toString(), tile, 13, Palette::nearWhite());
    const QRectF text(tile.right() + 10, row.top(), row.right() - 8 - tile.right() - 10, row.height());
    const QFont font = Fonts::system(13.5, current ? QFont::Bold : QFont::Medium);
    const QString title = QFontMetricsF(font).elidedText(index.data().toString(), Qt::ElideRight, text.width());
    drawPreparedText(*painter, text, Qt::AlignLeft, font, Palette::nearWhite(), title);
    painter->restore();
}

QSize GuideArticleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {GuideCenterView::kSidebarWidth - 36, kRowHeight + kRowSpacing};
}

// ---- The guide centre -------------------------------------------------------------------------------------

GuideCenterView::GuideCenterView(AppState* appState, const QString& selected, QWidget* parent)
    : QWidget(parent),
      appState_(appState),
      selected_(selected) {
    setObjectName(QStringLiteral("GuideCenterView"));
    setAccessibleName(localized(QStringLiteral("Guide")));
    setFixedSize(kWidth, kHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    setPalette(pal);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // Sidebar.
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("guideSidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(18, 18, 18, 18);
    side->setSpacing(12);
    side->addWidget(new GuideHeader(sidebar));
    side->addWidget(new SearchBox(search_, sidebar));
    connect(search_, &QLineEdit::textChanged, this, &GuideCenterView::setQuery);

    model_ = new GuideArticleListModel(this);
    list_ = new QListView(sidebar);
    list_->setObjectName(QStringLiteral("guideArticles"));
    list_->setAccessibleName(localized(QStringLiteral("Guide")));
    list_->setModel(model_);
    list_->setItemDelegate(new GuideArticleDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    {
        QPalette clear = list_->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        list_->setPalette(clear);
    }
    const auto choose = [this](const QModelIndex& index) {
        if (!refreshing_ && index.isValid()) setSelected(index.data(GuideArticleListModel::IdRole).toString());
    };
    connect(list_, &QListView::clicked, this, choose);
    connect(list_, &QListView::activated, this, choose);
    // Walking the list with the arrow keys chooses as it goes (the list's own changes are not choices).
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, choose);
    // For assistive tools each chapter presses as a click does; the one shown is selected.
    ItemViewAccess access;
    access.open = choose;
    access.isSelected = [](const QModelIndex& index) {
        return index.data(GuideArticleListModel::CurrentRole).toBool();
    };
    setAccessibleItems(list_, std::move(access));
    side->addWidget(list_, 1);
    nothingFound_ = makeTextLabel(localized(QStringLiteral("Nothing found")), Fonts::style(TextStyle::callout),
                                  Palette::grey(), false, sidebar);
    nothingFound_->setObjectName(QStringLiteral("nothingFound"));
    nothingFound_->setContentsMargins(0, 12, 0, 0);
    side->addWidget(nothingFound_);
    side->addStretch(0);
    replayButton_ =
        makeLabelledButton(QStringLiteral("Replay the welcome tour"), QStringLiteral("play.circle"), false, sidebar);
    replayButton_->setObjectName(QStringLiteral("replayTour"));
    replayButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(replayButton_, &QPushButton::clicked, this, &GuideCenterView::replayTour);
    side->addWidget(replayButton_);
    columns->addWidget(sidebar);
    columns->addSpacing(1); // the dividing line, painted

    // Content column.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("guideContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addStretch(1);
    whyXboxButton_ = makePlainButton(localized(QStringLiteral("Why an Xbox controller?")),
                                     QStringLiteral("gamecontroller"), Palette::grey(), content);
    whyXboxButton_->setObjectName(QStringLiteral("whyXbox"));
    connect(whyXboxButton_, &QPushButton::clicked, this, [this] { setWhyXbox(true); });
    top->addWidget(whyXboxButton_, 0, Qt::AlignVCenter);
    top->addSpacing(10);
    auto* close = new CloseGlyphButton(32, 13, localized(QStringLiteral("Close")), content);
    close->setObjectName(QStringLiteral("closeGuide"));
    connect(close, &QAbstractButton::clicked, this, &GuideCenterView::closeGuide);
    top->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(top);
    scroll_ = new QScrollArea(content);
    scroll_->setObjectName(QStringLiteral("guidePageScroll"));
    setUpScrollArea(*scroll_);
    {
        QPalette clear = scroll_->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        scroll_->setPalette(clear);
    }
    column->addWidget(scroll_, 1);
    columns->addWidget(content, 1);

    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { setWhyXbox(false); });
    refresh();
}

GuideCenterView::~GuideCenterView() {
    if (popover_) delete popover_.data();
}

QList<GuideArticle> GuideCenterView::filtered() const { return filterGuideArticles(guideArticles(), query_); }

void GuideCenterView::setSelected(const QString& id) {
    if (selected_ == id) return;
    selected_ = id;
    refresh();
}

void GuideCenterView::setQuery(const QString& query) {
    if (query_ == query) return;
    query_ = query;
    if (search_->text() != query) search_->setText(query);
    refresh();
}

void GuideCenterView::refresh() {
    refreshing_ = true;
    const QList<GuideArticle> shown = filtered();
    const std::optional<GuideArticle> current = currentGuideArticle(shown, selected_);
    const int scrolled = list_->verticalScrollBar()->value();
    model_->setArticles(shown, current ? current->id : QString());
    list_->verticalScrollBar()->setValue(scrolled);
    if (current) {
        const int row =
            int(std::find_if(shown.begin(), shown.end(), [&](const GuideArticle& a) { return a.id == current->id; }) -
                shown.begin());
        list_->setCurrentIndex(model_->index(row));
    }
    list_->setVisible(!shown.isEmpty());
    nothingFound_->setVisible(shown.isEmpty());
    refreshing_ = false;

    // The page is made anew for another article, so it starts at its top.
    const QString key = current ? current->id + QLatin1Char('|') + current->title : QString();
    if (key == pageKey_) return;
    pageKey_ = key;
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    page_ = nullptr;
    if (!current) return;
    scroll_->setAccessibleName(current->title); // the page, read by its chapter when it has the keys
    auto* holder = new QWidget();
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 12, 0);
    page_ = new GuideArticleView(
        *current, false, [this](AppTab tab) { openTab(tab); }, holder);
    layout->addWidget(page_);
    layout->addStretch(1);
    scroll_->setWidget(holder);
    scroll_->verticalScrollBar()->setValue(0);
}

void GuideCenterView::setWhyXbox(bool on) {
    if (whyXbox_ == on) return;
    whyXbox_ = on;
    if (on) {
        auto* popover = new WhyXboxPopover(whyXboxButton_);
        popover_ = popover;
        connect(popover, &QObject::destroyed, this, [this] { setWhyXbox(false); });
        // It hangs below the button, centred on it, within the window and the screen.
        popover->placeBelow(*whyXboxButton_, popoverBounds(*whyXboxButton_));
        popover->show();
        popover->takeKeys();
    } else if (popover_) {
        popover_->close();
    }
}

void GuideCenterView::closeGuide() { SheetPanel::dismiss(this); }

void GuideCenterView::openTab(AppTab tab) {
    QPointer<AppState> state = appState_;
    closeGuide();
    if (!state) return;
    state->setDetailGame(std::nullopt);
    state->setTab(tab);
}

void GuideCenterView::replayTour() {
    QPointer<AppState> state = appState_;
    closeGuide();
    Scheduler::shared().after(kReplayDelay, [state] {
        if (state) state->setOnboarding(true);
    });
}

void GuideCenterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 16);
    p.setClipPath(shape);
    p.fillRect(rect(), sheetBackground());
    p.fillRect(QRectF(0, 0, kSidebarWidth, height()), QColor::fromRgbF(0, 0, 0, 0.25f));
    p.fillRect(QRectF(kSidebarWidth, 0, 1, height()), QColor::fromRgbF(1, 1, 1, 0.08f));
}

void GuideCenterView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        pageKey_.clear();
        refresh();
    }
    QWidget::changeEvent(event);
}

} // namespace quelm
