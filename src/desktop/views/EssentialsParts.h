#pragma once

// Small pieces the Essentials page's cards share.

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/views/FlowLayout.h"

class QVBoxLayout;

namespace quelm {

class AppIcons;

// An application's own icon stretched to a square of `side` points; a controller symbol when the
// application has no icon this system can read, and the dashed square when there is no application.
// The icon comes from the page's `icons`: the one kept from an earlier refresh at once, a new or
// changed one when it has been read.
class AppIconView : public QWidget {
public:
    AppIconView(const std::optional<QString>& app, int side, AppIcons& icons, QWidget* parent = nullptr);

    // Asks for the icon again: one changed on disk since shows once it has been read.
    void lookAgain();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> app_;
    AppIcons& icons_;
    QImage icon_;
};

// Replaces a card's rebuilt part: the old one (if any) goes, a new empty one takes its place at the end
// of `column`, and its column layout (no margins, `spacing` apart) is returned to be filled.
QVBoxLayout* replaceBody(QWidget*& body, QWidget* card, QVBoxLayout* column, int spacing);

} // namespace quelm
