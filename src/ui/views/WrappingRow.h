#pragma once

#include <QBoxLayout>
#include <QWidget>

namespace quelm {

// A row of items that lays them out side by side while its width holds their least widths (and the
// spacing between them), and one under the other when it does not: what a row of cards, or a title
// beside its buttons, does on a narrow window instead of squeezing its items.
class WrappingRow final : public QWidget {
public:
    WrappingRow(int spacing, QWidget* parent);
    QBoxLayout* box() const { return box_; }
    bool stacked() const { return box_->direction() == QBoxLayout::TopToBottom; }
    // The width its items need side by side.
    int sideBySideWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // An item that grew or shrank (a new label) decides anew whether the row still holds them all.
    bool event(QEvent* event) override;

private:
    void chooseDirection();
    QBoxLayout* box_;
};

} // namespace quelm
