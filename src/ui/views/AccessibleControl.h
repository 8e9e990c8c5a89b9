#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <functional>

namespace quelm {

// The program's accessible interface of a widget (see AccessibleRole.h): its role, name, value and
// states as the widget's accessibility properties say, Press (and Toggle for a checkable one) for
// buttons and pressable custom-drawn widgets, "offscreen" under a covering layer, and its open popups
// as children after its child widgets.
class AccessibleControl : public QAccessibleWidget {
public:
    explicit AccessibleControl(QWidget* widget);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* parent() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

protected:
    bool pressable() const;
    // The popups open now that belong to this widget.
    QList<QWidget*> popups() const;
};

// Runs an action asked for by an assistive tool once the event loop is back (never inside the tool's
// call, which a modal question or a rebuilt screen would otherwise hold up or pull away), unless
// `context` is gone by then.
void runAccessibleAction(QWidget* context, std::function<void()> action);

// Puts the program's interfaces in place and drops an interface Qt made for `widget` before it was set
// up, so that the next query makes the program's own.
void adoptAccessibleInterface(QWidget* widget);

// The interface of an item view set up by setAccessibleItems (AccessibleItemView.h); null for others.
QAccessibleInterface* makeItemViewInterface(QWidget* widget);

} // namespace quelm
