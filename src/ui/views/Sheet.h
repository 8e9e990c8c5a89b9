#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quelm {

// A sheet: a modal panel over the window on a dimmed backdrop. It covers its parent (the window root),
// takes every click and key while up, and centres its content on a rounded dark card. The content
// closes its sheet with SheetPanel::dismiss(contentWidget); Escape closes it too. Closing runs
// `onClosed` once, which resets the sheet's trigger.
class SheetPanel : public QWidget {
    Q_OBJECT
public:
    SheetPanel(QWidget* content, std::function<void()> onClosed, QWidget* parent);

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContent();
    QWidget* card_;
    QWidget* content_;
    std::function<void()> onClosed_;
    bool closed_ = false;
};

} // namespace quelm
