/*
 * Builds a collapsible card of numbered setup steps and, when the help asks for them, two rounded
 * pictures, all from the ControllerHelp looked up for an emulator ID. The header button is a
 * private widget that paints straight from the card's `help_` and `open_` by reference, so it
 * always draws the card's current state and must not outlive the card. Clicking the header calls
 * `toggle`, which flips `open_` and runs `refresh`. `refresh` shows or hides the details, sets the
 * header's expanded state for accessibility and repaints the header so its chevron follows.
 */
#include "desktop/views/ControllerHelpCard.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FlowLayout.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelm {

namespace {

constexpr int kMargin = 16;
constexpr double kCorner = 18;
constexpr int kPictureHeight = 200;

// The header: symbol, text, space and chevron; the whole row takes the click.
class HelpHeader : public QAbstractButton {
public:
    // `help` and `open` are kept as references into the owning card; the card passes its own
    // members and is the header's parent, so both stay valid for the header's lifetime.
    HelpHeader(const ControllerHelp& help, const bool& open, QWidget* parent)
        : QAbstractButton(parent),
          help_(help),
          open_(open) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(help.header);
        setText(help.header);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {320, 24}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        drawSymbol(p, QStringLiteral("gamecontroller.fill"), QRectF(0, 0, 22, r.height()), 16, help_.accent);
        p.setFont(Fonts::system(15, QFont::DemiBold));
        p.setPen(Palette::nearWhite());
        // The text starts 32 points in, after the 22-point symbol, and stops 26 before the right
        // edge to leave room for the 18-point chevron; a long header is elided with an ellipsis to
        // that width.
        const QRectF text(32, 0, r.width() - 32 - 26, r.height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(help_.header, Qt::ElideRight, int(text.width())));
        drawSymbol(p, open_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                   QRectF(r.width() - 18, 0, 18, r.height()), 13, Palette::grey());
        if (hasFocus()) {
            p.setPen(QPen(Palette::blue(), 1.5));
            p.setBrush(Qt::NoBrush);
            // The enlarged rectangle contains the inset one, so the intersection is the rect inset
            // by 0.75, which keeps the 1.5-point focus ring fully inside the widget.
            p.drawRoundedRect(r.adjusted(-4, -2, 4, 2).intersected(r.adjusted(0.75, 0.75, -0.75, -0.75)), 6, 6);
        }
    }

private:
    const ControllerHelp& help_;
    const bool& open_;
};

// A step's number in its faint circle.
class StepNumber : public QWidget {
public:
    StepNumber(int number, QWidget* parent)
        : QWidget(parent),
          number_(number) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.12));
        p.drawEllipse(QRectF(rect()));
        p.setFont(Fonts::rounded(12, QFont::Black));
        p.setPen(Palette::nearWhite());
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

} // namespace

ControllerHelpCard::ControllerHelpCard(const QString& emulatorID, QWidget* parent)
    : QWidget(parent),
      help_(controllerHelp(emulatorID)) {
    setObjectName(QStringLiteral("ControllerHelpCard"));
    setAccessibleName(help_.header);
    setAccessibleRole(this, QAccessible::Grouping);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(12);
    header_ = new HelpHeader(help_, open_, this);
    connect(header_, &QAbstractButton::clicked, this, &ControllerHelpCard::toggle);
    column->addWidget(header_);

    details_ = new QWidget(this);
    auto* steps = new QVBoxLayout(details_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    for (int i = 0; i < help_.steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // Numbers start at 1 for the first step, and the accessible name below repeats that number
        // so a screen reader hears "1. …".
        row->addWidget(new StepNumber(i + 1, details_), 0, Qt::AlignTop);
        QLabel* text =
            makeTextLabel(help_.steps[i], Fonts::style(TextStyle::callout), Palette::nearWhite(), true, details_);
        text->setAccessibleName(QString::number(i + 1) + QStringLiteral(". ") + help_.steps[i]);
        row->addWidget(text, 1, Qt::AlignTop);
        steps->addLayout(row);
    }
    if (help_.pictures) {
        steps->addSpacing(4);
        // Side by side where the page is wide enough, else one under the other.
        auto* pictureRow = new QWidget(details_);
        auto* pictures = new FlowLayout(pictureRow, 12);
        for (const QString& name : {QStringLiteral("RPCS3Welcome"), QStringLiteral("RPCS3Update")}) {
            const QSizeF natural = namedImageSize(name);
            // A picture whose image cannot be found has an empty size and is skipped, so
            // `pictureCount` can be less than two.
            if (natural.isEmpty()) continue;
            // Scales to 200 points high with the aspect kept; the 10000 width only limits very
            // wide images. Example: 800×600 scales to about 266.7×200, which `toSize` rounds to
            // 267×200.
            const QSize size = natural.scaled(QSizeF(10000, kPictureHeight), Qt::KeepAspectRatio).toSize();
            auto* picture = new QLabel(pictureRow);
            picture->setObjectName(name);
            picture->setAccessibleName(name);
            // Rounded corners of radius 10 over the picture drawn at its size.
            QPixmap image = namedImage(name, size, devicePixelRatioF());
            QPixmap rounded(image.size());
            // The rounded copy keeps the source's device pixel ratio, so the clip path below can
            // be given in logical points (`size`) and still match the physical pixels.
            rounded.setDevicePixelRatio(image.devicePixelRatio());
            rounded.fill(Qt::transparent);
            {
                QPainter p(&rounded);
                p.setRenderHint(QPainter::Antialiasing);
                p.setClipPath(continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10));
                p.drawPixmap(0, 0, image);
            }
            picture->setPixmap(rounded);
            picture->setFixedSize(size);
            pictures->addWidget(picture);
            pictures_ << picture;
        }
        steps->addWidget(pictureRow);
    }
    column->addWidget(details_);
    // Applied once at the end so the details start in the closed state before the card is first
    // shown.
    refresh();
}

void ControllerHelpCard::toggle() {
    open_ = !open_;
    refresh();
}

// The result depends on the help as well as on `open_`, so the steps may be visible while the
// header is closed.
bool ControllerHelpCard::stepsShown() const { return controllerStepsShown(help_, open_); }

int ControllerHelpCard::pictureCount() const { return int(pictures_.size()); }

void ControllerHelpCard::refresh() {
    details_->setVisible(stepsShown());
    setAccessibleExpanded(header_, stepsShown());
    header_->update();
}

void ControllerHelpCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The accent colour is used twice: at 6% opacity for the fill and at 30% for the one-point
    // edge drawn inside the bounds.
    QColor fill = help_.accent;
    fill.setAlphaF(0.06f);
    p.fillPath(continuousRoundedRect(r, kCorner), fill);
    QColor edge = help_.accent;
    edge.setAlphaF(0.3f);
    strokeContinuousRoundedRectInside(p, r, kCorner, QPen(edge, 1));
}

} // namespace quelm
