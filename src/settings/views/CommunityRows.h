#pragma once

// The supporters' wall and the About page's support and community rows.

#include "ui/views/AdaptiveGridView.h"
#include "ui/views/SettingsRows.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace quelm {

class SupportersStore;

// The names as a list for the wall's grid: each item is one name, shown verbatim, named by it and with
// the whole name as its tooltip. Equal names are separate items.
class SupportersModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SupportersModel(SupportersStore* store, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QPointer<SupportersStore> store_;
    QStringList names_;
};

// "Thanks to them" under small twinkling stars, then one gold chip per name in adaptive columns (at
// least 150 wide, 190 in the large form of Big Picture), or, with no names, the invitation to be the
// first. The first wall of the run to come on screen starts the store's one fetch.
class SupportersWall : public QWidget {
    Q_OBJECT
public:
    SupportersWall(bool large, SupportersStore* store, QWidget* parent = nullptr);

    bool large() const { return large_; }
    AdaptiveGridView* grid() const { return grid_; }
    QLabel* invitation() const { return invitation_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    bool large_;
    QPointer<SupportersStore> store_;
    AdaptiveGridView* grid_;
    QLabel* invitation_;
};

// "Support Quelm": a settings row whose gold "Make a donation" button opens the donation page.
class SupportQuelmRow : public SettingsRow {
    Q_OBJECT
public:
    explicit SupportQuelmRow(QWidget* parent = nullptr);
};

// "Quelm's Discord": a settings row whose "Join" button opens the community invitation.
class DiscordRow : public SettingsRow {
    Q_OBJECT
public:
    explicit DiscordRow(QWidget* parent = nullptr);
};

} // namespace quelm
