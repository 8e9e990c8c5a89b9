/*
 * Builds the read-only card for a scanned game from a GameInfo copy: a header with name, title id
 * and badges, one FileLine per file row, the support status text and, when they apply, the scan's
 * problem and the Switch 2 note. FileLine and SupportBadge are small row widgets used inside it,
 * each with an accessible name joining its visible texts. Nothing is updated after construction; a
 * new game means a new card.
 */
#include "switchbuild/views/SwitchGameCard.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/Badge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quelm {

FileLine::FileLine(const FileRow& row, QWidget* parent)
    : QWidget(parent),
      row_(row) {
    // An empty detail gives just the text, so no trailing comma is read; otherwise text and detail
    // are joined with a comma.
    setAccessibleName(row.detail.isEmpty() ? row.text : row.text + QStringLiteral(", ") + row.detail);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // ok is three-way: unset gives the neutral secondary colour, true green and false red.
    const QColor color = !row.ok ? secondaryTextColor() : *row.ok ? Palette::green() : Palette::red();
    // The symbol gets a fixed 18-point width so the texts of all rows start in the same column
    // whatever each symbol's own width.
    line->addWidget(new SymbolView(row.icon, 14, color, 18, this));
    line->addWidget(plainLabel(row.text, styleFont(TextStyle::body), Palette::nearWhite(), false, this));
    line->addStretch(1);
    // The detail is added even when empty; the stretch before it pushes it to the row's right end.
    line->addWidget(plainLabel(row.detail, monospacedFont(TextStyle::caption), secondaryTextColor(), false, this));
}

SupportBadge::SupportBadge(const SupportLevel& support, QWidget* parent)
    : QWidget(parent) {
    // supportRow supplies both badge texts and colours from one support level, and the card uses
    // it again for the status sentence.
    const SupportRow row = supportRow(support);
    setAccessibleName(row.level.text + QStringLiteral(", ") + row.frameRate.text);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new Badge(row.level.text, row.level.color, this));
    line->addWidget(new Badge(row.frameRate.text, row.frameRate.color, this));
}

SwitchGameCard::SwitchGameCard(const GameInfo& game, QWidget* parent)
    : RoundedCard(16, Palette::white05(), Palette::white10(), parent),
      game_(game),
      switch2_(isSwitch2Title(game.titleID)) {
    setObjectName(QStringLiteral("SwitchGameCard"));
    setAccessibleName(game.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    QLabel* name = plainLabel(game.name, styleFont(TextStyle::title2, QFont::Bold), Palette::nearWhite(), true, this);
    // A longer wrapped name is clipped rather than making the header taller.
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2); // at most two lines
    name->setObjectName(QStringLiteral("gameName"));
    header->addWidget(name, 0, Qt::AlignBottom);
    // The id appears only when the scan found a title id, and it is selectable so it can be
    // copied.
    if (game.titleID) {
        QLabel* id = plainLabel(*game.titleID, monospacedFont(TextStyle::caption), secondaryTextColor(), false, this);
        makeSelectable(id);
        header->addWidget(id, 0, Qt::AlignBottom);
    }
    header->addStretch(1);
    if (switch2_)
        header->addWidget(new Badge(QStringLiteral("Switch 2"), switch2BadgeColor(), this), 0, Qt::AlignVCenter);
    header->addWidget(new SupportBadge(game.support, this), 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* files = new QVBoxLayout();
    files->setSpacing(4);
    for (const FileRow& row : gameFileRows(game)) files->addWidget(new FileLine(row, this));
    column->addLayout(files);

    column->addWidget(
        plainLabel(supportRow(game.support).status, styleFont(TextStyle::callout), secondaryTextColor(), true, this));
    if (game.problem) {
        auto* problem = new SymbolLabel(QStringLiteral("exclamationmark.octagon.fill"), *game.problem,
                                        styleFont(TextStyle::callout, QFont::DemiBold), Palette::red(), true, this);
        problem->setObjectName(QStringLiteral("gameProblem"));
        column->addWidget(problem);
    }
    if (switch2_) {
        auto* note =
            new SymbolLabel(QStringLiteral("clock.badge.exclamationmark"),
                            localized(QStringLiteral(
                                "Switch 2 games build for the Mac only. The first build is long (more than an hour: "
                                "over 20,000 shaders to translate) and needs about 20 GB free; the next builds "
                                "reuse that work.")),
                            styleFont(TextStyle::callout), Palette::amber(), true, this);
        note->setObjectName(QStringLiteral("switch2Note"));
        column->addWidget(note);
    }
}

} // namespace quelm
