/*
 * Builds the sheet shown after a game is added: a header with cover, title and tip count, a card
 * listing ConsoleGuide tips (amber, each with an optional action button) and then the extra tips
 * (grey), and a footer with a per-console "don't show again" box and "Got it". gotIt, reached from
 * the button or from Return, stores the ticked box under a key for the game's console, clears the
 * library's just-added game and dismisses the sheet through SheetPanel.
 */
#include "launch/views/ReadyToPlaySheet.h"

#include "l10n/Localization.h"
#include "launch/ConsoleGuide.h"
#include "launch/views/LaunchWidgets.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Panels.h"
#include "ui/views/Pill.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The fixed 22-pixel column makes every tip's text start at the same x. The pixmap is rendered at
// the label's device pixel ratio so it stays sharp.
QLabel* symbolColumn(const QString& icon, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedWidth(22);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setPixmap(symbolPixmap(icon, points, color, label->devicePixelRatioF()));
    return label;
}

} // namespace

QString ReadyToPlaySheet::countText(qsizetype tips) {
    // Only exactly one tip uses the singular sentence. Any other count, zero included, goes
    // through the plural-aware localizedCount format.
    if (tips == 1) return localized(QStringLiteral("One thing to do before playing:"));
    return format(localizedCount(QStringLiteral("%ld things to do before playing:"), tips), qlonglong(tips));
}

ReadyToPlaySheet::ReadyToPlaySheet(const GameEntry& game, LibraryStore* library, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      game_(game),
      library_(library) {
    setObjectName(QStringLiteral("ReadyToPlaySheet"));
    setAccessibleName(localized(QStringLiteral("Added to your library")));
    // The width is fixed at 560, and the height follows the content.
    setFixedWidth(kWidth);
    // The near-black Window colour set below fills the background because autofill is on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::nearBlack());
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);

    const QList<ConsoleGuide::Tip> tips = ConsoleGuide::tips(game_);
    const QList<ConsoleGuide::Tip> extras = ConsoleGuide::extraTips(game_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(makeShadowedCover(artwork, game_, 12, QSize(66, 88), Qt::transparent, 0, 0, this), 0,
                      Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(makeSymbolLabel(QStringLiteral("checkmark.circle.fill"),
                                      localized(QStringLiteral("Added to your library")),
                                      Fonts::style(TextStyle::callout, QFont::DemiBold), Palette::green(), this));
    titles->addWidget(new FittingLabel(game_.title.toString(), Fonts::rounded(24, QFont::Black), 2, 1.0, this));
    // The count covers the tips only, not the extra remarks.
    titles->addWidget(
        makeTextLabel(countText(tips.size()), Fonts::style(TextStyle::callout), Palette::grey(), true, this));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* card = new FilledPanel(QColor::fromRgbF(1, 1, 1, 0.05f), 16, this);
    auto* list = new QVBoxLayout(card);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);
    for (const ConsoleGuide::Tip& tip : tips) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(symbolColumn(tip.icon, 15, Palette::amber(), card), 0, Qt::AlignTop);
        auto* body = new QVBoxLayout;
        body->setSpacing(8);
        body->addWidget(makeTextLabel(tip.text, Fonts::system(14), Palette::nearWhite(), true, card));
        if (tip.action) {
            // The title arrives translated: shown as it is.
            auto* button = new QPushButton(tip.action->title, card);
            PillButtonStyle::apply(button, false);
            button->setAccessibleName(tip.action->title);
            // The callable is copied out, because tips is a local list that is gone once the
            // constructor returns. A null callable makes the click do nothing.
            const auto run = tip.action->run;
            connect(button, &QPushButton::clicked, this, [run] {
                if (run) run();
            });
            body->addWidget(button, 0, Qt::AlignLeft);
        }
        row->addLayout(body, 1);
        list->addLayout(row);
    }
    for (const ConsoleGuide::Tip& tip : extras) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The extras get a smaller grey symbol and callout text without buttons, so they read as
        // quieter than the tips.
        row->addWidget(symbolColumn(tip.icon, 14, Palette::grey(), card), 0, Qt::AlignTop);
        row->addWidget(makeTextLabel(tip.text, Fonts::style(TextStyle::callout), Palette::grey(), true, card), 1);
        list->addLayout(row);
    }
    column->addWidget(card);

    auto* footer = new QHBoxLayout;
    // An unknown console leaves the name empty in the box's text.
    const std::optional<Console> console = Console::find(game_.consoleID);
    dontShow_ = new QCheckBox(
        format(localized(QStringLiteral("Don't show again for %@")), console ? console->shownName() : QString()), this);
    dontShow_->setObjectName(QStringLiteral("dontShow"));
    dontShow_->setFont(Fonts::style(TextStyle::callout));
    footer->addWidget(dontShow_);
    footer->addStretch(1);
    QPushButton* done = makeLabelledButton(QStringLiteral("Got it"), QString(), true, this);
    done->setObjectName(QStringLiteral("gotIt"));
    // As the default button, "Got it" takes Return in the dialog sense. keyPressEvent also handles
    // Return directly.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &ReadyToPlaySheet::gotIt);
    footer->addWidget(done);
    column->addLayout(footer);
}

bool ReadyToPlaySheet::dontShow() const { return dontShow_->isChecked(); }
void ReadyToPlaySheet::setDontShow(bool on) { dontShow_->setChecked(on); }

void ReadyToPlaySheet::gotIt() {
    // The key holds the console ID, so a tick hides the sheet for every game of that console. An
    // unticked box writes nothing, so an earlier stored value is left as it was.
    if (dontShow()) UserDefaults::standard().set(QStringLiteral("hideAddedTips.") + game_.consoleID.toString(), true);
    // library_ is a QPointer, so a destroyed library is simply skipped.
    if (library_) library_->setJustAdded(std::nullopt);
    SheetPanel::dismiss(this);
}

void ReadyToPlaySheet::keyPressEvent(QKeyEvent* event) {
    // Return and Enter run gotIt and stop there. Every other key goes on to QWidget's default
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        gotIt();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quelm
