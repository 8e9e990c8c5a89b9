/*
 * Builds a passive rounded card with an info symbol, a headline and an explanation saying that
 * native Switch builds cannot run on this system.
 */
#include "switchbuild/views/NoToolChainCard.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quelm {

NoToolChainCard::NoToolChainCard(QWidget* parent)
    : RoundedCard(14, Palette::white05(), Palette::white10(), parent) {
    setObjectName(QStringLiteral("NoToolChainCard"));
    const QString title = localized(QStringLiteral("Native Switch builds aren't available on this system"));
    const QString why = localized(QStringLiteral(
        "nxnative rebuilds a Switch game with Apple's build tools (its Metal shader compiler), which exist only for "
        "Apple computers. There is nothing to install for it here."));
    // The card carries the same title and text as its labels, so assistive tools can read the
    // whole card as one item.
    setAccessibleName(title);
    setAccessibleDescription(why);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    // The symbol is four points larger than the title2 style and reserves a column 28 wide. It is
    // aligned to the top so it sits beside the first line of the wrapped text.
    row->addWidget(new SymbolView(QStringLiteral("info.circle.fill"), textStyleMetrics(TextStyle::title2).points + 4,
                                  secondaryTextColor(), 28, this),
                   0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    text->addWidget(plainLabel(title, styleFont(TextStyle::headline), Palette::nearWhite(), true, this));
    text->addWidget(plainLabel(why, styleFont(TextStyle::callout), secondaryTextColor(), true, this));
    row->addLayout(text, 1);
}

} // namespace quelm
