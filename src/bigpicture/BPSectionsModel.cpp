// The sections of Big Picture beside the game page: the games grid's columns and clicks, the console
// filter, the settings rows, the social page and the profile's screenshots.

#include "bigpicture/BPSectionsModel.h"

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/BigPictureModel.h"
#include "l10n/LanguageNames.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "library/QualityPreset.h"
#include "platform/UserDefaults.h"
#include "settings/CommunityLinks.h"
#include "settings/SettingsValues.h"

#include <QHash>
#include <climits>
#include <cmath>

namespace quelm {

namespace {

constexpr const char* kTileSizeKey = "bpTileSize";
// Both skip keys are read through invertedSwitch and written through setInvertedSwitch, so the
// rows' on state comes from those helpers rather than from the raw stored value.
constexpr const char* kSkipLogoKey = "skipLogoIntro";
constexpr const char* kSkipBannerKey = "skipXboxBanner";

// Clamps in 64 bits before narrowing, so a huge or negative stored value cannot overflow int: 5
// becomes 2, and -1 becomes 0.
int clampedTileSize(qint64 size) { return int(std::clamp<qint64>(size, 0, 2)); }

// Returns the untranslated English text; every caller passes it through localized.
QString qualityLabel(QualityPreset preset) {
    switch (preset) {
    case QualityPreset::minimum: return QStringLiteral("Minimum");
    case QualityPreset::medium: return QStringLiteral("Medium");
    case QualityPreset::maximum: return QStringLiteral("Maximum");
    }
    // Reached only for a value outside the three named presets; it yields an empty label.
    return {};
}

} // namespace

// The clamp makes the default branch cover size 2 and every larger stored value, so 7 reads "Large
// covers".
QString coverSizeLabel(qint64 size) {
    switch (clampedTileSize(size)) {
    case 0: return QStringLiteral("Small covers");
    case 1: return QStringLiteral("Medium covers");
    default: return QStringLiteral("Large covers");
    }
}

// Keeps references into the owning model's state, library and app state, so the owner must outlive
// this object.
BPSectionsModel::BPSectionsModel(BigPictureModel& model)
    : model_(model),
      state_(model.mutableState()),
      library_(model.library()),
      appState_(model.appState()) {}

// Returns true when the event was consumed. An open picker takes every event, the shelf bumpers
// included. The games and favorites sections return false so the caller handles them.
bool BPSectionsModel::handle(PadEvent event) {
    if (state_.picker) {
        handlePicker(event);
        return true;
    }
    // Checked before the section switch, so the bumpers change sections from every section except
    // while the picker is open.
    if (event == PadEvent::nextShelf || event == PadEvent::prevShelf) {
        model_.switchSection(event == PadEvent::nextShelf ? 1 : -1);
        return true;
    }
    switch (state_.section) {
    case BPSection::profile: handleProfile(event); return true;
    case BPSection::social: handleSocial(event); return true;
    case BPSection::settings: handleSettings(event); return true;
    case BPSection::games:
    case BPSection::favorites: return false;
    }
    return false;
}

// Screenshot groups are built from the library's games, so the cache is marked stale and the
// profile's focus layers are trimmed against the rebuilt groups. No notify is sent here.
void BPSectionsModel::libraryChanged() {
    groupsDirty_ = true;
    checkProfileLayers();
}

// =====================================================================================================
// Games grid
// =====================================================================================================

double BPSectionsModel::tileWidthFor(qint64 tileSize) {
    // Indexed by the clamped tile size, so any stored value maps to one of these three widths.
    static constexpr double widths[] = {120, 150, 200};
    return widths[clampedTileSize(tileSize)];
}

int BPSectionsModel::gridColumnsFor(double width, qint64 tileSize) {
    const double t = tileWidthFor(tileSize);
    // Width minus a 32 margin plus one 22 gap, divided by tile plus gap, rounded up. For example,
    // width 800 at size 1 gives ceil(790 / 172) = 5 columns, and width 300 at size 2 gives 2,
    // which is raised to the minimum of 3.
    const int n = int(std::ceil((width - 32 + 22) / (t + 22)));
    return std::max(n, 3);
}

// Notifies only when the column count actually changes, so repeated resizes to the same count
// cause no redraw.
void BPSectionsModel::updateGridColumns(double width) {
    const int n = gridColumnsFor(width, bigPictureTileSize());
    if (n == state_.gridColumns) return;
    state_.gridColumns = n;
    model_.notify();
}

// A first tap only moves the shelf's remembered position. A tap on the tile that is already
// selected opens its page. A missing selection or an out-of-range position is ignored.
void BPSectionsModel::tapGame(int position) {
    const std::optional<Selection> selected = model_.selection();
    if (!selected || position < 0 || position >= selected->shelf.games.size()) return;
    if (position != selected->position) {
        state_.itemIndex[selected->shelf.id] = position;
        model_.notify();
        return;
    }
    model_.page().openGame(selected->game);
}

// =====================================================================================================
// Console filter
// =====================================================================================================

void BPSectionsModel::openPicker() {
    // Starts the cursor on the current filter's entry. No filter matches the leading all-games
    // entry, and a console that no longer has games falls back to 0. Clearing topFocus moves focus
    // from the top bar into the picker.
    const QList<std::optional<QString>> entries = pickerEntries();
    const qsizetype at = entries.indexOf(state_.consoleFilter);
    state_.pickerIndex = at < 0 ? 0 : int(at);
    state_.topFocus.reset();
    state_.picker = true;
    model_.notify();
}

// The same entries in the same order as pickerEntriesWithCounts, so indexes into either list
// agree.
QList<std::optional<QString>> BPSectionsModel::pickerEntries() const {
    QList<std::optional<QString>> entries;
    for (const PickerEntry& entry : pickerEntriesWithCounts()) entries.append(entry.console);
    return entries;
}

// Treats the picker as rows of five: left and right move one step, up and down move five. Up does
// nothing on the first row. Down clamps to the last entry, so with 8 entries, index 4 goes to 7.
void BPSectionsModel::handlePicker(PadEvent event) {
    const QList<std::optional<QString>> entries = pickerEntries();
    // Never zero, because the list always starts with the all-games entry, which keeps n - 1 a
    // valid upper bound.
    const int n = int(entries.size());
    int& index = state_.pickerIndex;
    switch (event) {
    case PadEvent::left: index = std::max(index - 1, 0); break;
    case PadEvent::right: index = std::min(index + 1, n - 1); break;
    case PadEvent::up:
        if (index >= 5) index -= 5;
        break;
    case PadEvent::down: index = std::min(index + 5, n - 1); break;
    case PadEvent::confirm:
        // The clamp guards against a cursor left past the end when the list shrank after the
        // picker opened.
        state_.consoleFilter = entries[std::clamp(index, 0, n - 1)];
        state_.picker = false;
        break;
    // Back, favorite and menu all close the picker and leave the filter as it was.
    case PadEvent::back:
    case PadEvent::favorite:
    case PadEvent::menu: state_.picker = false; break;
    default: break;
    }
}

// The first entry has no console and counts every game. Then comes each catalog console with at
// least one game, in catalog order. Games whose console is not in the catalog count only toward
// the total.
QList<PickerEntry> BPSectionsModel::pickerEntriesWithCounts() const {
    const QList<GameEntry>& games = library_.games();
    QHash<QString, int> counts;
    counts.reserve(64);
    for (const GameEntry& game : games) ++counts[game.consoleID.toString()];
    QList<PickerEntry> entries{{std::nullopt, int(games.size())}};
    for (const Console& console : Console::catalog())
        if (const int n = counts.value(console.id); n > 0) entries.append({console.id, n});
    return entries;
}

// The pointer path: sets the filter directly, closes the picker and notifies.
void BPSectionsModel::pickConsoleFilter(const std::optional<QString>& console) {
    state_.consoleFilter = console;
    state_.picker = false;
    model_.notify();
}

void BPSectionsModel::closePicker() {
    state_.picker = false;
    model_.notify();
}

// =====================================================================================================
// Settings section
// =====================================================================================================

void BPSectionsModel::setSettingsIndex(int index) {
    // Does nothing when the index is unchanged; it remembers the row through the owning model and
    // leaves notifying to its callers.
    if (state_.settingsIndex == index) return;
    state_.settingsIndex = index;
    model_.rememberSettingsIndex(index);
}

// Language is the current language's position, or 0 when it is not listed. Tile size is the raw
// stored value, clamped only to the int range; settingOptions clamps it to the list. Quality falls
// back to 1 when the default preset is not listed.
int BPSectionsModel::currentOptionIndex(BPSettingRow row) const {
    switch (row) {
    case BPSettingRow::language: {
        const qsizetype at = allAppLanguages().indexOf(appState_.language());
        return at < 0 ? 0 : int(at);
    }
    case BPSettingRow::tileSize: return int(std::clamp<qint64>(bigPictureTileSize(), INT_MIN, INT_MAX));
    case BPSettingRow::quality: {
        const qsizetype at = allQualityPresets().indexOf(defaultQualityPreset());
        return at < 0 ? 1 : int(at);
    }
    default: return 0;
    }
}

// Only language, tile size and quality have option menus. The nullopt for every other row is how
// handleSettings tells menu rows apart from switch and action rows.
std::optional<BPSectionsModel::SettingOptions> BPSectionsModel::settingOptions(BPSettingRow row) const {
    SettingOptions options;
    switch (row) {
    case BPSettingRow::language:
        for (AppLanguage language : allAppLanguages()) options.labels.append(languageOwnName(language));
        break;
    case BPSettingRow::tileSize:
        // Three labels, matching the 0..2 range of clampedTileSize.
        for (int size = 0; size < 3; ++size) options.labels.append(localized(coverSizeLabel(size)));
        break;
    case BPSettingRow::quality:
        for (QualityPreset preset : allQualityPresets()) options.labels.append(localized(qualityLabel(preset)));
        break;
    default: return std::nullopt;
    }
    // A stored value outside the list (a cover size of 5) shows as the nearest option.
    options.current = std::clamp(currentOptionIndex(row), 0, int(options.labels.size()) - 1);
    return options;
}

// The text shown beside a menu row. Switch and action rows have none.
QString BPSectionsModel::settingValueLabel(BPSettingRow row) const {
    switch (row) {
    case BPSettingRow::language: return languageOwnName(appState_.language());
    case BPSettingRow::tileSize: return localized(coverSizeLabel(bigPictureTileSize()));
    case BPSettingRow::quality: return localized(qualityLabel(defaultQualityPreset()));
    default: return {};
    }
}

// The on state of the three switch rows. Every other row reads as off.
bool BPSectionsModel::settingSwitchOn(BPSettingRow row) {
    switch (row) {
    case BPSettingRow::fps60: return default60FPS();
    case BPSettingRow::intro: return invertedSwitch(QString::fromLatin1(kSkipLogoKey));
    case BPSettingRow::banner: return invertedSwitch(QString::fromLatin1(kSkipBannerKey));
    default: return false;
    }
}

// An out-of-range index is ignored for language and quality but clamped for tile size. The tick is
// bumped and a notify sent even when nothing changed.
void BPSectionsModel::applySetting(BPSettingRow row, int index) {
    switch (row) {
    case BPSettingRow::language:
        if (index >= 0 && index < allAppLanguages().size()) appState_.setLanguage(allAppLanguages()[index]);
        break;
    case BPSettingRow::tileSize:
        UserDefaults::standard().set(QString::fromLatin1(kTileSizeKey), qint64(std::clamp(index, 0, 2)));
        break;
    case BPSettingRow::quality:
        if (index >= 0 && index < allQualityPresets().size()) setDefaultQualityPreset(allQualityPresets()[index]);
        break;
    default: break;
    }
    ++state_.settingsTick;
    model_.notify();
}

// Language wraps: from index 0 with d = -1 and four languages, ((−1 % 4) + 4) % 4 = 3, the last.
// Tile size and quality clamp instead. Switch rows treat a positive step as on and any other as
// off. The guide opens on its first page only for a positive step.
void BPSectionsModel::stepSetting(BPSettingRow row, int d) {
    const int i = currentOptionIndex(row);
    switch (row) {
    case BPSettingRow::language: {
        const QList<AppLanguage>& languages = allAppLanguages();
        const int n = int(languages.size());
        appState_.setLanguage(languages[((i + d) % n + n) % n]);
        break;
    }
    case BPSettingRow::tileSize:
        UserDefaults::standard().set(QString::fromLatin1(kTileSizeKey),
                                     std::clamp<qint64>(bigPictureTileSize() + d, 0, 2));
        break;
    // Clamps the preset index to 0..2 rather than wrapping like the language row.
    case BPSettingRow::quality: setDefaultQualityPreset(allQualityPresets()[std::clamp(i + d, 0, 2)]); break;
    case BPSettingRow::fps60: setDefault60FPS(d > 0); break;
    case BPSettingRow::intro: setInvertedSwitch(QString::fromLatin1(kSkipLogoKey), d > 0); break;
    case BPSettingRow::banner: setInvertedSwitch(QString::fromLatin1(kSkipBannerKey), d > 0); break;
    case BPSettingRow::guide:
        if (d > 0) {
            state_.guideIndex = 0;
            state_.guideOpen = true;
        }
        break;
    case BPSettingRow::more: break;
    }
    // The tick is bumped without a notify; the pad handler's caller is left to redraw.
    ++state_.settingsTick;
}

void BPSectionsModel::handleSettings(PadEvent event) {
    // A stale or out-of-range settingsIndex is clamped before being cast, so row always names a
    // real row.
    const BPSettingRow row = BPSettingRow(std::min(std::max(state_.settingsIndex, 0), kSettingRowCount - 1));
    // An open menu takes the event. If its row no longer has options, the menu is dropped and the
    // event falls through to the row handling below.
    if (state_.settingsMenu) {
        if (const std::optional<SettingOptions> options = settingOptions(*state_.settingsMenu)) {
            const int n = int(options->labels.size());
            switch (event) {
            case PadEvent::up: state_.settingsMenuIndex = std::max(state_.settingsMenuIndex - 1, 0); break;
            case PadEvent::down: state_.settingsMenuIndex = std::min(state_.settingsMenuIndex + 1, n - 1); break;
            case PadEvent::confirm: {
                const BPSettingRow open = *state_.settingsMenu;
                // The menu is closed before applying, so the notify sent by applySetting already
                // shows it shut.
                state_.settingsMenu.reset();
                applySetting(open, state_.settingsMenuIndex);
                break;
            }
            case PadEvent::back:
            case PadEvent::menu:
            case PadEvent::left:
            case PadEvent::right: state_.settingsMenu.reset(); break;
            default: break;
            }
            return;
        }
        state_.settingsMenu.reset();
    }
    const int index = int(row);
    switch (event) {
    case PadEvent::up:
        // Up from the first row hands focus to this section's tab in the top bar.
        if (state_.settingsIndex < 1)
            state_.topFocus = BPTopItem::tab(state_.section);
        else
            setSettingsIndex(index - 1);
        break;
    case PadEvent::down: setSettingsIndex(std::min(index + 1, kSettingRowCount - 1)); break;
    case PadEvent::confirm:
        if (const std::optional<SettingOptions> options = settingOptions(row)) {
            state_.settingsMenuIndex = options->current;
            state_.settingsMenu = row;
        } else if (row == BPSettingRow::fps60 || row == BPSettingRow::intro || row == BPSettingRow::banner) {
            // Toggles: a switch that is on gets step -1, which turns it off, and one that is off
            // gets +1.
            stepSetting(row, settingSwitchOn(row) ? -1 : 1);
        } else if (row == BPSettingRow::more) {
            // Bumps the tick and leaves Big Picture, after which the full settings sheet opens.
            ++state_.settingsTick;
            openAllSettings();
        } else {
            // The remaining row, the guide, gets +1, which opens it.
            stepSetting(row, 1);
        }
        break;
    case PadEvent::left: stepSetting(row, -1); break;
    case PadEvent::right: stepSetting(row, 1); break;
    // Back and menu in this section leave Big Picture entirely.
    case PadEvent::back:
    case PadEvent::menu: model_.exitBigPicture(); break;
    default: break;
    }
}

void BPSectionsModel::openAllSettings() {
    model_.exitBigPicture();
    // Not one of the screen's timers: the screen goes away with Big Picture, the sheet still opens.
    QPointer<AppState> appState(&appState_);
    // The QPointer is checked on firing, so the callback does nothing if the app state is
    // destroyed before the delay ends.
    Scheduler::shared().after(kAllSettingsDelay, [appState] {
        if (appState) appState->setSettings(SettingsSection::general);
    });
}

// A tap focuses the row, closes any open menu and then acts like confirm, so a menu row opens its
// menu and a switch toggles. The notify covers setSettingsIndex and handleSettings, which do not
// send one.
void BPSectionsModel::tapSettingsRow(int position) {
    if (position < 0 || position >= kSettingRowCount) return;
    setSettingsIndex(position);
    state_.settingsMenu.reset();
    handleSettings(PadEvent::confirm);
    model_.notify();
}

// The pointer counterpart of confirming inside an open menu.
void BPSectionsModel::pickSettingOption(BPSettingRow row, int index) {
    state_.settingsMenu.reset();
    applySetting(row, index);
}

// =====================================================================================================
// Social section
// =====================================================================================================

std::optional<int> BPSectionsModel::socialFocus() const {
    // Gives none while the top bar holds focus; otherwise the index clamped to the eight tiles.
    if (state_.topFocus) return std::nullopt;
    return std::clamp(state_.socialIndex, 0, 7);
}

void BPSectionsModel::handleSocial(PadEvent event) {
    // The tiles form two rows of four: 0–3 on top and 4–7 below. Left stops at columns 0 and 4,
    // and right stops at 3 and 7. Up from the top row reaches the tab, down adds 4, and only the
    // bottom row opens the donation page.
    const int i = std::clamp(state_.socialIndex, 0, 7);
    switch (event) {
    case PadEvent::left:
        if (i != 0 && i != 4) state_.socialIndex = i - 1;
        break;
    case PadEvent::right:
        if (i != 3 && i != 7) state_.socialIndex = i + 1;
        break;
    case PadEvent::up:
        if (state_.socialIndex < 4)
            state_.topFocus = BPTopItem::tab(state_.section);
        else
            state_.socialIndex = i - 4;
        break;
    case PadEvent::down:
        if (state_.socialIndex <= 3) state_.socialIndex = i + 4;
        break;
    case PadEvent::confirm:
        if (state_.socialIndex >= 4) openDonationPage();
        break;
    case PadEvent::back:
    case PadEvent::menu: model_.exitBigPicture(); break;
    default: break;
    }
}

// =====================================================================================================
// Profile section
// =====================================================================================================

void BPSectionsModel::setScreenshots(ScreenshotStore* screenshots) {
    // Drops every connection from the old store to this model before wiring the new one. The
    // refresh then runs even for a null store, which leaves the groups empty.
    if (screenshots_ == screenshots) return;
    if (screenshots_) disconnect(screenshots_, nullptr, this, nullptr);
    screenshots_ = screenshots;
    if (screenshots) connect(screenshots, &ScreenshotStore::allChanged, this, &BPSectionsModel::screenshotsChanged);
    screenshotsChanged();
}

// Rebuilds lazily, trims stale focus and redraws.
void BPSectionsModel::screenshotsChanged() {
    groupsDirty_ = true;
    checkProfileLayers();
    model_.notify();
}

// A const method that rebuilds the cache on the first read after it is marked stale. The reference
// it returns points at the cache, which a later rebuild replaces.
const QList<ScreenshotGroup>& BPSectionsModel::profileGroups() const {
    if (groupsDirty_) {
        groups_ = screenshots_ ? screenshots_->groups(library_.games()) : QList<ScreenshotGroup>();
        groupsDirty_ = false;
    }
    return groups_;
}

// The stored group clamped to the existing groups, or 0 when there are none.
int BPSectionsModel::profileSelected() const {
    const int count = int(profileGroups().size());
    return count == 0 ? 0 : std::clamp(state_.profileGroup, 0, count - 1);
}

// Only asks the store to reload; updates reach this model through the allChanged connection.
void BPSectionsModel::profileShown() {
    if (screenshots_) screenshots_->reload();
}

// Clears the shot focus, viewer and delete prompt so nothing from the previous group carries over.
// Only the lower bound is enforced here; profileSelected clamps the upper one.
void BPSectionsModel::selectProfileGroup(int index) {
    state_.profileGroup = std::max(index, 0);
    state_.profileShot.reset();
    state_.profileViewer = false;
    state_.profileDelete = false;
    state_.profileDeleteURL.reset();
    state_.topFocus.reset();
    model_.notify();
}

// Checks the index against the shots of the clamped selected group.
void BPSectionsModel::openShot(int index) {
    const QList<ScreenshotGroup>& groups = profileGroups();
    if (groups.isEmpty()) return;
    const int n = int(groups[profileSelected()].shots.size());
    if (index < 0 || index >= n) return;
    state_.profileShot = index;
    state_.profileViewer = true;
    state_.topFocus.reset();
    model_.notify();
}

// Tests the raw profileGroup, not the clamped one, and gives none when either index is out of
// range.
std::optional<BPSectionsModel::ShotPlace> BPSectionsModel::viewerShot() const {
    if (!state_.profileViewer || !state_.profileShot) return std::nullopt;
    const QList<ScreenshotGroup>& groups = profileGroups();
    if (state_.profileGroup < 0 || state_.profileGroup >= groups.size()) return std::nullopt;
    const int n = int(groups[state_.profileGroup].shots.size());
    if (*state_.profileShot < 0 || *state_.profileShot >= n) return std::nullopt;
    return ShotPlace{state_.profileGroup, *state_.profileShot};
}

// Matches the pending URL against every group, so it stays valid across reloads that reorder
// shots, and yields none once the file is gone.
std::optional<QUrl> BPSectionsModel::deleteShotURL() const {
    if (!state_.profileDelete || !state_.profileDeleteURL) return std::nullopt;
    for (const ScreenshotGroup& group : profileGroups())
        for (const Screenshot& shot : group.shots)
            if (shot.url == *state_.profileDeleteURL) return shot.url;
    return std::nullopt;
}

// Runs in order: drop a prompt whose file is gone, trim the shot focus, then close a viewer whose
// shot is invalid. For example, a focus of 4 in a group that shrank from 5 to 3 shots moves to 2.
void BPSectionsModel::checkProfileLayers() {
    BigPictureState& s = state_;
    if (s.profileDelete && !deleteShotURL()) {
        s.profileDelete = false;
        s.profileDeleteURL.reset();
    }
    // A focus past the group's end moves to its last screenshot; a viewer whose group is gone closes.
    if (s.profileShot) {
        const QList<ScreenshotGroup>& groups = profileGroups();
        const int n = groups.isEmpty() ? 0 : int(groups[profileSelected()].shots.size());
        if (n == 0)
            s.profileShot.reset();
        else if (*s.profileShot >= n)
            s.profileShot = n - 1;
    }
    if (s.profileViewer && !viewerShot()) s.profileViewer = false;
}

// Layers are checked from the top down: no groups, then the delete prompt, then the viewer, then
// the group list (no shot focused), and finally the three-column shot grid.
void BPSectionsModel::handleProfile(PadEvent event) {
    checkProfileLayers();
    BigPictureState& s = state_;
    const QList<ScreenshotGroup>& groups = profileGroups();
    const int count = int(groups.size());
    if (count == 0) {
        if (event == PadEvent::up)
            s.topFocus = BPTopItem::tab(s.section);
        else if (event == PadEvent::back || event == PadEvent::menu)
            model_.exitBigPicture();
        return;
    }
    const int sel = profileSelected();
    const int n = int(groups[sel].shots.size());
    // Records the file's address rather than its position, so the deletion targets that file even
    // after a reload.
    auto askToDelete = [&](int i) {
        s.profileDelete = true;
        s.profileDeleteURL = groups[sel].shots[i].url;
    };
    if (s.profileDelete && s.profileShot) {
        switch (event) {
        case PadEvent::confirm: deleteShot(); break;
        case PadEvent::back:
        case PadEvent::menu:
            s.profileDelete = false;
            s.profileDeleteURL.reset();
            break;
        default: break;
        }
        return;
    }
    if (s.profileViewer && s.profileShot) {
        const int i = *s.profileShot;
        switch (event) {
        // The viewer steps through the group's shots without wrapping.
        case PadEvent::left: s.profileShot = std::max(i - 1, 0); break;
        case PadEvent::right: s.profileShot = std::min(i + 1, n - 1); break;
        case PadEvent::confirm:
        case PadEvent::back:
        case PadEvent::menu: s.profileViewer = false; break;
        case PadEvent::favorite: askToDelete(i); break;
        default: break;
        }
        return;
    }
    if (!s.profileShot) {
        switch (event) {
        case PadEvent::right:
        case PadEvent::confirm:
            // Enters the grid at the first shot, only when the group has any.
            if (n > 0) s.profileShot = 0;
            break;
        case PadEvent::up:
            if (sel == 0)
                s.topFocus = BPTopItem::tab(s.section);
            else
                s.profileGroup = sel - 1;
            break;
        case PadEvent::down: s.profileGroup = std::min(sel + 1, count - 1); break;
        case PadEvent::back:
        case PadEvent::menu: model_.exitBigPicture(); break;
        default: break;
        }
        return;
    }
    // Left from column 0 returns to the group list. Right stops at a row's end or the last shot.
    // Down moves three or drops to the last shot of a shorter row below: with n = 7 and i = 5, 8
    // is out of range, but row 1 is less than row 2, so focus goes to 6.
    const int i = *s.profileShot;
    switch (event) {
    case PadEvent::left:
        if (i % 3 == 0)
            s.profileShot.reset();
        else
            s.profileShot = i - 1;
        break;
    case PadEvent::right:
        if (i + 1 < n && (i + 1) % 3 != 0) s.profileShot = i + 1;
        break;
    case PadEvent::up:
        if (i >= 3)
            s.profileShot = i - 3;
        else
            s.topFocus = BPTopItem::tab(s.section);
        break;
    case PadEvent::down:
        if (i + 3 < n)
            s.profileShot = i + 3;
        else if (i / 3 < (n - 1) / 3)
            s.profileShot = n - 1;
        break;
    case PadEvent::confirm: s.profileViewer = true; break;
    // Back returns to the group list, while menu leaves Big Picture.
    case PadEvent::back: s.profileShot.reset(); break;
    case PadEvent::favorite: askToDelete(i); break;
    case PadEvent::menu: model_.exitBigPicture(); break;
    default: break;
    }
}

void BPSectionsModel::deleteShot() {
    // The file the confirmation showed, looked up by its address: a reload since it opened may have
    // moved every position.
    const std::optional<QUrl> url = deleteShotURL();
    state_.profileDelete = false;
    state_.profileDeleteURL.reset();
    if (!url || !screenshots_ || !state_.profileShot) return;
    const QList<ScreenshotGroup>& groups = profileGroups();
    const int count = int(groups.size());
    const int sel = profileSelected();
    const int n = count == 0 ? 0 : int(groups[sel].shots.size());
    const int i = *state_.profileShot;
    if (i < 0 || i >= n) return;
    // The callback checks this pointer, so an answer arriving after the model is destroyed is
    // ignored.
    QPointer<BPSectionsModel> self(this);
    // The counts and position are captured as they were when the deletion was asked for, so the
    // focus is adjusted from those numbers, not from the rebuilt groups.
    screenshots_->deleteShot(*url, this, [self, count, sel, n, i](bool ok) {
        if (!self || !ok) return;
        BigPictureState& s = self->state_;
        if (n == 1) {
            // The group left with its only screenshot: the same position, or the new last group.
            s.profileViewer = false;
            s.profileShot.reset();
            // Keeps the same position, or moves to the new last group: with count 3 and sel 2,
            // min(1, 2) = 1; with count 1, this gives 0.
            s.profileGroup = std::max(std::min(count - 2, sel), 0);
        } else {
            // Deleting the last of four shots (i = 3) moves focus to 2; an earlier position keeps
            // its index.
            s.profileShot = std::min(n - 2, i);
        }
        // Forces a rebuild on the next read, then lets checkProfileLayers correct whatever the
        // adjustment above missed.
        self->groupsDirty_ = true;
        self->checkProfileLayers();
        self->model_.notify();
    });
}

} // namespace quelm
