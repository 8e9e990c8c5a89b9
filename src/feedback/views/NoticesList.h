#pragma once

#include <QWidget>

namespace quelm {

// The notices page's cards, one per notice in table order: the notice's symbol, its title with a "NEW"
// capsule while unread, and its body; the critical notice in red on a red-tinted card. The read state is
// the one stored when the list is made; the list marks nothing read itself.
class NoticesList : public QWidget {
    Q_OBJECT
public:
    // `embedded`: shown inside the settings sheet's notices page (its own heading is left out).
    explicit NoticesList(bool embedded = true, QWidget* parent = nullptr);
    bool embedded;
};

} // namespace quelm
