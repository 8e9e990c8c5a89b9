/*
 * Turns a FolderPlan into what the move preview shows: per-console groups with byte totals, the
 * overall totals, a free-space probe, the summary lines and the rule that enables the move.
 * FolderTreeModel flattens the plan into tree rows for a list view. setPlan caches the groups and
 * their detail texts. Each change (plan, emulator switch, toggled group) then goes through
 * rebuild, which resets the model and lays out every row anew with indents of 0, 20, 40 or 60.
 * data hands each row out whole through RowRole, as well as its name and detail for display and
 * accessibility.
 */
#include "settings/FolderPreviewModel.h"

#include "l10n/Localization.h"
#include "library/GameScanner.h"
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace quelm {

// QHash keeps no key order, so previewGroups sorts the groups afterwards; within a bucket, items
// keep their input order.
QHash<QString, QList<FolderPlanItem>> groupItems(const QList<FolderPlanItem>& items) {
    QHash<QString, QList<FolderPlanItem>> buckets;
    for (const FolderPlanItem& item : items) buckets[item.group].append(item);
    return buckets;
}

QList<FolderPreviewGroup> previewGroups(const FolderPlan& plan) {
    const QHash<QString, QList<FolderPlanItem>> buckets = groupItems(plan.games);
    QList<FolderPreviewGroup> groups;
    groups.reserve(buckets.size());
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        // bytes starts at 0 and is summed from the group's items on the next line.
        FolderPreviewGroup group{it.key(), it.value(), 0};
        for (const FolderPlanItem& item : group.items) group.bytes += item.bytes;
        groups.append(std::move(group));
    }
    // Groups come out by plainTextCompare on their names, independent of the hash's iteration
    // order.
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return plainTextCompare(a.name, b.name) < 0; });
    return groups;
}

// items counts games, plus emulators only when withEmulators is set; crossVolumeBytes is always a
// part of totalBytes.
FolderPreviewTotals previewTotals(const FolderPlan& plan, bool withEmulators) {
    FolderPreviewTotals totals;
    const auto add = [&](const QList<FolderPlanItem>& items) {
        for (const FolderPlanItem& item : items) {
            ++totals.items;
            totals.totalBytes += item.bytes;
            if (item.crossVolume) totals.crossVolumeBytes += item.bytes;
        }
    };
    add(plan.games);
    if (withEmulators) add(plan.emulators);
    return totals;
}

std::optional<qint64> freeSpace(const QString& path) {
    // Walks up to the nearest existing ancestor, because the destination may not exist yet: for
    // "/a/b/c" with only "/a" present, it asks "/a/b", then "/a"; "/" ends the walk.
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(at) && at != QLatin1String("/")) at = QFileInfo(at).path();
    const QStorageInfo volume(at);
    // An invalid volume or a negative count gives nothing, which callers treat as unknown free
    // space rather than zero.
    if (!volume.isValid()) return std::nullopt;
    const qint64 available = volume.bytesAvailable();
    if (available < 0) return std::nullopt;
    return available;
}

QList<FolderSummaryLine> previewSummary(const FolderPreviewTotals& totals, std::optional<qint64> free) {
    QList<FolderSummaryLine> lines;
    // First match wins: nothing to move, then any byte crossing disks, else everything stays on
    // the same disk.
    if (totals.items == 0) {
        lines.append({localized(QStringLiteral("Nothing to move: everything is already in the folder.")),
                      QStringLiteral("checkmark.circle.fill"), Palette::green()});
    } else if (totals.crossVolumeBytes != 0) {
        lines.append({format(localized(QStringLiteral(
                                 "%@ go to another disk: copied then removed from the old one. Can take a while.")),
                             byteCountText(totals.crossVolumeBytes)),
                      QStringLiteral("externaldrive.fill"), Palette::amber()});
        // Red when the bytes crossing disks reach the free space, the same test previewCanMove
        // uses: 10 GB crossing with 8 GB free is red and disabled.
        if (free) {
            lines.append({format(localized(QStringLiteral("Free on the destination: %@")), byteCountText(*free)),
                          QString(), totals.crossVolumeBytes >= *free ? Palette::red() : Palette::grey()});
        }
    } else {
        lines.append({format(localized(QStringLiteral("%@ to move, on the same disk: instant, no extra space used.")),
                             byteCountText(totals.totalBytes)),
                      QStringLiteral("bolt.fill"), Palette::green()});
    }
    // The closing note is always appended, so there are two lines, or three in the cross-disk case
    // when the free space is known.
    lines.append({localized(QStringLiteral("Games are moved, not copied: the old places will be empty. Quelm, the "
                                           "emulators and your saves keep working.")),
                  QString(), Palette::grey()});
    return lines;
}

// Equal counts also disable the move (>=); unknown free space never blocks it.
bool previewCanMove(const FolderPreviewTotals& totals, std::optional<qint64> free) {
    if (totals.items == 0) return false;
    // Moves on the same disk need no room; only what crosses disks is held against the free space.
    if (free && totals.crossVolumeBytes > 0 && totals.crossVolumeBytes >= *free) return false;
    return true;
}

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractListModel(parent) {}

// Groups and their detail texts are worked out only here, so rebuild never recounts them;
// groupDetails_[g] belongs to groups_[g].
void FolderTreeModel::setPlan(const FolderPlan& plan) {
    plan_ = plan;
    groups_ = previewGroups(plan_);
    groupDetails_.clear();
    for (const FolderPreviewGroup& group : std::as_const(groups_))
        groupDetails_.append(
            format(localizedCount(QStringLiteral("%ld games"), group.items.size()), qint64(group.items.size())) +
            QStringLiteral(" · ") + byteCountText(group.bytes));
    rebuild();
}

void FolderTreeModel::setWithEmulators(bool on) {
    // Returns early so an unchanged switch causes no model reset.
    if (withEmulators_ == on) return;
    withEmulators_ = on;
    rebuild();
}

// open_ holds group names and is kept by setPlan, so a group with the same name stays open under a
// new plan.
void FolderTreeModel::toggle(const QString& group) {
    if (open_.contains(group))
        open_.remove(group);
    else
        open_.insert(group);
    rebuild();
}

void FolderTreeModel::rebuild() {
    // The whole row list is replaced inside a reset, so views drop every index they held.
    beginResetModel();
    rows_.clear();
    const QFileInfo root(plan_.root);
    // Root row: the folder's own name, with its parent path as detail.
    rows_.append(
        {RowKind::root, QStringLiteral("folder.fill"), Palette::blue(), root.fileName(), true, root.path(), 0, {}});
    rows_.append({RowKind::folder,
                  QStringLiteral("folder.fill"),
                  Palette::systemTeal(),
                  QStringLiteral("Games"),
                  true,
                  format(localizedCount(QStringLiteral("%ld games"), plan_.games.size()), qint64(plan_.games.size())),
                  20,
                  {}});
    const QString otherDisk = QStringLiteral(" · ") + localized(QStringLiteral("other disk"));
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        const FolderPreviewGroup& group = groups_[g];
        const bool open = open_.contains(group.name);
        rows_.append({RowKind::group, open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                      Palette::grey(), group.name, false, groupDetails_[g], 40, group.name});
        if (!open) continue;
        for (const FolderPlanItem& item : group.items) {
            rows_.append({RowKind::game,
                          QStringLiteral("doc.fill"),
                          Palette::grey(),
                          item.title,
                          false,
                          byteCountText(item.bytes) + (item.crossVolume ? otherDisk : QString()),
                          60,
                          {}});
        }
    }
    // The Emulators folder appears only with the switch on and at least one emulator in the plan.
    if (withEmulators_ && !plan_.emulators.isEmpty()) {
        rows_.append({RowKind::folder,
                      QStringLiteral("folder.fill"),
                      Palette::systemTeal(),
                      QStringLiteral("Emulators"),
                      true,
                      format(localizedCount(QStringLiteral("%ld emulators"), plan_.emulators.size()),
                             qint64(plan_.emulators.size())),
                      20,
                      {}});
        for (const FolderPlanItem& item : std::as_const(plan_.emulators)) {
            rows_.append({RowKind::emulator,
                          QStringLiteral("app.fill"),
                          Palette::grey(),
                          item.title,
                          false,
                          byteCountText(item.bytes),
                          40,
                          {}});
        }
    }
    // Covers and the library file always close the list, whatever the plan holds.
    rows_.append({RowKind::folder,
                  QStringLiteral("folder.fill"),
                  Palette::systemTeal(),
                  QStringLiteral("Covers"),
                  true,
                  localized(QStringLiteral("your own covers and logos")),
                  20,
                  {}});
    rows_.append({RowKind::file,
                  QStringLiteral("doc.text.fill"),
                  Palette::systemTeal(),
                  QStringLiteral("Quelm Library.json"),
                  true,
                  localized(QStringLiteral("games, play time, favorites, settings")),
                  20,
                  {}});
    endResetModel();
}

// A flat list: a valid parent has no children.
int FolderTreeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.name;
    case Qt::AccessibleDescriptionRole: return row.detail;
    // RowRole returns the whole Row, which relies on the Q_DECLARE_METATYPE in the header.
    case RowRole: return QVariant::fromValue(row);
    default: return {};
    }
}

} // namespace quelm
