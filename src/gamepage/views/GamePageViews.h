#pragma once

// The three views a game's page is made of that the desktop game page shows too: the banner (the
// blurred cover, tags, title, play line and cover), the statistics (eight tiles over the activity
// chart) and Info & files (the facts grid and the Location card). Each reads the library's current
// copy of its game and redraws when the library or the covers change; none takes the controller.

#include "gamepage/GamePageData.h"
#include "library/GameEntry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace quelm {

class ActivityChart;
class ArtworkStore;
class CoverArt;
class FittingLabel;
class LibraryStore;

class BPGameBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 28;
    static constexpr double kPadding = 36;
    // The least height whose title may take two lines.
    static constexpr int kTwoLineTitleHeight = 210;

    // `artwork` may be absent (no covers: the plain accent backdrop and the placeholder).
    BPGameBanner(const GameEntry& game, const QColor& accent, LibraryStore& library, ArtworkStore* artwork,
                 QWidget* parent = nullptr);
    void setGame(const GameEntry& game, const QColor& accent);
    // The game drawn: the library's copy when it has one, else the one given.
    GameEntry shownGame() const;
    // The cover's frame for the banner's height H: (H - 40) x 0.75 wide, H - 40 high.
    static QSizeF coverSize(double height);
    // Whether the blurred cover is drawn now (false until it is made, or without a cover).
    bool blurShown() const { return !blur_.isNull(); }
    QList<BannerTag> statusTags() const;
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void updateBlur();

    GameEntry game_;
    QColor accent_;
    LibraryStore& library_;
    QPointer<ArtworkStore> artwork_;
    CoverArt* cover_;
    QWidget* tags_;
    FittingLabel* title_;
    QWidget* playLine_;
    QImage blur_;
    QImage composed_;
    QString composedKey_;
};

class BPStatsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTileHeight = 76;
    static constexpr double kSpacing = 14;
    // The narrowest tile: a page wide enough for four of them lays the tiles out four to a row (two rows
    // instead of four, so that the chart fits under them on a wide screen).
    static constexpr double kMinTileWidth = 230;
    // A value too long for its tile is set smaller, down to this share of its size, before the tiles
    // take another form.
    static constexpr double kLeastValueScale = 0.6;

    BPStatsPage(const GameEntry& game, const QColor& accent, LibraryStore& library, QWidget* parent = nullptr);
    void setGame(const GameEntry& game, const QColor& accent);
    GameEntry shownGame() const;
    QList<GameFact> tiles() const { return statsTiles(shownGame()); }
    ActivityChart* chart() const { return chart_; }
    // Tiles to a row at the page's width, and the tiles' rows. Each tile shows its label and its whole
    // value: four to a row where they fit, else two, else one; in each, the label beside the value, or
    // above it where the tile is too narrow for both on one line.
    int columns() const;
    int rows() const;
    // Where one tile's texts are drawn, and what they read.
    struct TileText {
        QRectF box;
        QRectF label;
        QRectF value;
        QString shownLabel;
        QString shownValue;
        QFont valueFont;
    };
    QList<TileText> tileTexts() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TileForm {
        int columns = 2;
        bool stacked = false;
    };
    TileForm tileForm(double width) const;
    void relayout();
    GameEntry game_;
    QColor accent_;
    LibraryStore& library_;
    ActivityChart* chart_;
    QWidget* chartCard_;
};

class BPInfoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kItemHeight = 78;
    static constexpr double kSpacing = 14;
    static constexpr double kBannerHeight = 230;
    // The banner shrinks with a short page (down to this, then goes) so that the Location card shows.
    static constexpr double kSmallestBanner = 120;

    // `mouse`: the desktop game page's form (no banner, a "Show in Finder" button); otherwise Big
    // Picture's (the banner, and the A badge: the page's A shows the file).
    BPInfoPage(const GameEntry& game, const QColor& accent, bool mouse, LibraryStore& library, ArtworkStore* artwork,
               QWidget* parent = nullptr);
    void setGame(const GameEntry& game, const QColor& accent);
    GameEntry shownGame() const;
    QList<GameFact> items() const { return infoItems(shownGame(), lookup_->state()); }
    const InfoLookup& lookup() const { return *lookup_; }
    QPushButton* revealButton() const { return reveal_; }
    // The Location card's frame in the page.
    QRectF locationRect() const;
    // The folder as the Location card shows it at the page's width: on one line or two, broken at its
    // separators, and only when two lines do not hold it, cut in its middle.
    QStringList locationLines() const;
    // The lines of each fact's value as drawn at the page's width, in item order.
    QList<QStringList> factLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();
    double gridTop() const;
    double bannerHeight() const;
    double gridHeight() const;
    // A row of facts: as tall as the tallest value in it needs, at least kItemHeight.
    double rowHeight(int row) const;
    double factWidth() const;
    // The room the folder's lines have in the Location card, and the card's height for them.
    double locationTextWidth() const;
    double locationHeight() const;

    GameEntry game_;
    QColor accent_;
    bool mouse_;
    LibraryStore& library_;
    BPGameBanner* banner_ = nullptr;
    InfoLookup* lookup_;
    QPushButton* reveal_ = nullptr;
    bool started_ = false;
};

} // namespace quelm
