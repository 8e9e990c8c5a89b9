/*
 * Builds the profile views: the header with the avatar, the name, the "since" line and four stat
 * tiles, the highlights row with its cards and activity chart, and the empty-screenshots notice.
 * ProfileHeader and ProfileHighlights each build their child widgets once in the constructor and
 * then call refresh(), which reads LibraryStore (and ScreenshotStore or ArtworkStore) again. The
 * stores' change signals call refresh() again. The helper widgets in the anonymous namespace only
 * paint; they hold the data their owner gives them. ActivityBars reads the ProfileActivity that
 * ProfileHighlights keeps, by reference.
 */
#include "media/views/ProfileHeader.h"

#include "l10n/Localization.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/ScreenshotStore.h"
#include "media/views/CoverArt.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

namespace quelm {

namespace {

// A one-line (or wrapping) plain label, a single line centred in the height its row gives it.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent) {
    QLabel* label = makeTextLabel(text, font, color, wrap, parent);
    // Wrapping labels sit at the top of their row so extra lines grow downwards; single-line
    // labels are centred vertically.
    label->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    return label;
}

// The measures of the header's two forms.
struct HeaderLook {
    // rowSpacing and avatar feed the header's layout; the rest measure one tile. All sizes are in
    // points or pixels.
    int rowSpacing, avatar, namePoints, tileMargin, tileWidth, iconPoints, valuePoints;
    TextStyle secondLine, tileLabel;
};
HeaderLook lookFor(bool large) {
    // The large form scales everything up. For example, a tile is 150 wide with a 16 margin here,
    // against 118 and 13 in the compact form.
    if (large) return {26, 96, 48, 16, 150, 16, 26, TextStyle::title3, TextStyle::callout};
    return {20, 76, 38, 13, 118, 13, 20, TextStyle::callout, TextStyle::caption};
}

// One of the header's four tiles: the symbol, the value (shrinking to 60 % to fit) and the label.
class ProfileTile : public QWidget {
public:
    ProfileTile(const QString& symbol, const QString& label, const HeaderLook& look, QWidget* parent)
        : QWidget(parent),
          symbol_(symbol),
          label_(label),
          look_(look) {
        setAccessibleRole(this, QAccessible::StaticText);
        // The height is fixed from the full-scale value font, so a shrunken value never changes
        // the tile's height. The stack is margin, symbol, a 6 gap, value row, a 6 gap, label row,
        // margin.
        const double height = look.tileMargin * 2 + look.iconPoints + 6 + QFontMetricsF(valueFont(1)).height() + 6 +
                              QFontMetricsF(Fonts::style(look.tileLabel)).height();
        setFixedHeight(int(std::ceil(height)));
        // A narrow header narrows its tiles, never below their label's width (the value shrinks first).
        const double labelWidth = QFontMetricsF(Fonts::style(look.tileLabel)).horizontalAdvance(label_);
        // The result is the smaller of the preferred width and the label plus margins plus 2. For
        // a compact tile with an 80-wide label, that is min(118, 80 + 26 + 2) = 108; a 100-wide
        // label gives 128, capped at 118.
        setMinimumWidth(std::min(look.tileWidth, int(std::ceil(labelWidth + 2 * look.tileMargin + 2))));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The preferred width is tileWidth; the height is the fixed one set in the constructor.
    QSize sizeHint() const override { return {look_.tileWidth, height()}; }
    QSize minimumSizeHint() const override { return {minimumWidth(), height()}; }
    void setValue(const QString& value) {
        value_ = value;
        // Screen readers get "label: value", for example "Games: 12".
        setAccessibleName(label_ + QStringLiteral(": ") + value);
        update();
    }
    const QString& value() const { return value_; }

protected:
    QFont valueFont(double scale) const { return Fonts::rounded(look_.valuePoints * scale, QFont::Black); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Drawn once per value and size, then copied: the header is painted again with every change
        // of the screens around it.
        const QString key = QStringLiteral("profileTile|%1|%2|%3|%4|%5|%6|%7")
                                .arg(symbol_, label_, value_)
                                .arg(look_.tileMargin)
                                .arg(look_.iconPoints)
                                .arg(look_.valuePoints)
                                .arg(int(look_.tileLabel));
        // paintTile draws into the painter and rect that paintCachedShape hands it, not straight
        // onto the widget.
        paintCachedShape(p, rect(), key, [this](QPainter& tile, const QRectF& r) { paintTile(tile, r); });
    }
    // Draws the translucent rounded plate, then the symbol, value and label stacked from the top
    // margin, each as wide as the tile minus both margins.
    void paintTile(QPainter& p, const QRectF& r) const {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(r, 16), withAlpha(Qt::white, 0.06));
        strokeContinuousRoundedRectInside(p, r, 16, QPen(Palette::white10(), 1));
        const double m = look_.tileMargin;
        const double width = r.width() - 2 * m;
        double y = m;
        drawSymbol(p, symbol_, QRectF(m, y, look_.iconPoints, look_.iconPoints), look_.iconPoints, Palette::grey());
        y += look_.iconPoints + 6;
        double scale = 1;
        while (scale > 0.6 && QFontMetricsF(valueFont(scale)).horizontalAdvance(value_) > width) scale -= 0.05;
        const QFont vf = valueFont(std::max(scale, 0.6));
        // The value row keeps its full-scale height, so the label below stays where the
        // constructor's height budget put it.
        const double valueHeight = QFontMetricsF(valueFont(1)).height();
        p.setFont(vf);
        p.setPen(Palette::nearWhite());
        p.drawText(QRectF(m, y, width, valueHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(vf).elidedText(value_, Qt::ElideRight, width));
        y += valueHeight + 6;
        const QFont lf = Fonts::style(look_.tileLabel);
        p.setFont(lf);
        p.setPen(Palette::grey());
        p.drawText(QRectF(m, y, width, QFontMetricsF(lf).height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(lf).elidedText(label_, Qt::ElideRight, width));
    }

private:
    QString symbol_;
    QString label_;
    QString value_;
    HeaderLook look_;
};

// A highlight card: the art box, the title with its symbol, the name and the detail.
class HighlightCard : public QWidget {
public:
    // Takes ownership of `art`, which callers create without a parent.
    HighlightCard(QWidget* art, const QString& symbol, const QString& title, const QString& name, const QString& detail,
                  QWidget* parent)
        : QWidget(parent) {
        setAccessibleRole(this, QAccessible::Grouping);
        setAccessibleName(title + QStringLiteral(": ") + name);
        // 84 is the 56-high art plus the 14 margins above and below.
        setMinimumHeight(84);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(14);
        // Reparenting makes the art a child of the card, so deleting the card deletes the art too.
        art->setParent(this);
        art->setFixedSize(42, 56);
        row->addWidget(art);
        auto* text = new QVBoxLayout;
        text->setSpacing(3);
        text->addWidget(makeSymbolLabel(symbol, title, Fonts::style(TextStyle::caption, QFont::DemiBold),
                                        Palette::grey(), false, this));
        auto* nameLabel =
            new ElidedLabel(name, Qt::ElideRight, Fonts::system(16, QFont::Bold), Palette::nearWhite(), this);
        setPlainToolTip(nameLabel, name);
        // The object names let the labels be found with findChild.
        nameLabel->setObjectName(QStringLiteral("name"));
        text->addWidget(nameLabel);
        auto* detailLabel = plainLabel(detail, Fonts::style(TextStyle::callout), Palette::grey(), false, this);
        detailLabel->setObjectName(QStringLiteral("detail"));
        text->addWidget(detailLabel);
        row->addLayout(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 18), Palette::white05());
        strokeContinuousRoundedRectInside(p, rect(), 18, QPen(Palette::white10(), 1));
    }
};

// The maker's colour as a small dot centred in the art box.
class MakerDot : public QWidget {
public:
    // Only stores the colour; the dot size comes from paintEvent, not from the widget's size.
    MakerDot(const QColor& color, QWidget* parent)
        : QWidget(parent),
          color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // A 14-pixel circle centred in whatever size the card gives the widget (42×56 there).
        p.drawEllipse(QRectF(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14));
    }

private:
    QColor color_;
};

// The 30 bars of the activity card, with the day and its play time as each bar's help text.
class ActivityBars : public QWidget {
public:
    // `activity` must outlive this widget. ProfileHighlights passes its own member, which it
    // reassigns in place on every refresh.
    ActivityBars(const ProfileActivity& activity, QWidget* parent)
        : QWidget(parent),
          activity_(activity) {
        // A minimum of 6 per day keeps each bar positive in width. With n days, the bar width is
        // (6n − 4(n − 1)) / n = 2 + 4/n.
        setFixedHeight(int(ProfileActivity::kBarArea));
        setMinimumWidth(ProfileActivity::kDays * 6);
        setMouseTracking(true);
        setAccessibleRole(this, QAccessible::Chart);
        setAccessibleName(localized(QStringLiteral("last 30 days")));
    }
    // n bars share the width with 4-pixel gaps between them. For example, at width 300 and n = 30,
    // each bar is (300 − 116) / 30 ≈ 6.13 wide, and bar k starts at k × 10.13.
    QRectF barRect(int day) const {
        const int n = ProfileActivity::kDays;
        const double w = (width() - 4.0 * (n - 1)) / n;
        return {day * (w + 4), 0, w, ProfileActivity::kBarArea};
    }

protected:
    // Tooltips are handled per bar. Passing the bar's rect to showText makes Qt hide the tip once
    // the pointer leaves that bar.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            for (int day = 0; day < activity_.days.size(); ++day)
                if (barRect(day).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), plainToolTipText(activity_.helpText(day)), this,
                                       barRect(day).toRect());
                    return true;
                }
            // A hover in a gap between bars, or past the last bar, hides any tip and still
            // consumes the event, so no widget-wide tooltip appears.
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int day = 0; day < activity_.values.size(); ++day) {
            // The faint track is drawn for every day, so days with no play still show an empty
            // slot.
            const QRectF track = barRect(day);
            p.fillPath(continuousRoundedRect(track, 4), withAlpha(Qt::white, 0.05));
            const double h = activity_.barHeight(activity_.values[day]);
            if (h <= 0) continue;
            // The bar grows up from the bottom of its track. Its gradient runs from blue at the
            // bar's top to purple at its bottom, so short bars show the whole gradient too.
            const QRectF bar(track.left(), track.bottom() - h, track.width(), h);
            QLinearGradient g(bar.topLeft(), bar.bottomLeft());
            g.setColorAt(0, Palette::blue());
            g.setColorAt(1, Palette::purple());
            p.fillPath(continuousRoundedRect(bar, 4), g);
        }
    }

private:
    const ProfileActivity& activity_;
};

// The activity card's background: the highlight cards' fill and border at radius 20.
class ActivityCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Same fill and border as the highlight cards, at radius 20.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 20), Palette::white05());
        strokeContinuousRoundedRectInside(p, rect(), 20, QPen(Palette::white10(), 1));
    }
};

} // namespace

// ---- ProfileAvatar ----------------------------------------------------------------------------------

ProfileAvatar::ProfileAvatar(double size, QWidget* parent)
    : QWidget(parent),
      size_(size) {
    setAccessibleRole(this, QAccessible::Graphic);
    // `size` is truncated to whole pixels for the widget, but the painting keeps the fractional
    // size_.
    setFixedSize(int(size), int(size));
}

// The glow is an ellipse filling `badge`, moved down by 8 % of the size, blurred with a radius of
// 25 % of the size, in blue at half alpha.
void ProfileAvatar::paintGlow(QPainter& p, const QRectF& badge) const {
    paintBlurredShape(p, badge.translated(0, 0.08 * size_), withAlpha(Palette::blue(), 0.5), 0.25 * size_,
                      QStringLiteral("avatar|%1").arg(size_), [](QPainter& shape, const QRectF& area) {
                          shape.setPen(Qt::NoPen);
                          shape.setBrush(Qt::black);
                          shape.drawEllipse(area);
                      });
}

// How far the glow spreads past the badge: the blur's reach plus the downward shift. For size 96,
// that is blurReach(24) + 7.68.
double ProfileAvatar::glowReach() const { return blurReach(0.25 * size_) + 0.08 * size_; }

// The letter is also the accessible name.
void ProfileAvatar::setLetter(const QString& letter) {
    letter_ = letter;
    setAccessibleName(letter);
    update();
}

void ProfileAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn once per letter and size, then copied.
    paintCachedShape(p, rect(), QStringLiteral("profileAvatar|") + letter_, [this](QPainter& q, const QRectF& badge) {
        q.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(badge.topLeft(), badge.bottomRight());
        g.setColorAt(0, Palette::blue());
        g.setColorAt(1, Palette::purple());
        q.setPen(Qt::NoPen);
        q.setBrush(g);
        q.drawEllipse(badge);
        // The rim is 3 % of the size wide. The ellipse is inset by half that, so the whole stroke
        // stays inside the badge.
        const double rim = 0.03 * size_;
        q.setBrush(Qt::NoBrush);
        q.setPen(QPen(withAlpha(Qt::white, 0.35), rim));
        q.drawEllipse(badge.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
        q.setPen(Qt::white);
        // The letter is drawn at 44 % of the badge size, centred.
        q.setFont(Fonts::rounded(0.44 * size_, QFont::Black));
        q.drawText(badge, Qt::AlignCenter, letter_);
    });
}

// ---- ProfileHeader ----------------------------------------------------------------------------------

ProfileHeader::ProfileHeader(bool large, LibraryStore& library, ScreenshotStore& shots, QWidget* parent)
    : QWidget(parent),
      large_(large),
      library_(&library),
      shots_(&shots) {
    setObjectName(QStringLiteral("ProfileHeader"));
    // Every size below comes from this one look, so the two forms differ only in the table in
    // lookFor.
    const HeaderLook look = lookFor(large);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(look.rowSpacing);
    avatar_ = new ProfileAvatar(look.avatar, this);
    row->addWidget(avatar_);
    // The avatar's glow reaches past the header's edges: drawn under the whole header, in its parent.
    new Underlay(this, avatar_->glowReach(), [this](QPainter& p, const QRectF& header) {
        avatar_->paintGlow(p, QRectF(avatar_->geometry()).translated(header.topLeft()));
    });
    auto* names = new QVBoxLayout;
    names->setSpacing(6);
    name_ = plainLabel(QString(), Fonts::rounded(look.namePoints, QFont::Black), Palette::nearWhite(), false, this);
    name_->setObjectName(QStringLiteral("name"));
    names->addWidget(name_);
    since_ = plainLabel(QString(), Fonts::style(look.secondLine), Palette::grey(), false, this);
    since_->setObjectName(QStringLiteral("since"));
    names->addWidget(since_);
    row->addLayout(names);
    // The stretch pushes the tiles to the right edge. The fixed 20 keeps them at least that far
    // from the names.
    row->addStretch(1);
    row->addSpacing(20);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    const struct {
        const char* symbol;
        const char* label;
    } kinds[] = {{"clock.fill", "Play time"},
                 {"square.stack.fill", "Games"},
                 {"gamecontroller.fill", "Consoles"},
                 {"camera.fill", "Screenshots"}};
    for (const auto& kind : kinds) {
        auto* tile =
            new ProfileTile(QString::fromLatin1(kind.symbol), localized(QString::fromLatin1(kind.label)), look, this);
        tiles->addWidget(tile);
        tiles_ << tile;
    }
    row->addLayout(tiles);
    connect(&library, &LibraryStore::gamesChanged, this, &ProfileHeader::refresh);
    connect(&shots, &ScreenshotStore::allChanged, this, &ProfileHeader::refresh);
    // Fills the labels and tiles at once instead of waiting for the first change signal.
    refresh();
}

QString ProfileHeader::displayName() const { return name_->text(); }
QString ProfileHeader::sinceText() const { return since_->text(); }

QStringList ProfileHeader::tileValues() const {
    QStringList out;
    // Every entry is a ProfileTile; the constructor's loop is the only place that adds to tiles_.
    for (QWidget* tile : tiles_) out << static_cast<ProfileTile*>(tile)->value();
    return out;
}

void ProfileHeader::refresh() {
    // The name and letter are updated even when the library is gone. The early return below then
    // leaves the "since" line and the tiles as they were.
    const QString name = profileDisplayName();
    name_->setText(name);
    avatar_->setLetter(avatarLetter(name));
    if (!library_) return;
    const QList<GameEntry>& games = library_->games();
    since_->setText(memberSinceText(games));
    // The four values must match the order of `kinds`. With no screenshot store, the last tile
    // shows 0.
    const QStringList values{durationText(library_->sessions().totalPlaySeconds()), QString::number(games.size()),
                             QString::number(consoleCount(games)), QString::number(shots_ ? shots_->all().size() : 0)};
    for (int i = 0; i < tiles_.size(); ++i) static_cast<ProfileTile*>(tiles_[i])->setValue(values[i]);
}

// ---- ProfileHighlights ------------------------------------------------------------------------------

ProfileHighlights::ProfileHighlights(LibraryStore& library, ArtworkStore& artwork, QWidget* parent)
    : QWidget(parent),
      library_(&library),
      artwork_(&artwork) {
    setObjectName(QStringLiteral("ProfileHighlights"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // A fixed 330-wide column holds the cards. The stretch added next stays last, so the cards
    // inserted at the top keep to the top.
    cards_ = new QWidget(this);
    cards_->setFixedWidth(330);
    auto* cards = new QVBoxLayout(cards_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    cards->addStretch(1);
    row->addWidget(cards_, 0, Qt::AlignTop);

    auto* activity = new ActivityCard(this);
    activity->setObjectName(QStringLiteral("activity"));
    auto* column = new QVBoxLayout(activity);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(plainLabel(localized(QStringLiteral("Activity")), Fonts::rounded(20, QFont::Black),
                                  Palette::nearWhite(), false, activity),
                       0, Qt::AlignBaseline);
    heading->addWidget(plainLabel(localized(QStringLiteral("last 30 days")), Fonts::style(TextStyle::body),
                                  Palette::grey(), false, activity),
                       0, Qt::AlignBaseline);
    heading->addStretch(1);
    week_ = plainLabel(QString(), Fonts::style(TextStyle::callout, QFont::DemiBold), Palette::grey(), false, activity);
    week_->setObjectName(QStringLiteral("week"));
    heading->addWidget(week_, 0, Qt::AlignBaseline);
    column->addLayout(heading);
    // Bound to activity_, which is still empty here; refresh() fills it before the first paint.
    bars_ = new ActivityBars(activity_, activity);
    column->addWidget(bars_);
    row->addWidget(activity, 1, Qt::AlignTop);

    connect(&library, &LibraryStore::gamesChanged, this, &ProfileHighlights::refresh);
    refresh();
}

QString ProfileHighlights::weekText() const { return week_->text(); }

void ProfileHighlights::refresh() {
    // If either store is gone, the previous cards and chart stay as they are.
    if (!library_ || !artwork_) return;
    const QList<GameEntry>& games = library_->games();
    auto* cards = static_cast<QVBoxLayout*>(cards_->layout());
    // The old cards are hidden at once, so they leave the layout now. Their deletion is deferred
    // to the event loop, which keeps the current event in a safe state.
    for (QWidget* card : {mostPlayed_, favorite_})
        if (card) {
            card->hide();
            card->deleteLater();
        }
    mostPlayed_ = favorite_ = nullptr;
    // Cards are inserted from index 0, above the stretch: "Most played" first, then "Favorite
    // console", each only when it has data.
    int at = 0;
    if (const std::optional<GameEntry> most = library_->sessions().mostPlayed()) {
        auto* cover = new CoverArt(*artwork_, *most, 8);
        mostPlayed_ = new HighlightCard(cover, QStringLiteral("trophy.fill"), localized(QStringLiteral("Most played")),
                                        most->title.toString(), durationText(most->playSeconds.value_or(0)), cards_);
        mostPlayed_->setObjectName(QStringLiteral("mostPlayed"));
        cards->insertWidget(at++, mostPlayed_);
    }
    if (const std::optional<FavoriteConsole> fav = favoriteConsole(games)) {
        // The dot is created without a parent; HighlightCard reparents it.
        favorite_ = new HighlightCard(new MakerDot(color(fav->console.maker), nullptr), QStringLiteral("heart.fill"),
                                      localized(QStringLiteral("Favorite console")), fav->console.shownName(),
                                      durationText(fav->seconds), cards_);
        favorite_->setObjectName(QStringLiteral("favoriteConsole"));
        cards->insertWidget(at++, favorite_);
    }
    // Replacing the value in place is what the bars' reference sees; bars_ only needs a repaint.
    activity_ = profileActivity(games);
    week_->setText(
        format(localized(QStringLiteral("%@ this week")), durationText(library_->sessions().weekPlaySeconds())));
    bars_->update();
}

// ---- ScreenshotsEmpty -------------------------------------------------------------------------------

ScreenshotsEmpty::ScreenshotsEmpty(bool large, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ScreenshotsEmpty"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("No screenshots yet")));
    // The large form uses a 28 inset and a 44-point symbol; the regular form uses 22 and 34.
    const int inset = large ? 28 : 22;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(18);
    const double points = large ? 44 : 34;
    auto* symbol = new QLabel(this);
    // The pixmap is rendered once, at the device pixel ratio in effect when the widget is built.
    symbol->setPixmap(symbolPixmap(QStringLiteral("camera.viewfinder"), points, Palette::blue(), devicePixelRatioF()));
    symbol->setFixedSize(int(points), int(points));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(plainLabel(localized(QStringLiteral("No screenshots yet")),
                               Fonts::system(large ? 22 : 17, QFont::Bold), Palette::nearWhite(), false, this));
    // This is the only wrapping label, so it sits at the top and may take several lines.
    text->addWidget(plainLabel(localized(QStringLiteral("During a game, press the Share button on your controller: the "
                                                        "screenshot shows up here, with its game.")),
                               Fonts::style(large ? TextStyle::title3 : TextStyle::callout), Palette::grey(), true,
                               this));
    row->addLayout(text, 1);
}

void ScreenshotsEmpty::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect(), 20), Palette::white05());
    strokeContinuousRoundedRectInside(p, rect(), 20, QPen(Palette::white10(), 1));
}

} // namespace quelm
