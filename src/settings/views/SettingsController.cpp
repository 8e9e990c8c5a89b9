/*
 * Provides a live controller test and the Controller settings page. ControllerTester, once first
 * shown, registers a Scheduler callback every 1/30 s. That callback polls ControllerTestState
 * against ControllerService and repaints only when the poll reports a change. paintEvent draws
 * both sticks, with knobs offset by the stick positions, and the button rows from
 * ControllerTestState::rows, lighting the names in the state's `on` set. SettingsController puts a
 * status row above the tester and rewrites its title, detail and mark each time ControllerInput
 * reports a new controller name.
 */
#include "settings/views/SettingsController.h"

#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "platform/Controllers.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelm {

namespace {
// The interval in seconds for Scheduler::every: 30 polls a second.
constexpr double kPollInterval = 1.0 / 30.0;
constexpr double kStickBox = 92;
constexpr double kKnob = 22;
// A full stick deflection moves the knob 34 from centre. With knob radius 11 that reaches 45, just
// inside the box's radius of 46.
constexpr double kKnobTravel = 34;
constexpr double kCellHeight = 36;
constexpr double kCellMinWidth = 44;

QFont cellFont() { return Fonts::rounded(13, QFont::Black); }

double cellWidth(const QString& name) {
    // A cell is the name's width plus 8, but never under 44, so short names such as single letters
    // all get 44-wide cells.
    return std::max(kCellMinWidth, 8 + double(QFontMetrics(cellFont()).horizontalAdvance(name)));
}

void paintStick(QPainter& p, const QRectF& column, const QString& label, bool lit, QPointF at) {
    // The stick box is centred horizontally in its column and aligned to the column's top.
    const QRectF box(column.center().x() - kStickBox / 2, column.top(), kStickBox, kStickBox);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.06f));
    p.drawEllipse(box);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::white10(), 1));
    // The half-point inset keeps the 1-point outline inside the box.
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    // The y is negated so a positive stick value moves the knob up the screen. For example, (0.5,
    // 1) puts it 17 right of and 34 above the centre.
    const QPointF centre = box.center() + QPointF(at.x() * kKnobTravel, at.y() * -kKnobTravel);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? Palette::green() : Palette::blue());
    p.drawEllipse(centre, kKnob / 2, kKnob / 2);
    // The label sits 8 below the box and is 14 high, which is why paintEvent sizes a stick column
    // at 92 + 8 + 14.
    drawPreparedText(p, QRectF(column.left(), box.bottom() + 8, column.width(), 14), Qt::AlignHCenter,
                     Fonts::style(TextStyle::caption), Palette::grey(), label);
}
} // namespace

ControllerTester::ControllerTester(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ControllerTester"));
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(localized(QStringLiteral("Controller test")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ControllerTester::~ControllerTester() {
    // The timer is cancelled only if one was started, and through the same scheduler it came from.
    if (timer_ && scheduler_) scheduler_->cancel(timer_);
}

void ControllerTester::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later showings find the timer running and add no second one. Hiding the widget does not stop
    // polling.
    if (timer_) return;
    // The scheduler is kept so the destructor can cancel on the same instance.
    scheduler_ = &Scheduler::shared();
    QPointer<ControllerTester> self(this);
    timer_ = scheduler_->every(kPollInterval, [self] {
        // The guarded pointer skips a tick that arrives after the tester is gone.
        if (self) self->poll();
    });
    // Polling at once lets the first paint show the current state without waiting a tick.
    poll();
}

void ControllerTester::poll() {
    // An idle controller makes poll return false, so nothing is redrawn.
    if (state_.poll(ControllerService::shared())) update();
}

void ControllerTester::setScale(double scale) {
    scale_ = scale;
    // The size hints scale with scale_, so the layout must be asked to re-read them.
    updateGeometry();
    update();
}

void ControllerTester::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale_, scale_);
    // The logical rect is the widget size divided by the scale, so all layout below is in unscaled
    // points. For example, 784 wide at 1.4 lays out as 560.
    const QRectF r(0, 0, width() / scale_, height() / scale_);
    p.fillPath(continuousRoundedRect(r, 18), QColor::fromRgbF(1, 1, 1, 0.04f));
    const QRectF inner = r.adjusted(20, 20, -20, -20);
    const double stickHeight = kStickBox + 8 + 14;
    const double stickTop = inner.center().y() - stickHeight / 2;
    const QRectF leftColumn(inner.left(), stickTop, kStickBox, stickHeight);
    const QRectF rightColumn(inner.right() - kStickBox, stickTop, kStickBox, stickHeight);
    const QSet<QString>& on = state_.on();
    paintStick(p, leftColumn, localized(QStringLiteral("Left stick")), on.contains(QStringLiteral("LS")),
               state_.left());
    paintStick(p, rightColumn, localized(QStringLiteral("Right stick")), on.contains(QStringLiteral("RS")),
               state_.right());

    // The button rows, centred in the width between the sticks (30 points from each).
    const QRectF middle(leftColumn.right() + 30, inner.top(), rightColumn.left() - 30 - leftColumn.right() - 30,
                        inner.height());
    const QList<QStringList>& rows = ControllerTestState::rows();
    // The rows take n cells of 36 plus n - 1 gaps of 10; three rows take 128.
    const double rowsHeight = rows.size() * kCellHeight + (rows.size() - 1) * 10;
    double y = middle.center().y() - rowsHeight / 2;
    for (const QStringList& row : rows) {
        // Starting at -8 cancels the gap after the last cell, since each cell adds its width plus
        // 8.
        double width = -8;
        for (const QString& name : row) width += cellWidth(name) + 8;
        double x = middle.center().x() - width / 2;
        for (const QString& name : row) {
            const double w = cellWidth(name);
            QRectF cell(x, y, w, kCellHeight);
            const bool lit = on.contains(name);
            if (lit) {
                // Lit cells grow to 1.1 about their centre.
                const QPointF c = cell.center();
                // A lit cell is widened by 0.55 of its size each way from the centre, so 1.1 in
                // total, and stays centred on its unlit spot.
                cell = QRectF(c.x() - w * 0.55, c.y() - kCellHeight * 0.55, w * 1.1, kCellHeight * 1.1);
            }
            const std::optional<QColor> face = buttonColor(name);
            // A lit button with no face colour fills white.
            const QColor fill = lit ? face.value_or(QColor(Qt::white)) : QColor::fromRgbF(1, 1, 1, 0.07f);
            fillCapsule(p, cell, fill);
            QColor text = Palette::grey();
            // White text sits on coloured faces except Y. Near-black text is used on Y and on the
            // white fill.
            if (lit) text = (face && name != QLatin1String("Y")) ? QColor(Qt::white) : Palette::nearBlack();
            drawPreparedText(p, cell, Qt::AlignHCenter, cellFont(), text, name);
            x += w + 8;
        }
        y += kCellHeight + 10;
    }
}

SettingsController::SettingsController(ControllerInput* controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The title, detail and label start empty; refresh fills them.
    status_ = new SettingsRow(QString(), QString(), new QLabel);
    status_->setObjectName(QStringLiteral("controllerStatus"));
    column->addWidget(status_);
    column->addWidget(new SettingsHeading(localized(QStringLiteral("Controller test"))));
    tester_ = new ControllerTester;
    column->addWidget(tester_);
    // Without a ControllerInput the page stays on "No controller connected".
    if (controller_) connect(controller_, &ControllerInput::controllerNameChanged, this, &SettingsController::refresh);
    refresh();
}

void SettingsController::refresh() {
    // A missing or destroyed ControllerInput reads as an empty name, which counts as not
    // connected.
    const QString name = controller_ ? controller_->controllerName() : QString();
    const bool connected = !name.isEmpty();
    status_->setTitle(connected ? name : localized(QStringLiteral("No controller connected")));
    status_->setDetail(
        connected ? localized(QStringLiteral("Connected. Press its buttons to check they all answer."))
                  : localized(QStringLiteral("Turn your controller on, or pair it in System Settings › Bluetooth.")));
    // control() returns the QLabel handed to the row in the constructor.
    auto* mark = static_cast<QLabel*>(status_->control());
    const QString symbol = connected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill");
    mark->setPixmap(symbolPixmap(symbol, 24, connected ? Palette::green() : Palette::red(), devicePixelRatioF()));
    mark->setFixedSize(26, 26);
    mark->setAccessibleName(connected
                                ? localized(QStringLiteral("Connected. Press its buttons to check they all answer."))
                                : localized(QStringLiteral("No controller connected")));
}

} // namespace quelm
