#pragma once

#include "media/ScreenshotStore.h"
#include "ui/views/HoverButton.h"

#include <functional>

namespace quelm {

class ArtworkStore;

// One selectable chip per screenshot group: the game's cover (else the newest shot), the group's title
// and its count; white when selected, a faint fill that brightens under the pointer otherwise.
class ShotGroupChip : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 36;
    static constexpr int kPictureHeight = 48;
    static constexpr int kPictureCorner = 6;
    static constexpr int kShotPixels = 200;
    static constexpr int kSpacing = 10;
    static constexpr int kLeading = 8;
    static constexpr int kTrailing = 16;
    static constexpr int kVertical = 8;
    static constexpr double kCorner = 14;

    ShotGroupChip(const ScreenshotGroup& group, bool selected, std::function<void()> action, ScreenshotStore& shots,
                  ArtworkStore& artwork, QWidget* parent = nullptr);

    const ScreenshotGroup& group() const { return group_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // The count line: "1 screenshot" or "%ld screenshots" in the interface language.
    QString countText() const;
    // The picture shown: a CoverArt, a ShotThumb, or nothing.
    QWidget* picture() const { return picture_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScreenshotGroup group_;
    bool selected_;
    QWidget* picture_ = nullptr;
};

} // namespace quelm
