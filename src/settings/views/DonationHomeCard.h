#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace quelm {

class DonationNudge;
class LibraryStore;
class WrappedText;

// The donation card of the Home tab: the maker's avatar, "Quelm lives thanks to you" and the player's
// total play time, "Later", the donate button and "I already donated". It shows only while the nudge
// says the Home card is due for the library's total play time, asked again whenever the card comes on
// screen, the library changes or the player answers; otherwise it takes no room. It enters and leaves
// fading in while sliding from the top.
class DonationHomeCard : public QWidget {
    Q_OBJECT
public:
    DonationHomeCard(LibraryStore* library, DonationNudge* nudge, QWidget* parent = nullptr);

    // Whether the card shows now.
    bool due() const;
    QWidget* body() const { return body_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* donateButton() const { return donate_; }
    QPushButton* alreadyDonatedButton() const { return already_; }

    // Asks the nudge again and shows or hides the card.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<LibraryStore> library_;
    QPointer<DonationNudge> nudge_;
    QWidget* body_;
    WrappedText* text_;
    QPushButton* later_;
    QPushButton* donate_;
    QPushButton* already_;
};

} // namespace quelm
