/*
 * Runs the welcome tour's window: a header with the logo and a skip button, a stage that shows one
 * TourPage at a time built from kPages, and a footer with page dots and Back and forward pill
 * buttons. WelcomeTour in tour_ holds the step; its stepChanged makes the view build the new page,
 * fill its live area (steps 2 to 4) and slide the old and new pages across the stage. Its
 * refreshed signal, and the controller's name changes, rebuild the live area only when what it
 * shows has changed. The view paints the pictures' blurred shadows itself, behind the pages, faded
 * with the slide. An application-wide event filter sends arrows and Return from the tour's child
 * widgets to the tour's own key handling.
 */
#include "feedback/views/OnboardingView.h"

#include "feedback/views/GuideParts.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/Permissions.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/FocusRing.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Shadows.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

namespace {

// The horizontal margin of the header, the footer and the pages; placePages takes it off each side
// of the stage.
constexpr int kSide = 40;
// The header's top margin and the footer's bottom margin.
constexpr int kTopBottom = 34;
// The vertical inset of each page's frame inside the stage, at the top and at the bottom.
constexpr int kPageGap = 20;
// The side, in points, of the picture on steps 1 to 5: the controller image or the gradient tile.
constexpr double kPicture = 330;

// from and to are sRGB components for the tile's gradient; they are left empty, and never read, on
// pages whose symbol is null.
struct PageText {
    const char* title;
    const char* body;
    const char* symbol; // the tile's symbol; null for pages without a tile
    double from[3];
    double to[3];
};

// Indexed by step. Step 0 builds its own centred logo layout and step 4 shows the controller
// image, so neither needs a tile symbol. Every string here is a key that goes through localized()
// before it is shown.
constexpr PageText kPages[WelcomeTour::kCount] = {
    {"Welcome to Quelm", "Every console of your Mac in one library, played like a console.", nullptr, {}, {}},
    {"Add your games",
     "Drop games on Quelm, or show it the folders where you keep them: it sorts them by console and finds their "
     "covers.",
     "plus.rectangle.on.folder.fill",
     {0.2, 0.55, 1.0},
     {0.35, 0.25, 0.9}},
    {"Install your emulators",
     "Each game runs in a free emulator. Essentials installs them for you; open each one once to finish its setup "
     "(BIOS, firmware, keys).",
     "shippingbox.fill",
     {1.0, 0.62, 0.2},
     {0.9, 0.3, 0.35}},
    {"Allow Quelm",
     "Three macOS permissions let Quelm do everything. Click Allow, switch Quelm on in the window that opens, then "
     "come back here: it ticks itself.",
     "lock.shield.fill",
     {0.2, 0.75, 0.5},
     {0.1, 0.45, 0.6}},
    {"Your controller",
     "Quelm is made for the Xbox Wireless Controller. Turn it on and connect it over Bluetooth or USB.",
     nullptr,
     {},
     {}},
    {"Play from the couch",
     "Three buttons to remember, and you know Quelm.",
     "tv.fill",
     {0.5, 0.3, 1.0},
     {0.2, 0.5, 1.0}},
};

QColor rgb(const double (&c)[3]) { return sRGBColor(c[0], c[1], c[2]); }

// A symbol as a fixed-size label.
QLabel* onboardingViewSymbolLabel(const QString& name, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(name, points, color, 2.0));
    // The label is points + 4 square and scales its pixmap into it, so 18 points gives 22 × 22.
    label->setFixedSize(int(points + 4), int(points + 4));
    label->setScaledContents(true);
    // The empty accessible name keeps the symbol silent; the text beside it carries the meaning.
    label->setAccessibleName(QString());
    return label;
}

// A page of the tour, and the soft shadows of its pictures, which reach past the page (the tour paints
// them behind it).
class TourPage : public QWidget {
public:
    // One shadow: the picture it follows, its colour, its blur radius, how far down it falls, the
    // key that names its shape, and a callback that draws the silhouette to blur.
    struct Shadow {
        QPointer<QWidget> widget;
        QColor color;
        double radius;
        double down;
        QString key;
        std::function<void(QPainter&, const QRectF&)> shape;
    };
    using QWidget::QWidget;
    QList<Shadow> shadows;

    // Maps each picture's top-left corner into `onto`'s coordinates, moves it down by `down` and
    // paints the blurred shape there. With an opacity of 0 or less nothing is drawn, as for an
    // incoming page at the start of its slide.
    void paintShadows(QPainter& p, QWidget* onto, double opacity) const {
        if (opacity <= 0) return;
        p.save();
        p.setOpacity(opacity);
        for (const Shadow& s : shadows) {
            // The QPointer is null once the picture has been deleted, and hidden pictures cast no
            // shadow.
            if (!s.widget || !s.widget->isVisible()) continue;
            const QRectF frame(s.widget->mapTo(onto, QPoint(0, 0)), s.widget->size());
            paintBlurredShape(p, frame.translated(0, s.down), s.color, s.radius, s.key, s.shape);
        }
        p.restore();
    }
};

// A named image scaled to fit its frame.
class NamedPicture : public QWidget {
public:
    NamedPicture(const QString& name, QSize size, QWidget* parent)
        : QWidget(parent),
          name_(name) {
        setFixedSize(size);
        setAccessibleRole(this, QAccessible::Graphic);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawNamedImage(p, name_, QRectF(rect()));
    }

private:
    QString name_;
};

// The page dots: a wide white capsule for the page shown, narrow faint ones for the others.
class PageDots : public QWidget {
public:
    explicit PageDots(QWidget* parent)
        : QWidget(parent) {
        // The width of all dots at rest, one wide and the rest narrow: with six pages, 26 + 5 × (8
        // + 7) = 101 points.
        setFixedSize(kWide + (WelcomeTour::kCount - 1) * (kNarrow + kGap), 8);
        // Read as the page it shows, in digits every language reads: "2 / 6".
        setAccessibleRole(this, QAccessible::StaticText);
        name();
    }
    // Only the step and the accessible name change at once. shown_ glides over 0.2 s from wherever
    // it stands, even mid-glide, to the new step, and paintEvent draws every frame from it.
    void setStep(int step) {
        if (step == step_) return;
        const double from = shown_;
        step_ = step;
        name();
        // The animation may outlive the dots; the guard makes a late frame do nothing.
        QPointer<PageDots> self(this);
        Motion::animate(this, 0.2, Motion::easeInOut(), [self, from, step](double t) {
            if (!self) return;
            self->shown_ = from + (step - from) * t;
            self->update();
        });
    }

protected:
    void name() { setAccessibleName(QStringLiteral("%1 / %2").arg(step_ + 1).arg(WelcomeTour::kCount)); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        for (int i = 0; i < WelcomeTour::kCount; ++i) {
            // The closeness of dot i to shown_, clamped at 0. At shown_ 1.5, dots 1 and 2 are each
            // 0.5 on: 17 points wide at 62.5 % white, while the others are 8 wide at 25 %.
            const double on = std::max(0.0, 1.0 - std::abs(shown_ - i)); // 1 on the page shown
            const double w = kNarrow + (kWide - kNarrow) * on;
            fillCapsule(p, QRectF(x, 0, w, 8), QColor::fromRgbF(1, 1, 1, float(0.25 + 0.75 * on)));
            x += w + kGap;
        }
    }

private:
    static constexpr double kWide = 26;
    static constexpr double kNarrow = 8;
    static constexpr double kGap = 7;
    int step_ = 0;
    double shown_ = 0;
};

// A pill-styled QPushButton with a localized label and an optional symbol, reachable with Tab.
QPushButton* pillButton(const QString& text, const QString& symbol, bool primary, QWidget* parent) {
    auto* button = new QPushButton(parent);
    PillButtonStyle::apply(button, primary);
    setLabel(button, LocalizedLabel{text, symbol});
    // TabFocus: a click does not take the keys away from whatever has them.
    button->setFocusPolicy(Qt::TabFocus);
    // The keys' place shows on the button (the pill's own look has no mark of it).
    showKeyboardFocus(button, true);
    return button;
}

} // namespace

OnboardingView::OnboardingView(std::function<void()> finish, AppState* appState, ControllerInput* controller,
                               QWidget* parent)
    : QWidget(parent),
      tour_(std::move(finish), appState, controller),
      appState_(appState),
      controller_(controller) {
    setObjectName(QStringLiteral("OnboardingView"));
    setAccessibleName(localized(QStringLiteral("Welcome to Quelm")));
    setAccessibleRole(this, QAccessible::Dialog);
    setFocusPolicy(Qt::StrongFocus);
    // Its buttons keep the tour's keys: the arrows turn the pages and Return presses the button that
    // has the keys (a button alone would move the keys with the arrows and let Return through).
    qApp->installEventFilter(this);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(kSide, kTopBottom, kSide, 0);
    header->setSpacing(10);
    auto* logo = new NamedPicture(QStringLiteral("Logo"), QSize(34, 34), this);
    header->addWidget(logo);
    header->addWidget(
        makeTextLabel(QStringLiteral("Quelm"), Fonts::rounded(22, QFont::Black), Palette::nearWhite(), false, this));
    header->addStretch(1);
    // Skipping ends the tour through WelcomeTour::finish, the same call Escape makes.
    skip_ = makePlainButton(localized(QStringLiteral("Skip the tour")), QString(), Palette::grey(), this);
    skip_->setObjectName(QStringLiteral("skipTour"));
    connect(skip_, &QPushButton::clicked, this, [this] { tour_.finish(); });
    header->addWidget(skip_);
    column->addLayout(header);

    // The stage has no layout: placePages sets its pages' geometry by hand, so two pages can sit
    // side by side while they slide.
    stage_ = new QWidget(this);
    stage_->setObjectName(QStringLiteral("tourStage"));
    column->addWidget(stage_, 1);

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(kSide, 0, kSide, kTopBottom);
    footer->setSpacing(14);
    dots_ = new PageDots(this);
    footer->addWidget(dots_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    back_ = pillButton(localized(QStringLiteral("Back")), QStringLiteral("chevron.left"), false, this);
    back_->setObjectName(QStringLiteral("tourBack"));
    // Back and forward only ask the tour to move; the page change itself arrives through
    // stepChanged and changePage.
    connect(back_, &QPushButton::clicked, this, [this] { tour_.move(-1); });
    footer->addWidget(back_, 0, Qt::AlignVCenter);
    forward_ = pillButton(QString(), QString(), true, this);
    forward_->setObjectName(QStringLiteral("tourForward"));
    connect(forward_, &QPushButton::clicked, this, [this] { tour_.move(+1); });
    footer->addWidget(forward_, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    connect(&tour_, &WelcomeTour::stepChanged, this, &OnboardingView::changePage);
    connect(&tour_, &WelcomeTour::refreshed, this, &OnboardingView::refreshLive);
    // The controller is optional; without one, step 4 simply shows no controller connected.
    if (controller) connect(controller, &ControllerInput::controllerNameChanged, this, &OnboardingView::refreshLive);

    // The first page is built here, but its live area is looked up only in showEvent or
    // changePage.
    page_ = makePage(0);
    page_->show();
    updateFooter();
}

// disappear is sent here too, for a tour destroyed without being hidden first.
OnboardingView::~OnboardingView() {
    tour_.disappear();
    // The tour is shown once: its pictures' glows and shadows are not kept after it.
    forgetKeptShapes(QStringLiteral("tour"));
}

// The test button exists only on step 4 with a controller connected; on every other page this
// gives null.
QPushButton* OnboardingView::testButton() const {
    return page_ ? page_->findChild<QPushButton*>(QStringLiteral("testController")) : nullptr;
}

// Builds page `step` as a hidden child of the stage: the caller shows it, and placePages gives it
// its place.
QWidget* OnboardingView::makePage(int step) {
    const PageText& text = kPages[step];
    auto* tourPage = new TourPage(stage_);
    tourPage->setObjectName(QStringLiteral("tourPage%1").arg(step));
    tourPage->setAccessibleName(localized(QString::fromUtf8(text.title)));
    // The page scrolls where the window is too low for it: its buttons and texts stay whole.
    auto* scroller = new QScrollArea(tourPage);
    scroller->setObjectName(QStringLiteral("tourScroll"));
    setUpScrollArea(*scroller);
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* frame = new QVBoxLayout(tourPage);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroller);
    // Made without a parent; setWidget puts it inside the scroll area.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tourContent"));
    scroller->setWidget(page);
    // The tour's own background and glow show through the page (the scroll area fills its content
    // otherwise, a dark box around the page's texts and picture).
    page->setAutoFillBackground(false);
    const QString title = localized(QString::fromUtf8(text.title));
    const QString body = localized(QString::fromUtf8(text.body));

    // Step 0: the large logo, the heading and the line, centred; the stretches above and below
    // centre them vertically.
    if (step == 0) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(26);
        column->addStretch(1);
        auto* logo = new NamedPicture(QStringLiteral("Logo"), QSize(180, 180), page);
        column->addWidget(logo, 0, Qt::AlignHCenter);
        QColor glow = Palette::blue();
        glow.setAlphaF(0.6f);
        // The glow is the logo image itself, blurred with radius 40 and moved 14 points down, in
        // blue at 60 %.
        tourPage->shadows.append({logo, glow, 40, 14, QStringLiteral("tourLogo|180"),
                                  [](QPainter& p, const QRectF& r) { drawNamedImage(p, QStringLiteral("Logo"), r); }});
        QLabel* heading = makeTextLabel(title, Fonts::rounded(60, QFont::Black), Palette::nearWhite(), true, page);
        heading->setAlignment(Qt::AlignHCenter);
        column->addWidget(heading);
        QLabel* line = makeTextLabel(body, Fonts::style(TextStyle::title2), Palette::grey(), true, page);
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
        column->addStretch(1);
        return tourPage;
    }

    // Every other step: the text column on the left takes the spare width (stretch 1), and the
    // picture sits on the right.
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(50);
    auto* left = new QVBoxLayout();
    left->setSpacing(18);
    left->addStretch(1);
    left->addWidget(makeTextLabel(title, Fonts::rounded(46, QFont::Black), Palette::nearWhite(), true, page));
    left->addWidget(makeTextLabel(body, Fonts::style(TextStyle::title3), Palette::grey(), true, page));
    // The named live container: changePage and showEvent find it by this name, and fillLive
    // refills it on steps 2 to 4; on steps 1 and 5 it is filled once, below.
    auto* live = new QWidget(page);
    live->setObjectName(QStringLiteral("tourLive"));
    auto* liveColumn = new QVBoxLayout(live);
    liveColumn->setContentsMargins(0, 0, 0, 0);
    left->addWidget(live);
    left->addStretch(1);
    row->addLayout(left, 1);

    QWidget* picture = nullptr;
    // Step 4 has no symbol in kPages, so it shows the controller image; steps 1, 2, 3 and 5 get a
    // gradient tile from their colours.
    if (step == 4) {
        picture = new NamedPicture(QStringLiteral("XboxController"), QSize(int(kPicture), int(kPicture)), page);
        QColor glow = Palette::blue();
        glow.setAlphaF(0.6f);
        tourPage->shadows.append(
            {picture, glow, 40, 10, QStringLiteral("tourController|330"),
             [](QPainter& p, const QRectF& r) { drawNamedImage(p, QStringLiteral("XboxController"), r); }});
    } else {
        const QColor from = rgb(text.from);
        picture =
            new GradientTile(QString::fromLatin1(text.symbol), from, rgb(text.to), {kPicture, 60, 120, true}, page);
        // The tile's shadow takes its gradient's start colour at 50 %.
        QColor shadow = from;
        shadow.setAlphaF(0.5f);
        tourPage->shadows.append(
            {picture, shadow, 40, 20, QStringLiteral("tourTile|330"), [](QPainter& p, const QRectF& r) {
                 p.setRenderHint(QPainter::Antialiasing);
                 p.fillPath(continuousRoundedRect(r, 60), Qt::black);
             }});
    }
    picture->setObjectName(QStringLiteral("tourPicture"));
    row->addWidget(picture, 0, Qt::AlignVCenter);

    if (step == 1) {
        liveColumn->addWidget(makeSymbolLabel(QStringLiteral("checkmark.shield.fill"),
                                              localized(QStringLiteral("Quelm never copies your games: they stay "
                                                                       "where they are, unless you ask for the Quelm "
                                                                       "folder.")),
                                              Fonts::style(TextStyle::callout), Palette::green(), true, live));
    } else if (step == 5) {
        liveColumn->setSpacing(12);
        struct Button {
            const char* badge;
            const char* title;
            const char* detail;
        };
        // Three rows of button badge, title and detail; every string goes through localized()
        // first.
        const Button buttons[] = {
            {"Menu ≡", "Big Picture", "The whole app on your TV, played with the controller."},
            {"Share", "Screenshots", "One press during a game, it's in your Profile."},
            {"View ⧉ + Menu ≡", "The in-game menu", "Save, load, screenshot, settings, quit: over any game."},
        };
        for (const Button& b : buttons) {
            auto* line = new QHBoxLayout();
            line->setSpacing(14);
            const QString badge = localized(QString::fromUtf8(b.badge));
            line->addWidget(new ButtonBadge(badge, QColor::fromRgbF(1, 1, 1, 0.14f), Palette::nearWhite(), live), 0,
                            Qt::AlignVCenter);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            texts->addWidget(makeTextLabel(localized(QString::fromUtf8(b.title)), Fonts::system(16, QFont::Bold),
                                           Palette::nearWhite(), false, live));
            texts->addWidget(makeTextLabel(localized(QString::fromUtf8(b.detail)), Fonts::style(TextStyle::callout),
                                           Palette::grey(), true, live));
            line->addLayout(texts, 1);
            liveColumn->addLayout(line);
        }
        liveColumn->addWidget(
            makeSymbolLabel(QStringLiteral("questionmark.circle.fill"),
                            localized(QStringLiteral("Everything else is in the guide: the ? button at the top.")),
                            Fonts::style(TextStyle::callout), guideLightBlue(), true, live));
    }
    return tourPage;
}

void OnboardingView::fillLive(int step) {
    // Pages 2 to 4 show the live system; the others are made whole with their page.
    if (!live_ || step < 2 || step > 4) return;
    // The container's layout is the QVBoxLayout made in makePage, which is why the static_cast
    // holds.
    auto* column = static_cast<QVBoxLayout*>(live_->layout());
    // Takes every item out of the layout; child widgets go through the hide, unparent and
    // deleteLater steps, and each item is then deleted.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once (it may be inside an event of its own, so deleted later).
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // Fewer than one emulator gives the amber info line; otherwise a green line with the count.
    // shownCount_ keeps the count so refreshLive can tell when it changes.
    if (step == 2) {
        const int count = tour_.emulatorCount();
        shownCount_ = count;
        const bool none = count < 1;
        const QString line =
            none ? localized(QStringLiteral("No emulator found yet: Essentials will help"))
                 : format(localizedCount(QStringLiteral("%ld emulators found on your Mac"), count), count);
        QWidget* label = makeSymbolLabel(
            none ? QStringLiteral("info.circle.fill") : QStringLiteral("checkmark.circle.fill"), line,
            Fonts::system(15, QFont::DemiBold), none ? Palette::amber() : Palette::green(), true, live_);
        label->setObjectName(QStringLiteral("emulatorStatus"));
        column->addWidget(label);
    } else if (step == 3) {
        column->setSpacing(8);
        // shownGranted_ is rebuilt in the same order as permissionItems(), so refreshLive can
        // compare the two lists whole.
        shownGranted_.clear();
        for (const PermissionItem& item : permissionItems()) {
            // An item with no granted check counts as not granted.
            const bool granted = item.granted && item.granted();
            shownGranted_ << granted;
            // Granted rows are dimmer, 4 % white against 7 %, so the ones still to do stand out.
            auto* row = new RoundedCard(14, QColor::fromRgbF(1, 1, 1, granted ? 0.04f : 0.07f), std::nullopt, live_);
            row->setObjectName(QStringLiteral("permissionRow"));
            row->setAccessibleName(item.title);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 12, 12, 12);
            line->setSpacing(12);
            line->addWidget(
                onboardingViewSymbolLabel(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                          18, granted ? Palette::green() : Palette::grey(), row),
                0, Qt::AlignVCenter);
            // Title and detail stay together, centred in the row however tall the text beside them.
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            texts->addStretch(1);
            texts->addWidget(
                makeTextLabel(item.title, Fonts::system(15, QFont::Bold), Palette::nearWhite(), false, row));
            QLabel* detail = makeTextLabel(item.detail, Fonts::style(TextStyle::caption), Palette::grey(), true, row);
            // The detail is capped at two lines plus 2 px, so a long text cannot make the row
            // grow.
            detail->setMaximumHeight(QFontMetrics(detail->font()).lineSpacing() * 2 + 2);
            texts->addWidget(detail);
            texts->addStretch(1);
            line->addLayout(texts, 1);
            if (!granted) {
                // No prompt or settings page here: the row says what grants the access instead of "Allow…".
                QLabel* how =
                    makeTextLabel(item.howToGrant, Fonts::style(TextStyle::caption), Palette::amber(), true, row);
                how->setObjectName(QStringLiteral("howToGrant"));
                how->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The hint is capped at 230 px wide and wraps inside it, leaving the title its
                // room.
                how->setMaximumWidth(230);
                line->addWidget(how, 0, Qt::AlignVCenter);
            }
            column->addWidget(row);
        }
    } else if (step == 4) {
        // With no controller object the name is empty, which the page shows as not connected.
        const QString name = controller_ ? controller_->controllerName() : QString();
        shownController_ = name;
        auto* row = new QWidget(live_);
        row->setObjectName(QStringLiteral("controllerStatus"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        const bool connected = !name.isEmpty();
        line->addWidget(onboardingViewSymbolLabel(connected ? QStringLiteral("checkmark.circle.fill")
                                                            : QStringLiteral("antenna.radiowaves.left.and.right"),
                                                  18, connected ? Palette::green() : Palette::amber(), row),
                        0, Qt::AlignVCenter);
        QLabel* text = makeTextLabel(connected ? format(localized(QStringLiteral("Connected: %@")), name)
                                               : localized(QStringLiteral("No controller connected yet")),
                                     Fonts::system(15, QFont::DemiBold), Palette::nearWhite(), false, row);
        text->setObjectName(QStringLiteral("controllerLine"));
        // The row is read out as its status line.
        row->setAccessibleName(text->text());
        line->addWidget(text, 0, Qt::AlignVCenter);
        if (connected) {
            QPushButton* test = pillButton(localized(QStringLiteral("Test my controller")),
                                           QStringLiteral("gamecontroller"), false, row);
            test->setObjectName(QStringLiteral("testController"));
            // Turns on the app's controller test; while it is on, keyPressEvent ignores the keys,
            // leaving them to the test.
            connect(test, &QPushButton::clicked, this, [this] {
                if (appState_) appState_->setControllerTest(true);
            });
            line->addWidget(test, 0, Qt::AlignVCenter);
        }
        line->addStretch(1);
        column->addWidget(row);
    }
}

// Rebuilds the live area only when what it would show differs from what it shows: the emulator
// count on step 2, the grant states on step 3, the controller name on step 4.
void OnboardingView::refreshLive() {
    if (!live_) return;
    const int step = tour_.step();
    if (step == 2 && tour_.emulatorCount() == shownCount_) return;
    if (step == 4 && controller_ && controller_->controllerName() == shownController_) return;
    if (step == 3) {
        QList<bool> now;
        for (const PermissionItem& item : permissionItems()) now << (item.granted && item.granted());
        if (now == shownGranted_) return;
    }
    // Other steps have nothing live to refresh.
    if (step < 2 || step > 4) return;
    fillLive(step);
}

void OnboardingView::changePage(int step, int from) {
    Q_UNUSED(from);
    // A page still sliding out from an earlier change is deleted at once, so the stage never holds
    // more than two pages.
    if (leaving_) delete leaving_.data();
    leaving_ = page_;
    page_ = makePage(step);
    // The live container; on step 0, which has none, this is null and fillLive does nothing.
    live_ = page_->findChild<QWidget*>(QStringLiteral("tourLive"));
    fillLive(step);
    page_->show();
    updateFooter();
    // The new page comes in from the trailing edge while the old one leaves towards the leading edge,
    // whichever way the tour goes; both fade.
    auto* inEffect = new QGraphicsOpacityEffect(page_);
    page_->setGraphicsEffect(inEffect);
    QGraphicsOpacityEffect* outEffect = nullptr;
    if (leaving_) {
        outEffect = new QGraphicsOpacityEffect(leaving_);
        leaving_->setGraphicsEffect(outEffect);
    }
    // At slide 0 the new page sits one stage width to the right and the old one in place; at 1 the
    // new one is in its frame and the old one a stage width to the left.
    slide_ = 0;
    placePages();
    QPointer<OnboardingView> self(this);
    QPointer<QGraphicsOpacityEffect> in(inEffect), out(outEffect);
    // Each frame moves both pages and crosses their opacities over. The guards let a frame that
    // outlives the view or an effect do nothing.
    Motion::animate(this, kPageSeconds, Motion::easeOut(), [self, in, out](double t) {
        if (!self) return;
        self->slide_ = t;
        if (in) in->setOpacity(t);
        if (out) out->setOpacity(1 - t);
        self->placePages();
        // At the end the old page is freed and the new page loses its opacity effect, so it paints
        // normally from then on.
        if (t >= 1) {
            if (self->leaving_) self->leaving_->deleteLater();
            self->leaving_ = nullptr;
            if (self->page_) self->page_->setGraphicsEffect(nullptr);
        }
    });
}

// The page is as wide as the stage minus both margins, up to kMaxPageWidth, and centred. On a
// stage 1000 wide with a larger cap, the width is 920 and x is 40.
void OnboardingView::placePages() {
    const int width = std::min(kMaxPageWidth, stage_->width() - 2 * kSide);
    const int x = (stage_->width() - width) / 2;
    // Clamped at 0, so a stage narrower than its margins, or shorter than its gaps, gives an empty
    // frame instead of a negative one.
    const QRect frame(x, kPageGap, std::max(0, width), std::max(0, stage_->height() - 2 * kPageGap));
    const int travel = stage_->width();
    if (page_) page_->setGeometry(frame.translated(int((1 - slide_) * travel), 0));
    if (leaving_) leaving_->setGeometry(frame.translated(-int(slide_ * travel), 0));
    update(); // the pictures' shadows move with their pages
}

// Back is hidden on the first page. The forward button reads "Let's go" on step 0, "Next" in
// between, and "Start playing" with a play symbol on the last step.
void OnboardingView::updateFooter() {
    const int step = tour_.step();
    static_cast<PageDots*>(dots_)->setStep(step);
    back_->setVisible(step >= 1);
    const bool last = step == WelcomeTour::kCount - 1;
    const QString text = localized(step == 0 ? QStringLiteral("Let's go")
                                             : (last ? QStringLiteral("Start playing") : QStringLiteral("Next")));
    setLabel(forward_, LocalizedLabel{text, last ? QStringLiteral("play.fill") : QStringLiteral("chevron.right")});
    // The width is measured with the chevron for every label, plus 20 px of padding.
    forward_->setFixedWidth(PillButtonBody::sizeFor(text, QStringLiteral("chevron.right")).width() + 20);
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePages();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events that come from the window system are skipped; only the widget's own showing sets
    // up the tour.
    if (event->spontaneous()) return;
    // On the first showing the current page's live area is looked up and filled, which the
    // constructor leaves undone.
    if (!live_ && page_) {
        live_ = page_->findChild<QWidget*>(QStringLiteral("tourLive"));
        fillLive(tour_.step());
    }
    // Paired with disappear in hideEvent and in the destructor.
    tour_.appear();
    placePages();
    // The keys start on the forward button, the tour's own first step.
    forward_->setFocus(Qt::OtherFocusReason);
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses aimed at the view's descendants are handled here; the view's own keys reach
    // keyPressEvent directly.
    if (event->type() != QEvent::KeyPress || watched == this || !watched->isWidgetType() ||
        !isAncestorOf(static_cast<QWidget*>(watched)))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad's lets the key through untouched, so Command-Left still
    // reaches the focused widget.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
    case Qt::Key_Left:
    // Arrows go to the view's keyPressEvent and are eaten only if it accepts them; while the
    // controller test is on it ignores them, and the widget gets the key.
    case Qt::Key_Right: keyPressEvent(key); return key->isAccepted();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return or Enter on a button clicks that button instead of advancing the tour; on any
        // other widget the key passes through.
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            button->click();
            return true;
        }
        return false;
    default: return false;
    }
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hides caused by the window system (minimising, for example) leave the tour as it is.
    if (!event->spontaneous()) tour_.disappear();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // The controller test over the tour keeps its own keys.
    if (appState_ && appState_->controllerTest()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter: tour_.move(+1); break;
    case Qt::Key_Left: tour_.move(-1); break;
    // Escape ends the tour at once, the same as the skip button.
    case Qt::Key_Escape: tour_.finish(); break;
    default: event->ignore(); return;
    }
    event->accept();
}

// Paints the background, then a blue glow centred at three quarters of the width and a tenth of
// the height, radius 900, then the shadows: the leaving page's fade out with 1 − slide_ and the
// current page's fade in with slide_. The child pages paint over them.
void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Palette::nearBlack());
    paintGlow(p, QRectF(rect()), QPointF(width() * 0.75, height() * 0.1), 900, Palette::blue(), 0.35);
    if (auto* leaving = static_cast<TourPage*>(leaving_.data())) leaving->paintShadows(p, this, 1 - slide_);
    if (auto* page = static_cast<TourPage*>(page_.data())) page->paintShadows(p, this, slide_);
}

} // namespace quelm
