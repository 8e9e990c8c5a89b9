/*
 * Builds the notices page as a column of rounded cards, one per entry of noticeList() in its
 * order. The set of read notice IDs is read once, in the constructor, and decides which cards
 * carry the local NewBadge and the ", NEW" suffix on their accessible name. Each card holds the
 * notice's symbol at the top, then a title row (with the badge when unread) and the wrapped body
 * under it. Critical notices use red for the card's tint, border, symbol and title. Nothing is
 * rebuilt later, so a notice read while the list is shown keeps its badge.
 */
#include "feedback/views/NoticesList.h"

#include "feedback/Notices.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace quelm {

namespace {

// "NEW" on a yellow capsule, in black.
class NewBadge : public QWidget {
public:
    // The badge's size comes from its text: the width is the rounded-up advance plus 12 (6 on each
    // side, since the text is centred), the height the rounded-up font height plus 4. An advance
    // of 22.3 gives 35 px.
    explicit NewBadge(QWidget* parent)
        : QWidget(parent),
          text_(localized(QStringLiteral("NEW"))) {
        setObjectName(QStringLiteral("newBadge"));
        setAccessibleName(text_);
        setFixedSize(int(std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(text_))) + 12,
                     int(std::ceil(QFontMetricsF(badgeFont()).height())) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The capsule fills the whole widget; the text is centred over it in black.
        fillCapsule(p, QRectF(rect()), Palette::systemYellow());
        p.setFont(badgeFont());
        p.setPen(Qt::black);
        p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
    }

private:
    static QFont badgeFont() { return Fonts::system(10, QFont::Black); }
    QString text_;
};

} // namespace

NoticesList::NoticesList(bool embedded, QWidget* parent)
    : QWidget(parent),
      embedded(embedded) {
    setObjectName(QStringLiteral("NoticesList"));
    // WindowText is set to near white on the list, so child widgets that set no colour of their
    // own inherit light text.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The heading appears only when the list stands alone; embedded, the settings page supplies
    // its own.
    if (!embedded) column->addWidget(new SettingsHeading(localized(QStringLiteral("Information")), this, 0));
    // A snapshot taken once: every card's new or read state is decided here, and nothing in the
    // list updates it later.
    const QSet<QString> read = readNoticeIDs();
    for (const Notice& notice : noticeList()) {
        // A notice counts as new exactly when its id is missing from the stored read set.
        const bool isNew = !read.contains(notice.id);
        const bool critical = notice.level == Notice::Level::critical;
        // Critical cards get a red fill at 12 % and a red border at 50 %; the others get the
        // palette's faint white fill and border. All corners use radius 14.
        auto* card = new RoundedCard(14, critical ? QColor::fromRgbF(1.0, 0.42, 0.42, 0.12) : Palette::white05(),
                                     critical ? QColor::fromRgbF(1.0, 0.42, 0.42, 0.5) : Palette::white10(), this);
        card->setObjectName(QStringLiteral("notice.") + notice.id);
        // The suffix lets a screen reader announce the badge, which is drawn and not a text label.
        card->setAccessibleName(isNew ? notice.title + QStringLiteral(", ") + localized(QStringLiteral("NEW"))
                                      : notice.title);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* icon = new QLabel(card);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setFixedWidth(24);
        icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The pixmap is made at the widget's own device pixel ratio, so the 18-point symbol stays
        // sharp on high-density screens.
        icon->setPixmap(
            symbolPixmap(notice.icon, 18, critical ? Palette::red() : Palette::blue(), devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);

        auto* text = new QVBoxLayout;
        text->setSpacing(5);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        QLabel* title = makeTextLabel(notice.title, Fonts::system(14, QFont::Bold),
                                      critical ? Palette::red() : Palette::nearWhite(), false, card);
        title->setObjectName(QStringLiteral("title"));
        titleRow->addWidget(title, 0, Qt::AlignVCenter);
        // The badge sits right after the title, and the stretch that follows keeps both packed
        // against the leading edge.
        if (isNew) titleRow->addWidget(new NewBadge(card), 0, Qt::AlignVCenter);
        titleRow->addStretch(1);
        text->addLayout(titleRow);
        // The body is made with wrapping on (the true argument), so long text grows the card in
        // height instead of in width.
        QLabel* body = makeTextLabel(notice.body, Fonts::style(TextStyle::callout), Palette::grey(), true, card);
        body->setObjectName(QStringLiteral("body"));
        text->addWidget(body);
        // A stretch factor of 1: the text column takes all the width the 24-px icon column leaves.
        row->addLayout(text, 1);
        column->addWidget(card);
    }
}

} // namespace quelm
