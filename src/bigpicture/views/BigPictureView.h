#pragma once

// The full-screen controller interface: a backdrop (the selected game's blurred cover and its accent
// glow), the library page (top bar, the section's content, hints) or a game's page, and the overlays
// over them. It owns the screen's model (BigPictureModel), draws from its `changed` signal and hands it
// clicks and mapped keys; only the screen itself takes keyboard focus.

#include "bigpicture/BigPictureModel.h"
#include "ui/RootStores.h"

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAccessibleInterface;
class QVariantAnimation;

namespace quelm {

class BPGamePage;
class BPConsolePicker;
class BPGamesSection;
class BPHintsRow;
class BPProfileSection;
class BPSettingsPage;
class BPSocialPage;
class BPTopBar;

class BigPictureView : public QWidget {
    Q_OBJECT
public:
    // The page's paddings: 60 left and right, 40 at the top, 32 at the bottom; 26 between its rows.
    static constexpr int kPadSide = 60;
    static constexpr int kPadTop = 40;
    static constexpr int kPadBottom = 32;
    static constexpr int kRowSpacing = 26;

    // Needs the app state, the library and the controller input of `stores`.
    explicit BigPictureView(const RootStores& stores, QWidget* parent = nullptr);
    ~BigPictureView() override;

    BigPictureModel& model() const { return *model_; }
    void setHooks(BigPictureHooks hooks) { model_->setHooks(std::move(hooks)); }
    // After a rebuild of the window's content (a language change): the grid positions and the console
    // filter of the screen this one replaces.
    void carryOver(const BigPictureView& previous);
    // Leaves Big Picture the way every exit of the screen does.
    void leave() { model_->exitBigPicture(); }

    // The overlays shown now, bottom to top, by object name.
    QStringList overlayNames() const;
    // The section content shown now (the grid, an empty notice, a page), by object name.
    QString contentName() const;
    BPGamesSection* gamesSection() const { return grid_; }
    BPProfileSection* profileSection() const { return profile_; }
    BPSocialPage* socialPage() const { return social_; }
    BPSettingsPage* settingsPage() const { return settings_; }
    BPConsolePicker* consolePicker() const { return picker_; }
    QWidget* overlay(const QString& name) const { return overlays_.value(name).data(); }
    // What assistive tools are told has the focus: what the pad's selection is on (the grid's game, a top
    // bar item, a page's row, a settings row, the game page's chip or row), or the overlay over it all.
    QAccessibleInterface* accessibleFocusItem() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void layoutPage();
    QList<QWidget*> pages() const;
    void refreshContent(const std::optional<Selection>& selection);
    void refreshOverlays(const std::optional<Selection>& selection);
    void followAccessibleFocus();
    void setOverlay(const QString& name, bool present, double fade, const std::function<QWidget*()>& make);
    void updateBackdrop(const std::optional<Selection>& selection);
    QRect contentRect() const;

    RootStores stores_;
    std::unique_ptr<BigPictureModel> model_;
    BPTopBar* topBar_;
    BPHintsRow* hints_;
    BPGamesSection* grid_;
    class EmptyNotice;
    EmptyNotice* empty_;
    BPProfileSection* profile_ = nullptr;
    BPSocialPage* social_;
    BPSettingsPage* settings_;
    BPConsolePicker* picker_;
    BPGamePage* gamePage_;
    QMap<QString, QPointer<QWidget>> overlays_;
    bool appeared_ = false;
    std::optional<BPSection> shownSection_;
    bool shownGamePage_ = false;

    // The backdrop of the selected game and the one before it, faded across.
    QUuid backdropGame_;
    // The game whose backdrop is wanted now (shown as soon as it is made).
    QUuid wantedGame_;
    QImage backdrop_;
    QImage previousBackdrop_;
    double fade_ = 1;
    QVariantAnimation* fadeAnimation_ = nullptr;
};

} // namespace quelm
