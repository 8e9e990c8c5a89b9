#pragma once

#include "desktop/UpdateCardModel.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quelm {

class LibraryStore;

// The Home tab's card of the program's own update: the version on offer and the download size, the
// phase (Later and "Install and relaunch", or the download's progress, or the installation), the
// release notes (4 rows, the rest behind "See all changes"), the support line, and the actions row
// (the busy or failure notice in amber, "Skip this version"). It takes no room while no release is on
// offer, and comes and goes fading while sliding from the top.
class UpdateCard : public QWidget {
    Q_OBJECT
public:
    UpdateCard(UpdateOffer* offer, LibraryStore* library, QWidget* parent = nullptr);

    UpdateCardModel& model() { return *model_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* installButton() const { return install_; }
    QPushButton* skipButton() const { return skip_; }
    // The texts on show (tests read them).
    QString phaseText() const;
    QString noticeText() const;
    QStringList noteTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    UpdateCardModel* model_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QPushButton* later_ = nullptr;
    QPushButton* install_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* support_ = nullptr;
    QLabel* phaseLabel_ = nullptr;
    QLabel* notice_ = nullptr;
    QList<QLabel*> notes_;
    bool wasVisible_ = false;
};

} // namespace quelm
