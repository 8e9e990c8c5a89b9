#pragma once

#include "ui/views/AccessiblePaintedItems.h"

#include <QAccessible>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace quelm {

// Where a widget keeps what AccessibleRole.h sets on it: the dynamic properties below, and a child
// object for what a property cannot hold. Written by AccessibleRole.cpp, read at every query by the
// program's interfaces (AccessibleControl).

inline constexpr char kRoleProperty[] = "quelmAccessibleRole";
inline constexpr char kCheckedProperty[] = "quelmAccessibleChecked";
inline constexpr char kSelectedProperty[] = "quelmAccessibleSelected";
inline constexpr char kExpandedProperty[] = "quelmAccessibleExpanded";
inline constexpr char kValueProperty[] = "quelmAccessibleValue";
inline constexpr char kCoveringProperty[] = "quelmAccessibleCovering";
inline constexpr char kLinksName[] = "quelmAccessibleLinks";

// What a widget's interface reads beyond its properties: its press, its popups, its parent.
class AccessibleLinks : public QObject {
public:
    explicit AccessibleLinks(QWidget* widget)
        : QObject(widget) {
        setObjectName(QString::fromLatin1(kLinksName));
    }
    std::function<void()> press;
    std::function<void()> showMenu;
    QList<QPointer<QWidget>> popups;
    QPointer<QWidget> parent;
    QList<QPointer<QWidget>> labels;
    std::optional<PaintedItemsAccess> items;
    mutable QList<QAccessible::Id> itemIds;
    ~AccessibleLinks() override {
        for (const QAccessible::Id id : std::as_const(itemIds))
            if (id) QAccessible::deleteAccessibleInterface(id);
    }
};

// The widget's links; null when nothing was set that needs them.
AccessibleLinks* linksOf(const QWidget* widget);

// The first class of the object's that is Qt's own (the program's classes are named "quelm::…").
QByteArray qtClassOf(const QObject* object);

// How many items the widget paints that have interfaces of their own (setAccessiblePaintedItems).
int paintedItemCount(const QWidget* widget);

} // namespace quelm
