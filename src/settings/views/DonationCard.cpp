/*
 * Builds the donation card: a message column with the maker's avatar and a serif quote, beside a
 * fixed-width gold box holding the amount pills, the donate button and two notes. Each
 * DonationAmountPill is a checkable button announced as a radio button; it paints its own capsule,
 * blends from faint white to gold as its selection eases, and grows by kRingScale when ringed.
 * DonationCard keeps a DonationChoice, updated by pill clicks and setFocusIndex, and refreshPills
 * pushes each pill's selected and ringed state from it. donationCardMetrics switches every size
 * between the normal and large forms.
 */
#include "settings/views/DonationCard.h"

#include "l10n/Localization.h"
#include "settings/CommunityLinks.h"
#include "settings/views/DonationParts.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/GoldButtonStyle.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace quelm {

namespace {

// How much a ringed pill grows. Both the pill's height and the capsule's inset reserve this
// margin, so the scaled capsule stays inside the widget.
constexpr double kRingScale = 1.06;

// Sizes of the two forms.
struct DonationCardMetrics {
    // Filled positionally by donationCardMetrics, so the field order must match both value lists
    // there.
    int spacing, padding, leftSpacing;
    double avatar, initials, name;
    TextStyle role;
    double quote, message, lineSpacing;
    int boxWidth, boxPadding, boxSpacing;
    double boxTitle, amount;
    int pillHeight;
    TextStyle notes;
};

DonationCardMetrics donationCardMetrics(bool large) {
    // The large form; for example, a 56-point avatar, a 440-wide box and 46-high pills, against
    // 46, 340 and 36 in the normal form.
    if (large) return {34, 30, 18, 56, 19, 20, TextStyle::body, 18, 19, 5, 440, 24, 16, 20, 17, 46, TextStyle::callout};
    return {26, 24, 14, 46, 16, 16, TextStyle::callout, 14, 15, 3, 340, 20, 12, 16, 14, 36, TextStyle::caption};
}

// The message's serif face: one of the serif families installed with the program's fonts.
QFont serifFont(double points) {
    // The point size is set as a rounded pixel size, so 14.5 gives 15. The style hint picks some
    // serif face when neither family is installed.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(int(std::lround(points)));
    font.setWeight(QFont::Normal);
    return font;
}

QVBoxLayout* stack(int spacing) {
    // Zero margins keep nested stacks from adding padding of their own.
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The right-hand box's background.
class DonationBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A 22-radius box with a faint gold fill and a strong 1.5-point gold outline.
        paintCardShape(p, QRectF(rect()), 22, translucent(Palette::gold(), 0.09), translucent(Palette::gold(), 0.7),
                       1.5);
    }
};

} // namespace

// ---- Amount pill

DonationAmountPill::DonationAmountPill(int index, bool large, QWidget* parent)
    : QAbstractButton(parent),
      index_(index),
      large_(large) {
    setAccessibleRole(this, QAccessible::RadioButton);
    setText(donationAmountLabel(index));
    setAccessibleName(text());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking a pill does not move keyboard focus onto it.
    setFocusPolicy(Qt::TabFocus);
    // Room around the capsule for the ring's 1.06 scale.
    setFixedHeight(int(std::ceil(donationCardMetrics(large).pillHeight * kRingScale)));
    // Width is ignored from the hints, so the row's equal stretch alone sets each pill's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DonationAmountPill::setState(bool selected, bool ringed, bool animated) {
    // Runs even when nothing else changes, which undoes the checked state the button toggled by
    // itself on a click.
    setChecked(selected);
    if (selected_ == selected && ringed_ == ringed) return;
    const bool selectionChanged = selected_ != selected;
    selected_ = selected;
    ringed_ = ringed;
    // An unanimated change jumps straight to 0 or 1, as a new card needs.
    if (selectionChanged && !animated) {
        selection_ = selected ? 1.0 : 0.0;
    } else if (selectionChanged) {
        // Starts from the current selection_, so a change that reverses mid-animation eases from
        // where the pill is. A change of ring alone does not animate.
        const double from = selection_;
        const double to = selected ? 1.0 : 0.0;
        // The animation callback may outlive the pill, so a deleted pill is skipped.
        QPointer<DonationAmountPill> self = this;
        Motion::animate(this, 0.12, Motion::easeOut(), [self, from, to](double t) {
            if (!self) return;
            self->selection_ = from + (to - from) * t;
            self->update();
        });
    }
    update();
}

namespace {

// The capsule in a pill `width` by `height` points wide: the pill's height, inset enough that the ringed
// one grows inside the widget.
QRectF capsuleRect(int width, int height, bool large) {
    const double h = donationCardMetrics(large).pillHeight;
    // For example, a 100-wide pill gets an inset of 3, so the capsule is 94 wide and grows to
    // 99.64 when ringed. With a height of 39, the 36-high capsule starts 1.5 from the top, and its
    // ringed 38.16 still fits.
    const double inset = std::ceil(width * (kRingScale - 1) / 2);
    return {inset, (height - h) / 2, std::max(0.0, width - 2 * inset), h};
}

// Where the text is drawn in the capsule.
QRectF textRect(const QRectF& capsule) { return capsule.adjusted(8, 0, -8, 0); }

} // namespace

double DonationAmountPill::fittedPoints() const {
    const double full = donationCardMetrics(large_).amount;
    const double room = std::max(0.0, textRect(capsuleRect(width(), height(), large_)).width());
    const double natural = QFontMetricsF(Fonts::system(full, QFont::Bold)).horizontalAdvance(text());
    // A zero advance, as with empty text, keeps the full size and avoids dividing by zero.
    if (natural <= room || natural <= 0) return full;
    // Shrinks in proportion but never below 80 %. For example, with full 14, room 60 and natural
    // 84, the ratio gives 10, so the floor of 11.2 wins and shownText elides whatever still
    // overflows.
    return std::max(full * 0.8, full * room / natural);
}

QSize DonationAmountPill::sizeHint() const {
    const QFontMetrics metrics(Fonts::system(donationCardMetrics(large_).amount, QFont::Bold));
    // The text's width at full size plus 24, at the fixed height.
    return {metrics.horizontalAdvance(text()) + 24, height()};
}

// A 24-point minimum lets the layout squeeze pills hard; fittedPoints and eliding absorb the
// difference.
QSize DonationAmountPill::minimumSizeHint() const { return {24, height()}; }

void DonationAmountPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = capsuleRect(width(), height(), large_);
    const double scale = ringed_ ? kRingScale : 1.0;
    // Scales about the capsule's centre, so a ringed pill grows evenly on every side.
    p.translate(r.center());
    p.scale(scale, scale);
    p.translate(-r.center());
    // Gold when selected, else white at 6 %: blended while the selection eases.
    const QColor idle = QColor::fromRgbF(1, 1, 1, 0.06f);
    const QColor gold = Palette::gold();
    // Blends each channel, alpha included, linearly. At t = 0.5 each channel sits halfway between
    // the two colours.
    const auto mix = [](const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(
            float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    fillCapsule(p, r, mix(idle, gold, selection_));
    // The white ring takes precedence over the selected outline, so a pill that is both selected
    // and ringed shows only the ring.
    if (ringed_)
        strokeCapsuleInside(p, r, Qt::white, 3);
    else if (selected_)
        strokeCapsuleInside(p, r, gold, 1);
    else
        strokeCapsuleInside(p, r, QColor::fromRgbF(1, 1, 1, 0.22f), 1);
    // The focus ring is drawn 2 points inside the capsule and is left out on a ringed pill.
    if (hasFocus() && !ringed_) strokeCapsuleInside(p, r.adjusted(2, 2, -2, -2), Palette::blue(), 2);
    p.setFont(Fonts::system(fittedPoints(), QFont::Bold));
    // The text moves from near-white to dark as the fill turns gold.
    p.setPen(mix(Palette::nearWhite(), QColor::fromRgbF(0, 0, 0, 0.85f), selection_));
    p.drawText(textRect(r), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

QString DonationAmountPill::shownText() const {
    const QFontMetricsF metrics(Fonts::system(fittedPoints(), QFont::Bold));
    // Uses the same fitted font as paintEvent, then elides to the same text area.
    return metrics.elidedText(text(), Qt::ElideRight, textRect(capsuleRect(width(), height(), large_)).width());
}

// ---- Card

DonationCard::DonationCard(bool large, std::optional<int> focus, QWidget* parent)
    : QWidget(parent),
      large_(large) {
    setObjectName(QStringLiteral("DonationCard"));
    // The focus is set before refreshPills runs at the end, so the first paint already shows it.
    choice_.focus = focus;
    const DonationCardMetrics m = donationCardMetrics(large);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    row->setSpacing(m.spacing);

    // The message.
    auto* left = stack(m.leftSpacing);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new MakerAvatar(m.avatar, m.initials, Qt::white, false, this));
    auto* names = stack(2);
    names->addStretch(1);
    names->addWidget(makeTextLabel(localized(QStringLiteral("Olvan, creator of Quelm")),
                                   Fonts::system(m.name, QFont::Bold), Palette::nearWhite(), false, this));
    names->addWidget(makeTextLabel(localized(QStringLiteral("Solo developer · student")), Fonts::style(m.role),
                                   Palette::grey(), false, this));
    names->addStretch(1);
    header->addLayout(names, 1);
    left->addLayout(header);
    auto* quote = new QHBoxLayout;
    // No alignment of its own: an aligned row keeps to the height its texts ask at their preferred width,
    // and a narrower card would cut the message's last lines. The stretch under it keeps it at the top.
    quote->setSpacing(10);
    auto* mark = new QLabel(this);
    mark->setPixmap(
        symbolPixmap(QStringLiteral("quote.opening"), m.quote, translucent(Palette::gold(), 0.8), devicePixelRatioF()));
    mark->setContentsMargins(0, 3, 0, 0);
    mark->setAlignment(Qt::AlignTop);
    quote->addWidget(mark, 0, Qt::AlignTop);
    QColor ink = Palette::nearWhite();
    ink.setAlphaF(0.92f);
    auto* message = new WrappedText(
        localized(QStringLiteral(
            "I'm Olvan, a student who makes Quelm on my own, after my courses and my work. If Quelm brings your games "
            "together for you, a donation helps me keep developing it and keep the Social tab's servers running.")),
        serifFont(m.message), ink, m.lineSpacing, this);
    message->setObjectName(QStringLiteral("makerMessage"));
    quote->addWidget(message, 1);
    left->addLayout(quote);
    left->addStretch(1);
    row->addLayout(left, 1);

    // The donation box.
    box_ = new DonationBox(this);
    box_->setObjectName(QStringLiteral("donationBox"));
    box_->setFixedWidth(m.boxWidth);
    auto* box = new QVBoxLayout(box_);
    box->setContentsMargins(m.boxPadding, m.boxPadding, m.boxPadding, m.boxPadding);
    box->setSpacing(m.boxSpacing);
    auto* title = makeSymbolLabel(QStringLiteral("heart.fill"), localized(QStringLiteral("Make a donation")),
                                  Fonts::system(m.boxTitle, QFont::ExtraBold), Palette::gold(), box_);
    box->addWidget(title);
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(8);
    // One pill per amount, identified by its index into the choice.
    for (int i = 0; i < DonationChoice::kCount; ++i) {
        auto* pill = new DonationAmountPill(i, large, box_);
        pill->setObjectName(QStringLiteral("amount%1").arg(i));
        // The click goes through choice_, and refreshPills then rewrites every pill from it, so
        // selection rules live in DonationChoice alone.
        connect(pill, &QAbstractButton::clicked, this, [this, i] {
            choice_.click(i);
            refreshPills(true);
        });
        amounts->addWidget(pill, 1);
        pills_.append(pill);
    }
    box->addLayout(amounts);
    donate_ = new QPushButton(box_);
    donate_->setObjectName(QStringLiteral("donateButton"));
    setLabel(donate_, localizedLabel(QStringLiteral("Support Quelm"), QStringLiteral("heart.fill")));
    GoldButtonStyle::apply(donate_, large);
    // The button spans the box's width at its own fixed height.
    donate_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(donate_, &QPushButton::clicked, this, [] { openDonationPageForwarder(); });
    box->addWidget(donate_);
    auto* notes = stack(4);
    for (const QString& note :
         {localized(QStringLiteral("A donation, not a purchase: no reward is promised.")),
          localized(QStringLiteral("Leave your nickname in the message to appear in Quelm's credits."))})
        notes->addWidget(makeTextLabel(note, Fonts::style(m.notes), Palette::grey(), true, box_));
    box->addLayout(notes);
    // The box keeps its fixed width; the message column, with stretch 1, takes the rest of the
    // row.
    row->addWidget(box_, 0, Qt::AlignVCenter);

    refreshPills(false); // a new card shows its choice at once
}

void DonationCard::setFocusIndex(std::optional<int> focus) {
    // An unchanged focus returns early and starts no animation.
    if (choice_.focus == focus) return;
    choice_.focus = focus;
    refreshPills(true);
}

void DonationCard::refreshPills(bool animated) {
    for (DonationAmountPill* pill : pills_)
        pill->setState(choice_.isSelected(pill->index()), choice_.isRinged(pill->index()), animated);
}

void DonationCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r(rect());
    // A 28-radius card whose fill runs diagonally from faint gold to near-transparent white, with
    // a 1-point gold outline.
    paintCardShape(p, r, 28, diagonalGradient(r, translucent(Palette::gold(), 0.1), QColor::fromRgbF(1, 1, 1, 0.03f)),
                   translucent(Palette::gold(), 0.35), 1);
}

} // namespace quelm
