/*
 * Builds a settings page of reminder switches: one card per found emulator with a foldable list of
 * setup steps and, for manual ones, a controller-reminder switch, then one checklist switch per
 * console, then the setup-reminder switch. Each switch writes through Reminders and calls wrote,
 * which increments tick_. rebuild throws the whole list away and makes it again from the stored
 * settings, while expanded_ keeps the unfolded emulators across rebuilds. toggleExpanded and
 * resetAll both end in a rebuild.
 */
#include "launch/views/RemindersSheet.h"

#include "emulators/ControllerSetup.h"
#include "l10n/Localization.h"
#include "launch/Reminders.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/HoverButton.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Panels.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The emulator's name with a chevron, without button chrome; pressing it folds or unfolds the steps.
class FoldButton : public HoverButton {
public:
    // expanded_ is fixed for the button's life. Folding makes a new button through rebuild rather
    // than flipping this one.
    FoldButton(const QString& name, bool expanded, QWidget* parent)
        : HoverButton(parent),
          name_(name),
          expanded_(expanded) {
        // Focus comes only by Tab, so a mouse click does not leave a focus ring behind.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(name);
        setAccessibleExpanded(this, expanded);
        // The width is the name's advance, plus a 6-pixel gap and a 12-pixel chevron, rounded up
        // with 2 to spare. A name 80.3 wide gives ceil(98.3) + 2 = 101.
        const double w = QFontMetricsF(nameFont()).horizontalAdvance(name_) + 6 + 12;
        setFixedSize(int(std::ceil(w)) + 2, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(nameFont());
        p.setPen(Palette::nearWhite());
        const double w = QFontMetricsF(nameFont()).horizontalAdvance(name_);
        // The text and chevron rectangles match the width computed in the constructor: the text
        // fills w + 1, and the chevron starts at w + 6 and is 12 wide.
        p.drawText(QRectF(0, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
        drawSymbol(p, expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                   QRectF(w + 6, 0, 12, height()), 10, Palette::grey());
        if (hasFocus()) {
            p.setPen(QPen(Palette::blue(), 1));
            // The half-pixel inset puts the 1-pixel ring on whole pixels inside the button.
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    static QFont nameFont() { return Fonts::system(14, QFont::DemiBold); }
    QString name_;
    bool expanded_;
};

QLabel* heading(const QString& english, QWidget* parent) {
    // The English text serves as the lookup key and is localized here.
    return makeTextLabel(localized(english), Fonts::style(TextStyle::headline), Palette::nearWhite(), false, parent);
}

} // namespace

RemindersSheet::RemindersSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("RemindersSheet"));
    setAccessibleName(localized(QStringLiteral("Reminders")));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeTextLabel(
        localized(QStringLiteral("Everything to do so your games start well, including the messages you chose not to "
                                 "see again. Turn one back on to see it again before playing.")),
        Fonts::style(TextStyle::callout), Palette::grey(), true, this));

    auto* resetRow = new QHBoxLayout;
    resetRow->setSpacing(12);
    QPushButton* reset = makeLabelledButton(QStringLiteral("Show everything again"),
                                            QStringLiteral("arrow.counterclockwise"), false, this);
    reset->setObjectName(QStringLiteral("resetAll"));
    connect(reset, &QPushButton::clicked, this, &RemindersSheet::resetAll);
    resetRow->addWidget(reset);
    doneLabel_ = makeSymbolLabel(QStringLiteral("checkmark.circle.fill"),
                                 localized(QStringLiteral("Done: every message will show again")),
                                 Fonts::style(TextStyle::callout, QFont::DemiBold), Palette::green(), this);
    // The confirmation stays hidden until resetAll shows it.
    doneLabel_->hide();
    resetRow->addWidget(doneLabel_);
    resetRow->addStretch(1);
    column->addLayout(resetRow);

    // The sections lie in the page itself: the settings sheet that shows the page scrolls it.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("remindersSections"));
    // sections_ lives in a fixed holder, so each rebuild only swaps the list widget inside it.
    sections_ = new QVBoxLayout(holder);
    sections_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    column->addStretch(1);
    // The first list is built here.
    rebuild();
}

// Every write through a switch or a reset passes here, so tick_ counts the writes made from this
// page.
void RemindersSheet::wrote() { ++tick_; }

void RemindersSheet::toggleExpanded(const QString& emulatorID) {
    if (expanded_.contains(emulatorID))
        expanded_.remove(emulatorID);
    else
        expanded_.insert(emulatorID);
    // The list is made anew: the keys stay on the emulator's fold they pressed.
    const bool hadKeys = list_ && list_->isAncestorOf(QApplication::focusWidget());
    rebuild();
    // The new fold is found by its "fold." + ID name, since the old button no longer exists.
    if (QWidget* fold = list_->findChild<QWidget*>(QStringLiteral("fold.") + emulatorID); hadKeys && fold)
        fold->setFocus(Qt::OtherFocusReason);
}

void RemindersSheet::resetAll() {
    // The reset is counted as a write, and the list is rebuilt so every switch shows the values
    // after the reset.
    Reminders::resetAll();
    wrote();
    resetDone_ = true;
    doneLabel_->show();
    rebuild();
}

void RemindersSheet::rebuild() {
    // Every switch reads its flag again: the list is made anew from the settings.
    if (list_) {
        // Hiding and detaching take the old list off the page at once. Deletion is deferred
        // because a fold button inside that list can be the sender whose click led here.
        list_->hide();
        list_->setParent(nullptr);
        list_->deleteLater();
    }
    // The new list gets the same holder as parent, in place of the old one.
    list_ = new QWidget(sections_->parentWidget());
    list_->setObjectName(QStringLiteral("remindersList"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    column->addWidget(heading(QStringLiteral("Controller, before playing"), list_));
    for (const Reminders::EmulatorRow& emulator : Reminders::foundEmulators()) {
        auto* card = new FilledPanel(QColor::fromRgbF(1, 1, 1, 0.04f), 14, list_);
        // Names built from the emulator ID let each card be found again.
        card->setObjectName(QStringLiteral("emulator.") + emulator.id);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 12, 12, 12);
        cardColumn->setSpacing(8);
        auto* title = new QHBoxLayout;
        title->setSpacing(10);
        auto* symbol = new QLabel(card);
        // The symbol is amber for emulators that need manual setup and green for the others.
        symbol->setPixmap(symbolPixmap(QStringLiteral("gamecontroller.fill"), 15,
                                       emulator.manual ? Palette::amber() : Palette::green(),
                                       symbol->devicePixelRatioF()));
        title->addWidget(symbol);
        // The ID is copied so that each lambda owns its value after the loop.
        const QString id = emulator.id;
        auto* fold = new FoldButton(emulator.name, expanded_.contains(id), card);
        fold->setObjectName(QStringLiteral("fold.") + id);
        connect(fold, &QAbstractButton::clicked, this, [this, id] { toggleExpanded(id); });
        title->addWidget(fold);
        title->addStretch(1);
        // Only manual emulators get a reminder switch; the others show "Works by itself".
        if (emulator.manual) {
            auto* toggle = new ToggleSwitch(localized(QStringLiteral("Remind me before playing")), false, card);
            toggle->setObjectName(QStringLiteral("controllerReminder"));
            // Read with its emulator: each card's switch has the same words.
            setAccessibleLabelledBy(toggle, fold);
            toggle->setAccessibleDescription(emulator.name);
            // The state is set before connecting, so loading the stored value does not write it
            // straight back.
            toggle->setChecked(Reminders::controllerReminderOn(id));
            connect(toggle, &QAbstractButton::toggled, this, [this, id](bool on) {
                Reminders::setControllerReminder(id, on);
                wrote();
            });
            title->addWidget(toggle);
        } else {
            title->addWidget(makeTextLabel(localized(QStringLiteral("Works by itself")),
                                           Fonts::style(TextStyle::caption), Palette::green(), false, card));
        }
        cardColumn->addLayout(title);
        // Steps are added only for unfolded emulators and are numbered from 1.
        if (expanded_.contains(id)) {
            const QStringList steps = ControllerSetup::steps(id);
            for (int i = 0; i < steps.size(); ++i) {
                auto* step = new QHBoxLayout;
                // The 28-pixel indent lines the steps up past the controller symbol.
                step->setContentsMargins(28, 0, 0, 0);
                step->setSpacing(8);
                step->addWidget(makeTextLabel(QString::number(i + 1) + QLatin1Char('.'),
                                              Fonts::style(TextStyle::caption, QFont::Bold), Palette::grey(), false,
                                              card),
                                0, Qt::AlignTop);
                step->addWidget(
                    makeTextLabel(steps[i], Fonts::style(TextStyle::callout), Palette::nearWhite(), true, card), 1);
                cardColumn->addLayout(step);
            }
        }
        column->addWidget(card);
    }

    column->addSpacing(6);
    column->addWidget(heading(QStringLiteral("When adding a game"), list_));
    for (const Console& console : Reminders::consolesWithEmulator()) {
        auto* row = new QWidget(list_);
        row->setObjectName(QStringLiteral("console.") + console.id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 6, 12, 6);
        QLabel* name =
            makeTextLabel(console.shownName(), Fonts::system(14, QFont::DemiBold), Palette::nearWhite(), false, row);
        layout->addWidget(name);
        layout->addStretch(1);
        auto* toggle = new ToggleSwitch(localized(QStringLiteral("Show the checklist")), false, row);
        toggle->setObjectName(QStringLiteral("addedTips"));
        // Read with its console: each row's switch has the same words.
        setAccessibleLabelledBy(toggle, name);
        toggle->setAccessibleDescription(console.shownName());
        const QString id = console.id;
        // Again the stored value is set before the connection, so loading it writes nothing back.
        toggle->setChecked(Reminders::addedTipsOn(id));
        connect(toggle, &QAbstractButton::toggled, this, [this, id](bool on) {
            Reminders::setAddedTips(id, on);
            wrote();
        });
        layout->addWidget(toggle);
        column->addWidget(row);
    }

    column->addSpacing(6);
    column->addWidget(heading(QStringLiteral("At launch"), list_));
    auto* setupRow = new QWidget(list_);
    auto* setupLayout = new QHBoxLayout(setupRow);
    setupLayout->setContentsMargins(12, 0, 12, 0);
    const QString setupName = localized(QStringLiteral("“Set up your emulators first” reminder"));
    setupLayout->addWidget(
        makeTextLabel(setupName, Fonts::system(14, QFont::DemiBold), Palette::nearWhite(), false, setupRow));
    setupLayout->addStretch(1);
    auto* setupToggle = new ToggleSwitch(setupName, true, setupRow);
    setupToggle->setObjectName(QStringLiteral("setupReminder"));
    // The same order applies here: the stored value goes in before the write is connected.
    setupToggle->setChecked(Reminders::setupReminderOn());
    connect(setupToggle, &QAbstractButton::toggled, this, [this](bool on) {
        Reminders::setSetupReminder(on);
        wrote();
    });
    setupLayout->addWidget(setupToggle);
    column->addWidget(setupRow);

    // The list is added to the holder only once it is fully built.
    sections_->addWidget(list_);
}

} // namespace quelm
