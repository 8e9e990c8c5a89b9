#pragma once

// Small pieces the Essentials page's cards share.

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include <QLayout>
#include <QList>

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

// Lays its items out left to right at their preferred sizes, wrapping onto a new line when the next
// one does not fit; lines are `spacing` apart and items in a line too.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int gap_;
};

} // namespace quelm
