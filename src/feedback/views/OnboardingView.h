#pragma once

// Stand-in: the welcome tour. A card over the window with a button that finishes the tour; the pages
// and their controller handling come with the notices and help work.

#include "l10n/Localization.h"
#include "ui/views/Pill.h"
#include "ui/views/StandIn.h"

#include <QPushButton>
#include <functional>

namespace quelm {

class OnboardingView : public StandInPanel {
public:
    explicit OnboardingView(std::function<void()> finish, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("OnboardingView"), QStringLiteral("The welcome tour."), parent),
          finish(std::move(finish)) {
        setCovering(true, QColor::fromRgbF(0.027f, 0.031f, 0.051f, 0.94f));
        button_ = new QPushButton(localized(QStringLiteral("Let's go")), this);
        button_->setObjectName(QStringLiteral("finishTour"));
        PillButtonStyle::apply(button_, true);
        QObject::connect(button_, &QPushButton::clicked, this, [this] {
            if (this->finish) this->finish();
        });
    }
    std::function<void()> finish;

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize s = button_->sizeHint();
        button_->setGeometry((width() - s.width()) / 2, height() / 2 + 70, s.width(), s.height());
    }

private:
    QPushButton* button_;
};

} // namespace quelm
