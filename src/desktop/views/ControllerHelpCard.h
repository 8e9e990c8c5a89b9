#pragma once

#include "desktop/ConsolePage.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace quelm {

// The card that says whether an Xbox controller works by itself in an emulator: a header row (the whole
// row is its button) that opens and closes the numbered steps; an emulator the user sets up once by hand
// shows its steps always (amber), RPCS3 with its two pictures under them.
class ControllerHelpCard : public QWidget {
    Q_OBJECT
public:
    explicit ControllerHelpCard(const QString& emulatorID, QWidget* parent = nullptr);

    const ControllerHelp& help() const { return help_; }
    bool isOpen() const { return open_; }
    // The header's click.
    void toggle();
    QAbstractButton* header() const { return header_; }
    // Whether the steps are on screen.
    bool stepsShown() const;
    int pictureCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    ControllerHelp help_;
    bool open_ = false;
    QAbstractButton* header_ = nullptr;
    QWidget* details_ = nullptr;
    QList<QLabel*> pictures_;
};

} // namespace quelm
