/*
 * Shows the state of the installed emulators' updates as kept by UpdatesCheck: a fixed header, a
 * problem line, and a body rebuilt from the check's data. The constructor builds the header (state
 * icon, title, spinner, Check again and Update all) and connects the check's changed signal to
 * refresh. refresh always updates the header, then gathers what the body would show into a Body
 * value and rebuilds the body only when that value differs from the last one shown. The first
 * showing of the card calls the check's appear, and restart calls it again later when the card is
 * idle. The row buttons and Update all send their results to the problem line.
 */
#include "desktop/views/UpdatesCard.h"

#include "desktop/views/EssentialsParts.h"

#include "emulators/EmulatorLookup.h"
#include "l10n/Localization.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FlowLayout.h"
#include "ui/views/Pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// Gives the suffix of each road block's object name, such as "road.flatpak"; the checked road maps
// to "upToDate". A value outside the switch gets an empty name.
QString roadName(UpdateRoad road) {
    switch (road) {
    case UpdateRoad::checked: return QStringLiteral("upToDate");
    case UpdateRoad::itself: return QStringLiteral("itself");
    case UpdateRoad::packageManager: return QStringLiteral("packageManager");
    case UpdateRoad::flatpak: return QStringLiteral("flatpak");
    case UpdateRoad::elsewhere: return QStringLiteral("elsewhere");
    }
    return {};
}

// An emulator's name on a faint capsule.
void paintChip(QWidget* chip, const QString& text) {
    QPainter p(chip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawRoundedRect(chip->rect(), 12, 12);
    p.setPen(Palette::nearWhite());
    p.setFont(chip->font());
    p.drawText(chip->rect(), Qt::AlignCenter, text);
}

// A self-updating emulator's chip: pressed, it opens the emulator.
class Chip : public QPushButton {
public:
    // The button is flat and its painting is replaced entirely, so only the capsule and the name
    // show.
    Chip(const QString& name, QWidget* parent)
        : QPushButton(name, parent) {
        setFlat(true);
        setFont(Fonts::style(TextStyle::caption, QFont::DemiBold));
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
    }
    // The width is the text's advance plus 20, 10 pixels on each side: text 60 pixels wide gives a
    // chip of 80 by 24.
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text()) + 20, 24}; }

protected:
    void paintEvent(QPaintEvent*) override { paintChip(this, text()); }
};

// The chip of an emulator the card only names.
class NameChip : public QLabel {
public:
    NameChip(const QString& name, QWidget* parent)
        : QLabel(name, parent) {
        setFont(Fonts::style(TextStyle::caption, QFont::DemiBold));
        setFixedHeight(24);
        setAccessibleName(name);
    }
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text()) + 20, 24}; }
    // The minimum equals the preferred size, so the flow layout never squeezes a chip below its
    // text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override { paintChip(this, text()); }
};

} // namespace

UpdatesCard::UpdatesCard(KeptUpdates& kept, AppIcons& icons, QWidget* parent)
    : RoundedCard(20, Palette::white05(), Palette::white10(), parent),
      kept_(kept),
      check_(kept),
      icons_(icons) {
    setObjectName(QStringLiteral("UpdatesCard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 18, 18, 18);
    column_->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    icon_ = new SymbolView(QStringLiteral("checkmark.seal.fill"), 18, Palette::green(), 22, this);
    header->addWidget(icon_);
    title_ = plainLabel(QString(), Fonts::system(15, QFont::DemiBold), Palette::nearWhite(), false, this);
    title_->setObjectName(QStringLiteral("title"));
    header->addWidget(title_);
    spinner_ = new ProgressSpinner(12, this);
    header->addWidget(spinner_);
    header->addStretch(1);
    checkAgain_ = new QPushButton(this);
    checkAgain_->setObjectName(QStringLiteral("UpdatesCard.checkAgain"));
    setAccessibleLabelledBy(checkAgain_, title_); // read with what it checks again
    PillButtonStyle::apply(checkAgain_, false);
    setLabel(checkAgain_, localizedLabel(QStringLiteral("Check again"), QStringLiteral("arrow.clockwise")));
    // Check again starts a new check; refresh disables the button while a check is running.
    connect(checkAgain_, &QPushButton::clicked, this, [this] { check_.check(); });
    header->addWidget(checkAgain_);
    updateAll_ = new QPushButton(this);
    updateAll_->setObjectName(QStringLiteral("UpdatesCard.updateAll"));
    PillButtonStyle::apply(updateAll_, true);
    setLabel(updateAll_, localizedLabel(QStringLiteral("Update all"), QStringLiteral("arrow.down.circle")));
    // Update all puts whatever the check's updateAll returns into the problem line.
    connect(updateAll_, &QPushButton::clicked, this, [this] { showProblem(problem_, check_.updateAll()); });
    header->addWidget(updateAll_);
    column_->addLayout(header);
    // Why no terminal runs an update, under the header, until the next one is asked for.
    problem_ = problemLine(this);
    column_->addWidget(problem_);

    // Connected before the first refresh, which fills the header right away.
    connect(&check_, &UpdatesCheck::changed, this, &UpdatesCard::refresh);
    refresh();
}

// The appeared_ guard limits the appear call to the first showing; hiding the card and showing it
// again does not repeat it.
void UpdatesCard::showEvent(QShowEvent* event) {
    RoundedCard::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    check_.appear();
}

// Returns false, leaving everything as it is, while a check runs, when no result has been kept, or
// when any emulator could not be checked. Otherwise it clears the problem line, makes each icon in
// the body look again, and returns true.
bool UpdatesCard::restart() {
    if (check_.checking() || !kept_.result || !check_.failed().isEmpty()) return false;
    showProblem(problem_, std::nullopt);
    // The rows' icons may have changed on disk; rows that change are made with theirs.
    for (QWidget* icon : body_->findChildren<QWidget*>(QStringLiteral("appIcon")))
        if (auto* view = dynamic_cast<AppIconView*>(icon)) view->lookAgain();
    if (appeared_) check_.appear(); // else its first showing does
    return true;
}

QString UpdatesCard::titleText() const { return title_->text(); }

// Row buttons are the only buttons given the updateRow property, so chips and other buttons are
// left out. The list is empty before the body exists.
QList<QPushButton*> UpdatesCard::rowButtons() const {
    QList<QPushButton*> out;
    if (!body_) return out;
    for (QPushButton* b : body_->findChildren<QPushButton*>())
        if (b->property("updateRow").isValid()) out << b;
    return out;
}

void UpdatesCard::refresh() {
    const QList<EmulatorUpdate>& updates = check_.updates();
    // Unsure means there are no updates, no check is running and some emulators failed: an amber
    // triangle. No updates otherwise gives a green seal, and any update a blue arrow.
    const bool unsure = updates.isEmpty() && !check_.checking() && !check_.failed().isEmpty();
    if (unsure)
        icon_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), Palette::amber());
    else if (updates.isEmpty())
        icon_->setSymbol(QStringLiteral("checkmark.seal.fill"), Palette::green());
    else
        icon_->setSymbol(QStringLiteral("arrow.down.circle.fill"), Palette::blue());
    title_->setText(check_.title());
    spinner_->setVisible(check_.checking());
    checkAgain_->setEnabled(!check_.checking());
    updateAll_->setVisible(!updates.isEmpty());

    // The snapshot holds the updates, the road blocks, the failure line and one running flag per
    // update, in that order.
    Body shown{updates, {}, check_.failureLine(), {}};
    // Every installed emulator is named: in a row, as one that could not be checked, or in the block of
    // what updates it.
    if (auto upToDate = check_.upToDate(); !upToDate.isEmpty()) shown.roads.append({UpdateRoad::checked, upToDate});
    // Road blocks follow the up-to-date block in this fixed order, and a road with no installed
    // emulator is skipped.
    for (UpdateRoad road : {UpdateRoad::itself, UpdateRoad::packageManager, UpdateRoad::flatpak, UpdateRoad::elsewhere})
        if (auto installed = UpdatesCheck::installedOn(road); !installed.isEmpty())
            shown.roads.append({road, installed});
    // The running flags are stored by index, in step with updates, which the row loop relies on.
    for (const EmulatorUpdate& u : updates) shown.running << UpdatesCheck::isRunning(u);
    // The header has already been updated above; an unchanged snapshot leaves the body's widgets
    // as they are.
    if (shown_ == shown) return;
    shown_ = shown;
    QVBoxLayout* body = replaceBody(body_, this, column_, 12);
    for (qsizetype i = 0; i < updates.size(); ++i) {
        const EmulatorUpdate& u = updates[i];
        auto* row = new QWidget(body_);
        row->setAccessibleName(u.def->name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new AppIconView(u.app, 28, icons_, row));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(plainLabel(u.def->name, Fonts::system(14, QFont::DemiBold), Palette::nearWhite(), false, row));
        texts->addWidget(plainLabel(u.installed + QStringLiteral(" → ") + u.latest, monospacedFont(TextStyle::caption),
                                    Palette::grey(), false, row));
        line->addLayout(texts, 1);
        auto* button = new QPushButton(UpdatesCheck::rowButtonTitle(u), row);
        PillButtonStyle::apply(button, false);
        button->setAccessibleName(UpdatesCheck::rowButtonTitle(u) + QStringLiteral(" (") + u.def->name +
                                  QLatin1Char(')'));
        // The property holds the row's index and marks the button for rowButtons.
        button->setProperty("updateRow", int(i));
        const QString tip = UpdatesCheck::rowButtonToolTip(u);
        if (!tip.isEmpty()) setPlainToolTip(button, tip);
        // A row's button is disabled while the check reports that emulator as running.
        button->setEnabled(!shown.running[i]);
        // The update is captured by value, so the click still acts on this row's data after the
        // list changes.
        connect(button, &QPushButton::clicked, this, [this, u] { showProblem(problem_, check_.runRow(u)); });
        line->addWidget(button);
        body->addWidget(row);
    }
    if (!shown.failure.isEmpty()) {
        auto* label = plainLabel(shown.failure, Fonts::style(TextStyle::caption), Palette::amber(), true, body_);
        label->setObjectName(QStringLiteral("failure"));
        body->addWidget(label);
    }
    // Each road becomes a block named after it: a flow layout with 8 pixel spacing, whose title is
    // held at 24 pixels high so it lines up with the chips.
    for (const auto& [road, emulators] : shown.roads) {
        auto* block = new QWidget(body_);
        block->setObjectName(QStringLiteral("road.") + roadName(road));
        auto* chips = new FlowLayout(block, 8);
        chips->setContentsMargins(0, 0, 0, 0);
        const QString label =
            road == UpdateRoad::checked ? localized(QStringLiteral("Up to date:")) : UpdatesCheck::roadLabel(road);
        auto* title = plainLabel(label, Fonts::style(TextStyle::caption), Palette::grey(), false, block);
        title->setMinimumHeight(24);
        chips->addWidget(title);
        for (const auto& [def, app] : emulators) {
            // Only the chips of emulators that update themselves are buttons; pressing one opens
            // the application at the emulator's path. Chips on every other road only name the
            // emulator.
            if (road == UpdateRoad::itself) {
                auto* chip = new Chip(def->name, block);
                chip->setObjectName(QStringLiteral("chip.") + def->id);
                connect(chip, &QPushButton::clicked, this, [path = app] { Emulators::lookup().openApplication(path); });
                chips->addWidget(chip);
            } else {
                auto* chip = new NameChip(def->name, block);
                chip->setObjectName(QStringLiteral("chip.") + def->id);
                chips->addWidget(chip);
            }
        }
        body->addWidget(block);
        // A road's note is added under its block only when the check gives one for that road.
        if (const QString note = UpdatesCheck::roadNote(road); !note.isEmpty())
            body->addWidget(plainLabel(note, Fonts::style(TextStyle::caption), Palette::grey(), true, body_));
    }
    // The closing note is added last, after every road block, each time the body is rebuilt.
    body->addWidget(plainLabel(localized(QStringLiteral("Updating replaces the app only: your settings, saves, BIOS "
                                                        "and games stay as they are. The old version goes to the "
                                                        "Trash.")),
                               Fonts::style(TextStyle::caption), Palette::grey(), true, body_));
}

} // namespace quelm
