#pragma once

// The sections of Big Picture beside the game page, as a model: the games grid's columns and clicks,
// the console filter, the settings rows, the social page and the profile's screenshots, with their
// branches of the pad handler.

#include "bigpicture/BigPictureTypes.h"
#include "input/PadEvent.h"
#include "media/ScreenshotStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace quelm {

class AppState;
class BigPictureModel;
class LibraryStore;
struct BigPictureState;

// Part of BigPictureModel, which owns it: the sections' fields are the screen's state (`picker`,
// `settingsIndex`, `socialIndex`, `profileGroup`, ...), and every change is announced through the
// screen's `changed`.
class BPSectionsModel : public QObject {
    Q_OBJECT
public:
    explicit BPSectionsModel(BigPictureModel& model);

    // The sections' branch of the pad handler (the picker, then LB and RB, then the profile, social and
    // settings sections); false when the event is the games grid's.
    bool handle(PadEvent event);
    // The library changed: the screenshot groups are matched to the games again.
    void libraryChanged();

    // ---- Games grid -------------------------------------------------------------------------------
    // The grid's column count for a width and a stored tile size: tiles of 120, 150 or 200 points
    // (the size clamped to 0...2), 22 apart, 16 of padding on each side; rounded up, at least 3.
    static int gridColumnsFor(double width, qint64 tileSize);
    static double tileWidthFor(qint64 tileSize);
    // The measured width of the grid column: writes `gridColumns` only when it changes.
    void updateGridColumns(double width);
    // A click on the tile at `position`: the first click selects, a click on the selection opens it.
    void tapGame(int position);

    // ---- Console filter ---------------------------------------------------------------------------
    void openPicker();
    // The entries of the console-filter picker: none (all consoles) first, then each console of the
    // catalogue that has a game, in catalogue order.
    QList<std::optional<QString>> pickerEntries() const;
    // The picker's entries with their game counts, counted in one pass over the library.
    QList<PickerEntry> pickerEntriesWithCounts() const;
    void pickConsoleFilter(const std::optional<QString>& console);
    void closePicker();

    // ---- Settings section -------------------------------------------------------------------------
    struct SettingOptions {
        QStringList labels; // translated, the languages in their own names
        int current = 0; // the current value's option, within the list
    };
    // The option list of a multi-value row; none for the other rows.
    std::optional<SettingOptions> settingOptions(BPSettingRow row) const;
    // The value a row shows at its right end (multi-value rows), translated.
    QString settingValueLabel(BPSettingRow row) const;
    // Whether a switch row is on.
    static bool settingSwitchOn(BPSettingRow row);
    void applySetting(BPSettingRow row, int index);
    void tapSettingsRow(int position);
    void pickSettingOption(BPSettingRow row, int index);
    // How long after "All settings" the settings sheet opens.
    static constexpr double kAllSettingsDelay = 0.5;

    // ---- Social section ---------------------------------------------------------------------------
    // The social page's focus: none while the top bar has it, else `socialIndex` (0 to 7).
    std::optional<int> socialFocus() const;

    // ---- Profile section --------------------------------------------------------------------------
    // The screenshots the profile section shows and deletes; absent, the section has none.
    void setScreenshots(ScreenshotStore* screenshots);
    ScreenshotStore* screenshots() const { return screenshots_; }
    // The screenshot groups, worked out once per change of the screenshot list or of the library.
    const QList<ScreenshotGroup>& profileGroups() const;
    // The chosen group: `profileGroup` limited to the groups (0 without groups).
    int profileSelected() const;
    // Each time the page comes on screen: the folder is read again.
    void profileShown();
    void selectProfileGroup(int index);
    void openShot(int index);
    // The screenshot the viewer shows and the one the delete confirmation asks about, while each is
    // open and points at a listed screenshot.
    struct ShotPlace {
        int group = 0;
        int index = 0;
    };
    std::optional<ShotPlace> viewerShot() const;
    std::optional<QUrl> deleteShotURL() const;

private:
    void handlePicker(PadEvent event);
    void handleProfile(PadEvent event);
    void handleSocial(PadEvent event);
    void handleSettings(PadEvent event);
    void setSettingsIndex(int index);
    void stepSetting(BPSettingRow row, int direction);
    int currentOptionIndex(BPSettingRow row) const;
    void openAllSettings();
    void deleteShot();
    void screenshotsChanged();
    // Closes the viewer and the delete confirmation when what they point at is gone.
    void checkProfileLayers();

    BigPictureModel& model_;
    BigPictureState& state_;
    LibraryStore& library_;
    AppState& appState_;
    QPointer<ScreenshotStore> screenshots_;
    mutable QList<ScreenshotGroup> groups_;
    mutable bool groupsDirty_ = true;
};

} // namespace quelm
