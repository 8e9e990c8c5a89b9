/*
 * Builds and runs the controller set-up notice as a dimmed overlay. Its card holds a header, the
 * emulator's numbered steps from ControllerSetup, optional pictures, the don't-show box, three
 * buttons and pad hints. On first show it takes the pad through an overlay token. Keys, pad
 * events, the backdrop and the buttons all lead to playAnyway, openEmulator or cancel. Each of
 * these saves a ticked box, gives the pad back, then launches or clears the notice through the
 * library's launches. The destructor also releases the token, covering a view that goes away
 * without a choice.
 */
#include "launch/views/ControllerNoticeView.h"

#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/LaunchTexts.h"
#include "launch/views/LaunchWidgets.h"
#include "library/LibraryLaunch.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Cards.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The header's symbol: "gamecontroller.fill" in amber on a faint amber disc, 52 points.
class AmberDisc : public QWidget {
public:
    explicit AmberDisc(QWidget* parent)
        : QWidget(parent) {
        // The widget is square, so drawEllipse over rect() draws a circle.
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::amber();
        // Only the disc is faded to 20 % alpha; the symbol drawn on top uses full amber.
        fill.setAlphaF(0.2f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        drawSymbol(p, QStringLiteral("gamecontroller.fill"), QRectF(rect()), 22, Palette::amber());
    }
};

// A step's number in the accent's disc.
class StepNumber : public QWidget {
public:
    StepNumber(int number, const QColor& accent, QWidget* parent)
        : QWidget(parent),
          number_(number),
          accent_(accent) {
        // The widget is square, so the number's disc is a circle.
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawEllipse(QRectF(rect()));
        p.setFont(Fonts::rounded(13, QFont::Black));
        // The digit is drawn dark over the accent, whatever the accent's colour.
        p.setPen(QColor::fromRgbF(0, 0, 0, 0.85f));
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    QColor accent_;
};

// One of RPCS3's pictures: fitted, at most 170 points high, in a rounded frame with a faint outline.
class StepPicture : public QWidget {
public:
    StepPicture(const QString& name, QWidget* parent)
        : QWidget(parent),
          name_(name) {
        // The image's natural size is fitted into a 1000 by 170 box with its aspect kept. For
        // example, 800 by 400 becomes 340 by 170. The width cap binds only for images more than
        // about 5.9 times wider than high.
        const QSizeF size = namedImageSize(name_).scaled(QSizeF(1000, 170), Qt::KeepAspectRatio);
        setFixedSize(size.toSize());
        // It illustrates the step's text, which says it all: a picture without a name.
        setAccessibleRole(this, QAccessible::Graphic);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPainterPath shape = continuousRoundedRect(rect(), 10);
        // Clipping cuts the image's corners to the rounded shape. Clipping is then turned off so
        // the outline stroke is drawn whole.
        p.setClipPath(shape);
        drawNamedImage(p, name_, QRectF(rect()));
        p.setClipping(false);
        strokeContinuousRoundedRectInside(p, rect(), 10, QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1));
    }

private:
    QString name_;
};

QWidget* stepRow(int number, const QString& text, const QColor& accent, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // AlignTop keeps the number level with the first line when the step's text wraps.
    layout->addWidget(new StepNumber(number, accent, row), 0, Qt::AlignTop);
    QLabel* label = makeTextLabel(text, Fonts::system(15), Palette::nearWhite(), true, row);
    // Stretch 1 gives the text all the width the number leaves.
    layout->addWidget(label, 1);
    return row;
}

} // namespace

ControllerNoticeView::ControllerNoticeView(const LibraryLaunch::ControllerNotice& notice, LibraryStore* library,
                                           ArtworkStore* artwork, ControllerInput* controller, QWidget* parent)
    : DimmedOverlay(parent),
      notice_(notice),
      library_(library),
      controller_(controller),
      accent_(LaunchTexts::accentColor(notice.game, artwork)) {
    setObjectName(QStringLiteral("ControllerNoticeView"));
    showKeysInHintsAfterKeyboard(this, controller);
    setAccessibleRole(this, QAccessible::Dialog);
    // The display name is computed once and reused in the accessible name, title, subtitle,
    // checkbox, button and hints.
    const QString name = emulatorName();
    setAccessibleName(format(localized(QStringLiteral("Set up your controller in %@")), name));
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);
    // Clicking the dimmed backdrop behaves exactly like Cancel.
    setBackdropAction([this] { cancel(); });

    auto* card = new OverlayCard(accent_, 0.22, this);
    card->setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new AmberDisc(card), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(makeTextLabel(format(localized(QStringLiteral("Set up your controller in %@")), name),
                                    Fonts::rounded(26, QFont::Black), Palette::nearWhite(), true, card));
    titles->addWidget(makeTextLabel(format(localized(QStringLiteral("%@ doesn't detect controllers by itself. Do this "
                                                                    "once, and it works for all its games.")),
                                           name),
                                    Fonts::style(TextStyle::callout), Palette::grey(), true, card));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* steps = new CardBackground(accent_, card);
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(18, 18, 18, 18);
    stepColumn->setSpacing(10);
    // One row per step string, numbered from 1. An empty list leaves the steps card with no rows.
    const QStringList texts = ControllerSetup::steps(notice_.emulatorID);
    for (int i = 0; i < texts.size(); ++i) stepColumn->addWidget(stepRow(i + 1, texts[i], accent_, steps));
    column->addWidget(steps);

    // Pictures are added only for this one id. Otherwise pictures_ stays null, which is what
    // showsPictures reports.
    if (notice_.emulatorID == QLatin1String("rpcs3")) {
        pictures_ = new QWidget(card);
        auto* row = new QHBoxLayout(pictures_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new StepPicture(QStringLiteral("RPCS3Welcome"), pictures_));
        row->addWidget(new StepPicture(QStringLiteral("RPCS3Update"), pictures_));
        row->addStretch(1);
        column->addWidget(pictures_);
    }

    dontShow_ = new QCheckBox(format(localized(QStringLiteral("Don't show again for %@")), name), card);
    dontShow_->setObjectName(QStringLiteral("dontShow"));
    dontShow_->setFont(Fonts::style(TextStyle::callout));
    dontShow_->setPalette(pal);
    column->addWidget(dontShow_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton* open =
        makeLabelledButton(QStringLiteral("Open %@ to set it up"), QStringLiteral("arrow.up.forward.app"), false, card);
    // The %@ is filled after construction from the button's own text. The accessible name is then
    // reset so it reads the filled-in text too.
    open->setText(format(open->text(), name));
    open->setAccessibleName(open->text());
    open->setObjectName(QStringLiteral("openEmulator"));
    connect(open, &QPushButton::clicked, this, &ControllerNoticeView::openEmulator);
    buttons->addWidget(open);
    buttons->addStretch(1);
    QPushButton* cancelButton = makeLabelledButton(QStringLiteral("Cancel"), QString(), false, card);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &ControllerNoticeView::cancel);
    buttons->addWidget(cancelButton);
    QPushButton* play = makeLabelledButton(QStringLiteral("Play anyway"), QStringLiteral("play.fill"), true, card);
    play->setObjectName(QStringLiteral("playAnyway"));
    connect(play, &QPushButton::clicked, this, &ControllerNoticeView::playAnyway);
    buttons->addWidget(play);
    column->addLayout(buttons);

    // These four hints name the pad actions that handlePad carries out.
    column->addWidget(makeHintRow({{QStringLiteral("A"), localized(QStringLiteral("Play anyway"))},
                                   {QStringLiteral("X"), format(localized(QStringLiteral("Open %@")), name)},
                                   {QStringLiteral("Y"), localized(QStringLiteral("Don't show again"))},
                                   {QStringLiteral("B"), localized(QStringLiteral("Cancel"))}},
                                  22, Fonts::style(TextStyle::caption), Palette::grey(), card));
    setCard(card);
}

// Releases the token even when no way out was taken, so a destroyed view does not keep the hook.
ControllerNoticeView::~ControllerNoticeView() { releaseControllerFromOverlay(controller_, token_); }

QString ControllerNoticeView::emulatorName() const {
    // An id missing from the table is shown as the raw id.
    if (const EmulatorDescriptor* emulator = Emulators::find(notice_.emulatorID)) return emulator->name;
    return notice_.emulatorID;
}

bool ControllerNoticeView::dontShow() const { return dontShow_->isChecked(); }
void ControllerNoticeView::setDontShow(bool on) { dontShow_->setChecked(on); }

void ControllerNoticeView::showEvent(QShowEvent* event) {
    DimmedOverlay::showEvent(event);
    // showEvent runs on every show. Without this guard, a hide and show would capture again and
    // overwrite the token.
    if (captured_) return;
    captured_ = true;
    QPointer<ControllerNoticeView> self(this);
    // The QPointer check makes the handler do nothing if it outlives the view.
    token_ = captureControllerForOverlay(this, controller_, [self](PadEvent e) {
        if (self) self->handlePad(e);
    });
}

void ControllerNoticeView::rememberDontShow() {
    // Only true is ever written, so leaving the box unticked never turns the reminder back on. The
    // key has the same prefix Reminders reads for this emulator.
    if (dontShow()) UserDefaults::standard().set(QStringLiteral("hideControllerNotice.") + notice_.emulatorID, true);
}

void ControllerNoticeView::playAnyway() {
    rememberDontShow();
    // The pad is released before launching. An overlay that the launch opens then captures a fresh
    // hook, and this view's later release cannot clear it.
    releaseControllerFromOverlay(controller_, token_);
    // With a null library, only the flag is saved and the pad released.
    if (library_) library_->launches().launch(notice_.game, std::nullopt, true);
}

void ControllerNoticeView::openEmulator() {
    rememberDontShow();
    releaseControllerFromOverlay(controller_, token_);
    // The id is copied to a local so the open below does not read notice_ after the notice is
    // cleared.
    const QString id = notice_.emulatorID;
    if (library_) library_->launches().setControllerNotice(std::nullopt);
    ControllerSetup::openEmulator(id);
}

void ControllerNoticeView::cancel() {
    rememberDontShow();
    releaseControllerFromOverlay(controller_, token_);
    // Cancel launches nothing; it only clears the pending notice.
    if (library_) library_->launches().setControllerNotice(std::nullopt);
}

void ControllerNoticeView::handlePad(PadEvent event) {
    switch (event) {
    case PadEvent::confirm: playAnyway(); break;
    case PadEvent::details: openEmulator(); break;
    case PadEvent::back:
    case PadEvent::menu: cancel(); break;
    // Toggling the box does not close the notice; nothing is stored until a way out is taken.
    case PadEvent::favorite: setDontShow(!dontShow()); break;
    // Directional and other events are ignored here.
    default: break;
    }
}

void ControllerNoticeView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting stops the key from reaching the parent; other keys are ignored so they
        // propagate.
        event->accept();
        playAnyway();
        return;
    case Qt::Key_Escape:
        event->accept();
        cancel();
        return;
    default: event->ignore();
    }
}

} // namespace quelm
