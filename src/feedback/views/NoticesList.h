#pragma once

// Stand-in: the list of in-app notices, one plain card per notice with "NEW" while unread; the notice
// cards in their own look come with the notices work. Marks nothing read.

#include "feedback/Notices.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/SettingsRows.h"

#include <QVBoxLayout>

namespace quelm {

class NoticesList : public QWidget {
public:
    explicit NoticesList(bool embedded, QWidget* parent = nullptr)
        : QWidget(parent),
          embedded(embedded) {
        setObjectName(QStringLiteral("NoticesList"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        if (!embedded) column->addWidget(new SettingsHeading(localized(QStringLiteral("Information")), this, 0));
        const QSet<QString> read = readNoticeIDs();
        for (const Notice& notice : noticeList()) {
            const QString title = read.contains(notice.id)
                                      ? notice.title
                                      : notice.title + QStringLiteral(" · ") + localized(QStringLiteral("NEW"));
            auto* card = new SettingsRow(title, notice.body, nullptr, this);
            card->setObjectName(QStringLiteral("notice.") + notice.id);
            if (notice.level == Notice::Level::critical) {
                QPalette palette = card->titleLabel()->palette();
                palette.setColor(QPalette::WindowText, Palette::red());
                card->titleLabel()->setPalette(palette);
            }
            column->addWidget(card);
        }
    }
    bool embedded;
};

} // namespace quelm
