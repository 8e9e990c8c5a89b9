/*
 * Shows a dimmed full-window controller test with a title, a live ControllerTester, a line showing
 * the LS + RS chord, and a Leave button. The button and a ControllerLeaveCheck both end the test
 * through the same `run` closure, which calls `leave_`. The check reads the controller returned by
 * `current` and starts only from showEvent, so the chord is watched only once the screen has been
 * shown.
 */
#include "bigpicture/views/BPControllerTest.h"

#include "bigpicture/ControllerLeaveCheck.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "platform/Controllers.h"
#include "settings/views/SettingsController.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace quelm {

BPControllerTest::BPControllerTest(std::function<void()> leave, QWidget* parent, ControllerInput* input)
    : QWidget(parent),
      leave_(std::move(leave)) {
    setObjectName(QStringLiteral("BPControllerTest"));
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(localized(QStringLiteral("Controller test")));
    // `run` is held by the leave check and by the button's connection, so it may fire after this
    // widget is gone. The QPointer turns that call into a no-op, and an empty `leave_` is skipped
    // too.
    QPointer<BPControllerTest> self(this);
    auto run = [self] {
        if (self && self->leave_) self->leave_();
    };
    // With no ControllerInput the check listens to the shared service instead.
    ControllerService& service = input ? input->service() : ControllerService::shared();
    QPointer<ControllerInput> weakInput(input);
    ControllerService* shared = &service;
    // Reads the input's current controller while that input is alive. Otherwise it reads the first
    // connected controller of the service, and -1 when none is connected. Holding the input
    // through a QPointer means a deleted input falls back to the service rather than being read.
    auto current = [weakInput, shared]() -> int {
        if (weakInput) return weakInput->currentController();
        const auto connected = shared->controllers();
        return connected.empty() ? -1 : connected.front().id;
    };
    // Parented to this widget, so the check is deleted with the screen.
    check_ = new ControllerLeaveCheck(service, current, run, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(50, 50, 50, 50);
    column->setSpacing(30);
    column->addStretch(1);
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(makeTextLabel(localized(QStringLiteral("Controller test")), Fonts::rounded(48, QFont::Black),
                                    Palette::nearWhite(), false, this),
                      0, Qt::AlignHCenter);
    header->addWidget(
        makeTextLabel(localized(QStringLiteral("Press any button: it lights up here and nothing else happens.")),
                      Fonts::style(TextStyle::title3), Palette::grey(), false, this),
        0, Qt::AlignHCenter);
    column->addLayout(header);

    tester_ = new ControllerTester(this);
    tester_->setScale(kTesterScale);
    tester_->setMaximumWidth(1000);
    // The minimum width is the tester's natural width at this scale, capped at 1000 so it never
    // exceeds the maximum set just above.
    tester_->setMinimumWidth(std::min(1000, tester_->sizeHint().width()));
    auto* testerBox = new QVBoxLayout;
    testerBox->setContentsMargins(0, 40, 0, 40);
    testerBox->addWidget(tester_, 0, Qt::AlignHCenter);
    column->addLayout(testerBox);

    const QFont line = Fonts::style(TextStyle::title3);
    auto* leaveLine = new QHBoxLayout;
    leaveLine->setSpacing(12);
    leaveLine->addStretch(1);
    leaveLine->addWidget(
        makeTextLabel(localized(QStringLiteral("To leave, press")), line, Palette::nearWhite(), false, this));
    leaveLine->addWidget(
        new ButtonBadge(QStringLiteral("LS"), QColor::fromRgbF(1, 1, 1, 0.14f), Palette::nearWhite(), this));
    leaveLine->addWidget(makeTextLabel(QStringLiteral("+"), Fonts::style(TextStyle::title3, QFont::Bold),
                                       Palette::nearWhite(), false, this));
    leaveLine->addWidget(
        new ButtonBadge(QStringLiteral("RS"), QColor::fromRgbF(1, 1, 1, 0.14f), Palette::nearWhite(), this));
    leaveLine->addWidget(makeTextLabel(localized(QStringLiteral("together (click both sticks)")), line,
                                       Palette::nearWhite(), false, this));
    leaveLine->addStretch(1);
    column->addLayout(leaveLine);

    leaveButton_ = new QPushButton(localized(QStringLiteral("Leave")), this);
    leaveButton_->setObjectName(QStringLiteral("leaveControllerTest"));
    PillButtonStyle::apply(leaveButton_, false);
    // With `this` as context, the connection is dropped when the screen is destroyed.
    connect(leaveButton_, &QPushButton::clicked, this, run);
    column->addWidget(leaveButton_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

BPControllerTest::~BPControllerTest() = default;

void BPControllerTest::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The base handler runs first. start() is called again on each later show, not only the first.
    check_->start();
}

void BPControllerTest::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A near-opaque black (alpha 0.93) fill, so whatever lies under the screen stays faintly
    // visible.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.93f));
}

} // namespace quelm
