#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace quelm {

// A card: a rectangle with continuous rounded corners filled with `fill`, outlined inside its border
// with a 1-point line of `stroke` when that is set. Give it a layout.
class RoundedCard : public QWidget {
    Q_OBJECT
public:
    RoundedCard(double radius, const QColor& fill, std::optional<QColor> stroke = std::nullopt,
                QWidget* parent = nullptr);
    void setColors(const QColor& fill, std::optional<QColor> stroke);
    const QColor& fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
    std::optional<QColor> stroke_;
};

} // namespace quelm
