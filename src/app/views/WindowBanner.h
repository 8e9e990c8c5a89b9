#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace quelm {

// A card across the top of the window, over the desktop screens and Big Picture alike, for what the
// user should know while going on (the library could not be saved; games an earlier run left paused
// run again): a symbol in the banner's tint, a bold title and a body that both wrap onto as many lines
// as they need, and its buttons at the trailing side. A dark card with a border in the tint, at most
// 900 wide, 40 from the window's sides. It covers nothing else: what lies around it keeps the keys and
// stays in the accessibility tree. Assistive tools read it as an alert named by its title.
class WindowBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    static constexpr int kSideMargin = 40;

    struct Button {
        QString label;
        QString name; // object name
        std::function<void()> action;
    };

    WindowBanner(const QString& symbol, const QColor& tint, const QList<Button>& buttons, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& body);
    QString title() const;
    QString body() const;
    QPushButton* button(const QString& name) const;

    // The banner's frame in a window of `window` size, `top` points below its top edge.
    QRect placement(const QSize& window, int top) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    QLabel* title_;
    QLabel* body_;
    QList<QPushButton*> buttons_;
};

} // namespace quelm
