#pragma once

#include "desktop/LibraryFilters.h"
#include "ui/RootStores.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QVariantAnimation;

namespace quelm {

class LibraryStore;
class PathPresence;
class LibrarySidebar;

// The rows of the sidebar's list: "All games", then per console section its header and (unless the
// section is collapsed) its games, or the empty state when no section is left.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, GameRole, SectionRole };
    enum class Kind { allGames, header, game, empty };
    struct Row {
        Kind kind;
        int section = -1;
        int game = -1;
    };

    explicit SidebarModel(QObject* parent = nullptr);
    // The library the rows' games are in (their discs are named where titles are shared).
    void setLibrary(const LibraryStore* library) { library_ = library; }
    void setSections(const QList<SidebarSection>& sections, const QSet<QString>& collapsed, qsizetype libraryCount,
                     bool libraryEmpty, const std::optional<QUuid>& selected);
    const QList<SidebarSection>& sections() const { return sections_; }
    const Row& row(int i) const { return rows_[i]; }
    const GameEntry* game(int i) const;
    const SidebarSection* section(int i) const;
    bool collapsed(const QString& consoleID) const { return collapsed_.contains(consoleID); }
    qsizetype libraryCount() const { return libraryCount_; }
    bool libraryEmpty() const { return libraryEmpty_; }
    const std::optional<QUuid>& selected() const { return selected_; }
    // The row of a section's header.
    int headerRow(int section) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<SidebarSection> sections_;
    QSet<QString> collapsed_;
    QList<Row> rows_;
    qsizetype libraryCount_ = 0;
    bool libraryEmpty_ = true;
    std::optional<QUuid> selected_;
    const LibraryStore* library_ = nullptr; // outlives the sidebar
};

// The sidebar's list: painted rows, a section header pinned at the top while its games scroll under
// it, clicks and Return acting on a row, and the context menu of a game row.
class SidebarListView : public QListView {
    Q_OBJECT
public:
    SidebarListView(LibrarySidebar& sidebar, SidebarModel& model, QWidget* parent = nullptr);
    int hoveredRow() const { return hovered_; }
    // The section whose header is pinned now; -1 when none is.
    int pinnedSection() const;
    QMenu* gameMenu(int row, QWidget* parent);
    // Shows a game row's menu at a point of the viewport.
    void popUpGameMenu(int row, const QPoint& at);
    double pulse() const { return pulse_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    int rowAt(const QPoint& pos) const;
    void updatePulse();

    LibrarySidebar& sidebar_;
    SidebarModel& model_;
    int hovered_ = -1;
    int pressed_ = -1;
    double pulse_ = 1;
    QVariantAnimation* pulseAnimation_ = nullptr;
};

class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SidebarDelegate(SidebarListView& view, LibrarySidebar& sidebar);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SidebarListView& view_;
    LibrarySidebar& sidebar_;
};

// The column at the left of the Games tab: the library search (the app-wide search text), the All /
// Favorites / Recent filter (kept under "librarySidebarFilter"), and the matching games by console in
// collapsible sections (collapsing is not kept). A click on a game opens its page; "All games" closes it.
class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    LibrarySidebar(const RootStores& stores, LibraryQueries& queries, PathPresence& presence,
                   QWidget* parent = nullptr);

    LibraryStore& library() const { return *stores_.library; }
    AppState& appState() const { return *stores_.appState; }
    ArtworkStore& artwork() const { return *stores_.artwork; }
    PathPresence& presence() const { return presence_; }
    SidebarFilter filter() const { return filter_; }
    const QSet<QString>& collapsed() const { return collapsed_; }
    SidebarModel* model() const { return model_; }
    SidebarListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }

    void setFilter(SidebarFilter filter);
    void toggleSection(const QString& consoleID);
    // What a click or Return does on a row.
    void activate(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    RootStores stores_;
    LibraryQueries& queries_;
    PathPresence& presence_;
    SidebarFilter filter_;
    QSet<QString> collapsed_;
    SidebarModel* model_;
    SidebarListView* list_;
    QLineEdit* search_;
    QToolButton* clear_;
    QList<QWidget*> filterButtons_;
};

} // namespace quelm
