#pragma once

// One statistic of the guide's cover column: the symbol in its colour (14 points, bold), the value
// (20-point heavy rounded, one line, shrinking to 0.6 of its size before it is cut) and the label
// (caption, Palette grey), 5 apart, padded 14, on the card background of its colour, as wide as its
// column with its content at the leading edge (its value shrinks as StatTile's does). Its texts are
// shown as given.

#include <QColor>
#include <QString>
#include <QWidget>

namespace quelm {

class GuideStat : public QWidget {
    Q_OBJECT
public:
    GuideStat(const QString& icon, const QString& value, const QString& label, const QColor& color,
              QWidget* parent = nullptr);

    const QString& value() const { return value_; }
    void setValue(const QString& value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString value_;
    QString label_;
    QColor color_;
};

} // namespace quelm
