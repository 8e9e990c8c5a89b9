#include "guide/views/GuidePages.h"

#include "emulators/views/ControllerGuideCard.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace quelm {

GuideControllerPage::GuideControllerPage(GuideOverlay& guide, QWidget* parent)
    : QWidget(parent),
      guide_(guide) {
    setObjectName(QStringLiteral("guideControllerPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(makeTextLabel(localized(QStringLiteral("Your controller doesn't respond in the game?")),
                                    Fonts::rounded(26, QFont::Black), Palette::nearWhite(), false, this));
    column->addWidget(makeTextLabel(localized(QStringLiteral("This emulator has to be told about the controller "
                                                             "once. Follow these steps, then come back to the game.")),
                                    Fonts::style(TextStyle::callout), Palette::grey(), true, this));
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    works_ = new QPushButton(this);
    setLabel(works_, localizedLabel(QStringLiteral("It works now"), QStringLiteral("checkmark.circle.fill")));
    PillButtonStyle::apply(works_, true);
    settings_ = new QPushButton(this);
    setLabel(settings_,
             localizedLabel(QStringLiteral("Open the emulator's settings"), QStringLiteral("gearshape.fill")));
    PillButtonStyle::apply(settings_, false);
    for (QPushButton* button : {works_, settings_}) {
        button->setFocusPolicy(Qt::NoFocus); // the keys go to the guide, as the pad's do
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(works_, &QPushButton::clicked, this, [this] { guide_.confirmControllerSetup(); });
    connect(settings_, &QPushButton::clicked, this, [this] { guide_.resumeToEmulatorSettings(); });
}

void GuideControllerPage::showGame(const GameEntry& game, const QColor& accent) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new ControllerGuideCard(game, accent, true, holder);
    layout->addWidget(card_);
    layout->addStretch(1);
    scroll_->setWidget(holder); // the earlier card goes with its holder
    holder->setAutoFillBackground(false); // the scroll area fills its widget; the side panel shows through
}

} // namespace quelm
