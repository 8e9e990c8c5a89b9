#pragma once

#include "feedback/GuideArticles.h"
#include "library/AppState.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;

namespace quelm {

class GuideArticleView;

// The guide centre's list: one row per shown article (title as its text and accessible name, its
// symbol, whether it is the current article).
class GuideArticleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconRole = Qt::UserRole + 1, IdRole, CurrentRole };
    using QAbstractListModel::QAbstractListModel;
    void setArticles(const QList<GuideArticle>& articles, const QString& currentID);
    const QList<GuideArticle>& articles() const { return articles_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<GuideArticle> articles_;
    QString currentID_;
};

// The rows of the guide centre's list: the sidebar row look (white at 16 % when current, 7 % under the
// pointer), the symbol on its 26-point blue tile and the title, bold on the current row.
class GuideArticleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 36;
    static constexpr int kRowSpacing = 2;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The desktop's help guide: a 900 x 620 sheet with the searchable list of articles on the left and the
// current article on the right, the "Why an Xbox controller?" popover and the close button. It opens on
// `selected` with an empty search and keeps nothing after it closes.
class GuideCenterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 620;
    static constexpr int kSidebarWidth = 270;
    static constexpr double kReplayDelay = 0.3;

    // The id of the first article.
    static QString startArticle() { return QStringLiteral("start"); }

    GuideCenterView(AppState* appState, const QString& selected, QWidget* parent = nullptr);
    ~GuideCenterView() override;

    const QString& selected() const { return selected_; }
    const QString& query() const { return query_; }
    bool whyXbox() const { return whyXbox_; }

    // The articles the list shows now.
    QList<GuideArticle> filtered() const;

    void setSelected(const QString& id);
    void setQuery(const QString& query);
    void setWhyXbox(bool on);
    // The open button of an article: closes the guide and any game page, and shows `tab`.
    void openTab(AppTab tab);
    // "Replay the welcome tour": closes the guide; the tour shows 0.3 s later.
    void replayTour();

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    GuideArticleListModel* listModel() const { return model_; }
    QLabel* nothingFound() const { return nothingFound_; }
    GuideArticleView* page() const { return page_; }
    QWidget* whyXboxPopover() const { return popover_; }
    QPushButton* whyXboxButton() const { return whyXboxButton_; }
    QPushButton* replayButton() const { return replayButton_; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void closeGuide();

    QPointer<AppState> appState_;
    QString selected_;
    QString query_;
    bool whyXbox_ = false;
    bool refreshing_ = false;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    GuideArticleListModel* model_ = nullptr;
    QLabel* nothingFound_ = nullptr;
    QPushButton* replayButton_ = nullptr;
    QPushButton* whyXboxButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    GuideArticleView* page_ = nullptr;
    QString pageKey_;
    QPointer<QWidget> popover_;
};

} // namespace quelm
