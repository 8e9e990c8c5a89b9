#pragma once

// The pages and overlays of Big Picture's sections beside the games grid: the console-filter picker,
// the settings page with its option list, the social page, the thanks banner and the update overlay.
// Each draws the screen's state and hands clicks to the screen's model; none takes keyboard focus.

#include "bigpicture/BigPictureTypes.h"
#include "settings/DonationNudge.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVariantAnimation;

namespace quelm {

class ArtworkStore;
class BigPictureModel;
class DonationCard;
class LibraryStore;
class ProgressSpinner;
class SocialFeatureCard;
class SupportersStore;

// The console-filter picker: "Show the games of…", then "All consoles" and every console with games,
// five to a row, each with its picture, its name and its number of games. A click on a cell chooses it
// at once, a click on the dimmed backdrop closes. When the rows do not fit, the grid scrolls to keep
// the highlighted cell in sight.
class BPConsolePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;
    static constexpr double kSpacing = 16;
    static constexpr double kPadding = 36;
    static constexpr double kMaxWidth = 1100;

    BPConsolePicker(BigPictureModel& model, ArtworkStore* artwork, QWidget* parent = nullptr);

    QRectF panelRect() const;
    QRectF cellRect(int index) const;
    // The first row drawn (the grid scrolled to keep `pickerIndex` in sight).
    int firstRow() const { return firstRow_; }
    int visibleRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double cellHeight() const;
    QRectF gridRect() const;
    void follow(int count);

    BigPictureModel& model_;
    QPointer<ArtworkStore> artwork_;
    QList<PickerEntry> entries_;
    int firstRow_ = 0;
};

// The settings page: "Settings" over eight rows, the focused one highlighted; the open option list hangs
// below its row's value. Clicks on rows and options go to the model.
class BPSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 900;
    static constexpr double kRowSpacing = 12;

    explicit BPSettingsPage(BigPictureModel& model, QWidget* parent = nullptr);

    void refresh();
    QRectF rowRect(int position) const;
    QRectF optionRect(int option) const;
    // What assistive tools read of a row: its title (name), its value and its subtitle (description).
    QString rowText(int position, QAccessible::Text kind) const;
    // The row the controller's focus is on (none while the top bar has it).
    int focusedRow() const;
    // What a row is for assistive tools: a switch (checked when on), a choice with a list (expanded while
    // open); Press does what a click does.
    bool isSwitchRow(int position) const;
    bool isMenuRow(int position) const;
    bool menuOpen(int position) const;
    void pressRow(int position);
    // The row's accessible interface (the accessible focus follows the pad's row).
    QAccessibleInterface* accessibleRow(int position);
    // The option list's frame while one is open.
    QRectF listRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double rowHeight(int position) const;
    double headerHeight() const;
    void layoutRows();
    void paintRow(QPainter& p, int position);
    // The symbol, title and line over the rows, from `top`.
    void paintHeader(QPainter& p, double top);
    void paintList(QPainter& p);

    BigPictureModel& model_;
    QList<QRectF> rows_; // in page coordinates, before the scroll
    double offset_ = 0; // how far the block is moved up to keep the focused row in sight
    double headerTop_ = 0;
};

// The social page: the hero, the four planned features, the donation card and the supporters' wall in
// one scrolling column; the controller's focus rings a feature card or a donation choice.
class BPSocialPage : public QWidget {
    Q_OBJECT
public:
    BPSocialPage(BigPictureModel& model, LibraryStore* library, ArtworkStore* artwork, SupportersStore* supporters,
                 QWidget* parent = nullptr);

    void refresh();
    QScrollArea* scroller() const { return scroll_; }
    const QList<SocialFeatureCard*>& cards() const { return cards_; }
    DonationCard* donation() const { return donation_; }
    // The scroll position the focus asks for: the hero at the top, or the donation card centred.
    int targetScroll() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(bool animated);

    BigPictureModel& model_;
    QScrollArea* scroll_;
    QWidget* hero_;
    QWidget* features_;
    QList<SocialFeatureCard*> cards_;
    DonationCard* donation_;
    QVariantAnimation* scrollAnimation_;
    std::optional<int> shownFocus_;
    bool shownFirstRow_ = true;
};

// The thanks banner: a gold heart beside "<play time> of <game>: thanks for playing with Quelm!" (cut
// in the middle when too long) over the note on donations, on a dark capsule 90 points above the
// bottom of the screen.
class BPThanksBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBottomMargin = 90;

    explicit BPThanksBanner(const DonationNudge::Thanks& thanks, QWidget* parent = nullptr);
    QString firstLine() const;
    QRectF capsuleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DonationNudge::Thanks thanks_;
};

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
