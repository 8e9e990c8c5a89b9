#pragma once

#include "desktop/HomeModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace quelm {

class AppState;
class ArtworkStore;
class CoverArt;
class CoverPictures;
class LibraryStore;

// One page of the carousel: the tags, the title, the status line, Play and Details, and the cover.
class HeroSlide : public QWidget {
    Q_OBJECT
public:
    HeroSlide(const GameEntry& game, LibraryStore& library, AppState& appState, ArtworkStore& artwork,
              QWidget* parent = nullptr);
    const GameEntry& game() const { return game_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* detailsButton() const { return details_; }
    QWidget* cover() const { return cover_; }
    QStringList tagTexts() const;
    QString statusText() const;

    // Details and a click on the cover: the game's page.
    void openDetails();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GameEntry game_;
    QPointer<LibraryStore> library_;
    QPointer<AppState> appState_;
    QPushButton* play_;
    QPushButton* details_;
    QWidget* cover_;
    QLabel* status_;
    QStringList tags_;
};

// The Home tab's banner of featured games: one game per page over its blurred cover, the page dots,
// previous and next under the pointer; it turns to the next page every 7 s unless the pointer rests on
// it, and tints the window's glow with the shown game's console maker. It takes the keyboard focus:
// Left and Right step pages, Return plays.
class HeroCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 440;
    static constexpr double kCorner = 30;
    // A page's content keeps this far from the sides, and, while there are page arrows, clear of them.
    static constexpr int kSlideInset = 44;
    static constexpr int kArrowWidth = 14 + 40 + 14;

    HeroCarousel(LibraryStore& library, AppState& appState, ArtworkStore& artwork, QWidget* parent = nullptr);

    HeroCarouselModel& model() { return *model_; }
    void setGames(const QList<GameEntry>& games);
    HeroSlide* slide() const { return slide_; }
    QAbstractButton* previousButton() const { return previous_; }
    QAbstractButton* nextButton() const { return next_; }
    const QList<QAbstractButton*>& dots() const { return dots_; }
    CoverPictures& backdrops() { return *backdrops_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showPage(bool animated);
    void rebuildDots();
    void placeChildren();
    void refreshChrome();
    // The timer runs only while the carousel can be seen: shown, in the active, unminimised window.
    void updateAwake();
    // The backdrop scaled to the carousel once per cover and size, not on every frame of a fade.
    const QImage& scaledBackdrop(const QImage& backdrop, const QSize& pixels, qreal ratio);

    QPointer<LibraryStore> library_;
    QPointer<AppState> appState_;
    QPointer<ArtworkStore> artwork_;
    HeroCarouselModel* model_;
    CoverPictures* backdrops_;
    HeroSlide* slide_ = nullptr;
    std::optional<QUuid> slideGame_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
    QList<QAbstractButton*> dots_;
    QWidget* dotsRow_;
    bool keyboardFocus_ = false;
    qint64 scaledKey_ = 0;
    QImage scaled_;
};

// The welcome block shown instead of the carousel while the library is empty: "Welcome to Quelm", a
// line under it, "Add games" (the Games tab) and "Install emulators" (Essentials); it sets a blue glow.
class EmptyHero : public QWidget {
    Q_OBJECT
public:
    explicit EmptyHero(AppState& appState, QWidget* parent = nullptr);
    QPushButton* installButton() const { return install_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<AppState> appState_;
    QPushButton* add_;
    QPushButton* install_;
};

} // namespace quelm
