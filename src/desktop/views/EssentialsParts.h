#pragma once

// Small pieces the Essentials page's cards share.

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/views/FlowLayout.h"

class QVBoxLayout;

namespace quelm {

// An application's own icon stretched to a square of `side` points; a controller symbol when the
// application has no icon this system can read, and the dashed square when there is no application.
class AppIconView : public QWidget {
public:
    AppIconView(const std::optional<QString>& app, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage icon_;
    bool found_ = false;
};

// Replaces a card's rebuilt part: the old one (if any) goes, a new empty one takes its place at the end
// of `column`, and its column layout (no margins, `spacing` apart) is returned to be filled.
QVBoxLayout* replaceBody(QWidget*& body, QWidget* card, QVBoxLayout* column, int spacing);

} // namespace quelm
