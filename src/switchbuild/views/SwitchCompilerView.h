#pragma once

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace quelm {

class BuildSection;
class BuildStore;
class DepsBanner;
class FooterView;
class GameFolderDropZone;
class KeysDropZone;
class OptionsCard;
class OwnCopiesCard;
class SwitchGameCard;

// The Switch build page, shown on the console page of the Switch consoles: a column of cards, 20 points
// apart, over the build store: the own-copies declaration, the build tools, the game and keys drop
// zones, the scanned game's card (while there is one), the options, the build section and the footer.
// It keeps no model of its own. On a system without the tool chain the build needs
// (BuildStore::toolChainAvailable), it holds only the card that says so, and every card below is null.
class SwitchCompilerView : public QWidget {
    Q_OBJECT
public:
    // `donationCard` makes the card shown after a successful build (see ResultView).
    SwitchCompilerView(BuildStore& store, std::function<QWidget*(QWidget*)> donationCard, QWidget* parent = nullptr);

    OwnCopiesCard* ownCopies() const { return ownCopies_; }
    DepsBanner* banner() const { return banner_; }
    GameFolderDropZone* gameZone() const { return gameZone_; }
    KeysDropZone* keysZone() const { return keysZone_; }
    SwitchGameCard* gameCard() const { return gameCard_; }
    OptionsCard* options() const { return options_; }
    BuildSection* buildSection() const { return section_; }
    FooterView* footer() const { return footer_; }

private:
    void refreshGameCard();

    BuildStore& store_;
    QVBoxLayout* column_ = nullptr;
    OwnCopiesCard* ownCopies_ = nullptr;
    DepsBanner* banner_ = nullptr;
    GameFolderDropZone* gameZone_ = nullptr;
    KeysDropZone* keysZone_ = nullptr;
    SwitchGameCard* gameCard_ = nullptr;
    OptionsCard* options_ = nullptr;
    BuildSection* section_ = nullptr;
    FooterView* footer_ = nullptr;
};

} // namespace quelm
