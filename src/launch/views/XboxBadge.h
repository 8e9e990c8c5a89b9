#pragma once

// Stand-ins: the controller badge and its explanation button of the top bar. The badge shows the
// controller picture and its caption and opens the controller maker's page; the button shows the rows
// of "Why an Xbox controller?" in a popover. The finished badge and sheet come with the launch sheets.

#include "ui/views/HoverButton.h"

#include <QAbstractButton>

namespace quelm {

class XboxBadge : public HoverButton {
    Q_OBJECT
public:
    explicit XboxBadge(bool compact, QWidget* parent = nullptr);
    bool compact() const { return compact_; }
    void setCompact(bool compact);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool compact_;
};

class WhyXboxButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit WhyXboxButton(QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openSheet();
    bool open_ = false;
};

} // namespace quelm
