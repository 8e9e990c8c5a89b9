#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

namespace quelm {

class DonationNudge;

// The donation card under the result of a successful native build: a gold heart, "A Switch game
// turned into a native Mac app, for free 🎉" and its line, "Later" and the donate button. Whether it
// shows is decided once, when it is made (the nudge's after-build rule); coming on screen stores the
// moment, so a card made within 14 days stays away. "Later" and the donate button hide it for good.
class DonationAfterBuildCard : public QWidget {
    Q_OBJECT
public:
    explicit DonationAfterBuildCard(DonationNudge* nudge, QWidget* parent = nullptr);

    bool shown() const { return shown_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* donateButton() const { return donate_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dismiss();

    QPointer<DonationNudge> nudge_;
    bool shown_;
    bool stored_ = false;
    QPushButton* later_ = nullptr;
    QPushButton* donate_ = nullptr;
};

// What the build page's host hands the page: makes the card over `nudge` (none without a nudge).
std::function<QWidget*(QWidget*)> donationAfterBuildCardFactory(DonationNudge* nudge);

} // namespace quelm
