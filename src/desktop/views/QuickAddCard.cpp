/*
 * Lets the user add games either by dropping items on a dashed drop zone or by clicking it to pick
 * files and folders; both routes pass local paths to the QuickAdd model's startImports. The zone
 * highlights while a drag carrying URLs hovers over it, and it shows a spinner while the model
 * reports imports in progress. QuickAddCard rebuilds its body each time the model emits changed:
 * an optional "which console" question, one row per shown result, and the watched folders, each
 * with a button to stop watching it. shownFolders_ records the folders from the last rebuild so
 * restart() can compare them with the model.
 */
#include "desktop/views/QuickAddCard.h"

#include "desktop/views/EssentialsParts.h"

#include "l10n/Localization.h"
#include "platform/OpenPanel.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelm {

namespace {

// Shortens a path under the home folder for display. For example, with home "/Users/a",
// "/Users/a/Games" becomes "~/Games" and "/Users/a" becomes "~". "/Users/ab" is returned unchanged
// because the prefix test requires the slash after home.
QString withTilde(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// Builds a borderless, transparent text button. Because the border is removed, keyboard focus is
// shown by underlining the text. The accessible name defaults to the label, and callers may
// replace it with a more specific one.
QPushButton* plainButton(const QString& text, const QColor& color, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 2px 4px; }"
                       "QPushButton:focus { text-decoration: underline; }")
            .arg(color.name()));
    b->setFont(Fonts::style(TextStyle::callout, QFont::DemiBold));
    b->setAccessibleName(text);
    return b;
}

} // namespace

QuickAddDropZone::QuickAddDropZone(QWidget* parent)
    : QPushButton(parent) {
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized(QStringLiteral("Drop a game or a folder of games here")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 30, 20, 30);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter);
    icon_ = new SymbolView(QStringLiteral("square.and.arrow.down.on.square.fill"), 38, Palette::blue(), 46, this);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    // The title starts empty; setTargeted at the end of the constructor fills it in.
    title_ = plainLabel(QString(), Fonts::system(18, QFont::Bold), Palette::nearWhite(), false, this);
    title_->setAlignment(Qt::AlignHCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    auto* line = plainLabel(
        localized(QStringLiteral("Quelm finds the console by itself and adds it to your library. Or click to choose.")),
        Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    progress_ = new QWidget(this);
    auto* progress = new QHBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    progress->addWidget(new ProgressSpinner(10, progress_));
    progress->addWidget(plainLabel(localized(QStringLiteral("Adding…")), Fonts::style(TextStyle::callout),
                                   Palette::nearWhite(), false, progress_));
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    // Stays hidden until setWorking(true) is called.
    progress_->hide();
    // Makes the icon and labels ignore the mouse, so a click anywhere in the zone reaches the
    // button and emits clicked.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTargeted(false);
}

// Switches the icon, its colour and the title between the idle and drop-target looks. update() is
// needed because paintEvent also reads targeted_ for the fill and the border.
void QuickAddDropZone::setTargeted(bool targeted) {
    targeted_ = targeted;
    icon_->setSymbol(targeted ? QStringLiteral("arrow.down.circle.fill")
                              : QStringLiteral("square.and.arrow.down.on.square.fill"),
                     targeted ? Palette::green() : Palette::blue());
    title_->setText(targeted ? localized(QStringLiteral("Drop to add"))
                             : localized(QStringLiteral("Drop a game or a folder of games here")));
    update();
}

void QuickAddDropZone::setWorking(bool working) { progress_->setVisible(working); }

// Once the zone has a width, the height comes from heightForWidth, so the wrapping explanation
// line gets room for all its lines. Before the first layout the width is 0, so the layout's own
// hint is used instead.
QSize QuickAddDropZone::sizeHint() const {
    const QSize hint = layout()->sizeHint();
    return {hint.width(), width() > 0 ? heightForWidth(width()) : hint.height()};
}

// A minimum height of 0 leaves the real height to heightForWidth, which the card enables through
// the zone's size policy.
QSize QuickAddDropZone::minimumSizeHint() const { return {layout()->minimumSize().width(), 0}; }

int QuickAddDropZone::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void QuickAddDropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insets by one pixel so the 2-pixel border is not clipped at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = targeted_ ? Palette::green() : Palette::blue();
    fill.setAlphaF(targeted_ ? 0.1 : 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(continuousRoundedRect(r, 18));
    QColor stroke = targeted_ ? Palette::green() : Palette::blue();
    if (!targeted_) stroke.setAlphaF(0.5);
    QPen pen(stroke, 2);
    // Dash lengths are in units of pen width, so with this 2-pixel pen the pattern is 9-pixel
    // dashes with 7-pixel gaps. A targeted zone is drawn with a solid, fully opaque border.
    if (!targeted_) pen.setDashPattern({9.0 / 2, 7.0 / 2});
    // The near-white focus ring appears only when focus arrived from the keyboard, so clicking the
    // zone does not leave a ring behind.
    if (keyboardFocus_ && hasFocus()) pen.setColor(Palette::nearWhite());
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(r, 18));
}

void QuickAddDropZone::focusInEvent(QFocusEvent* event) {
    // Tab, Backtab and shortcut count as keyboard focus; any other reason, such as a mouse press,
    // clears the flag.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

void QuickAddDropZone::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QPushButton::focusOutEvent(event);
}

void QuickAddDropZone::dragEnterEvent(QDragEnterEvent* event) {
    // Drags without URLs are not accepted, so the zone stays unhighlighted and the drop is
    // refused.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setTargeted(true);
}

void QuickAddDropZone::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void QuickAddDropZone::dropEvent(QDropEvent* event) {
    // Every drop is taken; items that are not local files are left out without a word.
    event->acceptProposedAction();
    setTargeted(false);
    // Only non-empty local file paths are kept; if none remain, dropped is not emitted and the
    // model is left alone.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
    if (!paths.isEmpty()) Q_EMIT dropped(paths);
}

QuickAddCard::QuickAddCard(LibraryStore& library, AppState& appState, BuildStore& store, QWidget* parent)
    : RoundedCard(20, Palette::white05(), Palette::white10(), parent),
      model_(library, appState, store) {
    setObjectName(QStringLiteral("QuickAddCard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 18, 18, 18);
    column_->setSpacing(14);
    zone_ = new QuickAddDropZone(this);
    zone_->setObjectName(QStringLiteral("QuickAddCard.dropZone"));
    // An expanding width with height-for-width lets the zone grow taller as its text wraps in a
    // narrow card.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    zone_->setSizePolicy(policy);
    column_->addWidget(zone_);
    connect(zone_, &QPushButton::clicked, this, &QuickAddCard::chooseItems);
    connect(zone_, &QuickAddDropZone::dropped, this, [this](const QStringList& paths) { model_.startImports(paths); });
    connect(&model_, &QuickAdd::changed, this, &QuickAddCard::refresh);
    // Builds the body once for the model's initial state; after that, rebuilds come from the
    // changed signal.
    refresh();
}

// Asks for several items that may be files or folders, and treats packages as single items. The
// callback may run after this card is gone, so it goes through a QPointer. An empty list, as when
// the chooser is cancelled, starts nothing.
void QuickAddCard::chooseItems() {
    OpenPanel::Request request;
    request.message = localized(QStringLiteral("Choose games, or a folder of games"));
    request.canChooseFiles = true;
    request.canChooseFolders = true;
    request.packagesAsItems = true;
    QPointer<QuickAddCard> self(this);
    OpenPanel::shared().runMany(request, [self](const QStringList& paths) {
        if (self && !paths.isEmpty()) self->model_.startImports(paths);
    });
}

bool QuickAddCard::restart() const {
    // Returns true only when nothing is importing, no console question is pending, there are no
    // results, and the watched folders match the ones the last refresh displayed.
    return model_.working() == 0 && !model_.choosing() && model_.results().isEmpty() &&
           model_.watchedFolders() == shownFolders_;
}

void QuickAddCard::refresh() {
    // The spinner follows the model's count of running imports: any count above 0 shows it.
    zone_->setWorking(model_.working() > 0);
    QVBoxLayout* body = replaceBody(body_, this, column_, 14);

    // A pending question is shown as an amber box naming the file, with one pill per candidate
    // console and a Cancel button.
    if (const auto& question = model_.choosing()) {
        auto* box = new RoundedCard(
            14,
            [] {
                QColor c = Palette::amber();
                c.setAlphaF(0.08);
                return c;
            }(),
            std::nullopt, body_);
        box->setObjectName(QStringLiteral("question"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        const QString name = QFileInfo(question->path).fileName();
        column->addWidget(new SymbolLabel(QStringLiteral("questionmark.circle.fill"),
                                          format(localized(QStringLiteral("Which console is “%@” for?")), name),
                                          Fonts::system(14, QFont::Bold), Palette::amber(), true, box));
        auto* pills = new QWidget(box);
        auto* flow = new FlowLayout(pills, 8);
        for (const Console& console : question->consoles) {
            // The path and console are copied into each pill's callback, so the choice stays tied
            // to this question even after the model changes.
            const QString path = question->path;
            flow->addWidget(new Pill(
                console.shownName(), false, 32, [this, path, console] { model_.addToConsole(path, console); }, pills));
        }
        auto* cancel = plainButton(localized(QStringLiteral("Cancel")), Palette::grey(), pills);
        cancel->setFixedHeight(32);
        connect(cancel, &QPushButton::clicked, this, [this] { model_.cancelQuestion(); });
        flow->addWidget(cancel);
        column->addWidget(pills);
        body->addWidget(box);
    }

    // Each shown result gets an icon, its text elided on the right, and an Open button only when
    // the model says the line can be opened.
    for (const QuickAdd::Line& line : model_.shownResults()) {
        auto* row = new QWidget(body_);
        row->setAccessibleName(line.text);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(new SymbolView(line.icon, 14, line.color, 18, row));
        auto* text =
            new ElidedLabel(line.text, Qt::ElideRight, Fonts::style(TextStyle::callout), Palette::nearWhite(), row);
        text->setObjectName(QStringLiteral("line"));
        layout->addWidget(text, 1);
        if (model_.canOpen(line)) {
            auto* open = plainButton(localized(QStringLiteral("Open")), Palette::blue(), row);
            // The accessible name includes the line's text so several Open buttons can be told
            // apart.
            open->setAccessibleName(localized(QStringLiteral("Open")) + QStringLiteral(": ") + line.text);
            connect(open, &QPushButton::clicked, this, [this, line] { model_.open(line); });
            layout->addWidget(open);
        }
        body->addWidget(row);
    }

    const QStringList folders = model_.watchedFolders();
    // Recorded even when the list is empty, because restart() compares the model's folders against
    // this value.
    shownFolders_ = folders;
    if (!folders.isEmpty()) {
        auto* watched = new QWidget(body_);
        watched->setObjectName(QStringLiteral("watchedFolders"));
        auto* column = new QVBoxLayout(watched);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(6);
        column->addWidget(plainLabel(localized(QStringLiteral("Folders still searched at every launch")),
                                     Fonts::style(TextStyle::caption, QFont::DemiBold), Palette::grey(), false,
                                     watched));
        for (const QString& folder : folders) {
            auto* row = new QWidget(watched);
            row->setAccessibleName(folder);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            layout->addWidget(new SymbolView(QStringLiteral("folder"), 12, Palette::grey(), 16, row));
            // Middle elision keeps both the start and the end of a long path visible.
            layout->addWidget(new ElidedLabel(withTilde(folder), Qt::ElideMiddle, monospacedFont(TextStyle::caption),
                                              Palette::grey(), row),
                              1);
            auto* stop = new QPushButton(row);
            stop->setFlat(true);
            stop->setIcon(
                QIcon(symbolPixmap(QStringLiteral("xmark.circle.fill"), 14, Palette::grey(), devicePixelRatioF())));
            stop->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
            const QString tip = localized(QStringLiteral("Stop watching this folder"));
            setPlainToolTip(stop, tip);
            stop->setAccessibleName(tip + QStringLiteral(": ") + folder);
            connect(stop, &QPushButton::clicked, this, [this, folder] { model_.stopWatching(folder); });
            layout->addWidget(stop);
            column->addWidget(row);
        }
        body->addWidget(watched);
    }
    // When nothing was added the body is hidden, so the card shows only the drop zone with no
    // empty area below it.
    body_->setVisible(body->count() > 0);
}

} // namespace quelm
