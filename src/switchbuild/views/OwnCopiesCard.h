#pragma once

#include "switchbuild/views/PageParts.h"

class QPushButton;
class QVariantAnimation;

namespace quelm {

class BuildStore;

// The first card of the Switch build page: the user's declaration that they use only games and keys
// dumped from their own Switch. Amber with its confirmation button until confirmed; the press confirms
// for good ("ownCopiesConfirmed") and the card eases into its quiet look over 0.25 s.
class OwnCopiesCard : public RoundedCard {
    Q_OBJECT
public:
    explicit OwnCopiesCard(BuildStore& store, QWidget* parent = nullptr);

    bool confirmed() const { return confirmed_; }
    QPushButton* confirmButton() const { return button_; }

private:
    void confirm();
    void refresh();
    void paintProgress(double progress);

    BuildStore& store_;
    bool confirmed_ = false;
    SymbolView* shield_ = nullptr;
    QLabel* body_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QPushButton* button_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
};

} // namespace quelm
