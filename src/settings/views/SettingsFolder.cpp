/*
 * Builds the Folder settings page, which manages the Quelm folder through a FolderOrganizer and
 * the library. Fixed rows surround a slot: location with change and reveal buttons, a report line,
 * auto-place, undo, and adopt with its message. folderPageSlot decides what the slot holds: a
 * FolderPreview of the organizer's plan, a progress card, or a row whose button starts planning.
 * refresh re-reads the organizer, user defaults and adopt message. It runs at construction, on
 * each showing, after an open panel returns, and on organizer and play-session signals. showSlot
 * swaps the slot's widget, reusing one of the same kind. The SymbolLine filter paints a leading
 * symbol on the status lines.
 */
#include "settings/views/SettingsFolder.h"

#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "library/QuelmFolder.h"
#include "platform/FileReveal.h"
#include "platform/OpenPanel.h"
#include "platform/UserDefaults.h"
#include "settings/views/FolderPreview.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The button's object name comes from a Latin-1 C string. `primary` is passed on to
// PillButtonStyle.
QPushButton* pill(const QString& title, const char* name, bool primary = false) {
    auto* button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    PillButtonStyle::apply(button, primary);
    return button;
}

// A line with a symbol: callout, semibold, in one colour, wrapping.
QLabel* statusLabel(const QString& name, const QColor& color) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    // Plain text keeps organizer messages from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::style(TextStyle::callout, QFont::DemiBold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

void setStatus(QLabel* label, const std::optional<QString>& text, const QString& symbol) {
    // An empty optional hides the line and leaves its old text in place.
    label->setVisible(text.has_value());
    if (!text) return;
    // The symbol leads the text, in its colour.
    label->setText(QStringLiteral("     ") + *text);
    label->setAccessibleName(*text);
    // The symbol name is kept as a dynamic property that SymbolLine reads each time the label
    // paints.
    label->setProperty("symbol", symbol);
}

// The status lines draw their symbol over the leading spaces.
class SymbolLine : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the label paint its text after this, with the leading spaces
        // leaving the symbol uncovered.
        if (event->type() == QEvent::Paint) {
            auto* label = static_cast<QLabel*>(watched);
            QPainter p(label);
            const QColor color = label->palette().color(QPalette::WindowText);
            // The symbol takes the text's colour, so a report switching from green to amber
            // recolours both.
            drawSymbol(p, label->property("symbol").toString(), QRectF(0, 1, 14, 16), 13, color);
        }
        return false;
    }
};

class ProgressCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::blue();
        // The card's fill is blue at 12% opacity.
        fill.setAlphaF(0.12f);
        p.fillPath(continuousRoundedRect(rect(), 14), fill);
    }
};

} // namespace

// root_ is read from quelmFolderPath here and changes only when a panel choice succeeds.
SettingsFolder::SettingsFolder(const SettingsContext& context, QWidget* parent)
    : QWidget(parent),
      library_(context.library),
      organizer_(context.organizer),
      root_(quelmFolderPath()),
      column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    column_->addWidget(new SettingsNote(localized(QStringLiteral(
        "One folder with all your games and emulators. Put it on an SSD, plug it into another Mac, choose it here: "
        "everything's back."))));

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    auto* change = pill(localized(QStringLiteral("Change…")), "changeFolder");
    auto* show = pill(localized(QStringLiteral("Show in Finder")), "showFolder");
    buttonRow->addWidget(change);
    buttonRow->addWidget(show);
    connect(change, &QPushButton::clicked, this, &SettingsFolder::change);
    connect(show, &QPushButton::clicked, this, &SettingsFolder::showInFinder);
    location_ = new SettingsRow(localized(QStringLiteral("Location")), root_, buttons);
    location_->setObjectName(QStringLiteral("locationRow"));
    column_->addWidget(location_);

    slotHolder_ = new QWidget;
    slotLayout_ = new QVBoxLayout(slotHolder_);
    slotLayout_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(slotHolder_);

    // One filter, owned by the page, serves both the report and adopt lines.
    auto* symbols = new SymbolLine(this);
    report_ = statusLabel(QStringLiteral("folderReport"), Palette::green());
    report_->installEventFilter(symbols);
    column_->addWidget(report_);

    const QString autoTitle = localized(QStringLiteral("Put new games in it automatically"));
    autoPlace_ = new SwitchToggle(autoPlaceEnabled(), autoTitle);
    autoPlace_->setObjectName(QStringLiteral("autoPlace"));
    connect(autoPlace_, &QAbstractButton::toggled, this,
            [](bool on) { UserDefaults::standard().set(QStringLiteral("folderAutoPlace"), on); });
    autoPlaceRow_ = new SettingsRow(
        autoTitle,
        localized(QStringLiteral("A game you add goes straight into the folder, with the others of its console.")),
        autoPlace_);
    column_->addWidget(autoPlaceRow_);

    auto* undo = pill(localized(QStringLiteral("Undo")), "undoMoves");
    connect(undo, &QPushButton::clicked, this, [this] {
        // Organizer and library may be absent from the context, so undo does nothing then.
        if (organizer_ && library_) organizer_->undoMoves(*library_);
    });
    undoRow_ = new SettingsRow(
        localized(QStringLiteral("Put everything back as before")),
        localized(QStringLiteral("Moves each game and emulator back to where it was before being put in the folder.")),
        undo);
    column_->addWidget(undoRow_);

    column_->addWidget(new SettingsHeading(localized(QStringLiteral("On another Mac"))));
    auto* choose = pill(localized(QStringLiteral("Choose…")), "adoptFolder");
    connect(choose, &QPushButton::clicked, this, &SettingsFolder::adopt);
    column_->addWidget(new SettingsRow(
        localized(QStringLiteral("Use an existing Quelm folder")),
        localized(QStringLiteral("Plug in the SSD with your Quelm folder and choose it: games, play time, settings, "
                                 "covers and emulators come back.")),
        choose));
    adopt_ = statusLabel(QStringLiteral("adoptMessage"), Palette::blue());
    adopt_->installEventFilter(symbols);
    column_->addWidget(adopt_);
    column_->addWidget(new SettingsNote(
        localized(QStringLiteral("Coming later: BIOS, firmware and the emulators' own saves in the folder too."))));

    if (organizer_) {
        // All four organizer signals lead to a full refresh, since any of them can change the
        // slot, report or undo row.
        for (auto signal : {&FolderOrganizer::planChanged, &FolderOrganizer::planningChanged,
                            &FolderOrganizer::progressChanged, &FolderOrganizer::reportChanged})
            connect(organizer_, signal, this, &SettingsFolder::refresh);
    }
    // Games starting or quitting change the preview row's detail and whether its button is
    // enabled.
    if (library_) connect(&library_->sessions(), &PlaySessions::runningChanged, this, &SettingsFolder::refresh);
    refresh();
}

void SettingsFolder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshing on each showing picks up changes made while the page was hidden, such as the
    // "folderOrganized" default.
    refresh();
}

void SettingsFolder::change() {
    OpenPanel::Request request;
    request.message = localized(
        QStringLiteral("Where to put the Quelm folder (on your Mac or an SSD). A “Quelm” folder is made inside."));
    request.prompt = localized(QStringLiteral("Choose"));
    request.canChooseFiles = false;
    request.canChooseFolders = true;
    request.canCreateFolders = true;
    QPointer<SettingsFolder> self(this);
    // The panel answers later. The guarded pointer and the checks make a cancelled panel, a
    // destroyed page or a missing organizer or library do nothing.
    OpenPanel::shared().run(request, [self](std::optional<QString> chosen) {
        if (!self || !chosen || !self->organizer_ || !self->library_) return;
        // The location shows the path changeQuelmFolder returns, not the folder picked.
        self->root_ = changeQuelmFolder(*chosen, *self->organizer_, *self->library_);
        self->refresh();
    });
}

void SettingsFolder::showInFinder() { FileReveal::shared().reveal(quelmFolderToReveal(root_)); }

void SettingsFolder::adopt() {
    OpenPanel::Request request;
    request.prompt = localized(QStringLiteral("Use this folder"));
    request.canChooseFiles = false;
    request.canChooseFolders = true;
    QPointer<SettingsFolder> self(this);
    OpenPanel::shared().run(request, [self](std::optional<QString> chosen) {
        if (!self || !chosen || !self->organizer_ || !self->library_) return;
        // The message is kept so every later refresh shows it, until the next adopt replaces it.
        self->adoptMessage_ = self->organizer_->adopt(*chosen, *self->library_);
        // After adopting, the root is read again from quelmFolderPath.
        self->root_ = quelmFolderPath();
        self->refresh();
    });
}

void SettingsFolder::refresh() {
    location_->setDetail(root_);
    if (organizer_) {
        // The slot is recomputed on every refresh; showSlot reuses the widget when the kind is
        // unchanged.
        slot_ = folderPageSlot(*organizer_);
        showSlot();
        // Something that could not be done is a warning, never a success tick.
        const bool failure = organizer_->reportIsFailure();
        QPalette palette = report_->palette();
        palette.setColor(QPalette::WindowText, failure ? Palette::amber() : Palette::green());
        report_->setPalette(palette);
        setStatus(report_, organizer_->report(),
                  failure ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"));
        undoRow_->setVisible(folderUndoOffered(*organizer_));
    } else {
        report_->hide();
        undoRow_->hide();
    }
    // Auto-place is offered only once the "folderOrganized" default is true.
    autoPlaceRow_->setVisible(UserDefaults::standard().boolValue(QStringLiteral("folderOrganized")));
    setStatus(adopt_, adoptMessage_, QStringLiteral("info.circle.fill"));
}

void SettingsFolder::showSlot() {
    // Exactly one of the three takes the place; a kind already shown is only updated.
    const bool keepPreview = slot_ == FolderPageSlot::preview && preview_;
    const bool keepProgress = slot_ == FolderPageSlot::progress && progressCard_;
    const bool keepRow = slot_ == FolderPageSlot::previewRow && previewRow_;
    if (!keepPreview && preview_) {
        preview_->hide(); // it goes at once; deleted once its events are done
        preview_->deleteLater();
        preview_ = nullptr;
    }
    if (!keepProgress && progressCard_) {
        progressCard_->hide(); // it goes at once; deleted once its events are done
        progressCard_->deleteLater();
        progressCard_ = nullptr;
        // The label and bar pointers die with the card, so they are cleared with it.
        progressTitle_ = nullptr;
        progressCurrent_ = nullptr;
        progressBar_ = nullptr;
    }
    if (!keepRow && previewRow_) {
        previewRow_->hide(); // it goes at once; deleted once its events are done
        previewRow_->deleteLater();
        previewRow_ = nullptr;
        previewButton_ = nullptr;
        previewSpinner_ = nullptr;
    }

    switch (slot_) {
    case FolderPageSlot::preview:
        if (!preview_) {
            // withEmulators_ carries the user's emulator choice across rebuilds of the preview.
            preview_ = new FolderPreview(*organizer_->plan(), withEmulators_);
            connect(preview_, &FolderPreview::withEmulatorsChanged, this, [this](bool on) { withEmulators_ = on; });
            connect(preview_, &FolderPreview::cancelled, this, [this] {
                if (organizer_) organizer_->cancelPlan();
            });
            connect(preview_, &FolderPreview::go, this, [this] {
                if (organizer_ && library_) organizer_->applyPlan(*library_, withEmulators_);
            });
            slotLayout_->addWidget(preview_);
        } else if (preview_->plan() != *organizer_->plan()) {
            preview_->setPlan(*organizer_->plan());
        }
        break;
    case FolderPageSlot::progress: {
        if (!progressCard_) {
            progressCard_ = new ProgressCard;
            progressCard_->setObjectName(QStringLiteral("progressCard"));
            auto* card = new QVBoxLayout(progressCard_);
            card->setContentsMargins(16, 16, 16, 16);
            card->setSpacing(10);
            auto* top = new QHBoxLayout;
            progressTitle_ = new QLabel;
            progressTitle_->setFont(Fonts::system(15, QFont::DemiBold));
            progressCurrent_ = new QLabel;
            progressCurrent_->setFont(Fonts::style(TextStyle::callout));
            QPalette grey = progressCurrent_->palette();
            grey.setColor(QPalette::WindowText, Palette::grey());
            progressCurrent_->setPalette(grey);
            top->addWidget(progressTitle_);
            top->addStretch(1);
            top->addWidget(progressCurrent_);
            card->addLayout(top);
            progressBar_ = new QProgressBar;
            progressBar_->setTextVisible(false);
            progressBar_->setFixedHeight(6);
            card->addWidget(progressBar_);
            card->addWidget(new SettingsNote(localized(
                QStringLiteral("Leave Quelm open. Big games moved to another disk take a few minutes each."))));
            slotLayout_->addWidget(progressCard_);
        }
        const FolderOrganizer::Progress& progress = *organizer_->progress();
        progressTitle_->setText(movingText(progress));
        const QString current =
            QFontMetrics(progressCurrent_->font()).elidedText(progress.current, Qt::ElideMiddle, 360);
        progressCurrent_->setText(current);
        progressBar_->setRange(0, progressBarTotal(progress));
        // done is clamped to the total so the bar stays in range. For example, 12 done of 10 shows
        // 10.
        progressBar_->setValue(std::min(progress.done, progressBarTotal(progress)));
        progressBar_->setAccessibleName(movingText(progress));
        break;
    }
    case FolderPageSlot::previewRow: {
        if (!previewRow_) {
            previewButton_ = pill(QString(), "previewPlan", true);
            // The spinner is attached to the preview button and shown only while planning.
            previewSpinner_ = new ButtonSpinner(previewButton_, 12);
            connect(previewButton_, &QPushButton::clicked, this, [this] {
                if (organizer_ && library_) organizer_->makePlan(*library_);
            });
            previewRow_ = new SettingsRow(localized(QStringLiteral("Put everything in the Quelm folder")), QString(),
                                          previewButton_);
            previewRow_->setObjectName(QStringLiteral("previewRow"));
            slotLayout_->addWidget(previewRow_);
        }
        // Any running game blocks previewing; with no library, nothing counts as running.
        const bool running = library_ && !library_->sessions().running().isEmpty();
        previewRow_->setDetail(running ? localized(QStringLiteral("Quit your games first."))
                                       : localized(QStringLiteral("Moves your games and emulators into it, sorted by "
                                                                  "console. You see exactly what will move before "
                                                                  "anything does.")));
        const bool planning = organizer_->planning();
        previewButton_->setText(planning ? localized(QStringLiteral("Looking…"))
                                         : localized(QStringLiteral("Preview")));
        // Disabled while a plan is being made, so a second makePlan can't start, and while games
        // run.
        previewButton_->setEnabled(!planning && !running);
        previewSpinner_->setOn(planning);
        break;
    }
    }
}

} // namespace quelm
