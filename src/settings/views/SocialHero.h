#pragma once

#include "library/GameEntry.h"
#include "platform/Background.h"
#include "platform/Date.h"
#include "settings/SocialModel.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QWidget>

namespace quelm {

class ArtworkStore;
class LibraryStore;

// The Social tab's header card: a blurred strip of the covers of the 14 most recently played games
// running left at 28 points per second behind a padlock and two lines of text. The strip's place is a
// function of the clock alone. The covers are composed and blurred once per size or library change,
// into one image (the blur off the main thread); a frame only moves that image. The frame ticker runs
// while the hero is on screen (and motion is on). Clicks pass through it. The large form is Big
// Picture's.
class SocialHero : public QWidget {
    Q_OBJECT
public:
    SocialHero(bool large, LibraryStore* library, ArtworkStore* artwork, QWidget* parent = nullptr);
    ~SocialHero() override;

    bool large() const { return large_; }
    const QList<GameEntry>& games() const { return games_; }
    SocialHeroModel::Geometry geometry() const;
    // Whether the blurred strip for the current size and games is ready.
    bool stripReady() const { return !strip_.isNull() && stripKey_ == wantedKey_; }
    // Whether the frame ticker runs.
    bool ticking() const;

    // Draws the hero as it is at `when` into the widget's rectangle (what a frame does).
    void paintFrame(QPainter& painter, const Date& when);
    // The least height that shows its texts whole at `width` (the padlock goes first when it is made
    // shorter than it asks for).
    int shortestHeight(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void libraryChanged();
    void coversChanged();
    void rebuildStrip();
    void rebuildOverlay();
    // The title and the line as the overlay lays them out in a frame `frameWidth` wide.
    struct Texts {
        double spacing = 0;
        QFont titleFont;
        QFont bodyFont;
        QString title;
        QString body;
        double width = 0;
        QRectF titleBox;
        double bodyWidth = 0;
        QRectF bodyBox;
        double height = 0; // both with the space between them
    };
    Texts texts(double frameWidth) const;
    void requestCovers(bool load);

    bool large_;
    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QList<GameEntry> games_;
    QHash<QUuid, qint64> composedCovers_; // the cover images the strip was made from
    QImage strip_; // the row of tiles twice over, blurred, at 0.75; starts kStripMargin left of the row
    QImage overlay_; // gradient, padlock, texts and ring
    QImage mask_; // the rounded frame
    QImage buffer_; // one frame
    QString stripKey_;
    QString wantedKey_;
    BackgroundToken token_;
    class FrameTicker* ticker_ = nullptr;
};

} // namespace quelm
