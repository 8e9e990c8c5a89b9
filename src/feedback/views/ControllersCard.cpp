/*
 * Builds the Essentials page's controller card from a single snapshot taken at construction.
 * read() gathers whether an Xbox controller is connected and, for each emulator in emulatorOrder,
 * its automatic-setup state and mapping hint. The constructor draws the header, the auto-setup
 * switch and one grid row per emulator from that snapshot. restart compares a fresh read with the
 * stored one, so a page can tell whether the card still shows current facts.
 */
#include "feedback/views/ControllersCard.h"

#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "l10n/Localization.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"
#include "ui/views/Badge.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ToggleSwitch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelm {

const QStringList& ControllersCard::emulatorOrder() {
    // A function-local static, built on first use and shared by every card.
    static const QStringList order{
        QStringLiteral("retroarch"), QStringLiteral("mgba"),    QStringLiteral("duckstation"),
        QStringLiteral("pcsx2"),     QStringLiteral("rpcs3"),   QStringLiteral("shadps4"),
        QStringLiteral("ppsspp"),    QStringLiteral("dolphin"), QStringLiteral("cemu"),
        QStringLiteral("melonds"),   QStringLiteral("azahar"),  QStringLiteral("flycast"),
        QStringLiteral("xemu"),
    };
    return order;
}

ControllersCard::Read ControllersCard::read(bool autoXbox) {
    Read read;
    read.connected = ControllerSetup::xboxControllerConnected();
    read.autoXbox = autoXbox;
    // Every id gets one entry in automatic and in hints, even an emulator that Emulators::find
    // does not know, so indices stay aligned with emulatorOrder.
    for (const QString& id : emulatorOrder()) {
        read.automatic << ControllerSetup::automaticSetup(id);
        read.hints << ControllerSetup::mappingHint(id);
    }
    return read;
}

// True when a fresh read, taken with the given switch value, equals what the card read when it was
// made.
bool ControllersCard::restart(bool autoXbox) const { return read(autoXbox) == read_; }

ControllersCard::ControllersCard(bool autoXbox, QWidget* parent)
    : RoundedCard(20, Palette::white05(), Palette::white10(), parent),
      read_(read(autoXbox)),
      autoXbox_(autoXbox) {
    setObjectName(QStringLiteral("ControllersCard"));
    setAccessibleName(localized(QStringLiteral("Controllers")));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    // Header: the controller's state and the switch.
    const bool connected = read_.connected;
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("controllerSymbol"));
    symbol->setPixmap(symbolPixmap(QStringLiteral("gamecontroller.fill"), 18,
                                   connected ? Palette::green() : Palette::grey(), devicePixelRatioF()));
    symbol->setAccessibleName(connected ? QStringLiteral("connected") : QStringLiteral("not connected"));
    header->addWidget(symbol);
    // The header text is chosen once from the snapshot and is not updated if the controller
    // connects later.
    headerText_ = makeTextLabel(connected ? localized(QStringLiteral("Xbox Wireless Controller connected"))
                                          : localized(QStringLiteral("No Xbox controller connected")),
                                Fonts::system(15, QFont::DemiBold), Palette::nearWhite(), false, this);
    headerText_->setObjectName(QStringLiteral("controllerState"));
    header->addWidget(headerText_);
    header->addStretch(1);
    auto* toggle = new ToggleSwitch(localized(QStringLiteral("Set up the Xbox controller automatically")), false, this);
    toggle->setObjectName(QStringLiteral("autoXboxSetup"));
    toggle->setChecked(autoXbox_);
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) {
        autoXbox_ = on;
        // Keeping read_.autoXbox in step with the switch means restart with the stored value
        // compares only the other readings.
        read_.autoXbox = on;
        // The choice is stored at each flip of the switch, not only when the card closes.
        UserDefaults::standard().set(QStringLiteral("autoXboxSetup"), on);
    });
    header->addWidget(toggle);
    column->addLayout(header);

    QLabel* note = makeTextLabel(
        localized(QStringLiteral("Automatic setup only works with the Xbox Wireless Controller (Xbox One / Series). "
                                 "With another controller, map it yourself in each emulator.")),
        Fonts::style(TextStyle::callout), Palette::amber(), true, this);
    note->setObjectName(QStringLiteral("controllerNote"));
    column->addWidget(note);

    // One row per emulator of the table: its name, then a badge or its mapping hint.
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(10);
    rows->setVerticalSpacing(8);
    // The column width matches the names' fixed width of 110, so hints in every row start at the
    // same x.
    rows->setColumnMinimumWidth(0, 110);
    rows->setColumnStretch(1, 1);
    int row = 0;
    // The loop indexes emulatorOrder rather than rowIDs_, because read_.automatic and read_.hints
    // follow emulatorOrder even when a row is skipped.
    for (qsizetype i = 0; i < emulatorOrder().size(); ++i) {
        const QString& id = emulatorOrder()[i];
        const EmulatorDescriptor* emulator = Emulators::find(id);
        // An emulator unknown to Emulators::find gets no row and is left out of rowIDs_.
        if (!emulator) continue;
        rowIDs_ << id;
        QLabel* name =
            makeTextLabel(emulator->name, Fonts::system(14, QFont::DemiBold), Palette::nearWhite(), false, this);
        name->setObjectName(QStringLiteral("name.") + id);
        name->setFixedWidth(110);
        rows->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        const std::optional<bool> automatic = read_.automatic[i];
        // The hint wraps in the row's width, its first line on the name's baseline.
        auto makeHint = [this, i] {
            // The hint text comes from the snapshot, not from the emulator descriptor.
            QLabel* hint = makeTextLabel(read_.hints[i], Fonts::style(TextStyle::caption), Palette::grey(), true, this);
            QSizePolicy policy = hint->sizePolicy();
            policy.setHeightForWidth(true);
            hint->setSizePolicy(policy);
            hint->setContentsMargins(0, 4, 0, 0);
            return hint;
        };
        QWidget* what = nullptr;
        QString said;
        // Three cases: true shows the green set-up badge; false shows the blue detected badge,
        // plus a hint when the descriptor has a mapping hint; no value shows only the hint.
        if (automatic && *automatic) {
            auto* badge = new Badge(localized(QStringLiteral("Set up by Quelm (Xbox)")), Palette::green(), this);
            said = badge->text();
            what = badge;
        } else if (automatic) {
            auto* badge = new Badge(localized(QStringLiteral("Detected automatically")), Palette::blue(), this);
            said = badge->text();
            what = badge;
            // An emulator that finds the controller by itself in its own way says how, and where to
            // change it, under its badge.
            if (emulator->mappingHint) {
                auto* both = new QWidget(this);
                auto* lines = new QVBoxLayout(both);
                lines->setContentsMargins(0, 0, 0, 0);
                lines->setSpacing(4);
                badge->setParent(both);
                badge->setObjectName(QStringLiteral("badge.") + id);
                lines->addWidget(badge, 0, Qt::AlignLeft);
                QLabel* hint = makeHint();
                hint->setParent(both);
                hint->setObjectName(QStringLiteral("hint.") + id);
                lines->addWidget(hint);
                // The accessible text reads the badge and then the hint, for example "Detected
                // automatically. " followed by the hint.
                said += QStringLiteral(". ") + hint->text();
                what = both;
            }
        } else {
            QLabel* hint = makeHint();
            said = hint->text();
            what = hint;
        }
        what->setObjectName(QStringLiteral("setup.") + id);
        // The whole cell is named "<emulator name>: <what it says>", so an assistive tool reads
        // the row as a single item.
        what->setAccessibleName(emulator->name + QStringLiteral(": ") + said);
        // A lone badge is vertically centred beside the name; a hint or a badge with a hint fills
        // the column's width.
        if (qobject_cast<Badge*>(what))
            rows->addWidget(what, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        else
            rows->addWidget(what, row, 1); // the hint takes the row's width and wraps in it
        ++row;
    }
    column->addLayout(rows);
}

} // namespace quelm
