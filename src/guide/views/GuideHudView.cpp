#include "guide/views/GuideHudView.h"

#include "guide/GuideLayout.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "platform/AppWindows.h"
#include "platform/TextFormat.h"
#include "platform/WindowSystem.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/GuideShortcutChip.h"
#include "ui/views/KeptInFront.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

constexpr double kCapsuleHeight = 56;
constexpr double kCapsulePadding = 22;
constexpr double kItemSpacing = 12;
constexpr double kGuideHudViewLogoSide = 28;
constexpr double kGuideHudViewSpinnerSide = 16;
constexpr double kGlyphSize = 16;
constexpr double kGuideHudViewIconPoints = 16;
constexpr double kRowSpacing = 6;
constexpr double kDetailMaxWidth = 560;
constexpr double kDetailPaddingX = 16;
constexpr double kDetailPaddingY = 8;
constexpr double kDetailRadius = 16;
constexpr int kDetailMaxLines = 3;
constexpr double kCountdownPaddingX = 14;
constexpr double kCountdownPaddingY = 6;
constexpr double kTick = 0.5;

QFont textFont() { return Fonts::system(17, QFont::Bold); }
QFont counterFont() { return Fonts::rounded(15, QFont::DemiBold); }
QFont detailFont() { return Fonts::system(13, QFont::Medium); }
QFont countdownFont() { return Fonts::system(13, QFont::DemiBold); }
double iconBox() { return std::ceil(kGuideHudViewIconPoints * 1.2); }
// The keys that open and close the guide, shown beside the chord after a key.
QString chordKeys() { return QStringLiteral("Ctrl+Esc"); }
QSizeF separatorSize() {
    const QFontMetricsF metrics(HintMetrics::separatorFont());
    return {std::ceil(metrics.horizontalAdvance(QStringLiteral("/"))), metrics.height()};
}
QColor boxFill() {
    return QColor::fromRgbF(Palette::nearBlack().redF(), Palette::nearBlack().greenF(), Palette::nearBlack().blueF(),
                            0.92f);
}

// The detail wrapped in `width`, at most three lines, the last cut with an ellipsis when more follow.
QStringList detailLines(const QString& text, double width) {
    QStringList lines;
    QTextLayout layout(text, detailFont());
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == kDetailMaxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(detailFont()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The detail box: a rounded rectangle of radius 16 (less on a box too low for it).
QPainterPath detailShape(const QRectF& box) {
    const double radius = std::min(kDetailRadius, box.height() / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

struct GuideHudView::Layout {
    QRectF capsule;
    QRectF logo, spinner, glyph, separator, keys, icon, text, counter;
    QRectF detail;
    QStringList detailLines;
    QRectF countdown;
    QString counterText, countdownText;
};

GuideHudView::GuideHudView(QWidget* parent)
    : QWidget(parent) {
    // What the capsule says (a state saved, a screenshot taken) reaches a reader as a notification.
    setAccessibleNotice(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    spinner_.setStartValue(0.0);
    spinner_.setEndValue(1.0);
    spinner_.setDuration(1000);
    spinner_.setLoopCount(-1);
    connect(&spinner_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

GuideHudView::~GuideHudView() { stopTicking(); }

void GuideHudView::setContent(const GuideHUD& hud) {
    hud_ = hud;
    QString name = hud.text;
    if (hud.combo && keys_) name += QStringLiteral(" (") + chordKeys() + QLatin1Char(')');
    setAccessibleName(hud.detail ? name + QStringLiteral(". ") + *hud.detail : name);
    if (isVisible()) startTicking();
    update();
}

void GuideHudView::setShowsKeys(bool keys) {
    if (keys_ == keys) return;
    keys_ = keys;
    setContent(hud_);
}

double GuideHudView::textWidth(const QString& text) { return QFontMetricsF(textFont()).horizontalAdvance(text); }

std::optional<QString> GuideHudView::counterText() const {
    if (!hud_.since) return std::nullopt;
    return QStringLiteral("%1 s").arg(hudCounterSeconds(*hud_.since, quelm::now()));
}

std::optional<QString> GuideHudView::countdownText() const {
    if (!hud_.since || !hud_.forceAfter) return std::nullopt;
    const auto left = hudCountdownSeconds(*hud_.since, *hud_.forceAfter, quelm::now());
    if (!left) return std::nullopt;
    return format(localized(QStringLiteral("Closes by itself in %ld s, no need to press ⌘Q")), qint64(*left));
}

GuideHudView::Layout GuideHudView::layout() const {
    Layout l;
    l.counterText = counterText().value_or(QString());
    l.countdownText = countdownText().value_or(QString());
    const QFontMetricsF text(textFont());
    // The capsule's items and its natural width; the text gives way when the view is narrower.
    double fixed = 2 * kCapsulePadding + kGuideHudViewLogoSide;
    if (hud_.busy) fixed += kItemSpacing + kGuideHudViewSpinnerSide;
    if (hud_.combo) fixed += kItemSpacing + ShareGlyph::extent(kGlyphSize).width();
    if (hud_.combo && keys_)
        fixed += 2 * HintMetrics::kBadgeSpacing + separatorSize().width() + buttonBadgeSize(chordKeys()).width();
    if (hud_.icon) fixed += kItemSpacing + iconBox();
    fixed += kItemSpacing; // before the text
    const double counterWidth =
        l.counterText.isEmpty() ? 0 : QFontMetricsF(counterFont()).horizontalAdvance(l.counterText);
    if (!l.counterText.isEmpty()) fixed += kItemSpacing + std::ceil(counterWidth);
    // A point to spare: the drawn text may come out a hair wider than its measure.
    const double textWidth =
        std::max(0.0, std::min(std::ceil(text.horizontalAdvance(hud_.text)) + 2, double(width()) - fixed));
    const double capsuleWidth = std::min<double>(fixed + textWidth, width());

    double columnWidth = capsuleWidth;
    double detailWidth = 0, detailHeight = 0;
    if (hud_.detail) {
        const double wrap = std::min(kDetailMaxWidth, double(width())) - 2 * kDetailPaddingX;
        l.detailLines = detailLines(*hud_.detail, wrap);
        const QFontMetricsF dm(detailFont());
        double widest = 0;
        for (const QString& line : std::as_const(l.detailLines)) widest = std::max(widest, dm.horizontalAdvance(line));
        detailWidth = std::ceil(std::min(widest, wrap)) + 2 * kDetailPaddingX;
        detailHeight = l.detailLines.size() * dm.height() + 2 * kDetailPaddingY;
        columnWidth = std::max(columnWidth, detailWidth);
    }
    double countdownWidth = 0, countdownHeight = 0;
    if (!l.countdownText.isEmpty()) {
        const QFontMetricsF cm(countdownFont());
        countdownWidth = std::ceil(cm.horizontalAdvance(l.countdownText)) + 2 * kCountdownPaddingX;
        countdownHeight = std::ceil(cm.height()) + 2 * kCountdownPaddingY;
        columnWidth = std::max(columnWidth, countdownWidth);
    }
    double columnHeight = kCapsuleHeight;
    if (hud_.detail) columnHeight += kRowSpacing + detailHeight;
    // The countdown keeps its room while it shows, so the capsule does not move when it goes.
    if (hud_.since && hud_.forceAfter) columnHeight += kRowSpacing + countdownHeight;

    columnWidth = std::min<double>(columnWidth, width());
    const double right = hud_.busy ? width() : (width() + columnWidth) / 2;
    const double top = hud_.busy ? 0 : std::max(0.0, (height() - columnHeight) / 2);
    l.capsule = QRectF(right - capsuleWidth, top, capsuleWidth, kCapsuleHeight);
    double y = top + kCapsuleHeight + kRowSpacing;
    if (hud_.detail) {
        l.detail =
            QRectF(right - std::min(detailWidth, columnWidth), y, std::min(detailWidth, columnWidth), detailHeight);
        y += detailHeight + kRowSpacing;
    }
    if (!l.countdownText.isEmpty())
        l.countdown = QRectF(right - std::min(countdownWidth, columnWidth), y, std::min(countdownWidth, columnWidth),
                             countdownHeight);

    double x = l.capsule.left() + kCapsulePadding;
    const double mid = l.capsule.center().y();
    auto place = [&](double w, double h) {
        const QRectF r(x, mid - h / 2, w, h);
        x += w + kItemSpacing;
        return r;
    };
    l.logo = place(kGuideHudViewLogoSide, kGuideHudViewLogoSide);
    if (hud_.busy) l.spinner = place(kGuideHudViewSpinnerSide, kGuideHudViewSpinnerSide);
    if (hud_.combo) {
        const QSizeF e = ShareGlyph::extent(kGlyphSize);
        l.glyph = place(e.width(), e.height());
        if (keys_) {
            // As a hint's badges: 4 apart, a "/" between them.
            x -= kItemSpacing - HintMetrics::kBadgeSpacing;
            const QSizeF slash = separatorSize();
            l.separator = place(slash.width(), slash.height());
            x -= kItemSpacing - HintMetrics::kBadgeSpacing;
            const QSizeF badge = buttonBadgeSize(chordKeys());
            l.keys = place(badge.width(), badge.height());
        }
    }
    if (hud_.icon) l.icon = place(iconBox(), iconBox());
    l.text = place(textWidth, text.height());
    if (!l.counterText.isEmpty()) l.counter = place(std::ceil(counterWidth), QFontMetricsF(counterFont()).height());
    return l;
}

QRegion GuideHudView::shape() const {
    const Layout l = layout();
    QPainterPath path;
    path.addRoundedRect(l.capsule, kCapsuleHeight / 2, kCapsuleHeight / 2);
    if (!l.detail.isEmpty()) path.addPath(detailShape(l.detail));
    if (!l.countdown.isEmpty()) path.addRoundedRect(l.countdown, l.countdown.height() / 2, l.countdown.height() / 2);
    return QRegion(path.toFillPolygon().toPolygon());
}

void GuideHudView::paintBack(const QRegion& area, const QImage& picture, const QPoint& origin) {
    back_ = area;
    backPicture_ = picture;
    backOrigin_ = origin;
    repaint(area);
    back_ = QRegion();
    backPicture_ = QImage();
}

void GuideHudView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!back_.isEmpty()) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRegion(back_);
        p.drawImage(backOrigin_, backPicture_);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Layout l = layout();

    fillCapsule(p, l.capsule, boxFill());
    strokeCapsuleInside(p, l.capsule, QColor::fromRgbF(1, 1, 1, 0.18f), 1.0);
    drawNamedImageFilling(p, QStringLiteral("Logo"), l.logo);
    if (!l.spinner.isEmpty())
        ProgressSpinner::paint(p, l.spinner, spinner_.currentValue().toDouble() * 360, Palette::nearWhite());
    if (!l.glyph.isEmpty()) ShareGlyph::paint(p, l.glyph.topLeft(), kGlyphSize, Palette::nearWhite());
    if (!l.keys.isEmpty()) {
        p.setFont(HintMetrics::separatorFont());
        p.setPen(Palette::grey());
        p.drawText(l.separator, Qt::AlignCenter, QStringLiteral("/"));
        paintButtonBadge(p, l.keys, chordKeys(), hintBadgeFill(chordKeys()), hintBadgeLabelColor(chordKeys()));
    }
    if (!l.icon.isEmpty()) drawSymbol(p, *hud_.icon, l.icon, kGuideHudViewIconPoints, Palette::nearWhite());
    p.setFont(textFont());
    p.setPen(Palette::nearWhite());
    p.drawText(l.text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(textFont()).elidedText(hud_.text, Qt::ElideRight, l.text.width() + 0.5));
    if (!l.counter.isEmpty()) {
        p.setFont(counterFont());
        p.setPen(Palette::grey());
        p.drawText(l.counter, Qt::AlignLeft | Qt::AlignVCenter, l.counterText);
    }
    if (!l.detail.isEmpty()) {
        p.fillPath(detailShape(l.detail), boxFill());
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(detailShape(l.detail.adjusted(0.5, 0.5, -0.5, -0.5)));
        p.setFont(detailFont());
        p.setPen(Palette::nearWhite());
        const double line = QFontMetricsF(detailFont()).height();
        double y = l.detail.top() + kDetailPaddingY;
        for (const QString& text : l.detailLines) {
            p.drawText(QRectF(l.detail.left() + kDetailPaddingX, y, l.detail.width() - 2 * kDetailPaddingX, line),
                       Qt::AlignRight | Qt::AlignVCenter, text);
            y += line;
        }
    }
    if (!l.countdown.isEmpty()) {
        fillCapsule(p, l.countdown, boxFill());
        strokeCapsuleInside(p, l.countdown, QColor::fromRgbF(1, 1, 1, 0.14f), 1.0);
        p.setFont(countdownFont());
        p.setPen(Palette::nearWhite());
        p.drawText(l.countdown, Qt::AlignCenter, l.countdownText);
    }
}

void GuideHudView::showEvent(QShowEvent*) { startTicking(); }
void GuideHudView::hideEvent(QHideEvent*) { stopTicking(); }

void GuideHudView::startTicking() {
    if (hud_.busy && Motion::enabled()) {
        if (spinner_.state() != QAbstractAnimation::Running) spinner_.start();
    } else {
        spinner_.stop();
    }
    if (!hud_.since) {
        stopTicking();
        return;
    }
    if (tick_) return;
    QPointer<GuideHudView> self(this);
    tick_ = Scheduler::shared().every(kTick, [self] {
        if (!self) return;
        self->update();
        Q_EMIT self->ticked();
    });
}

void GuideHudView::stopTicking() {
    if (tick_) Scheduler::shared().cancel(tick_);
    tick_ = 0;
    if (!hud_.busy) spinner_.stop();
}

// ---- the panel ----

GuideHudWindow::GuideHudWindow(GuideOverlay& guide)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      guide_(guide) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quelm"));
    create();
    windowHandle()->setProperty(AppWindows::floatingPanelProperty(), true);
    setGeometry(0, 0, 380, 70);
    view_ = new GuideHudView(this);
    connect(view_, &GuideHudView::ticked, this, &GuideHudWindow::applyMask);
    connect(&guide_.capsule(), &GuideCapsule::hudChanged, this, &GuideHudWindow::refresh);
    // The chord hint shows the keys after a key, and the pad's buttons alone again after a pad press.
    if (ControllerInput* controller = guide_.controller())
        connect(controller, &ControllerInput::keyboardLastChanged, this, &GuideHudWindow::refresh);
    KeptInFront::install(this, false);
    refresh();
}

void GuideHudWindow::refresh() {
    const bool cut = !WindowSystem::shared().compositorRunning();
    if (!guide_.capsule().hudVisible()) {
        if (cut) coverOnly(QRegion());
        hide();
        announced_.clear();
        return;
    }
    const GuideHUD& hud = guide_.capsule().hud();
    QRectF screen = hud.screen;
    if (screen.isEmpty()) screen = WindowSystem::shared().mainDisplayBounds().value_or(QRectF(0, 0, 1280, 800));
    const QRect frame = hudPanelFrame(hud, GuideHudView::textWidth(hud.text), screen).toAlignedRect();
    // The view takes its new content first, so its shapes are known before the panel moves.
    view_->setShowsKeys(guide_.controller() && guide_.controller()->keyboardLast());
    view_->setContent(hud);
    if (cut) {
        // Its shapes at the new size, then the old size back while the panel still stands where it was.
        const QSize before = view_->size();
        view_->resize(frame.size());
        const QRegion next = view_->shape().translated(frame.topLeft());
        view_->resize(before);
        coverOnly(next);
    }
    setGeometry(frame);
    frame_ = frame;
    view_->setGeometry(QRect(QPoint(0, 0), frame.size())); // the window system may move the panel later
    setAccessibleName(view_->accessibleName());
    show();
    raise();
    applyMask();
    if (view_->accessibleName() != announced_) {
        announced_ = view_->accessibleName();
        announceNotice(view_);
    }
}

void GuideHudWindow::applyMask() {
    // Without a compositor a translucent window shows black around its shapes: only they are kept.
    if (WindowSystem::shared().compositorRunning()) {
        clearMask();
        return;
    }
    const QRegion shape = view_->shape();
    if (isVisible()) coverOnly(shape.translated(frame_.topLeft()));
    setMask(shape);
}

void GuideHudWindow::coverOnly(const QRegion& next) {
    // Where the shapes go away, the screen gets back what it showed before them, painted while the panel
    // still covers it; where they come, what the screen shows is kept first (with a thin edge around
    // them). What was kept is given back only while it still is what lies under the panel: kept over the
    // launch screen, it would paint a strip of that screen over the game that has come in front since.
    const QRegion given = isVisible() ? covered_ - next : QRegion();
    if (!given.isEmpty() && !stale_ && !under_.isNull()) {
        if (underIsCurrent()) {
            // In the panel where it is now (its geometry may not have caught up with the window system yet).
            const QRegion inView = given.translated(-frame_.topLeft());
            view_->paintBack(inView, under_, underOrigin_ - frame_.topLeft());
            // Those pixels reach the screen before the panel shrinks or goes, not after.
            QGuiApplication::sync();
        } else {
            stale_ = true; // the windows under the panel draw what they show there themselves
        }
    }
    if (!isVisible()) covered_ = QRegion();
    if (next.isEmpty()) {
        under_ = QImage();
        kept_ = QRegion();
        stale_ = false;
        covered_ = QRegion();
        return;
    }
    const QRegion near = edged(next);
    keepUnder(near - kept_ - covered_);
    kept_ += near - covered_;
    covered_ = next;
}

namespace {

// What the screen shows in `box` (global), as opaque pixels; a null image where no screen is.
QImage screenPixels(const QRect& box, QRect* shown) {
    QScreen* on = QGuiApplication::screenAt(box.center());
    if (!on) on = QGuiApplication::primaryScreen();
    if (!on) return {};
    const QRect inScreen = box & on->geometry();
    if (inScreen.isEmpty()) return {};
    QImage seen = on->grabWindow(0, inScreen.x() - on->geometry().x(), inScreen.y() - on->geometry().y(),
                                 inScreen.width(), inScreen.height())
                      .toImage();
    if (seen.isNull()) return {};
    // The screen is opaque: a 24-bit screen read into 32 bits leaves its fourth byte 0, not an alpha.
    if (seen.depth() == 32) seen.reinterpretAsFormat(QImage::Format_RGB32);
    if (shown) *shown = inScreen;
    return seen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr int kRing = 3; // the edge around the shapes that tells whether the screen under them moved on

} // namespace

QRegion GuideHudWindow::edged(const QRegion& shapes) {
    QRegion grown;
    for (const QRect& r : shapes) grown += r.adjusted(-kRing, -kRing, kRing, kRing);
    return grown;
}

bool GuideHudWindow::underIsCurrent() const {
    // The edge around the shapes is not covered: when it shows what it showed as the shapes came, so
    // does the screen under them (a still game); when it does not, another window came under the panel
    // since (the game over the launch screen), or the game moved on and draws there itself.
    const QRegion ring = (edged(covered_) - covered_) & kept_;
    if (ring.isEmpty() || under_.isNull()) return false;
    QRect shown;
    const QImage now = screenPixels(ring.boundingRect(), &shown);
    if (now.isNull()) return false;
    int count = 0, differ = 0;
    for (const QRect& r : ring& QRegion(shown))
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QPoint inNow(x - shown.left(), y - shown.top());
                const QPoint inKept(x - underOrigin_.x(), y - underOrigin_.y());
                if (!now.rect().contains(inNow) || !under_.rect().contains(inKept)) continue;
                const QRgb a = now.pixel(inNow), b = under_.pixel(inKept);
                ++count;
                if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                    std::abs(qBlue(a) - qBlue(b)) > 24)
                    ++differ;
            }
    return count > 0 && differ * 10 <= count;
}

void GuideHudWindow::keepUnder(const QRegion& area) {
    if (area.isEmpty()) return;
    QRect inScreen;
    const QImage seen = screenPixels(area.boundingRect(), &inScreen);
    if (seen.isNull()) return;
    // One picture for all that is kept: it grows to take the new area in.
    const QRect before = under_.isNull() ? QRect() : QRect(underOrigin_, under_.deviceIndependentSize().toSize());
    const QRect all = before | inScreen;
    if (all != before) {
        const qreal ratio = seen.devicePixelRatio();
        QImage grown(all.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        grown.setDevicePixelRatio(ratio);
        grown.fill(Qt::transparent);
        if (!under_.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(before.topLeft() - all.topLeft(), under_);
        }
        under_ = grown;
        underOrigin_ = all.topLeft();
    }
    QPainter p(&under_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipRegion(area.translated(-underOrigin_));
    p.drawImage(inScreen.topLeft() - underOrigin_, seen);
}

} // namespace quelm
