#pragma once

#include "app/AppQuit.h"
#include "app/StartupSequence.h"
#include "app/WindowReactions.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QMessageBox>
class QVariantAnimation;

namespace quelm {

class SheetPanel;

// The content of the program's one window. It shows the desktop interface (top bar above the selected
// tab's screen, on the window background with its glow) or Big Picture, and above either the overlays
// of a launch, the start-up banners, the welcome tour, the controller test and the closing overlay; it
// owns the window-wide sheets and the three alerts. It holds no model: everything follows the five
// stores' published fields and the start-up sequence's three flags.
//
// The interface language is the content's identity: a change rebuilds every view below the root (the
// layers, the overlays and the setup-reminder, ready-to-play and crop sheets) with fresh state and runs
// the appearance action again, while the settings sheet, the report sheet and the alerts stay up.
class RootView : public QWidget {
    Q_OBJECT
public:
    // Reads the start-up settings for the splash and banner flags. The stores come with attach().
    explicit RootView(QWidget* parent = nullptr);
    ~RootView() override;
    // Hands the keys back once the overlay, sheet or alert that held them is gone: to the topmost
    // overlay that takes them, else to Big Picture's own handler (the desktop keeps Qt's choice).
    void returnFocus();
    // The answer given to Big Picture's notice (the index of the alert's button; -1 for none).
    void noticeAnswered(int button);
    // Tells the user that `count` games an earlier run left paused were let run again at this start (a
    // banner that goes when closed, or after kResumedBannerSeconds).
    void showResumedAtStart(int count);
    static constexpr double kResumedBannerSeconds = 20;

    // Hands the five stores over and builds the content.
    void attach(const RootStores& stores);
    const RootStores& stores() const { return stores_; }

    StartupSequence& sequence() { return *sequence_; }
    WindowReactions& reactions() { return *reactions_; }

    // The process-wide weak references the quit path uses.

    // What is up now, by view name (for the window's own checks and for tests).
    QWidget* contentLayer() const;
    QWidget* mainView() const;
    QWidget* tabScreen() const { return tabScreen_; }
    QWidget* overlay(const QString& name) const;
    QStringList overlayNames() const; // bottom to top
    SheetPanel* sheet(const QString& name) const;
    QMessageBox* alert() const { return alertBox_; }
    // How many times the content has been built (1 + language changes).
    int contentBuilds() const { return builds_; }

    // The controller test's hooks.
    void controllerTestAppeared();
    void leaveControllerTest();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // While something stands in front (a sheet, the tour, a question, the controller banner), Tab and
    // Shift+Tab go round its controls only.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class IdentityLayer;
    class DesktopLayer;

    void buildContent();
    void contentAppeared();
    void refreshMain();
    void refreshTabArea();
    void refreshOverlays();
    void refreshSheets();
    void refreshAlerts();
    void restack();
    // Puts up, replaces or removes one overlay: present while `key` is set; a new key replaces it.
    void setOverlay(const QString& name, int z, const std::optional<QString>& key,
                    const std::function<QWidget*()>& make, double fadeSeconds, bool covering = true);
    // The same for one sheet; `inside` sheets belong to the language identity.
    void setSheet(const QString& name, bool inside, const std::optional<QString>& key,
                  const std::function<QWidget*()>& make, std::function<void()> onClosed);
    void placeOverlay(QWidget* widget) const;
    // The banners across the top: the library file that could not be read, the library's failed save, the
    // games let run again at start.
    void refreshBanners();
    void markSheetOpen();
    // Gives the keys to a named control of the screen shown (the topmost sheet's or overlay's while one
    // is open) when they are on nothing a reader can name, or, after a change of screen, anywhere but
    // the top bar. Soon: once the events of the change have run.
    void settleFocus(bool screenChanged);
    // A layer on its way out (an overlay fading, the old main screen): it covers and holds nothing, and
    // keys inside it count as on nothing.
    void markLeaving(QWidget* layer);
    bool isLeaving(const QWidget* widget) const;
    static constexpr const char* kLeavingProperty = "quelmLeaving";
    // What stands in front of the window and holds the keys now: the topmost open sheet, else the
    // topmost overlay that takes the keys and covers the window or is marked to hold them; null when
    // nothing does.
    QWidget* keyHolder() const;
    void settleFocusSoon(bool screenChanged);
    // After a dialog of the window's closed: the window active again, the keys on a named control.
    void regainKeysAfterDialog();
    void showAlert(const AlertSpec& shown);
    void showNotice(const AlertSpec& shown);
    void closeAlert();

    RootStores stores_;
    WindowBackdrop* backdrop_; // the window's background, handed to the pages in `stores_`
    StartupSequence* sequence_;
    WindowReactions* reactions_ = nullptr;

    IdentityLayer* identity_ = nullptr;
    QPointer<QWidget> main_; // DesktopLayer or BigPictureView
    QPointer<QWidget> tabScreen_;
    QString tabScreenName_;
    struct Overlay {
        QPointer<QWidget> widget;
        int z = 0;
        bool covering = true;
        QString key;
    };
    QMap<QString, Overlay> overlays_;
    QMap<QString, QPointer<SheetPanel>> sheets_;
    QPointer<QMessageBox> alertBox_;
    bool settlePending_ = false;
    bool settleScreenChanged_ = false;
    bool tabbing_ = false; // a Tab key is moving the keys now
    bool pageOpened_ = false; // a game's or a console's page opened since the keys were last settled
    std::optional<AlertSpec> alertSpec_;
    int resumedAtStart_ = 0;
    bool unreadableLibraryClosed_ = false; // the banner of a library file that could not be read
    bool appearedOnce_ = false;
    bool pendingAppear_ = false;
    int builds_ = 0;
};

} // namespace quelm
