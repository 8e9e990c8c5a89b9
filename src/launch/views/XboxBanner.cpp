#include "launch/views/XboxBanner.h"

#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/views/OverlayCard.h"
#include "platform/Browser.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/WhyXbox.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Panels.h"
#include "ui/views/Shadows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"
#include "ui/views/WhyXboxSheet.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

namespace {

constexpr double kRadius = 28;

// The controller's picture filling 440 x 270 points, fading out towards the text, with a blue glow;
// its leading corners follow the card's.
class BannerPicture : public QWidget {
public:
    explicit BannerPicture(QWidget* parent)
        : QWidget(parent) {
        setFixedWidth(440);
        setMinimumHeight(XboxBanner::kHeight);
        setAccessibleRole(this, QAccessible::Graphic);
        setAccessibleName(localized(QStringLiteral("Xbox Controller")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QLinearGradient mask(QPointF(0, 0), QPointF(width(), 0));
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(0.55, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The leading corners follow the card's.
        p.setClipPath(continuousRoundedRect(QRectF(0, 0, width() + 2 * kRadius, height()), kRadius));
        paintMasked(
            p, rect(),
            [](QPainter& q, const QRectF& local) {
                QColor glow = Palette::splashBlue();
                glow.setAlphaF(0.7f);
                paintBlurredShape(q, local, glow, 30, QStringLiteral("bannerPictureGlow"),
                                  [](QPainter& r, const QRectF& at) {
                                      drawNamedImageFilling(r, QStringLiteral("XboxController"), at);
                                  });
                drawNamedImageFilling(q, QStringLiteral("XboxController"), local);
            },
            mask);
    }
};

// "+ [tv] Big Picture mode: press (≡) (Menu) and Quelm is played like a console, from the couch." on a
// faint blue capsule, 40 points high. Where the card is too narrow for all of it on one line, the last
// text (shrunk by at most a tenth first) goes on under the first line, whole, and the capsule becomes a
// rounded box as tall as its lines.
class BigPicturePill : public QWidget {
public:
    explicit BigPicturePill(QWidget* parent)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(lead() + QLatin1Char(' ') + tail());
    }

    static QString lead() { return localized(QStringLiteral("Big Picture mode: press")); }
    static QString tail() {
        return localized(QStringLiteral("(Menu) and Quelm is played like a console, from the couch."));
    }

    QSize sizeHint() const override {
        return {int(std::ceil(fixedWidth() + QFontMetricsF(tailFont()).horizontalAdvance(tail()))), kRowHeight};
    }
    QSize minimumSizeHint() const override { return {int(fixedWidth()) + 40, kRowHeight}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (fitsOnOneLine(width)) return kRowHeight;
        return int(std::ceil(kUnderTop + wrappedTail(width).height() + kUnderBottom));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF r = rect();
        QColor fill = Palette::splashBlue();
        fill.setAlphaF(0.16f);
        QColor edge = Palette::splashBlue();
        edge.setAlphaF(0.45f);
        const bool oneLine = fitsOnOneLine(width());
        if (oneLine) {
            fillCapsule(p, r, fill);
            strokeCapsuleInside(p, r, edge);
        } else {
            p.fillPath(continuousRoundedRect(r, kRowHeight / 2.0), fill);
            p.setPen(QPen(edge, 1));
            p.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRowHeight / 2.0 - 0.5));
        }
        double x = 14;
        drawSymbol(p, QStringLiteral("plus"), QRectF(x, 0, 14, kRowHeight), 13, Palette::splashBlue());
        x += 14 + 10;
        drawSymbol(p, QStringLiteral("tv.fill"), QRectF(x, 0, 16, kRowHeight), 15, Palette::splashBlue());
        x += 16 + 10;
        const QFont leadFont = Fonts::system(15, QFont::Bold);
        p.setFont(leadFont);
        p.setPen(Palette::nearWhite());
        const double leadWidth = QFontMetricsF(leadFont).horizontalAdvance(lead());
        p.drawText(QRectF(x, 0, leadWidth + 2, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, lead());
        x += leadWidth + 10;
        MenuGlyph::paint(p, QRectF(x, 9, 22, 22));
        x += 22 + 10;
        if (!oneLine) {
            const QRectF under = wrappedTail(width());
            p.setFont(tailFont());
            p.drawText(under.translated(0, kUnderTop), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tail());
            return;
        }
        const double room = width() - 14 - x;
        QFont font = tailFont();
        const double natural = QFontMetricsF(font).horizontalAdvance(tail());
        if (natural > room) font.setPixelSize(qRound(15 * std::max(kLeastScale, room / natural)));
        p.setFont(font);
        p.drawText(QRectF(x, 0, room, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(tail(), Qt::ElideRight, room));
    }

private:
    static constexpr int kRowHeight = 40;
    static constexpr double kLeastScale = 0.9;
    // The lines under the first start below it, at the television symbol, and end 12 above the bottom.
    static constexpr double kUnderLeft = 14 + 14 + 10;
    static constexpr double kUnderTop = 34;
    static constexpr double kUnderBottom = 12;

    static QFont tailFont() { return Fonts::system(15, QFont::DemiBold); }
    static double fixedWidth() {
        return 14 + 14 + 10 + 16 + 10 + QFontMetricsF(Fonts::system(15, QFont::Bold)).horizontalAdvance(lead()) + 10 +
               22 + 10 + 14;
    }
    static bool fitsOnOneLine(int width) {
        return QFontMetricsF(tailFont()).horizontalAdvance(tail()) * kLeastScale <= width - fixedWidth();
    }
    // The last text's lines under the first line, from the pill's left: where they are drawn, less kUnderTop.
    static QRectF wrappedTail(int width) {
        const double room = std::max(40.0, width - kUnderLeft - 14);
        const QRectF bounds =
            QFontMetricsF(tailFont()).boundingRect(QRectF(0, 0, room, 1e6), Qt::AlignLeft | Qt::TextWordWrap, tail());
        return {kUnderLeft, 0, room, std::ceil(bounds.height())};
    }
};

} // namespace

// Drawn over the card's content: its border and the emptying bar along its bottom edge.
class XboxBanner::Frame : public QWidget {
public:
    explicit Frame(XboxBanner* banner)
        : QWidget(banner),
          banner_(banner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.setClipPath(continuousRoundedRect(r, kRadius));
        const double left = banner_->left();
        if (left > 0) fillCapsule(p, QRectF(0, r.height() - 4, r.width() * left, 4), Palette::splashBlue());
        p.setClipping(false);
        QColor edge = Palette::splashBlue();
        edge.setAlphaF(0.6f);
        strokeContinuousRoundedRectInside(p, r, kRadius, QPen(edge, 1.5));
    }

private:
    XboxBanner* banner_;
};

XboxBanner::XboxBanner(ControllerInput* controller, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("XboxBanner"));
    setAccessibleName(localized(QStringLiteral("an Xbox Series controller")));
    setAttribute(Qt::WA_StyledBackground, false);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new BannerPicture(this));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 22, 30, 22);
    column->setSpacing(10);
    QFont caps = Fonts::system(13, QFont::Black);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    column->addWidget(
        makeTextLabel(localized(QStringLiteral("PLAYS BEST WITH")), caps, Palette::splashBlue(), false, this));
    auto* title = new FittingLabel(localized(QStringLiteral("an Xbox Series controller")),
                                   Fonts::rounded(40, QFont::Black), 2, 0.6, this);
    column->addWidget(title);
    status_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    column->addWidget(status_);
    column->addWidget(new BigPicturePill(this));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(12);
    QPushButton* gotIt = makeLabelledButton(QStringLiteral("Got it"), QStringLiteral("xmark"), true, this);
    gotIt->setObjectName(QStringLiteral("gotIt"));
    connect(gotIt, &QPushButton::clicked, this, &XboxBanner::dismiss);
    buttons->addWidget(gotIt);
    QPushButton* see =
        makeLabelledButton(QStringLiteral("See the controller"), QStringLiteral("arrow.up.right"), false, this);
    see->setObjectName(QStringLiteral("seeController"));
    connect(see, &QPushButton::clicked, this, [] { Browser::shared().openURL(controllerPageURL()); });
    buttons->addWidget(see);
    buttons->addStretch(1);
    auto* hint = new Hint(QStringLiteral("A"), localized(QStringLiteral("Close")), this);
    hint->setFont(Fonts::style(TextStyle::caption));
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, Palette::grey());
    hint->setPalette(grey);
    buttons->addWidget(hint);
    column->addLayout(buttons);
    column->addStretch(1);
    row->addLayout(column, 1);

    frame_ = new Frame(this);
    frame_->raise();

    // The two shadows, blue and black, under the card; they fade with it.
    new Underlay(this, blurReach(40) + 16, [this](QPainter& p, const QRectF& card) {
        const double opacity = std::clamp(slideShown_, 0.0, 1.0);
        if (opacity <= 0) return;
        p.setOpacity(opacity);
        QColor blue = Palette::splashBlue();
        blue.setAlphaF(0.45f);
        paintBlurredRoundedRect(p, card.translated(0, 10), kRadius, blue, 40, QStringLiteral("banner"));
        paintBlurredRoundedRect(p, card.translated(0, 16), kRadius, QColor::fromRgbF(0, 0, 0, 0.6f), 30,
                                QStringLiteral("banner"));
    });

    if (controller_) connect(controller_, &ControllerInput::controllerNameChanged, this, &XboxBanner::refreshStatus);
    refreshStatus();
    applySlide();
}

XboxBanner::~XboxBanner() {
    releaseControllerFromOverlay(controller_, token_);
    // Shown once per run: its glow and shadows are not kept for the rest of it.
    forgetKeptShapes(QStringLiteral("banner"));
}

QString XboxBanner::statusText() const {
    const QString name = controller_ ? controller_->controllerName() : QString();
    if (!name.isEmpty()) return format(localized(QStringLiteral("Connected: %@")), name);
    return localized(QStringLiteral("Connect it over Bluetooth or USB: Quelm sets it up in PCSX2 and DuckStation, and "
                                    "shows how for the other emulators."));
}

void XboxBanner::refreshStatus() { status_->setText(statusText()); }

double XboxBanner::left() const {
    if (!startedAt_) return 1.0;
    return std::clamp(1.0 - now().secondsSince(*startedAt_) / kShown, 0.0, 1.0);
}

void XboxBanner::place(const QRect& area) {
    const int w = std::min(kMaxWidth, area.width() - 2 * kSideMargin);
    // Taller where its texts need more lines at this width.
    const int h = std::max(kHeight, layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : kHeight);
    rest_ = QRect(area.left() + (area.width() - w) / 2, area.top() + kTop, w, h);
    applySlide();
}

void XboxBanner::applySlide() {
    if (rest_.isValid()) setGeometry(rest_.translated(0, -int(std::lround(kSlide * (1 - slideShown_)))));
    const double opacity = std::clamp(slideShown_, 0.0, 1.0);
    if (opacity >= 1) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
}

// The card: black under a blue glow that spreads from the middle of its leading edge.
void XboxBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath card = continuousRoundedRect(r, kRadius);
    p.fillPath(card, Qt::black);
    QColor glow = Palette::splashBlue();
    glow.setAlphaF(0.35f);
    QRadialGradient gradient(QPointF(r.left(), r.center().y()), 600);
    gradient.setColorAt(0, glow);
    glow.setAlphaF(0);
    gradient.setColorAt(1, glow);
    p.fillPath(card, gradient);
}

void XboxBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frame_->setGeometry(rect());
}

void XboxBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void XboxBanner::start() {
    if (started_) return;
    started_ = true;
    shown_ = true;
    startedAt_ = now();
    Motion::animate(this, Motion::springDuration(kSpringResponse, kSpringDamping),
                    Motion::spring(kSpringResponse, kSpringDamping), [this](double v) {
                        slideShown_ = v;
                        applySlide();
                    });
    if (Motion::enabled()) {
        // The bar's repaint while it empties; its width is read from the clock.
        auto* bar = new QVariantAnimation(this);
        bar->setStartValue(0.0);
        bar->setEndValue(1.0);
        bar->setDuration(int(kShown * 1000));
        connect(bar, &QVariantAnimation::valueChanged, frame_, [this] { frame_->update(); });
        bar->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<XboxBanner> self(this);
    token_ = captureControllerForOverlay(nullptr, controller_, [self](PadEvent event) {
        if (self && (event == PadEvent::confirm || event == PadEvent::back)) self->dismiss();
    });
    Scheduler::shared().after(kShown, [self] {
        if (self) self->dismiss();
    });
}

void XboxBanner::dismiss() {
    if (!shown_) return;
    releaseControllerFromOverlay(controller_, token_);
    shown_ = false;
    const double from = slideShown_;
    Motion::animate(this, kLeave, Motion::easeIn(), [this, from](double v) {
        slideShown_ = from * (1 - v);
        applySlide();
    });
    QPointer<XboxBanner> self(this);
    Scheduler::shared().after(kLeave, [self] {
        if (self && self->close_) self->close_();
    });
}

} // namespace quelm
