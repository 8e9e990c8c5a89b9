#pragma once

#include "settings/FolderPlan.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace quelm {

// One console's games in the preview's tree.
struct FolderPreviewGroup {
    QString name;
    QList<FolderPlanItem> items; // in plan order
    qint64 bytes = 0;
};

// The games of `items` bucketed by their group, each bucket in input order.
QHash<QString, QList<FolderPlanItem>> groupItems(const QList<FolderPlanItem>& items);
// The groups of the plan's games, by name in plain code-point order (capitals first).
QList<FolderPreviewGroup> previewGroups(const FolderPlan& plan);

// The sizes of what moves: the games, and the emulators when they move too.
struct FolderPreviewTotals {
    int items = 0;
    qint64 totalBytes = 0;
    qint64 crossVolumeBytes = 0;
};
FolderPreviewTotals previewTotals(const FolderPlan& plan, bool withEmulators);

// The bytes available on the volume that holds (or will hold) `path`: asked of its nearest existing
// ancestor (at worst "/"); nothing when the volume gives no answer.
std::optional<qint64> freeSpace(const QString& path);

// One line of the summary.
struct FolderSummaryLine {
    QString text; // translated and filled
    QString icon; // empty: plain text
    QColor color;
};
// The summary's lines: nothing to move, or the other-disk line (with the free space when known), or
// the same-disk line; then the closing note.
QList<FolderSummaryLine> previewSummary(const FolderPreviewTotals& totals, std::optional<qint64> free);
// "Put everything in the folder" is enabled with something to move and, when something crosses disks and
// the free space is known, less crossing disks than is free.
bool previewCanMove(const FolderPreviewTotals& totals, std::optional<qint64> free);

// The rows of the preview's folder tree: the Quelm folder, Games, each group (with its games while
// open), the Emulators folder with its emulators (when they move), Covers, the library file. Worked
// out again when the plan, the switch or an open group changes, never while painting.
class FolderTreeModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { root, folder, group, game, emulator, file };
    struct Row {
        RowKind kind = RowKind::folder;
        QString icon;
        QColor color;
        QString name;
        bool bold = false;
        QString detail;
        int indent = 0;
        QString group; // a group header's name
    };
    enum Roles { RowRole = Qt::UserRole + 1 };

    explicit FolderTreeModel(QObject* parent = nullptr);

    void setPlan(const FolderPlan& plan);
    void setWithEmulators(bool on);
    // Opens a closed group, closes an open one.
    void toggle(const QString& group);
    bool isOpen(const QString& group) const { return open_.contains(group); }

    const QList<FolderPreviewGroup>& groups() const { return groups_; }
    const QList<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void rebuild();

    FolderPlan plan_;
    QList<FolderPreviewGroup> groups_;
    QList<QString> groupDetails_;
    bool withEmulators_ = true;
    QSet<QString> open_;
    QList<Row> rows_;
};

} // namespace quelm

Q_DECLARE_METATYPE(quelm::FolderTreeModel::Row)
