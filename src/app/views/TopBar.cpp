#include "app/views/TopBar.h"

#include "app/BigPictureSwitch.h"
#include "app/QuitPath.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/Pill.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

namespace quelm {

namespace {
QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(symbolPixmap(symbol, 18, Palette::nearWhite(), 2.0)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid rgba(255,255,255,36); border-radius: 20px;"
                                         " background: rgba(255,255,255,10); }"
                                         "QToolButton:hover { background: rgba(255,255,255,26); }"));
    return button;
}

const QList<AppTab>& barTabs() {
    static const QList<AppTab> tabs{AppTab::home, AppTab::games, AppTab::consoles, AppTab::essentials, AppTab::profile};
    return tabs;
}
} // namespace

TopBar::TopBar(const RootStores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("TopBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 12, 18, 12);
    row->setSpacing(8);
    row->addSpacing(150); // the logo and the name are painted there
    row->addStretch(1);
    QPointer<AppState> state = stores_.appState;
    for (AppTab tab : barTabs()) {
        auto* pill = new Pill(localized(rawValue(tab)), false, 36, [state, tab] {
            if (state)
                state->setTab(tab);
        }, this);
        pill->setObjectName(QStringLiteral("tab.") + rawValue(tab));
        tabs_.append({tab, pill});
        row->addWidget(pill);
    }
    row->addStretch(1);
    auto* social = new Pill(localized(QStringLiteral("Social")), false, 36, [state] {
        if (state)
            state->setTab(AppTab::social);
    }, this);
    social->setObjectName(QStringLiteral("tab.Social"));
    tabs_.append({AppTab::social, social});
    row->addWidget(social);
    auto* bigPicture = new QPushButton(localized(QStringLiteral("Big Picture")), this);
    bigPicture->setObjectName(QStringLiteral("bigPictureButton"));
    PillButtonStyle::apply(bigPicture, false);
    connect(bigPicture, &QPushButton::clicked, this, [state] {
        if (state)
            setBigPicture(*state, true);
    });
    row->addWidget(bigPicture);
    auto* settings = symbolButton(QStringLiteral("gearshape.fill"), localized(QStringLiteral("Settings")), this);
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QToolButton::clicked, this, [state] {
        if (state)
            state->setSettings(SettingsSection::general);
    });
    row->addWidget(settings);
    auto* quit = symbolButton(QStringLiteral("power"), localized(QStringLiteral("Quit Quelm")), this);
    quit->setObjectName(QStringLiteral("quitButton"));
    connect(quit, &QToolButton::clicked, this, [] { quitApp(); });
    row->addWidget(quit);
    if (state) {
        connect(state, &AppState::tabChanged, this, &TopBar::refresh);
        connect(state, &AppState::detailGameChanged, this, &TopBar::refresh);
    }
    refresh();
}

void TopBar::refresh() {
    if (!stores_.appState)
        return;
    for (const auto& [tab, pill] : tabs_)
        pill->setSelected(stores_.appState->tab() == tab);
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawNamedImage(p, QStringLiteral("Logo"), QRectF(22, (height() - 34) / 2.0, 34, 34));
    p.setFont(Fonts::rounded(21, QFont::Black));
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(64, 0, 100, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelm"));
}

void TopBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (QWindow* window = this->window()->windowHandle()) {
            window->startSystemMove();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TopBar::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget* top = window();
    if (event->button() == Qt::LeftButton && !top->isFullScreen()) {
        top->isMaximized() ? top->showNormal() : top->showMaximized();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace quelm
