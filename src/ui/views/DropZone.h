#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace quelm {

// A card that takes one file or folder from the user, dropped on it or chosen with the open panel, and
// hands its location to `onPick` (on the main thread, at most once per drop or choice). The caller's
// own content sits under the heading. Only the location is collected: checking it is the caller's work.
// A drop is not checked at all; a choice in the panel must have one of `allowedExtensions` (lower case,
// empty for any) unless folders may be chosen.
class DropZone : public QWidget {
    Q_OBJECT
public:
    using OnPick = std::function<void(const QString& path)>;

    DropZone(const QString& title, const QString& icon, bool filled, bool chooseFolders,
             const QStringList& allowedExtensions, OnPick onPick, QWidget* content = nullptr,
             QWidget* parent = nullptr);

    bool filled() const { return filled_; }
    void setFilled(bool filled);
    // A drag of file locations is over the card.
    bool targeted() const { return targeted_; }
    void setTargeted(bool targeted);

    // The card's button: asks the open panel (files, and folders when they may be chosen).
    void choose();
    QPushButton* button() const { return button_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();

    QString title_;
    QString icon_;
    bool filled_;
    bool chooseFolders_;
    QStringList allowedExtensions_;
    OnPick onPick_;
    bool targeted_ = false;
    QLabel* iconLabel_ = nullptr;
    QLabel* check_ = nullptr;
    QPushButton* button_ = nullptr;
};

} // namespace quelm
