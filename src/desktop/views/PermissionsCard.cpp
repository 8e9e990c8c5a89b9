/*
 * Shows one row per permission item, with a green or red mark and, for a missing permission, the
 * way to grant it. Rows are built at construction and rebuilt each time the app becomes active,
 * but only when some answer changed. shown_ keeps the answers of the last build; rebuild compares
 * the fresh answers against it. tick_ counts how many times the checks were asked again.
 */
#include "desktop/views/PermissionsCard.h"

#include "desktop/views/EssentialsParts.h"

#include "l10n/Localization.h"
#include "platform/NotificationCenter.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quelm {

PermissionsCard::PermissionsCard(QWidget* parent)
    : RoundedCard(20, Palette::white05(), Palette::white10(), parent) {
    setObjectName(QStringLiteral("PermissionsCard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 18, 18, 18);
    rebuild();
    // The check runs again on every activation, because a permission can be granted elsewhere
    // while the program is in the background.
    NotificationCenter::defaultCenter().observe(appDidBecomeActiveName(), this, [this] {
        ++tick_;
        rebuild();
    });
}

void PermissionsCard::rebuild() {
    const QList<PermissionItem> all = items();
    QList<bool> answers;
    // An item whose granted check is empty counts as not granted.
    for (const PermissionItem& item : all) answers << (item.granted && item.granted());
    // rows_ is null before the first build, so the first call always builds, even with zero items,
    // when both lists are empty.
    if (rows_ && answers == shown_) return;
    shown_ = answers;
    // Rows built below are parented to rows_ and added to the layout this returns, 12 points
    // apart.
    QVBoxLayout* rows = replaceBody(rows_, this, column_, 12);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const PermissionItem& item = all[i];
        const bool granted = answers[i];
        auto* row = new QWidget(rows_);
        row->setAccessibleName(item.title);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* icon =
            new SymbolView(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.octagon.fill"), 18,
                           granted ? Palette::green() : Palette::red(), 22, row);
        // Whether it is granted, in words: the mark alone says nothing to a reader.
        const QString status =
            granted ? localized(QStringLiteral("Allowed")) : localized(QStringLiteral("Not allowed"));
        icon->setAccessibleName(status);
        // The row carries the status as its accessible value, so it reads as its title plus
        // "Allowed" or "Not allowed".
        setAccessibleValue(row, status);
        line->addWidget(icon, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(plainLabel(item.title, Fonts::system(15, QFont::DemiBold), Palette::nearWhite(), false, row));
        texts->addWidget(plainLabel(item.detail, Fonts::style(TextStyle::caption), Palette::grey(), true, row));
        line->addLayout(texts, 1);
        if (!granted) {
            auto* how = plainLabel(item.howToGrant, Fonts::style(TextStyle::caption), Palette::amber(), true, row);
            how->setObjectName(QStringLiteral("howToGrant"));
            how->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            how->setMaximumWidth(340);
            // Its lines as wide as the row allows up to that width, not squeezed into a narrow column
            // beside the title and its detail.
            how->setMinimumWidth(std::min(260, QFontMetrics(how->font()).horizontalAdvance(item.howToGrant) + 2));
            line->addWidget(how, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }
}

} // namespace quelm
