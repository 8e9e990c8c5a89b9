#pragma once

#include "settings/FolderPage.h"
#include "settings/views/SettingsSheet.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quelm {

class ButtonSpinner;
class FolderPreview;
class SettingsRow;
class SwitchToggle;

// The Quelm folder page: where the folder is (and choosing another place), the move of everything into
// it with its preview and progress, putting everything back, the automatic placement switch, and
// adopting a folder brought from another Mac. The organiser does the work; the page follows its
// published fields and the library's running games.
class SettingsFolder : public QWidget {
    Q_OBJECT
public:
    explicit SettingsFolder(const SettingsContext& context, QWidget* parent = nullptr);

    const QString& root() const { return root_; }
    bool withEmulators() const { return withEmulators_; }
    FolderPageSlot slot() const { return slot_; }

    SettingsRow* locationRow() const { return location_; }
    FolderPreview* preview() const { return preview_; }
    QLabel* progressTitle() const { return progressTitle_; }
    SettingsRow* previewRow() const { return previewRow_; }
    QPushButton* previewButton() const { return previewButton_; }
    ButtonSpinner* previewSpinner() const { return previewSpinner_; }
    QLabel* reportLabel() const { return report_; }
    SettingsRow* autoPlaceRow() const { return autoPlaceRow_; }
    SettingsRow* undoRow() const { return undoRow_; }

    // What the buttons do.
    void change();
    void showInFinder();
    void adopt();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showSlot();

    QPointer<LibraryStore> library_;
    QPointer<FolderOrganizer> organizer_;
    QString root_;
    bool withEmulators_ = true;
    std::optional<QString> adoptMessage_;
    FolderPageSlot slot_ = FolderPageSlot::previewRow;

    QVBoxLayout* column_;
    SettingsRow* location_;
    QWidget* slotHolder_;
    QVBoxLayout* slotLayout_;
    FolderPreview* preview_ = nullptr;
    QWidget* progressCard_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QLabel* progressCurrent_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    SettingsRow* previewRow_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    ButtonSpinner* previewSpinner_ = nullptr; // the indicator before "Looking…"
    QLabel* report_;
    SettingsRow* autoPlaceRow_;
    SwitchToggle* autoPlace_;
    SettingsRow* undoRow_;
    QLabel* adopt_;
};

} // namespace quelm
