#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace quelm {

// The View + Menu chord: the View key, a plus sign and the Menu key, each key in a translucent circle,
// all scaled from one size. Drawn in the foreground colour of its surroundings.
class ShareGlyph : public QWidget {
    Q_OBJECT
public:
    explicit ShareGlyph(double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The glyph's size at a base size, and the glyph drawn with its top-left corner at `origin`.
    static QSizeF extent(double size);
    static void paint(QPainter& painter, const QPointF& origin, double size, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

// The top bar's chip teaching the in-game menu's chord; pressed, it opens a popover that explains the
// menu. Compact, it shows only the glyph. Closes its popover on "quelm.closeWindowMenus".
class GuideShortcutChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit GuideShortcutChip(bool compact, QWidget* parent = nullptr);
    ~GuideShortcutChip() override;

    bool compact() const { return compact_; }
    void setCompact(bool compact);
    bool isOpen() const { return open_; }
    // The chip's action: flips `open`.
    void toggle();
    // The popover while it is shown.
    QWidget* popover() const { return popover_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setOpen(bool open);
    bool compact_;
    bool open_ = false;
    QPointer<QWidget> popover_;
};

} // namespace quelm
