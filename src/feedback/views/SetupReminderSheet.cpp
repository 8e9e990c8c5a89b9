/*
 * Builds the setup reminder sheet: a warning header, a red recommendation, four numbered steps, a
 * "Don't show again" box and two pill buttons, stacked in one column at a fixed width of 560. Both
 * buttons and the Return, Enter and Escape keys end in close(). close() runs at most once: it
 * passes the box's state to closeSetupReminder and dismisses the surrounding SheetPanel. showEvent
 * marks the reminder shown on the AppState and catches keys on the nearest SheetPanel ancestor.
 * sizeHint asks the layout for its height at that width, so the sheet is as tall as its wrapped
 * texts need.
 */
#include "feedback/views/SetupReminderSheet.h"

#include "feedback/SetupReminder.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The pixmap is rendered at the parent's device pixel ratio, so the parent must already exist and
// be non-null.
QLabel* symbolLabel(const QString& name, double points, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(name, points, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A wrapping text whose height follows its width in the sheet's layout.
QLabel* wrapping(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = makeTextLabel(text, font, color, true, parent);
    QSizePolicy policy = label->sizePolicy();
    // Marking the policy height-for-width lets the column report a height for a given width, which
    // sizeHint depends on.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

SetupReminderSheet::SetupReminderSheet(AppState* appState, QWidget* parent)
    : QWidget(parent),
      appState_(appState) {
    setObjectName(QStringLiteral("SetupReminderSheet"));
    setAccessibleName(localized(QStringLiteral("Set up your emulators first")));
    // The same 560 is hard-coded in sizeHint; changing one without the other makes the height fit
    // a different width than the sheet has.
    setFixedWidth(560);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);
    // The height is the one the wrapped texts take at the sheet's width (sizeHint), not the taller
    // minimum the layout would reckon for narrower lines.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 30, Palette::red(), this));
    header->addWidget(makeTextLabel(localized(QStringLiteral("Set up your emulators first")),
                                    Fonts::rounded(26, QFont::Black), Palette::nearWhite(), false, this),
                      1);
    column->addLayout(header);

    column->addWidget(wrapping(
        localized(QStringLiteral("Strongly recommended before adding any game to Quelm: open each emulator on its "
                                 "own once and finish its setup.")),
        Fonts::system(15, QFont::DemiBold), Palette::red(), this));

    struct Step {
        const char* icon;
        const char* text;
    };
    // The step texts stay as UTF-8 literals and go through localized at run time.
    static constexpr Step kSteps[] = {
        {"1.circle.fill", "Install the emulator from its official website (links in Essentials), then finish its "
                          "first-launch wizard."},
        {"2.circle.fill", "Install what it needs: BIOS (PS1, PS2, Saturn…), firmware (PS3: PS3UPDAT.PUP in RPCS3), "
                          "keys (Switch)."},
        {"3.circle.fill", "Map your controller in it. Quelm only does it for you with an Xbox Wireless Controller, in "
                          "PCSX2 and DuckStation."},
        {"4.circle.fill", "Start one game in the emulator itself to check it runs. Then add it to Quelm."},
    };
    auto* steps = new QVBoxLayout;
    steps->setSpacing(10);
    // Pre-incremented below, so the four rows are named step1 to step4.
    int number = 0;
    for (const Step& step : kSteps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QLabel* icon = symbolLabel(QString::fromLatin1(step.icon), 17, Palette::blue(), this);
        // Pinned to the top so the icon sits beside the first line of a wrapped step rather than
        // in the middle of the block.
        icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = wrapping(localized(QString::fromUtf8(step.text)), Fonts::style(TextStyle::body),
                                Palette::nearWhite(), this);
        text->setObjectName(QStringLiteral("step%1").arg(++number));
        row->addWidget(text, 1);
        steps->addLayout(row);
    }
    column->addLayout(steps);

    dontShowAgain_ = new QCheckBox(localized(QStringLiteral("Don't show again")), this);
    dontShowAgain_->setObjectName(QStringLiteral("dontShowAgain"));
    // Starts unchecked each time the sheet is built; its state is read only in close().
    dontShowAgain_->setChecked(false);
    column->addWidget(dontShowAgain_);

    auto* buttons = new QHBoxLayout;
    essentials_ = new QPushButton(localized(QStringLiteral("Open Essentials")), this);
    essentials_->setObjectName(QStringLiteral("openEssentials"));
    PillButtonStyle::apply(essentials_, false);
    connect(essentials_, &QPushButton::clicked, this, &SetupReminderSheet::openEssentials);
    buttons->addWidget(essentials_);
    buttons->addStretch(1);
    gotIt_ = new QPushButton(localized(QStringLiteral("Got it")), this);
    gotIt_->setObjectName(QStringLiteral("gotIt"));
    PillButtonStyle::apply(gotIt_, true);
    gotIt_->setDefault(true);
    connect(gotIt_, &QPushButton::clicked, this, &SetupReminderSheet::close);
    buttons->addWidget(gotIt_);
    column->addLayout(buttons);
}

// The closed_ flag keeps a second trigger from storing the choice or dismissing the sheet again,
// for example a key press arriving after a click.
void SetupReminderSheet::close() {
    if (closed_) return;
    closed_ = true;
    closeSetupReminder(dontShowAgain_->isChecked());
    SheetPanel::dismiss(this);
}

void SetupReminderSheet::openEssentials() {
    // The state is held through a QPointer so setTab is skipped if the AppState is gone once
    // close() returns; the sheet is dismissed before the tab switches.
    QPointer<AppState> state(appState_);
    close();
    if (state) state->setTab(AppTab::essentials);
}

QSize SetupReminderSheet::sizeHint() const {
    QLayout* column = layout();
    // Without a layout or a height-for-width item this falls back to the default hint. Example: if
    // the column needs 410 pixels at width 560, margins included, the result is 560 by 410.
    if (!column || !column->hasHeightForWidth()) return QWidget::sizeHint();
    return {560, column->totalHeightForWidth(560)};
}

void SetupReminderSheet::showEvent(QShowEvent* event) {
    // This runs on every show event, not only the first.
    if (appState_) appState_->setSetupReminderShown(true);
    // Return and Escape reach the sheet around this view first: both close it as "Got it" does.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<SheetPanel*>(w)) {
            w->installEventFilter(this);
            break;
        }
    }
    QWidget::showEvent(event);
}

bool SetupReminderSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter cover the main and keypad keys; returning true consumes the event so
        // the panel does not act on it as well.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SetupReminderSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole rect is filled as a continuous rounded rectangle with a 16-pixel radius in a fixed
    // sRGB colour; nothing else is painted here.
    p.fillPath(continuousRoundedRect(QRectF(rect()), 16), sRGBColor(0.086, 0.094, 0.133));
}

} // namespace quelm
