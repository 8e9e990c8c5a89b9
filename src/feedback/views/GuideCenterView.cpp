#include "feedback/views/GuideCenterView.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "platform/NotificationCenter.h"
#include "ui/Palette.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/WhyXboxSheet.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// The popover around the why-Xbox panel: the panel on a dark rounded card.
class WhyXboxPopover : public QWidget {
public:
    explicit WhyXboxPopover(QWidget* anchor)
        : QWidget(anchor, Qt::Popup) {
        setObjectName(QStringLiteral("WhyXboxPopover"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new WhyXboxSheet(this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14),
                   sRGBColor(0.10, 0.11, 0.15));
        strokeContinuousRoundedRectInside(p, QRectF(rect()), 14, QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    }
};

} // namespace

GuideCenterView::GuideCenterView(AppState* appState, const QString& selected, QWidget* parent)
    : QWidget(parent),
      appState_(appState),
      selected_(selected) {
    setObjectName(QStringLiteral("GuideCenterView"));
    setAccessibleName(localized(QStringLiteral("Guide")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto* search = new QLineEdit(this);
    search->setPlaceholderText(localized(QStringLiteral("Search the guide")));
    search->setAccessibleName(localized(QStringLiteral("Search the guide")));
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { query_ = text; });
    column->addWidget(search);
    if (selected_ == startArticle())
        column->addWidget(makeTextLabel(localized(QStringLiteral("Quelm in one minute")),
                                        Fonts::rounded(22, QFont::Black), Palette::nearWhite(), true, this));
    whyXboxButton_ =
        makeLabelledButton(QStringLiteral("Why an Xbox controller?"), QStringLiteral("gamecontroller"), false, this);
    connect(whyXboxButton_, &QPushButton::clicked, this, [this] { setWhyXbox(true); });
    column->addWidget(whyXboxButton_, 0, Qt::AlignLeft);
    column->addStretch(1);
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { setWhyXbox(false); });
}

GuideCenterView::~GuideCenterView() {
    if (popover_) delete popover_.data();
}

void GuideCenterView::setWhyXbox(bool on) {
    if (whyXbox_ == on) return;
    whyXbox_ = on;
    if (on) {
        auto* popover = new WhyXboxPopover(whyXboxButton_);
        popover_ = popover;
        connect(popover, &QObject::destroyed, this, [this] { setWhyXbox(false); });
        popover->adjustSize();
        // The arrow on the button's bottom edge: the popover hangs below the button, centred on it.
        popover->move(whyXboxButton_->mapToGlobal(
            QPoint(whyXboxButton_->width() / 2 - popover->width() / 2, whyXboxButton_->height() + 6)));
        popover->show();
    } else if (popover_) {
        popover_->close();
    }
}

} // namespace quelm
