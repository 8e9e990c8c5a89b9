#include "bigpicture/views/BPSocialPage.h"

#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/BigPictureModel.h"
#include "l10n/Localization.h"
#include "settings/SocialModel.h"
#include "settings/views/CommunityRows.h"
#include "settings/views/DonationCard.h"
#include "settings/views/SocialHero.h"
#include "settings/views/SocialView.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Theme.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {
// The social column's side margin and the gap between its blocks.
constexpr int kSocialSide = 8;
constexpr int kSocialGap = 30;
// The column's margin above the hero.
constexpr int kSocialTop = 8;
} // namespace

BPSocialPage::BPSocialPage(BigPictureModel& model, LibraryStore* library, ArtworkStore* artwork,
                           SupportersStore* supporters, QWidget* parent)
    : QWidget(parent),
      model_(model),
      scroll_(new QScrollArea(this)),
      scrollAnimation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("BigPictureView.socialPage"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Social")));
    setUpScrollArea(*scroll_, Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    // The column keeps 8 points on each side (past the page's room for the glow) and 30 between its
    // blocks. The feature cards' row takes the side margins and the gaps above and below it inside its own
    // frame instead: the focused card's ring and glow, drawn past the card, are cut at that frame's edges.
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, kSocialTop, 0, 8);
    layout->setSpacing(0);
    auto inset = [layout](QWidget* block) {
        auto* sides = new QHBoxLayout;
        sides->setContentsMargins(kRoom + kSocialSide, 0, kRoom + kSocialSide, 0);
        sides->addWidget(block);
        layout->addLayout(sides);
    };
    auto* hero = new SocialHero(true, library, artwork, column);
    hero->setObjectName(QStringLiteral("hero"));
    hero->setFixedHeight(kHeroHeight);
    hero_ = hero;
    inset(hero);
    features_ = new QWidget(column);
    features_->setObjectName(QStringLiteral("features"));
    auto* row = new QHBoxLayout(features_);
    row->setContentsMargins(kRoom + kSocialSide, kSocialGap, kRoom + kSocialSide, kSocialGap);
    row->setSpacing(18);
    const std::optional<int> focus = model_.sections().socialFocus();
    const QList<SocialFeature> features = socialFeatures();
    for (int i = 0; i < features.size(); ++i) {
        auto* card = new SocialFeatureCard(features[i], focus == i, true, features_);
        cards_.append(card);
        row->addWidget(card, 1, Qt::AlignTop);
    }
    layout->addWidget(features_);
    features_->installEventFilter(this);
    donation_ = new DonationCard(true, focus && *focus >= 4 ? std::optional(*focus - 4) : std::nullopt, column);
    donation_->setObjectName(QStringLiteral("donate"));
    inset(donation_);
    layout->addSpacing(kSocialGap);
    auto* wall = new SupportersWall(true, supporters, column);
    wall->setObjectName(QStringLiteral("wall"));
    inset(wall);
    layout->addStretch(1);
    scroll_->setWidget(column);
    column->setAutoFillBackground(false); // setWidget turns it on: the screen's backdrop shows through
    scrollAnimation_->setEasingCurve(Motion::easeInOut());
    scrollAnimation_->setDuration(300);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(int(std::lround(v.toDouble()))); });
    // Clicks change nothing on the controller's page: the donate button still opens the donation page.
}

void BPSocialPage::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    fitHero();
    follow(false);
}

bool BPSocialPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == features_ && event->type() == QEvent::Resize) fitHero();
    if (watched == features_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        scrollAnimation_->state() != QAbstractAnimation::Running)
        follow(false);
    return QWidget::eventFilter(watched, event);
}

void BPSocialPage::showEvent(QShowEvent*) {
    fitHero();
    follow(false);
}

void BPSocialPage::fitHero() {
    // Only while shown: a hidden page's room is not its own yet (and each height of the hero draws its
    // strip of covers anew).
    const int width = scroll_->viewport()->width();
    if (!isVisible() || width <= 0) return;
    QLayout* row = features_->layout();
    const int features = row->hasHeightForWidth() ? row->totalHeightForWidth(width) : row->totalSizeHint().height();
    const int room = scroll_->viewport()->height() - kSocialTop - features;
    const int shortest = hero_->shortestHeight(width - 2 * (kRoom + kSocialSide));
    const int height = std::max(shortest, std::min(room, kHeroHeight));
    if (hero_->height() != height || hero_->minimumHeight() != height) hero_->setFixedHeight(height);
}

int BPSocialPage::targetScroll() const {
    const int index = model_.state().socialIndex;
    // The feature cards under the hero at the top; on a short screen, as far down as their row shows
    // whole (their glow too).
    if (index < 4)
        return std::clamp(features_->geometry().bottom() + 1 - scroll_->viewport()->height(), 0,
                          scroll_->verticalScrollBar()->maximum());
    const int centre = donation_->geometry().center().y() - scroll_->viewport()->height() / 2;
    return std::clamp(centre, 0, scroll_->verticalScrollBar()->maximum());
}

void BPSocialPage::follow(bool animated) {
    const int target = targetScroll();
    scrollAnimation_->stop();
    if (!animated || !Motion::enabled() || !isVisible()) {
        scroll_->verticalScrollBar()->setValue(target);
        return;
    }
    scrollAnimation_->setStartValue(double(scroll_->verticalScrollBar()->value()));
    scrollAnimation_->setEndValue(double(target));
    scrollAnimation_->start();
}

void BPSocialPage::refresh() {
    const std::optional<int> focus = model_.sections().socialFocus();
    for (int i = 0; i < cards_.size(); ++i) cards_[i]->setFocused(focus == i);
    donation_->setFocusIndex(focus && *focus >= 4 ? std::optional(*focus - 4) : std::nullopt);
    const bool firstRow = model_.state().socialIndex < 4;
    if (focus != shownFocus_ && firstRow != shownFirstRow_) follow(true);
    shownFocus_ = focus;
    shownFirstRow_ = firstRow;
}

} // namespace quelm
