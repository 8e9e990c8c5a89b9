#pragma once

#include "switchbuild/views/PageParts.h"
#include "ui/Permissions.h"

#include <QList>

class QVBoxLayout;

namespace quelm {

// The three kinds of access the controller input and the in-game menu rely on, each green when granted
// and red when missing. This system has no prompt or settings page for them: a missing row says in one
// line what grants it. Every check is asked again each time the program becomes active, and the rows
// made again when an answer changed.
class PermissionsCard : public RoundedCard {
    Q_OBJECT
public:
    explicit PermissionsCard(QWidget* parent = nullptr);

    // The list the card shows, built and translated anew on every call.
    static QList<PermissionItem> items() { return permissionItems(); }

    int tick() const { return tick_; }
    // Asks every check again, as a new card would; the rows are made again only when one changed.
    void restart() { rebuild(); }
    // What each row showed at its last build: granted or not.
    const QList<bool>& shownGranted() const { return shown_; }

private:
    void rebuild();

    int tick_ = 0;
    QList<bool> shown_;
    QWidget* rows_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace quelm
