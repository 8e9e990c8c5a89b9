#pragma once

#include "settings/SettingsSections.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QPushButton;
class QScrollArea;

namespace quelm {

class AppState;
class FittingLabel;
class ControllerInput;
class FolderOrganizer;
class LibraryStore;
class SettingsSidebarModel;
class SupportersStore;
class UpdateControls;

// What the settings pages are built over. The window root fills it: the stores, the updater's
// controls, the program's Info dictionary, and the pages and actions of the layers above this one.
struct SettingsContext {
    AppState* appState = nullptr;
    LibraryStore* library = nullptr;
    ControllerInput* controller = nullptr;
    FolderOrganizer* organizer = nullptr;
    UpdateControls* updates = nullptr;
    QVariantMap bundleInfo; // "CFBundleShortVersionString", "CFBundleVersion"
    std::function<QWidget*()> permissionsCard; // the Permissions page's card
    std::function<QWidget*()> remindersPage; // the reminders list, embedded
    SupportersStore* supporters = nullptr; // the About page's wall
};

// The settings sheet: a sidebar of the ten sections and the page of the shown one, 980 x 680. It opens
// at the section AppState held when it was made; from then on only the sidebar changes the section
// (AppState's field keeps the one the sheet was opened with). Each page is made afresh, in a new
// scroll area, each time its section is shown. "Close" (and Escape, through the sheet) sets AppState's
// section to none. The notices count as read once their page goes: another section, or the sheet
// closed or replaced.
class SettingsSheet : public QWidget {
    Q_OBJECT
public:
    SettingsSheet(SettingsSection section, SettingsContext context, QWidget* parent = nullptr);
    ~SettingsSheet() override;

    SettingsSection section() const { return section_; }
    // What the sidebar does when a row is picked.
    void showSection(SettingsSection section);
    QWidget* page() const { return page_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QListView* sidebar() const { return sidebar_; }
    QSize sizeHint() const override { return {980, 680}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makePage(SettingsSection section);
    // Shows a new page of `section` in a new scroll area, in place of the shown one.
    void placePage(SettingsSection section);
    void leaveSection();
    void retranslate();

    SettingsContext context_;
    SettingsSection section_;
    SettingsSidebarModel* model_;
    QListView* sidebar_;
    QLabel* title_;
    FittingLabel* heading_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* content_;
    QScrollArea* scroll_ = nullptr;
    QWidget* page_ = nullptr;
};

} // namespace quelm
