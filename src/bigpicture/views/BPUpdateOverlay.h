#pragma once

#include "bigpicture/BigPictureTypes.h"

#include <QWidget>

namespace quelm {

class ProgressSpinner;

// The update overlay: the new version, what is new (six notes at most, then how many more), and by
// phase the offer's hints, the download's progress or the installation; a failed download or
// installation shows its message above the offer.
class BPUpdateOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCardWidth = 760;

    BPUpdateOverlay(const BPUpdateOffer& offer, bool gameRunning, QWidget* parent = nullptr);
    void setOffer(const BPUpdateOffer& offer, bool gameRunning);
    const BPUpdateOffer& offer() const { return offer_; }
    // The phase area's texts as drawn (the percentage line, the notice, the hints).
    QStringList phaseTexts() const;
    // The notes drawn, and the line about more notes (empty without).
    QStringList shownNotes() const;
    QString moreNotesText() const;
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cardHeight() const;

    BPUpdateOffer offer_;
    bool gameRunning_;
    ProgressSpinner* spinner_;
};

} // namespace quelm
