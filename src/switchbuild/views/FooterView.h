#pragma once

#include "switchbuild/BuildStore.h"
#include "switchbuild/views/PageParts.h"

class QPushButton;
class QStackedLayout;

namespace quelm {

// The state of the build tool's checkout update in a few words: up to date or updated (with when),
// failed (the message in its tooltip), checking, or nothing while idle. Changes fade in over 0.2 s.
class NxUpdateBadge : public QWidget {
    Q_OBJECT
public:
    explicit NxUpdateBadge(const NxUpdateStatus& status, QWidget* parent = nullptr);
    void setStatus(const NxUpdateStatus& status);
    const NxUpdateStatus& status() const { return status_; }
    QString text() const;
    QString textToolTip() const;

private:
    void refresh();

    NxUpdateStatus status_;
    SymbolView* symbol_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QLabel* text_ = nullptr;
};

// The last row of the Switch build page: where the build tool's checkout is, its update badge, the
// button that chooses another folder and the one that updates the checkout now.
class FooterView : public QWidget {
    Q_OBJECT
public:
    explicit FooterView(BuildStore& store, QWidget* parent = nullptr);

    QString pathText() const;
    NxUpdateBadge* badge() const { return badge_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* updateButton() const { return update_; }
    bool updateShowsProgress() const;

    // The actions of the two buttons.
    void chooseFolder();
    void updateNow();

    void refresh();

private:
    BuildStore& store_;
    ElidedLabel* path_ = nullptr;
    NxUpdateBadge* badge_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* update_ = nullptr;
    ProgressSpinner* updateSpinner_ = nullptr;
};

} // namespace quelm
