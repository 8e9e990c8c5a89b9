#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace quelm {

// A sheet: a modal panel over the window on a dimmed backdrop. It covers its parent (the window root),
// takes every click and key while up, and centres its content on a rounded dark card, as large as the
// content asks (its height for the card's width) and at most the window less 40 points each side: the
// content shrinks to the card where it can and scrolls in it where it cannot. The content closes its
// sheet with SheetPanel::dismiss(contentWidget); Escape closes it too. Closing runs `onClosed` once,
// which resets the sheet's trigger.
class SheetPanel : public QWidget {
    Q_OBJECT
public:
    SheetPanel(QWidget* content, std::function<void()> onClosed, QWidget* parent);
    ~SheetPanel() override;

    QWidget* content() const { return content_; }
    // Closes the sheet that holds `widget` (any widget inside a sheet's content).
    static void dismiss(QWidget* widget);
    // Closes this sheet: runs onClosed (once) and removes the panel.
    void closeSheet();
    // Removes the panel without running onClosed (its trigger was already reset elsewhere).
    void discard();

    // A view's one sheet, kept in `slot`. showIn discards the sheet the slot holds, then shows `content`
    // in a new one over `window`; when the user closes it, and while `owner` still exists, the slot is
    // emptied and `onClosed` runs. discardIn removes the slot's sheet without running its onClosed.
    static SheetPanel* showIn(QObject* owner, QPointer<SheetPanel>& slot, QWidget* content,
                              std::function<void()> onClosed, QWidget* window);
    static void discardIn(QPointer<SheetPanel>& slot);

    // The card's corner radius, and its border line, inside which the content lies.
    static constexpr int kRadius = 16;
    static constexpr int kBorder = 1;
    QWidget* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    static constexpr int kMargin = 40;
    // The card's size in `room`.
    QSize cardSize(const QSize& room) const;
    void layoutContent();
    // Gives the keys back to the control that had them before the sheet opened, where it still shows.
    void giveFocusBack();
    QWidget* card_;
    QScrollArea* scroll_;
    QWidget* content_;
    std::function<void()> onClosed_;
    bool closed_ = false;
    QPointer<QWidget> returnFocus_;
};

} // namespace quelm
