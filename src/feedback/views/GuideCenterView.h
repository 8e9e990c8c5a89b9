#pragma once

// Stand-in: the help guide. It opens on its first article ("start", "Quelm in one minute"), keeps the
// search text, and has the button "Why an Xbox controller?" that shows the why-Xbox panel in a popover
// below it. The articles and the search come with the help work.

#include "library/AppState.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace quelm {

class GuideCenterView : public QWidget {
    Q_OBJECT
public:
    // The id of the first article.
    static QString startArticle() { return QStringLiteral("start"); }

    GuideCenterView(AppState* appState, const QString& selected, QWidget* parent = nullptr);
    ~GuideCenterView() override;

    const QString& selected() const { return selected_; }
    const QString& query() const { return query_; }
    bool whyXbox() const { return whyXbox_; }
    void setWhyXbox(bool on);
    QWidget* whyXboxPopover() const { return popover_; }
    QSize sizeHint() const override { return {620, 420}; }

private:
    QPointer<AppState> appState_;
    QString selected_;
    QString query_;
    bool whyXbox_ = false;
    QPushButton* whyXboxButton_ = nullptr;
    QPointer<QWidget> popover_;
};

} // namespace quelm
