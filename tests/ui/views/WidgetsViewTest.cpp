/*
 * Checks the small view pieces: button badges, hints as widgets and as paint functions, focus
 * rings painted and as widgets, fading pages holding glows, icon bubbles with shadows, card
 * backgrounds, info tiles, fitting labels, and one sheet of them all rendered at 1x and 2x. Pixel
 * checks draw on a canvas filled with kBackground and compare colours with distance against blends
 * built by over, so an untouched pixel is exactly the background.
 */
#include "ui/views/ButtonBadge.h"
#include "ui/views/Cards.h"
#include "ui/views/FocusRing.h"

#include "support/ScopedMotion.h"
#include "support/ScreenChecks.h"
#include "support/TestSupport.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// Every canvas starts in this colour, so "nothing drawn" means a pixel equal to it.
const QColor kBackground = Palette::nearBlack();

// The size is in points: the image has size times ratio pixels and carries that ratio, so painting
// in points covers it, e.g. 100 by 50 at ratio 2 is 200 by 100 pixels.
QImage canvas(QSize size, qreal ratio = 1.0) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kBackground);
    return image;
}

QImage render(QWidget& widget, qreal ratio) {
    QImage image = canvas(widget.size(), ratio);
    QPainter painter(&image);
    // DrawWindowBackground is left out, so the root widget's own background is not painted and the
    // canvas fill stays behind its drawing.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Sum of the red, green and blue differences, each 0 to 1, so 0 to 3; alpha is ignored. White
// against black is 3.
double distance(const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF());
}

// Straight blend of top at the given opacity over bottom: opacity 1 gives top, 0 gives bottom.
QColor over(const QColor& top, double opacity, const QColor& bottom) {
    return QColor::fromRgbF(float(top.redF() * opacity + bottom.redF() * (1 - opacity)),
                            float(top.greenF() * opacity + bottom.greenF() * (1 - opacity)),
                            float(top.blueF() * opacity + bottom.blueF() * (1 - opacity)));
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::style(TextStyle::headline));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Palette::grey());
    label->setPalette(pal);
    return label;
}

class WidgetsViewTest : public ::testing::Test {
protected:
    // Fractional advance, used to rebuild expected widths exactly as the code measures them.
    static double advance(const QFont& font, const QString& text) {
        return QFontMetricsF(font).horizontalAdvance(text);
    }
};

// A row that paints its hints through the paint functions, as painted lists do.
class PaintedHints : public QWidget {
public:
    explicit PaintedHints(QWidget* parent)
        : QWidget(parent) {
        // A fixed size keeps the row's painting the same in any layout.
        setFixedSize(760, 40);
    }

protected:
    // Each hint starts 36 points past the last one's returned width, from x = 14, and is centred
    // vertically; its ring reaches 10 points past it on each side and 5 above and below, and only
    // the "Y" ring is drawn focused, as a capsule.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        double x = 14;
        for (const auto& [button, text] :
             {std::pair{"A", "Play"}, {"Y", "Favorite"}, {"LB RB", "Sections"}, {"▲ ▼", "Move"}}) {
            // The pairs are UTF-8 literals, so the arrow glyphs go through fromUtf8.
            const QSizeF size = hintSize(QString::fromUtf8(button), QString::fromUtf8(text), font());
            const QRectF ring(x - 10, (height() - size.height()) / 2 - 5, size.width() + 20, size.height() + 10);
            paintFocusRing(p, ring, QString::fromUtf8(button) == QLatin1String("Y"), true);
            x += paintHint(p, QPointF(x, (height() - size.height()) / 2), QString::fromUtf8(button),
                           QString::fromUtf8(text), font(), Palette::nearWhite()) +
                 36;
        }
    }
};

} // namespace

TEST_F(WidgetsViewTest, BadgesAreAtLeastSquareAndGrowWithTheirLabel) {
    for (const char* label : {"A", "B", "X", "Y", "◀", "▲"}) {
        const QString text = QString::fromUtf8(label);
        ButtonBadge badge(text, Palette::blue(), Qt::white);
        // A letter gives the 26-point square; the arrows of this system's fonts are a little wider.
        const int width = std::max(26, qCeil(advance(BadgeMetrics::font(), text) + 16));
        EXPECT_EQ(badge.sizeHint(), QSize(width, 26)) << label;
        if (text.at(0).isLetter()) {
            EXPECT_EQ(width, 26) << label;
        }
        // The minimum equals the hint, so a layout never squeezes a badge.
        EXPECT_EQ(badge.minimumSizeHint(), badge.sizeHint());
        EXPECT_EQ(badge.accessibleName(), text);
    }
    ButtonBadge lb(QStringLiteral("LB"), Palette::blue(), Qt::white);
    ButtonBadge menu(QStringLiteral("Menu"), Palette::blue(), Qt::white);
    // Two letters with their padding already pass the square, and a longer label is wider again at
    // the same height.
    EXPECT_EQ(lb.sizeHint().width(), qCeil(advance(BadgeMetrics::font(), QStringLiteral("LB")) + 16));
    EXPECT_GT(lb.sizeHint().width(), 26);
    EXPECT_GT(menu.sizeHint().width(), lb.sizeHint().width());
    EXPECT_EQ(menu.sizeHint().height(), 26);
}

TEST_F(WidgetsViewTest, HintsLayOutTheirPiecesAndAreNeverSqueezed) {
    const QFont font = Fonts::style(TextStyle::body);
    // Pieces of a hint: badges joined by 4 points, a "/" in the separator font and 4 more, then 8
    // points before the text.
    const double slash = advance(HintMetrics::separatorFont(), QStringLiteral("/"));
    const double left = buttonBadgeSize(QStringLiteral("◀")).width();
    // The trailing space yields no extra badge: two badges, one slash, then the text.
    EXPECT_DOUBLE_EQ(hintSize(QStringLiteral("◀ ▶ "), QStringLiteral("Move"), font).width(),
                     left + 4 + slash + 4 + left + 8 + advance(font, QStringLiteral("Move")));
    // One badge: 26 + 8 + the text's advance.
    EXPECT_DOUBLE_EQ(hintSize(QStringLiteral("A"), QStringLiteral("Play"), font).width(),
                     26 + 8 + advance(font, QStringLiteral("Play")));
    // An empty or all-space button string gives no badge and no 8-point gap, only the text.
    for (const QString& blank : {QString(), QStringLiteral("   ")})
        EXPECT_DOUBLE_EQ(hintSize(blank, QStringLiteral("Only text"), font).width(),
                         advance(font, QStringLiteral("Only text")));
    // With a badge, a body-font hint is as tall as the badge, 26.
    EXPECT_DOUBLE_EQ(hintSize(QStringLiteral("A"), QStringLiteral("x"), font).height(), 26);

    QWidget narrow;
    auto* row = new QHBoxLayout(&narrow);
    auto* hint = new Hint(QStringLiteral("LB RB"), QStringLiteral("Switch section"), &narrow);
    hint->setFont(font);
    row->addWidget(hint);
    row->addWidget(new QLabel(QStringLiteral("A long neighbour that wants the room"), &narrow));
    // 60 wide is far less than the row asks; the hint still keeps its size hint and the label
    // takes the squeeze.
    narrow.resize(60, 40);
    narrow.show();
    QApplication::processEvents();
    EXPECT_EQ(hint->size(), hint->sizeHint());
    EXPECT_EQ(hint->minimumSizeHint(), hint->sizeHint());
    // The accessible name joins the buttons with " / ", then ": " and the text.
    EXPECT_EQ(hint->accessibleName(), QStringLiteral("LB / RB: Switch section"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(hint);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
}

TEST_F(WidgetsViewTest, HintBadgesTakeTheFaceButtonColours) {
    const QFont font = Fonts::style(TextStyle::body);
    QImage image = canvas(QSize(420, 30));
    QPainter p(&image);
    // The width paintHint returns matches hintSize for the same pieces and no text.
    const double width = paintHint(p, QPointF(0, 2), QStringLiteral("A B X Y LB"), QString(), font, Qt::white);
    p.end();
    EXPECT_DOUBLE_EQ(width, hintSize(QStringLiteral("A B X Y LB"), QString(), font).width());
    // Step from one badge's left edge to the next: a 26-point badge, 4, the slash, 4.
    const double step = 26 + 4 + advance(HintMetrics::separatorFont(), QStringLiteral("/")) + 4;
    const QColor faint = over(Qt::white, 0.14, kBackground);
    const QColor expected[] = {*buttonColor("A"), *buttonColor("B"), *buttonColor("X"), *buttonColor("Y"), faint};
    // Row 15 is the badge's middle (drawn from y = 2, 26 tall); 4 points into each badge the fill
    // shows, and "LB" is white at 14 % over the background.
    for (int i = 0; i < 5; ++i) EXPECT_LT(distance(image.pixelColor(int(i * step + 4), 15), expected[i]), 0.06) << i;
    // The "/" between the badges is grey.
    const QColor slashColour = image.pixelColor(int(26 + 4 + advance(HintMetrics::separatorFont(), "/") / 2), 15);
    EXPECT_GT(distance(slashColour, kBackground), 0.0);
}

TEST_F(WidgetsViewTest, FocusRingForms) {
    // The frame leaves 20 points above and below and 30 at each side inside the canvas, room for
    // the capsule's glow.
    const QRectF frame(30, 20, 200, 44);
    for (bool capsule : {false, true}) {
        QImage image = canvas(QSize(260, 84));
        QPainter p(&image);
        paintFocusRing(p, frame, false, capsule);
        p.end();
        // Unfocused draws nothing in either form: the image equals a blank canvas.
        EXPECT_EQ(image, canvas(QSize(260, 84))) << "not focused draws nothing, capsule " << capsule;
    }
    QImage rect = canvas(QSize(260, 84));
    {
        QPainter p(&rect);
        paintFocusRing(p, frame, true, false);
    }
    // The frame's centre; the row form fills its inside.
    EXPECT_LT(distance(rect.pixelColor(130, 42), over(Qt::white, 0.07, kBackground)), 0.02); // filled white at 7 %
    // y = 21 lies one point inside the top edge at 20, within the line.
    EXPECT_LT(distance(rect.pixelColor(130, 21), QColor(Qt::white)), 0.05); // the 2-point line inside
    // The row form has no glow: three points above the frame is untouched.
    EXPECT_EQ(rect.pixel(130, 18), kBackground.rgb()); // nothing outside

    QImage capsule = canvas(QSize(260, 84));
    {
        QPainter p(&capsule);
        paintFocusRing(p, frame, true, true);
    }
    EXPECT_LT(distance(capsule.pixelColor(130, 21), QColor(Qt::white)), 0.05); // the line
    // The capsule is not filled: its inside shows only a faint edge of the glow, between 0 and
    // 0.25 away from the background.
    EXPECT_LT(distance(capsule.pixelColor(130, 42), kBackground), 0.25); // inside: only the glow's edge
    EXPECT_GT(distance(capsule.pixelColor(130, 42), kBackground), 0.0);
    // Five points above the frame the glow shows; at y = 0, twenty above, nothing is left of it.
    EXPECT_GT(distance(capsule.pixelColor(130, 15), kBackground), 0.1); // the glow spreads outside the frame
    EXPECT_EQ(capsule.pixel(130, 0), kBackground.rgb()); // within its reach only
    // The outset is the glow's reach: none for the row form, at least 12 for the capsule.
    EXPECT_DOUBLE_EQ(focusRingOutset(false), 0);
    EXPECT_GE(focusRingOutset(true), 12);
}

TEST_F(WidgetsViewTest, TheRingWidgetFollowsItsElementAndShowsOnlyWhenFocused) {
    QWidget parent;
    parent.resize(400, 200);
    auto* pill = new Pill(
        QStringLiteral("Games"), false, 40, [] {}, &parent);
    pill->setGeometry(50, 60, 120, 40);
    // The ring starts unfocused, so it is hidden until setFocused(true).
    auto* ring = new FocusRing(pill, true);
    parent.show();
    QApplication::processEvents();
    EXPECT_FALSE(ring->isVisible());
    ring->setFocused(true);
    // The outset is rounded up to whole pixels; the ring is the pill grown by it on each side,
    // e.g. an outset of 12 turns 50,60 120×40 into 38,48 144×64.
    const int outset = qCeil(focusRingOutset(true));
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->geometry(), pill->geometry().adjusted(-outset, -outset, outset, outset));
    pill->move(90, 70);
    EXPECT_EQ(ring->geometry().topLeft(), QPoint(90 - outset, 70 - outset));
    pill->hide();
    EXPECT_FALSE(ring->isVisible());
    pill->show();
    EXPECT_TRUE(ring->isVisible());
    // Clicks pass through the ring to the element under it.
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    delete pill;
    // The ring goes away through a deferred delete once its element is gone, so posted deletes are
    // flushed before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(parent.findChildren<FocusRing*>().size(), 0);
}

TEST_F(WidgetsViewTest, AnEasedRingFadesInAndOutAndAChangeOfMindStopsTheOldFade) {
    QWidget parent;
    parent.resize(400, 200);
    auto* pill = new Pill(
        QStringLiteral("Games"), false, 40, [] {}, &parent);
    pill->setGeometry(50, 60, 120, 40);
    auto* ring = new FocusRing(pill, true);
    ring->setEaseSeconds(0.12);
    parent.show();
    {
        // Motion is on only inside this block; below it, focus changes take effect at once, so
        // shown() jumps straight to 1 and then 0.
        const test::ScopedMotion motionOn(true);
        ring->setFocused(true); // shown at once, fading in from clear
        EXPECT_TRUE(ring->isVisible());
        EXPECT_LT(ring->shown(), 1.0);
        // A change of mind mid-fade: focused() turns false at once, while the ring stays visible
        // to fade out.
        ring->setFocused(false); // still drawn while it fades out
        EXPECT_TRUE(ring->isVisible());
        EXPECT_FALSE(ring->focused());
    }
    // With motion off, the earlier fade is stopped and the ring is fully shown at once.
    ring->setFocused(true);
    EXPECT_DOUBLE_EQ(ring->shown(), 1.0);
    ring->setFocused(false);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_DOUBLE_EQ(ring->shown(), 0.0);
}

// A widget with a glow of its own (as the top bar's logo has) inside a page that fades in: the page's
// picture takes it in, drawn without its glow while the page fades, and the glow is back once it is in.
TEST_F(WidgetsViewTest, AGlowInsideAFadingPageIsOffWhileItFadesAndBackOnceItIsIn) {
    QWidget window;
    window.resize(300, 200);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    auto* page = new QWidget(&window);
    page->setGeometry(window.rect());
    auto* logo = new QWidget(page);
    logo->setGeometry(100, 60, 80, 80);
    logo->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Qt::red);
    logo->setPalette(palette);
    // The logo's own effect, the glow that has to be switched off while the page fades.
    auto* glow = new QGraphicsDropShadowEffect(logo);
    glow->setBlurRadius(20);
    logo->setGraphicsEffect(glow);
    window.show();

    {
        const test::ScopedMotion motionOn(true);
        // The fade is a QPropertyAnimation made as the page's child, which is how findChild finds
        // it.
        Motion::fadeIn(page, 0.3, QEasingCurve(QEasingCurve::Linear));
    }
    auto* fade = page->findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    // 150 of 300 ms on a linear curve puts the page at half opacity, and the logo's glow is off
    // meanwhile.
    fade->setCurrentTime(150);
    EXPECT_FALSE(glow->isEnabled());
    const QImage halfway = window.grab().toImage();
    // Half red over the black window behind.
    const QColor middle = halfway.pixelColor(halfway.rect().center());
    EXPECT_NEAR(middle.redF(), 0.5, 0.1);
    EXPECT_LT(middle.greenF(), 0.1);

    // At the end the page's effect is removed and the logo's glow comes back on.
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_TRUE(glow->isEnabled());
}

// A second fade of the same page before the first ends (a quick change of section) takes the first
// fade's place: the glow still comes back once the page is in.
TEST_F(WidgetsViewTest, AGlowComesBackAfterAFadeThatReplacedAnother) {
    QWidget page;
    page.resize(200, 100);
    auto* logo = new QWidget(&page);
    logo->setGeometry(50, 20, 60, 60);
    auto* glow = new QGraphicsDropShadowEffect(logo);
    logo->setGraphicsEffect(glow);
    page.show();
    {
        const test::ScopedMotion motionOn(true);
        Motion::fadeIn(&page, 0.3);
        // The second fade starts before the first can end and takes its place.
        Motion::fadeIn(&page, 0.3);
    }
    EXPECT_FALSE(glow->isEnabled());
    QPropertyAnimation* fade = nullptr;
    // More than one animation may hang under the page; the one driving the page's current effect
    // is the fade that counts.
    for (auto* animation : page.findChildren<QPropertyAnimation*>())
        if (animation->targetObject() && animation->targetObject() == page.graphicsEffect()) fade = animation;
    ASSERT_NE(fade, nullptr);
    // Finishing only that fade brings the glow back, even though the first fade never finished.
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(page.graphicsEffect(), nullptr);
    EXPECT_TRUE(glow->isEnabled());
}

TEST_F(WidgetsViewTest, ABubbleMadeWithoutAParentTakesItsShadowAlongIntoALayout) {
    // Made without a parent, 46 by 46.
    auto* bubble = new IconBubble(QStringLiteral("clock.fill"), Palette::blue());
    EXPECT_EQ(bubble->sizeHint(), QSize(46, 46));
    QWidget holder;
    auto* row = new QHBoxLayout(&holder);
    row->setContentsMargins(30, 30, 30, 30);
    row->addWidget(bubble);
    holder.show();
    QApplication::processEvents();
    // Once the bubble is in a layout, exactly one shadow for it sits among the holder's children,
    // covering the bubble.
    const QList<Underlay*> shadows = holder.findChildren<Underlay*>();
    ASSERT_EQ(shadows.size(), 1);
    EXPECT_EQ(shadows[0]->element(), bubble);
    EXPECT_TRUE(shadows[0]->isVisible());
    EXPECT_TRUE(shadows[0]->geometry().contains(bubble->geometry()));
    // Drawn under the bubble: the shadow shows just outside the disc.
    const QImage image = render(holder, 1.0);
    // 23 is the disc's radius, so this point is 4 pixels below the disc, where only the shadow can
    // show.
    const QPoint outside = bubble->geometry().center() + QPoint(0, 23 + 4);
    EXPECT_GT(distance(image.pixelColor(outside), kBackground), 0.05);
}

TEST_F(WidgetsViewTest, CardBackgroundGradientAndBorder) {
    const QColor accent = Palette::blue();
    QImage image = canvas(QSize(300, 160));
    {
        QPainter p(&image);
        paintCardBackground(p, QRectF(0, 0, 300, 160), accent);
    }
    // The rounded corner leaves the canvas's corner pixel untouched.
    EXPECT_EQ(image.pixel(0, 0), kBackground.rgb()); // the rounded corner
    const QColor topLeading = image.pixelColor(30, 30);
    const QColor bottomTrailing = image.pixelColor(270, 130);
    // The gradient is brighter at the top leading corner than at the bottom trailing one by more
    // than 0.2; at the top edge the border is the accent at 0.35 over a fill of about 0.165
    // accent, 0.35 + 0.65 × 0.165 ≈ 0.457 in all.
    EXPECT_GT(distance(topLeading, kBackground), distance(bottomTrailing, kBackground) + 0.2);
    // The border lies inside the edge, at 0.35.
    EXPECT_LT(distance(image.pixelColor(150, 0), over(accent, 0.35 + (1 - 0.35) * 0.165, kBackground)), 0.1);
}

TEST_F(WidgetsViewTest, InfoTileValuesShrinkBeforeTheyAreCut) {
    const InfoTileContent tile{QStringLiteral("clock.fill"), QStringLiteral("Played"), QStringLiteral("12 h 05 min"),
                               Palette::green()};
    const QSizeF ideal = infoTileSize(tile);
    // 18 points of padding above and below the 46-point bubble.
    EXPECT_DOUBLE_EQ(ideal.height(), 18 + 46 + 18);
    // At its ideal width the value is at 15 points; 20 points narrower it shrinks but not under 9,
    // and at 120 it is held at 9.
    EXPECT_DOUBLE_EQ(infoTileValuePoints(tile, ideal.width()), 15);
    const double squeezed = infoTileValuePoints(tile, ideal.width() - 20);
    EXPECT_LT(squeezed, 15);
    EXPECT_GE(squeezed, 9);
    EXPECT_DOUBLE_EQ(infoTileValuePoints(tile, 120), 9);
    InfoTile widget(tile);
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("Played: 12 h 05 min"));
    EXPECT_EQ(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// A long title that needs a smaller size to take its two lines, in a label as tall as those two lines
// ask: both lines are drawn whole (not one line cut short, as if the height held one line of the full
// size only), and a label one line tall draws one line ending in "…".
TEST_F(WidgetsViewTest, AFittingLabelDrawsTheLinesItsHeightHoldsAtTheSizeItDrawsThem) {
    const QString title = QStringLiteral("Ico: a title long enough to take two lines in the guide");
    // Up to two lines, starting from 26-point Black.
    FittingLabel label(title, Fonts::rounded(26, QFont::Black), 2, 0.6);
    const int width = 330;
    // The title has to shrink to fit two lines in 330 points.
    ASSERT_LT(label.fittedPoints(width), 26); // it shrinks to fit two lines
    label.resize(width, label.heightForWidth(width));
    // The height asked for is under two lines at 26 points, so it is sized for the smaller font.
    ASSERT_LT(label.height(), 2 * QFontMetricsF(Fonts::rounded(26, QFont::Black)).lineSpacing());
    EXPECT_EQ(label.shownLines().size(), 2);
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    label.render(&image);
    // drawnTexts gathers what the label draws; joined with spaces it gives back the title, so the
    // lines break at spaces and nothing is lost.
    QStringList drawn = test::drawnTexts(label);
    EXPECT_EQ(drawn.size(), 2) << drawn.join(u'|').toStdString();
    EXPECT_EQ(drawn.join(u' '), title);
    // 0.7 of one full-size line has room for a single line, which then ends in "…".
    label.resize(width, int(QFontMetricsF(Fonts::rounded(26, QFont::Black)).lineSpacing() * 0.7));
    drawn = test::drawnTexts(label);
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(drawn.first().endsWith(QChar(0x2026)));
}

TEST_F(WidgetsViewTest, SheetOfEveryWidget) {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    sheet.setPalette(pal);
    sheet.setFont(Fonts::style(TextStyle::body));
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(14);

    column->addWidget(caption(QStringLiteral("Badges"), &sheet));
    auto* badges = new QHBoxLayout;
    badges->setSpacing(10);
    for (const char* label : {"A", "B", "X", "Y", "LB", "◀"}) {
        const QString text = QString::fromUtf8(label);
        // Each badge takes the fill and label colour a hint gives that button, so this row matches
        // the hints below.
        badges->addWidget(new ButtonBadge(text, hintBadgeFill(text), hintBadgeLabelColor(text), &sheet));
    }
    badges->addStretch();
    column->addLayout(badges);

    column->addWidget(caption(QStringLiteral("Hints"), &sheet));
    auto* hints = new QHBoxLayout;
    hints->setSpacing(26);
    // The empty and all-space buttons show hints made of text alone.
    for (const auto& [button, text] : {std::pair{"A", "Play"},
                                       {"LB RB", "Switch section"},
                                       {"◀ ▶ ", "Move"},
                                       {"", "No button"},
                                       {"   ", "Only spaces"}}) {
        hints->addWidget(new Hint(QString::fromUtf8(button), QString::fromUtf8(text), &sheet));
    }
    hints->addStretch();
    column->addLayout(hints);
    column->addWidget(new PaintedHints(&sheet));

    column->addWidget(caption(QStringLiteral("Cards, bubbles and tiles"), &sheet));
    auto* cards = new QGridLayout;
    cards->setHorizontalSpacing(18);
    cards->setVerticalSpacing(18);
    // Each accent makes a card in row 0 and an info tile under it in row 1, in the same column.
    const struct {
        QColor accent;
        const char* icon;
        const char* label;
        const char* value;
    } accents[] = {{Palette::blue(), "clock.fill", "Played", "12 h 05 min"},
                   {Palette::purple(), "gamecontroller.fill", "Sessions", "48"},
                   {Palette::amber(), "internaldrive.fill", "Size on disk", "36.42 GB, folder and update"}};
    int columnIndex = 0;
    for (const auto& a : accents) {
        auto* card = new CardBackground(a.accent, &sheet);
        card->setFixedHeight(96);
        auto* inside = new QHBoxLayout(card);
        inside->setContentsMargins(20, 20, 20, 20);
        inside->setSpacing(16);
        inside->addWidget(new IconBubble(QString::fromUtf8(a.icon), a.accent, card));
        auto* text = new QLabel(QStringLiteral("A card in this accent"), card);
        inside->addWidget(text, 1);
        cards->addWidget(card, 0, columnIndex);
        auto* tile = new InfoTile(
            {QString::fromUtf8(a.icon), QString::fromUtf8(a.label), QString::fromUtf8(a.value), a.accent}, &sheet);
        cards->addWidget(tile, 1, columnIndex);
        ++columnIndex;
    }
    column->addLayout(cards);

    column->addWidget(caption(QStringLiteral("Focus rings: row and capsule, focused and not"), &sheet));
    auto* rings = new QHBoxLayout;
    rings->setSpacing(30);
    // Four elements: a row and a capsule, each focused and not.
    for (bool capsule : {false, true}) {
        for (bool focused : {true, false}) {
            QWidget* element = nullptr;
            if (capsule) {
                element = new Pill(
                    focused ? QStringLiteral("Focused") : QStringLiteral("Not focused"), false, 40, [] {}, &sheet);
            } else {
                auto* label =
                    new QLabel(focused ? QStringLiteral("Focused row") : QStringLiteral("Row, not focused"), &sheet);
                label->setContentsMargins(16, 8, 16, 8);
                label->setFixedSize(220, 48);
                element = label;
            }
            rings->addWidget(element);
            // The ring is not kept here; as checked above, it follows its element and is removed
            // with it.
            new FocusRing(element, capsule, focused);
        }
    }
    rings->addStretch();
    column->addLayout(rings);
    column->addStretch();

    sheet.resize(1000, 640);
    sheet.show();
    QApplication::processEvents();
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = render(sheet, ratio);
        // The image scales with the ratio, e.g. 2000 by 1280 pixels at 2x for the 1000 by 640
        // sheet.
        EXPECT_EQ(image.size(), sheet.size() * ratio);
        const QString name = ratio == 1.0 ? QStringLiteral("widgets-1x.png") : QStringLiteral("widgets-2x.png");
        EXPECT_TRUE(image.save(test::outputDir() + QLatin1Char('/') + name));
    }
    test::expectScreenFits(sheet, QStringLiteral("widgets sheet"));
}
