#pragma once

#include "settings/views/SettingsSheet.h"
#include "ui/views/AdaptiveGridView.h"

#include <QAbstractListModel>
#include <QUrl>
#include <QWidget>

namespace quelm {

// The emulators the program starts, by name in plain code-point order, each with its website.
struct EmulatorLink {
    QString id;
    QString name;
    QUrl website; // invalid: no card
};
QList<EmulatorLink> aboutEmulatorLinks();

// The About page's emulator links as a list for the grid.
class EmulatorLinksModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { URLRole = Qt::UserRole + 1 };
    explicit EmulatorLinksModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const QList<EmulatorLink>& links() const { return links_; }

private:
    QList<EmulatorLink> links_;
};

// The grid of emulator cards: adaptive columns at least 200 wide, 10 apart, cards 42 high; a click or
// Return opens the emulator's website in the browser. As tall as its rows (the page scrolls, not it).
class EmulatorLinksView : public AdaptiveGridView {
    Q_OBJECT
public:
    explicit EmulatorLinksView(QWidget* parent = nullptr);
};

// The About page: the name and version, the support, report and community rows, the own-copies notice,
// the supporters and the emulators.
class SettingsAbout : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAbout(const SettingsContext& context, QWidget* parent = nullptr);
    EmulatorLinksView* emulators() const { return emulators_; }

private:
    EmulatorLinksView* emulators_;
};

} // namespace quelm
