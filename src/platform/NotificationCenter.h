#pragma once

#include <QObject>
#include <QString>

namespace quelm {

// The program's default notification centre: named, object-less notifications posted on the main
// thread and delivered at once, in connection order, to every receiver of `posted`.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& defaultCenter();

    void post(const QString& name);

    // Runs `action` whenever `name` is posted, for as long as `receiver` lives.
    template <typename Action>
    QMetaObject::Connection observe(const QString& name, QObject* receiver, Action action) {
        return connect(this, &NotificationCenter::posted, receiver, [name, action](const QString& posted) {
            if (posted == name) action();
        });
    }

Q_SIGNALS:
    void posted(const QString& name);
};

// Posted when the program becomes the active application (its window gains the focus from another
// application). The permission checks, the emulator list, the getting-started card, the welcome tour,
// the build page's tool check, the screenshot list and Big Picture's full-screen keeper listen to it.
const QString& appDidBecomeActiveName();

// "quelm.closeWindowMenus": asks open sheets, alerts, menus and popovers to close before the window
// switches to Big Picture.
const QString& closeWindowMenusName();

// Posted when the screens change: one is added or removed, the primary screen changes, or a screen's
// geometry changes. Big Picture's full-screen keeper listens to it.
const QString& screenParametersChangedName();

// Starts posting appDidBecomeActiveName() on every change of the GUI application's state to active,
// and screenParametersChangedName() on every change of the screens. Does nothing without a GUI
// application or when already installed.
void installAppActivationNotifications();

} // namespace quelm
