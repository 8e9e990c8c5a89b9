#pragma once

#include "desktop/QuickAdd.h"
#include "switchbuild/views/PageParts.h"

#include <QPushButton>

class QVBoxLayout;

namespace quelm {

class AppState;
class BuildStore;
class LibraryStore;

// The drop zone of the quick add card: one big button that takes every dropped file or folder, and
// opens the open panel (several items at once) when clicked.
class QuickAddDropZone : public QPushButton {
    Q_OBJECT
public:
    explicit QuickAddDropZone(QWidget* parent = nullptr);
    bool targeted() const { return targeted_; }
    void setTargeted(bool targeted);
    void setWorking(bool working);
    // As large as its content (a push button's own size ignores its layout).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void dropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool targeted_ = false;
    bool keyboardFocus_ = false; // focus came from the keyboard: the border shows it
    SymbolView* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* progress_ = nullptr;
};

// Adds games without choosing a console first: drop files or folders (or click to choose them), one
// result line per item, the console question when a file fits several consoles, and the folders the
// library still searches at every launch.
class QuickAddCard : public RoundedCard {
    Q_OBJECT
public:
    QuickAddCard(LibraryStore& library, AppState& appState, BuildStore& store, QWidget* parent = nullptr);

    QuickAdd& model() { return model_; }
    void chooseItems();

    // Whether the card is as a new one would start: no import under way, no result line, no question,
    // and the watched folders it lists still the library's. A page that would make it anew keeps it
    // then.
    bool restart() const;

private:
    void refresh();

    QuickAdd model_;
    QuickAddDropZone* zone_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QStringList shownFolders_;
};

} // namespace quelm
